#include "core/utils/number_format.h"

#include "core/utils/decimal_amount.h"

#include <cmath>

namespace brakenvale {

namespace {

// Fixed-point text of `value` with `places` decimals, the integer part grouped: the one money
// text's digits (half away from zero as a person reads the figure), so that a grouped figure and
// its plain text never differ in the last place, and no minus before a figure that rounds to zero.
QString groupedFixed(double value, int places) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
                                 : (value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞"));
    QString text = realToFixed(value, places);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    QString out = NumberFormatter::groupIndian(integer) + fraction;
    if (negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString shortDecimal(double v) {
    if (v >= 100)
        return realToFixed(v, 0);
    if (v >= 10)
        return realToFixed(v, 1);
    return realToFixed(v, 2);
}

} // namespace

QString NumberFormatter::groupIndian(QStringView digits) {
    if (digits.size() <= 3)
        return digits.toString();
    QString out;
    const QStringView head = digits.left(digits.size() - 3);
    const qsizetype first = head.size() % 2;
    if (first > 0)
        out += head.left(first);
    for (qsizetype i = first; i < head.size(); i += 2) {
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += head.mid(i, 2);
    }
    out += QLatin1Char(',');
    out += digits.right(3);
    return out;
}

QString NumberFormatter::formatPrice(double value) { return groupedFixed(value, 2); }

QString NumberFormatter::formatWithCommas(qint64 value) {
    const QString digits = QString::number(value);
    if (value < 0)
        return QLatin1Char('-') + groupIndian(QStringView(digits).mid(1));
    return groupIndian(digits);
}

QString NumberFormatter::formatIndianDecimal(double value, int decimalPlaces) {
    return groupedFixed(value, qBound(0, decimalPlaces, 8));
}

QString NumberFormatter::formatCompactIndian(double value) {
    if (value == 0 || std::isnan(value))
        return QStringLiteral("0");
    const double a = std::abs(value);
    QString text;
    if (a >= 10'000'000)
        text = shortDecimal(a / 10'000'000) + QStringLiteral(" Cr");
    else if (a >= 100'000)
        text = shortDecimal(a / 100'000) + QStringLiteral(" L");
    else if (a >= 1'000)
        text = shortDecimal(a / 1'000) + QStringLiteral(" K");
    else if (a == std::floor(a))
        text = realToFixed(a, 0);
    else
        text = realToFixed(a, 2);
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString NumberFormatter::formatPercentage(double value) {
    return realToFixed(value, 2) + QLatin1Char('%');
}

QString NumberFormatter::formatChange(double value) {
    if (value == 0)
        return QStringLiteral("0.00");
    // Not the money text: a change that fell keeps its minus even where it rounds to nothing
    // ("-0.00"), so that the sign says which way the price moved.
    return QString::number(value, 'f', 2);
}

QString NumberFormatter::formatMarketWatchPrice(double value, const QString& symbol,
                                                const QString& title) {
    if (std::abs(value) >= 1 || isGoldOrSilverMarketWatchSymbol(symbol, title))
        return formatPrice(value);
    return realToFixed(value, 4);
}

bool NumberFormatter::isGoldOrSilverMarketWatchSymbol(const QString& symbol, const QString& title) {
    for (const QString& text : {symbol, title}) {
        const QString upper = text.trimmed().toUpper();
        if (!upper.isEmpty() &&
            (upper.contains(QLatin1String("GOLD")) || upper.contains(QLatin1String("SILVER"))))
            return true;
    }
    return false;
}

} // namespace brakenvale
