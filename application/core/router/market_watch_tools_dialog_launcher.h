#pragma once

#include "core/router/market_watch_tools_dialog.h"

#include <QHash>
#include <QPointer>

#include <functional>

class QWidget;

namespace brakenvale {

class Navigator;

// Opens the tools of the top bar over the market watch. The dialogs belong to their features,
// which register an opener per kind; the trade-margin and brokerage tools are pages pushed on
// top of the current route.
class MarketWatchToolsDialogLauncher {
public:
    // `context` is the widget the dialog opens from; `userName` is the signed-in user's name
    // (empty when there is none), which the change-password dialog needs.
    using Opener = std::function<void(QWidget* context, const QString& userName)>;

    MarketWatchToolsDialogLauncher(Navigator& navigator, std::function<QString()> signedInUserName);

    void setOpener(MarketWatchToolsDialog kind, Opener opener);

    // Opens the tool of `kind` from `context` at once.
    void show(QWidget* context, MarketWatchToolsDialog kind) const;
    // Opens it over the market watch: at once on "/market-watch" and "/home", otherwise by
    // replacing the current route with "/market-watch" carrying `kind`, whose page opens the
    // tool after its first frame.
    void openOnMarketWatch(QWidget* context, MarketWatchToolsDialog kind) const;

private:
    QPointer<Navigator> m_navigator;
    std::function<QString()> m_signedInUserName;
    QHash<MarketWatchToolsDialog, Opener> m_openers;
};

} // namespace brakenvale
