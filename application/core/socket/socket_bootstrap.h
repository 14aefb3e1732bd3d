#pragma once

#include "core/socket/live_session_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

class SocketManager;

// Brings the live session's sockets back after a network change: a change of connection kinds,
// or a return from offline, asks the manager to ensure its connections.
class ConnectivityWatcher : public QObject {
    Q_OBJECT
public:
    ConnectivityWatcher(ConnectivitySource* source, SocketManager& manager, QObject* parent = nullptr);
    void start();
    QCoro::Task<> handle(QList<ConnectionKind> kinds);

private:
    QPointer<ConnectivitySource> m_source;
    SocketManager& m_manager;
    QMetaObject::Connection m_subscription;
    QList<ConnectionKind> m_last;
};

// Background: heartbeats paused. Foreground: heartbeats resumed and the sockets ensured.
class AppLifecycleReconnector : public QObject {
    Q_OBJECT
public:
    AppLifecycleReconnector(LifecycleSource* source, SocketManager& manager, QObject* parent = nullptr);
    void start();
    void didChangeAppLifecycleState(AppLifecycleState state);

private:
    QPointer<LifecycleSource> m_source;
    SocketManager& m_manager;
    bool m_started = false;
};

// The main window restored or focused: a soft reconnect, at most one per 3 s.
class DesktopWakeReconnector : public QObject {
    Q_OBJECT
public:
    DesktopWakeReconnector(WindowWakeSource* source, SocketManager& manager, bool isChartWindowEngine,
                           SteadyClock clock, QObject* parent = nullptr);
    void start();
    bool isStarted() const { return m_started; }
    void onWindowRestore();
    void onWindowFocus();

private:
    QCoro::Task<> softReconnect(QString reason);

    QPointer<WindowWakeSource> m_source;
    SocketManager& m_manager;
    bool m_isChartWindowEngine;
    SteadyClock m_clock;
    bool m_started = false;
    std::optional<std::chrono::steady_clock::time_point> m_last;
};

// The hook for a platform service that keeps sockets alive in the background; this platform
// has none, so every operation completes at once and nothing is sent.
struct LiveDataKeepAlive {
    void start() {}
    void stop() {}
    void registerWakeHandler(std::function<void()>) {}
};

// Starts and ends the live session at sign-in and sign-out, and installs the reconnectors once.
// One per engine; the sources are the platform's (tests inject their own, or none).
class SocketBootstrap : public QObject {
    Q_OBJECT
public:
    struct Sources {
        ConnectivitySource* connectivity = nullptr;
        LifecycleSource* lifecycle = nullptr;
        WindowWakeSource* windowWake = nullptr;
    };

    SocketBootstrap(SocketManager& manager, Sources sources, bool isChartWindowEngine,
                    SteadyClock clock = [] { return std::chrono::steady_clock::now(); }, QObject* parent = nullptr);

    void install();
    bool isInstalled() const { return m_installed; }
    QCoro::Task<> onLogin(QStringList socketKeys = {});
    QCoro::Task<> onLogout();
    void setWakeCallback(std::function<void()> callback) { m_wakeCallback = std::move(callback); }

    ConnectivityWatcher& connectivityWatcher() { return m_connectivity; }
    AppLifecycleReconnector& lifecycleReconnector() { return m_lifecycle; }
    DesktopWakeReconnector& wakeReconnector() { return m_wake; }

private:
    QCoro::Task<> onWake();

    SocketManager& m_manager;
    ConnectivityWatcher m_connectivity;
    AppLifecycleReconnector m_lifecycle;
    DesktopWakeReconnector m_wake;
    LiveDataKeepAlive m_keepAlive;
    bool m_installed = false;
    std::function<void()> m_wakeCallback;
};

} // namespace brakenvale
