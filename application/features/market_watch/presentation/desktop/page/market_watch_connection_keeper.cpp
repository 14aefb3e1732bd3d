/*
 * Listens for the application becoming active and for connectivity returning, and leads both to
 * one throttled restart that calls the hooks in order: sockets, market watch, prices. A native
 * wake-up takes a shorter path that only starts prices. Empty hooks are skipped, but without a
 * signedIn hook no restart runs.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_connection_keeper.h"

#include <QGuiApplication>

#include <chrono>

namespace brakenvale {

MarketWatchConnectionKeeper::MarketWatchConnectionKeeper(Hooks hooks, ConnectivityStateSource* connectivity,
                                                         QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_connectivity(connectivity) {
    if (m_connectivity) {
        // Starting from the current status keeps a repeated online report from counting as
        // regained; a change from unknown to online does count.
        m_lastStatus = m_connectivity->state().status;
        connect(m_connectivity, &ConnectivityStateSource::stateChanged, this, [this](const ConnectivityState& state) {
            const ConnectivityStatus now = state.status;
            const bool regained = m_lastStatus != ConnectivityStatus::online && now == ConnectivityStatus::online;
            m_lastStatus = now;
            if (regained)
                restartLiveSockets();
        });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                onApplicationResumed();
        });
}

void MarketWatchConnectionKeeper::onApplicationResumed() {
    restartLiveSockets();
}

void MarketWatchConnectionKeeper::onNativeBackgroundWake() {
    if (m_hooks.startPrices)
        m_hooks.startPrices(false);
}

void MarketWatchConnectionKeeper::restartLiveSockets() {
    const qint64 now =
        m_hooks.nowUs
            ? m_hooks.nowUs()
            : std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // A resume and a regained connection that come together restart once.
    if (m_lastRestartUs && now - *m_lastRestartUs < 3'000'000)
        return;
    // After a pass at 10,000,000 us, a trigger at 12,000,000 is dropped and one at 13,000,000 goes
    // on.
    m_lastRestartUs = now;
    if (!m_hooks.signedIn || !m_hooks.signedIn())
        return;
    ++m_restarts;
    if (m_hooks.ensureSockets)
        m_hooks.ensureSockets();
    if (m_hooks.ensureMarketWatch)
        m_hooks.ensureMarketWatch();
    // Forces a new price connection unless the hook reports one; a missing hook counts as not
    // connected.
    if (m_hooks.startPrices)
        m_hooks.startPrices(!(m_hooks.pricesConnected && m_hooks.pricesConnected()));
}

} // namespace brakenvale
