/*
 * Turns stored trade settings into the texts shown on screen, and maps margin-type labels and
 * carry-forward times between their screen and server forms. The margin getters first ask whether
 * the margin type uses the value, then fall back to "-" when it is absent. Times pass through
 * CfExecutedAtUtil in both directions, India to UTC for saving and UTC to India for display.
 * Nothing here keeps state, so the calls can come in any order.
 */
#include "features/trade_settings/domain/trade_setting.h"

#include "core/utils/india_time.h"
#include "core/utils/input_formatters.h"

namespace brakenvale::trade_settings {

namespace {

QString tradeSettingShown(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("-");
}

// Ignoring case lets one test match both the label "Amount Wise" and a server text such as
// "AMOUNT". The names passed as a and b must be lower case, since only the margin type is lowered.
bool tradeMarginTypeIs(const QString& marginType, const char* a, const char* b) {
    const QString type = marginType.trimmed().toLower();
    return type == QLatin1String(a) || type == QLatin1String(b);
}

} // namespace

QString TradeSetting::displayIntMarginPercentage() const {
    return tradeMarginTypeIs(marginType, "amount", "amount wise") ? QStringLiteral("-")
                                                                  : tradeSettingShown(intMarginPercentage);
}

QString TradeSetting::displayCfMarginPercentage() const {
    return tradeMarginTypeIs(marginType, "amount", "amount wise") ? QStringLiteral("-")
                                                                  : tradeSettingShown(cfMarginPercentage);
}

QString TradeSetting::displayIntMarginAmt() const {
    return tradeMarginTypeIs(marginType, "percentage", "percentage wise") ? QStringLiteral("-")
                                                                          : tradeSettingShown(intMarginAmt);
}

QString TradeSetting::displayCfMarginAmt() const {
    return tradeMarginTypeIs(marginType, "percentage", "percentage wise") ? QStringLiteral("-")
                                                                          : tradeSettingShown(cfMarginAmt);
}

QString TradeSetting::displayCfExecutedAtIst() const {
    return CfExecutedAtUtil::utcToIstDisplay(cfExecutedAtUtc);
}

std::optional<QString> CfExecutedAtUtil::istToUtcHms(const QString& text) {
    const QString trimmed = text.trimmed();
    // The format check comes before the conversion, so the time helper is handed nothing but a
    // valid 24-hour entry.
    if (trimmed.isEmpty() || !TimeColonInputFormatter::isValid24HourTime(trimmed))
        return std::nullopt;
    const QString utc = ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(trimmed);
    return utc.isEmpty() ? std::nullopt : std::optional<QString>(utc);
}

QString CfExecutedAtUtil::utcToIstDisplay(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("-");
    const QString shown = ExchangeTimezoneTime::formatUtcTimeHmsForTimezone(trimmed);
    // An empty conversion result means the stored text could not be read, and it shows the same
    // "-" as an absent time.
    return shown.isEmpty() ? QStringLiteral("-") : shown;
}

QString TradeMarginTypeLabels::fromApi(const std::optional<QString>& value) {
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return percentageWise();
    const QString upper = trimmed.toUpper();
    if (upper == u"PERCENTAGE" || upper == u"PERCENTAGE WISE")
        return percentageWise();
    if (upper == u"AMOUNT" || upper == u"AMOUNT WISE" || upper == u"FIXED AMOUNT")
        return amountWise();
    if (upper == u"BOTH")
        return both();
    // A type unknown here stays visible on screen, but toApi has no server value for it.
    return trimmed;
}

std::optional<QString> TradeMarginTypeLabels::toApi(const QString& label) {
    const QString trimmed = label.trimmed();
    if (trimmed == percentageWise())
        return QStringLiteral("PERCENTAGE");
    if (trimmed == amountWise())
        return QStringLiteral("AMOUNT");
    if (trimmed == both())
        return QStringLiteral("BOTH");
    return std::nullopt;
}

bool TradeMarginTypeLabels::usesPercentage(const QString& label) {
    const QString trimmed = label.trimmed();
    // The short form "Percentage" counts here although toApi does not map it, so a true result
    // does not mean the label can be sent.
    return trimmed == percentageWise() || trimmed == both() || trimmed == u"Percentage";
}

bool TradeMarginTypeLabels::usesAmount(const QString& label) {
    const QString trimmed = label.trimmed();
    return trimmed == amountWise() || trimmed == both() || trimmed == u"Amount";
}

} // namespace brakenvale::trade_settings
