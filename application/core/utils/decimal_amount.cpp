#include "core/utils/decimal_amount.h"

#include "core/utils/soft_assert.h"

#include <QJsonValue>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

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

bool isDecimalBlank(QChar c) {
    return c.isSpace();
}

// Digits of a non-negative 128-bit number, most significant first.
void appendDecimalDigits(QString& out, DecimalUnits magnitude, int minimumDigits) {
    std::array<char, 48> digits{};
    int count = 0;
    do {
        digits[count++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    for (int i = count; i < minimumDigits; ++i)
        out.append(QLatin1Char('0'));
    while (count > 0)
        out.append(QLatin1Char(digits[--count]));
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
    std::string digits;
    for (char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.')
            digits.push_back(c);
    }
    // The point stands after exponent + 1 digits of the mantissa.
    const int pointAt = exponent + 1;
    std::string plain = negative ? "-" : "";
    if (pointAt <= 0) {
        plain += "0.";
        plain.append(std::size_t(-pointAt), '0');
        plain += digits;
    } else if (std::size_t(pointAt) >= digits.size()) {
        plain += digits;
        plain.append(std::size_t(pointAt) - digits.size(), '0');
    } else {
        plain += digits.substr(0, std::size_t(pointAt));
        plain += '.';
        plain += digits.substr(std::size_t(pointAt));
    }
    return fromText(QString::fromLatin1(plain.data(), qsizetype(plain.size())));
}

std::optional<DecimalAmount> DecimalAmount::fromText(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isDecimalBlank(text[begin]))
        ++begin;
    while (end > begin && isDecimalBlank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;

    bool negative = false;
    if (text[begin] == QLatin1Char('-') || text[begin] == QLatin1Char('+')) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }

    DecimalUnits whole = 0;
    int wholeDigits = 0;
    bool anyDigit = false;
    qsizetype i = begin;
    for (; i < end && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        anyDigit = true;
        whole = whole * 10 + (text[i].unicode() - '0');
        if (whole != 0 && ++wholeDigits > kMaxWholeDigits)
            return std::nullopt;
    }

    DecimalUnits fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < end && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < end && text[i].isDigit() && text[i].unicode() < 128; ++i) {
            anyDigit = true;
            const int digit = text[i].unicode() - '0';
            if (fractionDigits < kFractionDigits) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (fractionDigits == kFractionDigits) {
                // Half away from zero needs only the first dropped digit.
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        }
    }
    if (i != end || !anyDigit)
        return std::nullopt;

    for (int d = std::min(fractionDigits, int(kFractionDigits)); d < kFractionDigits; ++d)
        fraction *= 10;
    DecimalUnits units = whole * kDecimalUnit + fraction + (roundUp ? 1 : 0);
    return fromUnits(negative ? -units : units);
}

std::optional<DecimalAmount> DecimalAmount::fromJson(const QJsonValue& value) {
    if (value.isString())
        return fromText(value.toString());
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A whole number within 64 bits is held as an integer by the JSON reader: take it exactly
    // rather than through the double, which would lose digits beyond 2^53.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18) {
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min())
            return fromUnits(static_cast<DecimalUnits>(whole) * kDecimalUnit);
    }
    return fromReal(number);
}

DecimalAmount DecimalAmount::rounded(int places) const {
    places = std::clamp(places, 0, int(kFractionDigits));
    const DecimalUnits step = decimalPower(kFractionDigits - places);
    DecimalUnits quotient = m_units / step;
    const DecimalUnits remainder = m_units % step;
    const DecimalUnits twice = remainder < 0 ? -remainder * 2 : remainder * 2;
    if (twice >= step)
        quotient += m_units < 0 ? -1 : 1;
    return DecimalAmount(quotient * step);
}

QString DecimalAmount::toFixed(int places) const {
    places = std::clamp(places, 0, int(kFractionDigits));
    const DecimalUnits units = rounded(places).m_units;
    const DecimalUnits magnitude = units < 0 ? -units : units;
    QString out;
    out.reserve(40);
    if (units < 0)
        out.append(QLatin1Char('-'));
    appendDecimalDigits(out, magnitude / kDecimalUnit, 1);
    if (places > 0) {
        out.append(QLatin1Char('.'));
        const DecimalUnits fraction = (magnitude % kDecimalUnit) / decimalPower(kFractionDigits - places);
        appendDecimalDigits(out, fraction, places);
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

} // namespace brakenvale
