#pragma once

#include "core/network/link_wire.h"
#include "core/socket/live_session_sources.h"

#include <functional>

class QWidget;

namespace brakenvale {

// Runs `ready` once the platform's network-information backend has been asked for (at once when
// it has been). It is asked for once a window of the program has drawn its first frame, or after
// half a second when none draws: loading it loads the network module, reads the backend's plugins
// and asks the system's network service, which the first frame does not wait for. Until then its
// readers answer as on a platform without a backend, and so they do when the module cannot be
// loaded. `ready` runs only while `context` lives.
void whenNetworkInformationLoaded(QObject* context, std::function<void()> ready);

// What the platform's network information says now: not available before it was asked for,
// without a backend, or without the network module.
wire::NetworkState currentNetworkState();

// Once the network information was asked for and a backend answers, runs `report(true)` once and
// `report(false)` at each change of reachability or transport medium, while `owner` lives.
void followNetworkState(QObject* owner, std::function<void(bool atStart)> report);

// Holds the backend back past the frames of a start-up view until a start's own first page has
// drawn: while held, neither a frame nor the half second loads it, and the release loads it at
// once (the main window's start holds it until the sign-in card's frame, so that the frame before
// it, the start-up view's, does not put the backend's loading ahead of the sign-in page). Releasing
// without a hold changes nothing.
void holdNetworkInformation();
void releaseNetworkInformation();

// Connectivity from the platform's network information when it has a backend; without one it
// reports a single "other" connection and never changes. Made before the backend is loaded, it
// reports "other" until then and the platform's kinds from then on (a change when they differ).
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
