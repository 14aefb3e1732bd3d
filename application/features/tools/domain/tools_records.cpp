/*
 * Holds the fixed shortcut card and turns the volume reply into display texts. The reply's numbers
 * may arrive as JSON numbers or as text, so the readers accept both and fall back to zero or an
 * empty text instead of failing. Amounts are formatted here once, which leaves the entity with
 * finished strings except for the trade count. The "All" helpers compare names in two ways:
 * loosely for a request, exactly for the list.
 */
#include "features/tools/domain/tools_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"

#include <QJsonValue>

namespace brakenvale::tools {

namespace {

// A whole number, or text that reads as one; 0 otherwise.
qint64 toolsWholeOf(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole text is read as an integer first, so a long number keeps all its digits; through a
        // double, those above 2^53 could be rounded. Text such as "12.0" fails here and goes on to
        // the real number reader.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        const std::optional<double> read = realFromText(text);
        return read ? checkedWholeNumber(*read).value_or(0) : 0;
    }
    return 0;
}

QString toolsTextOf(const QJsonValue& value) {
    // Null, a missing key, a boolean, a list or an object gives an empty text.
    return value.isString() || value.isDouble() ? jsonScalarText(value) : QString();
}

} // namespace

QJsonObject ShortcutEntity::toJson() const {
    return QJsonObject{
        {QStringLiteral("title"), title}, {QStringLiteral("keyComb"), keyComb}, {QStringLiteral("iconPath"), iconPath}};
}

QList<ShortcutEntity> fixedShortcuts() {
    // The list is built on the first call and shared by later ones; a caller that changes its copy
    // does not change the card, since QList detaches on writing.
    static const QList<ShortcutEntity> rows{
        {QStringLiteral("BUY"), QStringLiteral("F1/+"), QStringLiteral("assets/desktop/icons/market/buy.svg")},
        {QStringLiteral("Sell"), QStringLiteral("F2/-"), QStringLiteral("assets/desktop/icons/market/sell.svg")},
        {QStringLiteral("Pending Orders"), QStringLiteral("F3"),
         QStringLiteral("assets/desktop/icons/market/campaign.svg")},
        {QStringLiteral("Market Picture"), QStringLiteral("F5"), QStringLiteral("assets/desktop/icons/menu/menu1.svg")},
        {QStringLiteral("Net Positions"), QStringLiteral("F6"), QStringLiteral("assets/desktop/icons/menu/menu2.svg")},
        {QStringLiteral("Trades"), QStringLiteral("F8"), QStringLiteral("assets/desktop/icons/menu/menu3.svg")},
        {QStringLiteral("Deals"), QStringLiteral("F9"), QStringLiteral("assets/desktop/icons/menu/menu4.svg")},
        {QStringLiteral("Messages"), QStringLiteral("F10"), QStringLiteral("assets/desktop/icons/users/message.svg")},
        {QStringLiteral("Cut Symbol"), QStringLiteral("CTRL + X"),
         QStringLiteral("assets/desktop/icons/menu/menu5.svg")},
        {QStringLiteral("Paste Symbol"), QStringLiteral("CTRL + V"),
         QStringLiteral("assets/desktop/icons/menu/menu6.svg")},
        {QStringLiteral("Undo Symbol"), QStringLiteral("CTRL + Z"),
         QStringLiteral("assets/desktop/icons/market/reload.svg")},
    };
    return rows;
}

ShortcutTint shortcutTint(const QString& title) {
    // The match is on part of the title and ignores case, so "BUY" and "Buy order" both tint. A
    // title holding both words counts as buy, which is tested first.
    if (title.contains(QLatin1String("buy"), Qt::CaseInsensitive))
        return ShortcutTint::buy;
    if (title.contains(QLatin1String("sell"), Qt::CaseInsensitive))
        return ShortcutTint::sell;
    return ShortcutTint::none;
}

QString totalVolumeAmountText(double value) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // "0".
    if (!(value > 0))
        return QStringLiteral("0");
    if (const std::optional<qint64> whole = checkedExactWholeNumber(value))
        return NumberFormatter::formatWithCommas(*whole);
    return NumberFormatter::formatPrice(value);
}

TotalVolumeEntity TotalVolumeEntity::fromJson(const QString& exchange, const QJsonObject& data) {
    // Read once as a number because two texts come from it, the full amount and the compact one.
    const double turnover = lenientRealFromJson(data.value(QLatin1String("turnover")));
    TotalVolumeEntity entity;
    entity.exchange = exchange;
    entity.turnover = totalVolumeAmountText(turnover);
    entity.turnoverCompact = NumberFormatter::formatCompactIndian(turnover);
    entity.quantity = totalVolumeAmountText(lenientRealFromJson(data.value(QLatin1String("quantity"))));
    entity.tradeCount = toolsWholeOf(data.value(QLatin1String("trade_count")));
    entity.weekStart = toolsTextOf(data.value(QLatin1String("week_start")));
    entity.weekEnd = toolsTextOf(data.value(QLatin1String("week_end")));
    return entity;
}

namespace TotalVolumeConstants {

bool isAll(const QString& name) {
    return name.trimmed().toLower() == QLatin1String("all");
}

QStringList withAllOption(const QStringList& list) {
    const QString all = QString::fromLatin1(kAll);
    if (list.isEmpty())
        return {all};
    // Only an exact "All" in first place counts. An empty list still offers "All", and ["A", "B"]
    // becomes ["All", "A", "B"].
    if (list.first() == all)
        return list;
    QStringList out{all};
    out.append(list);
    return out;
}

} // namespace TotalVolumeConstants

} // namespace brakenvale::tools
