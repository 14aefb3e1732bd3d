#include "core/utils/decimal_amount.h"

#include "core/utils/checked_number.h"
#include "core/utils/soft_assert.h"

#include <QJsonValue>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace brakenvale {

namespace {

using DecimalUnits = DecimalAmount::Units;

constexpr DecimalUnits decimalPower(int exponent) {
    DecimalUnits result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

constexpr DecimalUnits kDecimalUnit = decimalPower(DecimalAmount::kFractionDigits);
// Every held amount is below this in magnitude; the sum of two held amounts still fits 128 bits.
constexpr DecimalUnits kDecimalLimit = decimalPower(DecimalAmount::kMaxWholeDigits + DecimalAmount::kFractionDigits);

template <class Char>
bool isDecimalBlank(Char c) {
    return QChar::isSpace(char32_t(c));
}

template <class Char>
int decimalDigitOf(Char c) {
    return c >= Char('0') && c <= Char('9') ? int(c - Char('0')) : -1;
}

// Digits of a non-negative number, most significant first, at least `minimumDigits` of them.
// The digits of a magnitude that fits 64 bits are found with 64-bit division, which the
// compiler turns into multiplications; 128-bit division is a library call per digit.
void appendDecimalDigits(QString& out, DecimalUnits magnitude, int minimumDigits) {
    std::array<char, 48> digits{};
    int count = 0;
    while (magnitude > DecimalUnits(std::numeric_limits<quint64>::max())) {
        digits[count++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    }
    auto small = quint64(magnitude);
    do {
        digits[count++] = char('0' + int(small % 10));
        small /= 10;
    } while (small != 0);
    for (int i = count; i < minimumDigits; ++i)
        out.append(QLatin1Char('0'));
    char ordered[48];
    for (int i = 0; i < count; ++i)
        ordered[i] = digits[count - 1 - i];
    out.append(QLatin1String(ordered, count));
}

// A quotient and remainder of a non-negative 128-bit number by a power of ten, in 64 bits when
// both fit.
std::pair<DecimalUnits, DecimalUnits> decimalDivide(DecimalUnits magnitude, DecimalUnits divisor) {
    if (magnitude <= DecimalUnits(std::numeric_limits<quint64>::max()) &&
        divisor <= DecimalUnits(std::numeric_limits<quint64>::max())) {
        const auto m = quint64(magnitude);
        const auto d = quint64(divisor);
        return {DecimalUnits(m / d), DecimalUnits(m % d)};
    }
    return {magnitude / divisor, magnitude % divisor};
}

// Plain decimal text (see the class comment) as units of 10^-kFractionDigits; none when it does
// not read or leaves the range. One reader for QChar text and for the bytes of a real's digits.
template <class Char>
std::optional<DecimalUnits> parseDecimalUnits(const Char* text, qsizetype size) {
    qsizetype begin = 0;
    qsizetype end = size;
    while (begin < end && isDecimalBlank(text[begin]))
        ++begin;
    while (end > begin && isDecimalBlank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;

    bool negative = false;
    if (text[begin] == Char('-') || text[begin] == Char('+')) {
        negative = text[begin] == Char('-');
        ++begin;
    }

    DecimalUnits whole = 0;
    int wholeDigits = 0;
    bool anyDigit = false;
    qsizetype i = begin;
    for (int digit = 0; i < end && (digit = decimalDigitOf(text[i])) >= 0; ++i) {
        anyDigit = true;
        whole = whole * 10 + digit;
        if (whole != 0 && ++wholeDigits > DecimalAmount::kMaxWholeDigits)
            return std::nullopt;
    }

    quint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < end && text[i] == Char('.')) {
        ++i;
        for (int digit = 0; i < end && (digit = decimalDigitOf(text[i])) >= 0; ++i) {
            anyDigit = true;
            if (fractionDigits < DecimalAmount::kFractionDigits) {
                fraction = fraction * 10 + quint64(digit);
                ++fractionDigits;
            } else if (fractionDigits == DecimalAmount::kFractionDigits) {
                // Half away from zero needs only the first dropped digit.
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        }
    }
    if (i != end || !anyDigit)
        return std::nullopt;

    for (int d = std::min(fractionDigits, int(DecimalAmount::kFractionDigits)); d < DecimalAmount::kFractionDigits; ++d)
        fraction *= 10;
    const DecimalUnits units = whole * kDecimalUnit + DecimalUnits(fraction) + (roundUp ? 1 : 0);
    if (units >= kDecimalLimit)
        return std::nullopt;
    return negative ? -units : units;
}

} // namespace

std::optional<DecimalAmount> DecimalAmount::fromUnits(DecimalUnits units) {
    if (units >= kDecimalLimit || units <= -kDecimalLimit)
        return std::nullopt;
    return DecimalAmount(units);
}

DecimalAmount DecimalAmount::fromInteger(qint64 whole) {
    return DecimalAmount(static_cast<DecimalUnits>(whole) * kDecimalUnit);
}

std::optional<DecimalAmount> DecimalAmount::fromReal(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e26)
        return std::nullopt;
    // The shortest text that reads back as the same double (0.1 is "1e-01", not
    // 0.1000000000000000055511151231257827; 1e25 is 10^25), spelled out as plain decimal.
    std::array<char, 40> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return std::nullopt;
    const std::string_view scientific(buffer.data(), std::size_t(written.ptr - buffer.data()));
    const std::size_t e = scientific.find('e');
    if (e == std::string_view::npos)
        return std::nullopt;
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                    exponent);
    const bool negative = scientific.front() == '-';
    // The mantissa's digits (at most 17 for a double) as one whole number.
    quint64 mantissa = 0;
    int digitCount = 0;
    for (char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            mantissa = mantissa * 10 + quint64(c - '0');
            ++digitCount;
        }
    }
    // The value is mantissa * 10^(exponent - digitCount + 1); in units, the power grows by
    // kFractionDigits. Digits below a unit are dropped rounding half away from zero, as reading
    // the value's plain text would.
    const int shift = exponent - (digitCount - 1) + kFractionDigits;
    DecimalUnits units = 0;
    if (shift >= 0) {
        units = DecimalUnits(mantissa) * decimalPower(shift);
    } else if (shift > -20) {
        const auto divisor = quint64(decimalPower(-shift));
        units = DecimalUnits(mantissa / divisor) + (mantissa % divisor >= divisor / 2 ? 1 : 0);
    }
    return fromUnits(negative ? -units : units);
}

std::optional<DecimalAmount> DecimalAmount::fromText(QStringView text) {
    const std::optional<DecimalUnits> units = parseDecimalUnits(text.utf16(), text.size());
    if (!units)
        return std::nullopt;
    return fromUnits(*units);
}

std::optional<DecimalAmount> DecimalAmount::fromJson(const QJsonValue& value) {
    if (value.isString())
        return fromText(value.toString());
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A whole number within 64 bits is held as an integer by the JSON reader: take it exactly
    // rather than through the double, which would lose digits beyond 2^53.
    if (checkedExactWholeNumber(number)) {
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min())
            return fromUnits(static_cast<DecimalUnits>(whole) * kDecimalUnit);
    }
    return fromReal(number);
}

DecimalAmount DecimalAmount::rounded(int places) const {
    places = std::clamp(places, 0, int(kFractionDigits));
    const DecimalUnits step = decimalPower(kFractionDigits - places);
    const DecimalUnits magnitude = m_units < 0 ? -m_units : m_units;
    auto [quotient, remainder] = decimalDivide(magnitude, step);
    if (remainder * 2 >= step)
        ++quotient;
    const DecimalUnits units = quotient * step;
    return DecimalAmount(m_units < 0 ? -units : units);
}

QString DecimalAmount::toFixed(int places) const {
    places = std::clamp(places, 0, int(kFractionDigits));
    const DecimalUnits units = rounded(places).m_units;
    const DecimalUnits magnitude = units < 0 ? -units : units;
    const auto [whole, fraction] = decimalDivide(magnitude, kDecimalUnit);
    QString out;
    out.reserve(40);
    if (units < 0)
        out.append(QLatin1Char('-'));
    appendDecimalDigits(out, whole, 1);
    if (places > 0) {
        out.append(QLatin1Char('.'));
        appendDecimalDigits(out, decimalDivide(fraction, decimalPower(kFractionDigits - places)).first, places);
    }
    return out;
}

QString DecimalAmount::toText() const {
    QString out = toFixed(kFractionDigits);
    qsizetype length = out.size();
    while (out[length - 1] == QLatin1Char('0'))
        --length;
    if (out[length - 1] == QLatin1Char('.'))
        --length;
    out.truncate(length);
    return out;
}

double DecimalAmount::toDouble() const {
    const QByteArray text = toText().toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

std::optional<qint64> DecimalAmount::roundedWhole() const {
    const DecimalUnits whole = rounded(0).m_units / kDecimalUnit;
    if (whole > std::numeric_limits<qint64>::max() || whole < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return static_cast<qint64>(whole);
}

DecimalAmount DecimalAmount::abs() const {
    return DecimalAmount(m_units < 0 ? -m_units : m_units);
}

DecimalAmount DecimalAmount::operator-() const {
    return DecimalAmount(-m_units);
}

std::optional<DecimalAmount> DecimalAmount::plus(DecimalAmount other) const {
    return fromUnits(m_units + other.m_units);
}

std::optional<DecimalAmount> DecimalAmount::minus(DecimalAmount other) const {
    return fromUnits(m_units - other.m_units);
}

DecimalAmount DecimalAmount::operator+(DecimalAmount other) const {
    if (auto sum = plus(other))
        return *sum;
    BV_SOFT_ASSERT(false, "decimal amount sum left its range");
    return DecimalAmount(m_units + other.m_units < 0 ? -(kDecimalLimit - 1) : kDecimalLimit - 1);
}

DecimalAmount DecimalAmount::operator-(DecimalAmount other) const {
    return *this + (-other);
}

DecimalAmount& DecimalAmount::operator+=(DecimalAmount other) {
    return *this = *this + other;
}

DecimalAmount& DecimalAmount::operator-=(DecimalAmount other) {
    return *this = *this - other;
}

std::optional<DecimalAmount> DecimalAmount::times(qint64 factor) const {
    DecimalUnits product = 0;
    if (__builtin_mul_overflow(m_units, DecimalUnits(factor), &product))
        return std::nullopt;
    return fromUnits(product);
}

std::optional<DecimalAmount> DecimalAmount::times(DecimalAmount factor) const {
    const DecimalUnits a = m_units < 0 ? -m_units : m_units;
    const DecimalUnits b = factor.m_units < 0 ? -factor.m_units : factor.m_units;
    DecimalUnits product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    auto [quotient, remainder] = decimalDivide(product, kDecimalUnit);
    if (remainder * 2 >= kDecimalUnit)
        ++quotient;
    return fromUnits((m_units < 0) != (factor.m_units < 0) ? -quotient : quotient);
}

std::optional<DecimalAmount> DecimalAmount::dividedBy(qint64 divisor) const {
    if (divisor == 0)
        return std::nullopt;
    const DecimalUnits magnitude = m_units < 0 ? -m_units : m_units;
    const DecimalUnits by = divisor < 0 ? -DecimalUnits(divisor) : DecimalUnits(divisor);
    DecimalUnits quotient = magnitude / by;
    if ((magnitude % by) * 2 >= by)
        ++quotient;
    return fromUnits((m_units < 0) != (divisor < 0) ? -quotient : quotient);
}

double roundedReal(double value, int places) {
    if (!std::isfinite(value))
        return value;
    places = std::clamp(places, 0, int(DecimalAmount::kFractionDigits));
    static constexpr std::array<double, DecimalAmount::kFractionDigits + 1> kScale{1,   1e1, 1e2, 1e3, 1e4, 1e5,
                                                                                   1e6, 1e7, 1e8, 1e9, 1e10};
    const double scale = kScale[std::size_t(places)];
    const double scaled = value * scale;
    // Below 10^12 units the product is within 10^-4 of a unit of the decimal it stands for, so
    // away from a half the nearest whole is the decimal's; near a half (and beyond) the decimal
    // text decides. Live figures take the first way: it costs a multiplication.
    if (std::fabs(scaled) < 1e12) {
        const double below = std::floor(scaled);
        const double fraction = scaled - below;
        if (std::fabs(fraction - 0.5) > 1e-3)
            return (fraction < 0.5 ? below : below + 1) / scale;
    }
    const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(value);
    return amount ? amount->rounded(places).toDouble() : value;
}

QString realToFixed(double value, int places) {
    if (const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(value))
        return amount->toFixed(places);
    return QString::number(value, 'f', std::clamp(places, 0, int(DecimalAmount::kFractionDigits)));
}

QString orderPriceText(double price) {
    if (!(price > 0))
        return QString();
    const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(price);
    if (!amount)
        return QString();
    const DecimalAmount exact = amount->rounded(kOrderPricePlaces);
    if (exact.isZero())
        return QString();
    const QString text = exact.toText();
    const qsizetype point = text.indexOf(u'.');
    if (point < 0 || text.size() - point - 1 >= 2)
        return text;
    return exact.toFixed(2);
}

} // namespace brakenvale
