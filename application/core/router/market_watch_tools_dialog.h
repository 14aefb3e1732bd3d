#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace brakenvale {

// The tools that open over the market watch; also the argument of the "/market-watch" route
// when the market watch has to be brought back first.
enum class MarketWatchToolsDialog {
    shortcuts,
    about,
    changePassword,
    messages,
    announcement,
    totalVolume,
    creditHistory,
    usersBillSummary,
    loginHistory,
    tradeMargin,
    brokerage,
    scriptMaster,
    manualTrade,
    notificationSettings,
    mfaTotp,
};

// "MarketWatchToolsDialog.about" and so on.
QString toString(MarketWatchToolsDialog kind);

// The tool a "/market-watch" route argument names: a kind passes through, the boolean true
// stands for the shortcuts list, anything else (none, false, texts, numbers) for none.
std::optional<MarketWatchToolsDialog> parseMarketWatchRouteArgument(const QVariant& argument);

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::MarketWatchToolsDialog)
