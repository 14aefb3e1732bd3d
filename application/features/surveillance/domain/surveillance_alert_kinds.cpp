/*
 * Turns alert type codes into labels, routes and icon names through one constant table that the
 * lookups share. Callers upper-case the code first, and some trim it too, then kindOf() finds its
 * row; a miss gives each function its own fallback. The module pages take their title and route
 * from the same rows, so a label changed in the table changes both the page and the alerts. The
 * page list is built on first use and then read by position, which ties its order to the enum.
 */
#include "features/surveillance/domain/surveillance_alert_kinds.h"

namespace brakenvale::surveillance {

namespace {

// Plain pointers to literals let the table be constexpr. Labels are decoded as UTF-8, but codes,
// routes and icons as Latin-1, so those three must stay within Latin-1.
struct KindRow {
    const char* code;
    const char* label;
    const char* route;
    const char* icon;
};

// The twelve codes of the server. SAME_TIME_TRADING is "Group Trading" and GROUP_TRADING "Bulk
// Trade" on purpose: those are the names the desk uses for them.
constexpr KindRow kKinds[] = {
    {"SAME_IP", "Same IP Address", "/surveillance/same-ip-address", "lan"},
    {"SAME_DEVICE", "Same Device", "/surveillance/same-device", "devices"},
    {"SAME_TIME_TRADING", "Group Trading", "/surveillance/same-time-trading", "clock"},
    {"SAME_SYMBOL_TRADING", "Same Symbol Trading", "/surveillance/same-symbol-trading", "candlestick"},
    {"GROUP_TRADING", "Bulk Trade", "/surveillance/group-trading-detection", "groups"},
    {"OPPOSITE_TRADES", "Opposite Trades", "/surveillance/opposite-trades", "swap"},
    {"PROFIT_PERCENT", "Profit % Notification", "/surveillance/profit-percent-notification", "trending_up"},
    {"HIGH_FREQUENCY", "High Frequency Trading", "/surveillance/high-frequency-trading", "bolt"},
    {"PNL_SURVEILLANCE", "P&L Surveillance", "/surveillance/pnl-surveillance", "wallet"},
    {"MARGIN_SURVEILLANCE", "Margin Surveillance", "/surveillance/margin-surveillance", "pie_chart"},
    {"BTST_STBT", "Time-Based Surveillance", "/surveillance/time-based-surveillance", "timelapse"},
    {"BULK_ORDER", "Bulk Order", "/surveillance/bulk-order-tracker", "inventory"},
};

// Compares exactly, so a lower-case or padded code finds nothing. The returned pointer leads into
// the constant table and stays valid for the whole run.
const KindRow* kindOf(const QString& upperCode) {
    for (const KindRow& row : kKinds)
        if (upperCode == QLatin1String(row.code))
            return &row;
    return nullptr;
}

SurveillanceModuleInfo moduleInfo(SurveillanceModuleKind kind, const char* code, const char* subtitle,
                                  QList<QString> older = {}) {
    // The code must be the upper-case code of a table row, because the row is read without a null
    // test.
    const KindRow* row = kindOf(QString::fromLatin1(code));
    // Filled by position: title, subtitle and route are all strings, so two of them swapped would
    // still compile.
    return {kind,
            QString::fromLatin1(code),
            QString::fromUtf8(row->label),
            QString::fromUtf8(subtitle),
            QString::fromLatin1(row->route),
            std::move(older)};
}

} // namespace

const QList<SurveillanceModuleInfo>& surveillanceModules() {
    using K = SurveillanceModuleKind;
    // The entries must follow the order of SurveillanceModuleKind, since surveillanceModule() uses
    // the kind's number as the index: highFrequency is 6 and must be the seventh entry. The static
    // list is built once, so references into it remain valid.
    static const QList<SurveillanceModuleInfo> modules{
        moduleInfo(K::sameIp, "SAME_IP", "Same IP alerts across multiple user accounts",
                   {QStringLiteral("/surveillance/same-ip-tracker")}),
        moduleInfo(K::sameDevice, "SAME_DEVICE", "Same Device alerts across multiple user accounts",
                   {QStringLiteral("/surveillance/same-device-tracker")}),
        moduleInfo(K::sameTimeTrading, "SAME_TIME_TRADING", "Group Trading alerts across buy and sell activity"),
        moduleInfo(K::sameSymbolTrading, "SAME_SYMBOL_TRADING",
                   "Same Symbol Trading alerts by matching entry and exit prices"),
        moduleInfo(K::groupTrading, "GROUP_TRADING", "Bulk Trade alerts with similar quantity and PnL patterns",
                   {QStringLiteral("/surveillance/group-trade")}),
        moduleInfo(K::oppositeTrades, "OPPOSITE_TRADES",
                   "Opposite Trades alerts with buy vs sell within the same window"),
        moduleInfo(K::highFrequency, "HIGH_FREQUENCY", "High Frequency Trading alerts exceeding round-trip limits",
                   {QStringLiteral("/surveillance/jobber-tracker")}),
        moduleInfo(K::marginSurveillance, "MARGIN_SURVEILLANCE",
                   "Margin Surveillance alerts for near margin-call usage"),
        moduleInfo(K::timeBasedSurveillance, "BTST_STBT",
                   "Time-Based Surveillance alerts for opening and closing windows",
                   {QStringLiteral("/surveillance/btst-stbt")}),
        moduleInfo(K::pnlSurveillance, "PNL_SURVEILLANCE",
                   "P&L Surveillance alerts for abnormal profit and loss spikes"),
        moduleInfo(K::profitPercent, "PROFIT_PERCENT", "Profit % Notification alerts when profit exceeds threshold",
                   {QStringLiteral("/surveillance/profit-cross")}),
    };
    return modules;
}

const SurveillanceModuleInfo& surveillanceModule(SurveillanceModuleKind kind) {
    return surveillanceModules().at(int(kind));
}

// " same_ip " becomes "SAME_IP" and gives "Same IP Address", while " New_kind " matches no row and
// gives "New kind".
QString surveillanceAlertTypeLabel(const QString& code) {
    const QString trimmed = code.trimmed();
    if (const KindRow* row = kindOf(trimmed.toUpper()))
        return QString::fromUtf8(row->label);
    if (trimmed.isEmpty())
        return QStringLiteral("Surveillance Alert");
    return QString(trimmed).replace(u'_', u' ');
}

std::optional<QString> surveillanceRouteForAlertType(const QString& code) {
    if (const KindRow* row = kindOf(code.trimmed().toUpper()))
        return QString::fromLatin1(row->route);
    return std::nullopt;
}

// Without trimming, " SAME_IP" misses its row and comes back with its blank, and an unknown
// "new_kind" keeps its underscore.
QString surveillanceLiveAlertTitle(const QString& code) {
    if (const KindRow* row = kindOf(code.toUpper()))
        return QString::fromUtf8(row->label);
    return code.isEmpty() ? QStringLiteral("Surveillance Alert") : code;
}

QString surveillanceAlertIconName(const QString& code) {
    if (const KindRow* row = kindOf(code.toUpper()))
        return QString::fromLatin1(row->icon);
    return QStringLiteral("warning");
}

// The slash in the prefix keeps out a route such as "/surveillances", which merely begins with the
// same letters.
bool isSurveillanceRoute(const QString& route) {
    return route == u"/surveillance" || route.startsWith(QLatin1String("/surveillance/"));
}

} // namespace brakenvale::surveillance
