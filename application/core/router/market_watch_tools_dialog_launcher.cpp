/*
 * Opens a tool either through a registered callback or as a pushed page, and brings the market
 * watch back first when the asking widget is elsewhere. In that last case the kind travels as the
 * route argument instead of going through show().
 */
#include "core/router/market_watch_tools_dialog_launcher.h"

#include "core/navigation/shell_logging.h"
#include "core/router/navigator.h"

namespace brakenvale {

// The name callback is stored, not called, so each dialog opening reads the name current at that
// moment.
MarketWatchToolsDialogLauncher::MarketWatchToolsDialogLauncher(Navigator& navigator,
                                                               std::function<QString()> signedInUserName)
    : m_navigator(&navigator), m_signedInUserName(std::move(signedInUserName)) {}

void MarketWatchToolsDialogLauncher::setOpener(MarketWatchToolsDialog kind, Opener opener) {
    m_openers.insert(kind, std::move(opener));
}

void MarketWatchToolsDialogLauncher::show(QWidget* context, MarketWatchToolsDialog kind) const {
    // Decided before the lookup, so an opener registered for either of these two kinds is never
    // called.
    if (kind == MarketWatchToolsDialog::tradeMargin || kind == MarketWatchToolsDialog::brokerage) {
        if (m_navigator)
            m_navigator->pushNamed(kind == MarketWatchToolsDialog::tradeMargin ? QStringLiteral("/trade-margin")
                                                                               : QStringLiteral("/brokerage"));
        return;
    }
    const auto opener = m_openers.constFind(kind);
    if (opener == m_openers.cend()) {
        qCWarning(lcShell).noquote() << "no dialog registered for" << toString(kind);
        return;
    }
    (*opener)(context, m_signedInUserName ? m_signedInUserName() : QString());
}

void MarketWatchToolsDialogLauncher::openOnMarketWatch(QWidget* context, MarketWatchToolsDialog kind) const {
    if (!m_navigator)
        return;
    // A widget outside every page on the stack gives an empty name and takes the replacement path.
    const auto route = m_navigator->routeOf(context);
    const QString name = route ? route->name : QString();
    if (name == QLatin1String("/market-watch") || name == QLatin1String("/home")) {
        show(context, kind);
        return;
    }
    m_navigator->pushReplacementNamed(QStringLiteral("/market-watch"), QVariant::fromValue(kind));
}

} // namespace brakenvale
