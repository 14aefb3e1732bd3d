#pragma once

#include "core/socket/live_session_sources.h"

class QWidget;

namespace brakenvale {

// Connectivity from QNetworkInformation when the platform has a backend; without one it
// reports a single "other" connection and never changes.
class QtConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit QtConnectivitySource(QObject* parent = nullptr);
    QList<ConnectionKind> current() const override;
};

// QGuiApplication::applicationStateChanged: active → resumed, inactive, hidden, suspended → paused.
class QtLifecycleSource final : public LifecycleSource {
    Q_OBJECT
public:
    explicit QtLifecycleSource(QObject* parent = nullptr);
};

// The window's activation (focus) and its return from the minimised state (restore).
class QtWindowWakeSource final : public WindowWakeSource {
    Q_OBJECT
public:
    explicit QtWindowWakeSource(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace brakenvale
