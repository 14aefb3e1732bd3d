/*
 * Builds the values that table cells show and turns them into display text. A builder sets the
 * kind and the fields that kind reads and leaves the rest at their defaults, so styling can be
 * added to the returned value afterwards. Display text is then chosen by kind, through the number
 * and date helpers further down, and the equality operator decides whether a rebuilt cell still
 * looks the same.
 */
#include "core/widgets/desktop/table/cell_content.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/utils/quantity_text.h"

#include <QRegularExpression>

#include <cmath>

namespace brakenvale {

CellContent CellContent::textCell(QString text) {
    CellContent c;
    c.kind = Kind::text;
    c.text = std::move(text);
    return c;
}

CellContent CellContent::numberCell(double value) {
    CellContent c;
    c.kind = Kind::number;
    c.number = value;
    return c;
}

// Fixing the places here sends the value through the fixed-decimals branch of `numberCellText`, so
// the cell's text is ungrouped, unlike `priceCellText`.
CellContent CellContent::priceCell(double value) {
    CellContent c = numberCell(value);
    c.decimals = priceCellDecimals(value);
    return c;
}

int priceCellDecimals(double value) {
    const double magnitude = std::fabs(value);
    // The sign is ignored, so -0.5 gets 4 places as 0.5 does. Zero, exactly 1 and NaN fail the
    // test and get 2.
    return magnitude > 0 && magnitude < 1 ? 4 : 2;
}

QString priceCellText(double value) {
    return NumberFormatter::formatIndianDecimal(value, priceCellDecimals(value));
}

CellContent CellContent::dateTimeCell(QDateTime at) {
    CellContent c;
    c.kind = Kind::dateTime;
    c.dateTime = std::move(at);
    return c;
}

CellContent CellContent::linkCell(QString text, std::function<void()> onTap) {
    CellContent c;
    c.kind = Kind::link;
    c.text = std::move(text);
    c.onTap = std::move(onTap);
    return c;
}

CellContent CellContent::iconLinkCell(QIcon icon, std::function<void()> onTap) {
    CellContent c;
    c.kind = Kind::iconLink;
    c.icon = std::move(icon);
    c.onTap = std::move(onTap);
    return c;
}

CellContent CellContent::buySellCell(QString side) {
    CellContent c;
    c.kind = Kind::buySell;
    c.text = std::move(side);
    return c;
}

CellContent CellContent::customCell(std::function<void(QPainter&, const QRectF&, bool)> paint, QString text) {
    CellContent c;
    c.kind = Kind::custom;
    c.paint = std::move(paint);
    c.text = std::move(text);
    return c;
}

QString CellContent::displayText() const {
    switch (kind) {
    case Kind::number:
        return numberCellText(number, decimals, text);
    case Kind::dateTime:
        return dateTimeCellText(dateTime);
    case Kind::buySell:
        // Only the drawn text is upper-cased; `text` keeps the caller's spelling, so "buy" and
        // "BUY" draw alike but compare as different cells.
        return text.toUpper();
    default:
        return text;
    }
}

bool CellContent::operator==(const CellContent& o) const {
    // NaN never equals itself, so without the `isnan` pair a NaN cell would count as changed on
    // every rebuild. Icons match by cache key: copies of one QIcon are equal.
    return kind == o.kind && text == o.text && (number == o.number || (std::isnan(number) && std::isnan(o.number))) &&
           decimals == o.decimals && colorBySign == o.colorBySign && sideTone == o.sideTone && dateTime == o.dateTime &&
           color == o.color && fontWeight == o.fontWeight && fontSize == o.fontSize && alignment == o.alignment &&
           padding == o.padding && forceDark == o.forceDark && centered == o.centered &&
           rightAligned == o.rightAligned && startAligned == o.startAligned && icon.cacheKey() == o.icon.cacheKey() &&
           iconSize == o.iconSize && bool(onTap) == bool(o.onTap) && bool(onTapAt) == bool(o.onTapAt) &&
           bool(paint) == bool(o.paint) && fillsCell == o.fillsCell && look == o.look;
}

QString numberCellText(double value, std::optional<int> decimals, const QString& readyText) {
    if (!readyText.isEmpty())
        return readyText;
    // A negative count of places is treated as 0.
    if (decimals)
        return realToFixed(value, std::max(0, *decimals));
    return quantityText(value);
}

QString dateTimeCellText(const QDateTime& at) {
    if (!at.isValid())
        return QStringLiteral("-");
    // Converted before the split, because the shift to local time can change the day as well as
    // the hour.
    const QDateTime local = at.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Hours 0 and 12 both leave remainder 0 and show as 12; 15 gives 3.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(d.day()) + QLatin1Char('/') + two(d.month()) + QLatin1Char('/') + QString::number(d.year()) +
           QStringLiteral(" | ") + two(hour12) + QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') +
           two(t.second()) + (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

bool isBuySide(const QString& side) {
    // Compiled once and reused. The word boundaries let "Buy limit" match but not "BUYER".
    static const QRegularExpression buyWord(QStringLiteral("\\bBUY\\b"));
    return buyWord.match(side.toUpper()).hasMatch();
}

} // namespace brakenvale
