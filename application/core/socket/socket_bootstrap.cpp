/*
 * Decides when the live session's sockets are opened, revived or closed. Sign-in installs the
 * three reconnectors once and starts the manager's session, and sign-out ends it. In between,
 * network changes, a return to the foreground and window wake-ups lead to
 * SocketManager::ensureConnected(), which does nothing without an active session, so the
 * reconnectors can stay installed after a sign-out.
 */
#include "core/socket/socket_bootstrap.h"

#include "core/socket/socket_logging.h"
#include "core/socket/socket_manager.h"

#include <QSet>

namespace brakenvale {

namespace {

// An empty list counts as offline too, since all_of is true for no elements; a watcher with no
// earlier reading therefore treats the first usable network as a return from offline.
bool isOffline(const QList<ConnectionKind>& kinds) {
    return std::all_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) { return kind == ConnectionKind::none; });
}

QSet<ConnectionKind> kindSet(const QList<ConnectionKind>& kinds) { return QSet<ConnectionKind>(kinds.begin(), kinds.end()); }

} // namespace

ConnectivityWatcher::ConnectivityWatcher(ConnectivitySource* source, SocketManager& manager, QObject* parent)
    : QObject(parent), m_source(source), m_manager(manager) {}

void ConnectivityWatcher::start() {
    // Dropping the old connection lets start() run again without handling each change twice.
    QObject::disconnect(m_subscription);
    if (!m_source)
        return;
    m_subscription = QObject::connect(m_source, &ConnectivitySource::changed, this,
                                      [this](const QList<ConnectionKind>& kinds) { handle(kinds); });
    m_last = m_source->current();
}

QCoro::Task<> ConnectivityWatcher::handle(QList<ConnectionKind> kinds) {
    const bool wasOffline = isOffline(m_last);
    const bool nowOffline = isOffline(kinds);
    // Order is ignored: {wifi, ethernet} to {ethernet, wifi} is no change, {wifi} to {mobile} is
    // one. The sizes are compared as well because a set drops duplicates.
    const bool changed = !m_last.isEmpty() && (m_last.size() != kinds.size() || kindSet(m_last) != kindSet(kinds));
    // Stored before the offline return and the await, so the next change is compared with this one
    // even while a reconnect is still running.
    m_last = kinds;
    if (nowOffline) {
        qCInfo(lcSocket) << "ConnectivityWatcher: offline";
        co_return;
    }
    if (wasOffline || changed) {
        qCInfo(lcSocket) << "ConnectivityWatcher: network changed → ensure sockets";
        co_await m_manager.ensureConnected();
    }
}

AppLifecycleReconnector::AppLifecycleReconnector(LifecycleSource* source, SocketManager& manager, QObject* parent)
    : QObject(parent), m_source(source), m_manager(manager) {}

void AppLifecycleReconnector::start() {
    if (m_started)
        return;
    m_started = true;
    if (m_source)
        QObject::connect(m_source, &LifecycleSource::stateChanged, this,
                         &AppLifecycleReconnector::didChangeAppLifecycleState);
}

void AppLifecycleReconnector::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::resumed:
        m_manager.resumeHeartbeats();
        m_manager.ensureConnected(); // not awaited
        break;
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        m_manager.pauseHeartbeats();
        break;
    // Losing focus or being hidden leaves the heartbeats as they are; only paused and detached
    // stop them.
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
        break;
    }
}

DesktopWakeReconnector::DesktopWakeReconnector(WindowWakeSource* source, SocketManager& manager,
                                               bool isChartWindowEngine, SteadyClock clock, QObject* parent)
    : QObject(parent), m_source(source), m_manager(manager), m_isChartWindowEngine(isChartWindowEngine),
      m_clock(std::move(clock)) {}

void DesktopWakeReconnector::start() {
    // For a chart window no signal is connected and isStarted() stays false.
    if (m_started || m_isChartWindowEngine)
        return;
    m_started = true;
    if (m_source) {
        QObject::connect(m_source, &WindowWakeSource::restored, this, &DesktopWakeReconnector::onWindowRestore);
        QObject::connect(m_source, &WindowWakeSource::focused, this, &DesktopWakeReconnector::onWindowFocus);
    }
}

void DesktopWakeReconnector::onWindowRestore() { softReconnect(QStringLiteral("window restore")); }

void DesktopWakeReconnector::onWindowFocus() { softReconnect(QStringLiteral("window focus")); }

QCoro::Task<> DesktopWakeReconnector::softReconnect(QString reason) {
    const auto now = m_clock();
    // A restore followed closely by a focus gives one reconnect. After a run at 10.0 s, a call at
    // 10.2 s is dropped and one at 13.0 s passes; dropped calls do not move m_last.
    if (m_last && now - *m_last < std::chrono::seconds(3))
        co_return;
    m_last = now;
    qCInfo(lcSocket).noquote() << "DesktopWakeReconnector: " + reason + " → ensure sockets";
    m_manager.resumeHeartbeats();
    co_await m_manager.ensureConnected();
}

SocketBootstrap::SocketBootstrap(SocketManager& manager, Sources sources, bool isChartWindowEngine, SteadyClock clock,
                                 QObject* parent)
    : QObject(parent), m_manager(manager), m_connectivity(sources.connectivity, manager),
      m_lifecycle(sources.lifecycle, manager), m_wake(sources.windowWake, manager, isChartWindowEngine, std::move(clock)) {}

void SocketBootstrap::install() {
    if (m_installed)
        return;
    m_installed = true;
    m_connectivity.start();
    m_lifecycle.start();
    m_wake.start();
    QPointer<SocketBootstrap> self(this);
    m_keepAlive.registerWakeHandler([self] {
        if (self)
            self->onWake();
    });
}

QCoro::Task<> SocketBootstrap::onWake() {
    QPointer<SocketBootstrap> self(this);
    co_await m_manager.ensureConnected();
    if (self && m_wakeCallback)
        m_wakeCallback();
}

QCoro::Task<> SocketBootstrap::onLogin(QStringList socketKeys) {
    install();
    // The bootstrap can be destroyed while the session start is awaited, so its members are
    // touched afterwards only if it still exists.
    QPointer<SocketBootstrap> self(this);
    co_await m_manager.startSession(socketKeys);
    if (!self)
        co_return;
    m_keepAlive.start();
}

QCoro::Task<> SocketBootstrap::onLogout() {
    m_keepAlive.stop();
    co_await m_manager.endSession();
}

} // namespace brakenvale
