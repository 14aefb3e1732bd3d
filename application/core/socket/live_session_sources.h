#pragma once

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

namespace brakenvale {

// The kinds of network connection the platform reports.
enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

// Network connectivity as the platform reports it; tests inject their own.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<ConnectionKind> current() const = 0;
Q_SIGNALS:
    void changed(const QList<brakenvale::ConnectionKind>& kinds);
};

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The application going to the background and back.
class LifecycleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void stateChanged(brakenvale::AppLifecycleState state);
};

// The main window being restored or focused.
class WindowWakeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void restored();
    void focused();
};

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

} // namespace brakenvale
