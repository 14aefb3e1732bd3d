/*
 * Gives each tool kind a printable name and recovers a kind from a route argument by its exact
 * stored type, never from the printed name.
 */
#include "core/router/market_watch_tools_dialog.h"

namespace brakenvale {

QString toString(MarketWatchToolsDialog kind) {
    const char* name = "";
    // With no default case, a compiler that checks enum switches can report a kind added without a
    // name. A value outside the enum keeps the empty name and prints as the bare prefix
    // "MarketWatchToolsDialog.".
    switch (kind) {
    case MarketWatchToolsDialog::shortcuts: name = "shortcuts"; break;
    case MarketWatchToolsDialog::about: name = "about"; break;
    case MarketWatchToolsDialog::changePassword: name = "changePassword"; break;
    case MarketWatchToolsDialog::messages: name = "messages"; break;
    case MarketWatchToolsDialog::announcement: name = "announcement"; break;
    case MarketWatchToolsDialog::totalVolume: name = "totalVolume"; break;
    case MarketWatchToolsDialog::creditHistory: name = "creditHistory"; break;
    case MarketWatchToolsDialog::usersBillSummary: name = "usersBillSummary"; break;
    case MarketWatchToolsDialog::loginHistory: name = "loginHistory"; break;
    case MarketWatchToolsDialog::tradeMargin: name = "tradeMargin"; break;
    case MarketWatchToolsDialog::brokerage: name = "brokerage"; break;
    case MarketWatchToolsDialog::scriptMaster: name = "scriptMaster"; break;
    case MarketWatchToolsDialog::manualTrade: name = "manualTrade"; break;
    case MarketWatchToolsDialog::notificationSettings: name = "notificationSettings"; break;
    case MarketWatchToolsDialog::mfaTotp: name = "mfaTotp"; break;
    }
    return QStringLiteral("MarketWatchToolsDialog.") + QLatin1String(name);
}

std::optional<MarketWatchToolsDialog> parseMarketWatchRouteArgument(const QVariant& argument) {
    if (argument.metaType() == QMetaType::fromType<MarketWatchToolsDialog>())
        return argument.value<MarketWatchToolsDialog>();
    // A false value falls through to none, and so does the integer 1, which toBool() alone would
    // accept.
    if (argument.metaType() == QMetaType::fromType<bool>() && argument.toBool())
        return MarketWatchToolsDialog::shortcuts;
    return std::nullopt;
}

} // namespace brakenvale
