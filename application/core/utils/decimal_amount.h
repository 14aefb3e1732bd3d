#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

class QJsonValue;

namespace brakenvale {

// An exact amount of money: a signed fixed-point number with `kFractionDigits` places held in
// 128 bits, so that sums, comparisons with thresholds and the places written never go through
// binary floating point (0.1 + 0.2 is 0.3, and 1.005 written with two places is 1.01).
//
// Reading: a whole number as it is; a real through its shortest round-trip decimal text (exact
// up to 15 significant digits, which is all a double from a JSON reply promises); a text as plain
// decimal digits with an optional sign and point, blanks around it allowed. Grouping separators,
// exponents, "NaN" and infinities are refused. Digits beyond `kFractionDigits` places are rounded
// half away from zero. A magnitude of `kMaxWholeDigits` whole digits or more is refused.
//
// Writing: a fixed number of places, rounded half away from zero.
class DecimalAmount {
public:
    static constexpr int kFractionDigits = 10;
    static constexpr int kMaxWholeDigits = 26;
    // GCC and Clang's 128-bit integer, named once so that pedantic builds accept it.
    __extension__ typedef __int128 Units;

    constexpr DecimalAmount() = default;

    static DecimalAmount fromInteger(qint64 whole);
    // None for NaN, infinities and magnitudes beyond the range.
    static std::optional<DecimalAmount> fromReal(double value);
    // None for anything but plain decimal text (see the class comment).
    static std::optional<DecimalAmount> fromText(QStringView text);
    // A JSON number (whole numbers exactly, reals as above) or a text as fromText; none for any
    // other value, an unreadable text or a number beyond the range.
    static std::optional<DecimalAmount> fromJson(const QJsonValue& value);

    // The amount rounded half away from zero to `places` (0 to kFractionDigits) places.
    DecimalAmount rounded(int places) const;
    // Exactly `places` places after the point (none and no point for 0), half away from zero,
    // a "-" in front of a negative result and never "-0".
    QString toFixed(int places) const;
    // The shortest exact text: no trailing zeros after the point, no point for a whole amount.
    // Equal amounts give equal texts, so it serves as a key.
    QString toText() const;
    // For display code that still holds reals; the only lossy conversion.
    double toDouble() const;
    // The whole part rounded half away from zero, when it fits a qint64.
    std::optional<qint64> roundedWhole() const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    DecimalAmount abs() const;
    DecimalAmount operator-() const;

    // None when the result leaves the range.
    std::optional<DecimalAmount> plus(DecimalAmount other) const;
    std::optional<DecimalAmount> minus(DecimalAmount other) const;
    // Sums of amounts read through this type stay far inside the range; leaving it is a
    // programmer error (soft-asserted) and holds the result at the range's end.
    DecimalAmount operator+(DecimalAmount other) const;
    DecimalAmount operator-(DecimalAmount other) const;
    DecimalAmount& operator+=(DecimalAmount other);
    DecimalAmount& operator-=(DecimalAmount other);
    // The product with a whole number; none when it leaves the range.
    std::optional<DecimalAmount> times(qint64 factor) const;
    // The product with another amount (a price by a rate, a sum by a share), rounded half away
    // from zero to kFractionDigits places; none when it leaves the range.
    std::optional<DecimalAmount> times(DecimalAmount factor) const;
    // The quotient by a whole number, rounded half away from zero to kFractionDigits places;
    // none for 0.
    std::optional<DecimalAmount> dividedBy(qint64 divisor) const;

    friend constexpr bool operator==(DecimalAmount, DecimalAmount) = default;
    friend constexpr std::strong_ordering operator<=>(DecimalAmount a, DecimalAmount b) {
        return a.m_units <=> b.m_units;
    }

private:
    constexpr explicit DecimalAmount(Units units) : m_units(units) {}
    static std::optional<DecimalAmount> fromUnits(Units units);

    // The amount in units of 10^-kFractionDigits.
    Units m_units = 0;
};

// Display code that holds reals rounds them here, as a person reads the figure: from its shortest
// decimal text, half away from zero (120.955 is 120.96, where the binary double rounds down).
// A value that is not finite or is beyond the range is given back as it is.
double roundedReal(double value, int places = 2);
// The same figure as text with exactly `places` places, never "-0.00"; a value beyond the range
// is written by the double's own rounding, and one that is not finite as Qt writes it.
QString realToFixed(double value, int places = 2);
// A price as an order request carries it: empty when not above 0 (or not finite), whole without a
// point, else every place it holds up to `kOrderPricePlaces` and never fewer than two ("101.50",
// "1.0853", "83.4525"), so that the server books the price typed, not one rounded to two places.
inline constexpr int kOrderPricePlaces = 6;
QString orderPriceText(double price);

} // namespace brakenvale
