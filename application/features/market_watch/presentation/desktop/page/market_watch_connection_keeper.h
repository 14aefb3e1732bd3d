#pragma once

#include "core/widgets/common/connectivity_state_source.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace brakenvale {

class ConnectivityStateSource;

// Restarts the live connections when the application comes back to the foreground or the
// internet comes back (at most once in 3 s, and only while signed in), and after a wake-up the
// host reports. One per window content; the hooks reach the engine's services. The
// connectivity is the window's connectivity holder (unknown, online, offline).
class MarketWatchConnectionKeeper : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> signedIn;              // signed in (not only asked to change the password)
        std::function<void()> ensureSockets;         // the socket manager's ensure-connected, not awaited
        std::function<void()> ensureMarketWatch;     // empty in chart and binary-trading windows
        std::function<void(bool force)> startPrices; // the market watch's price connection
        std::function<bool()> pricesConnected;
        std::function<qint64()> nowUs; // a monotonic clock; the steady clock when empty
    };

    MarketWatchConnectionKeeper(Hooks hooks, ConnectivityStateSource* connectivity, QObject* parent = nullptr);

    // The triggers, as the application and the host call them.
    void onApplicationResumed();
    void onNativeBackgroundWake();
    int restarts() const { return m_restarts; }

private:
    void restartLiveSockets();

    Hooks m_hooks;
    QPointer<ConnectivityStateSource> m_connectivity;
    ConnectivityStatus m_lastStatus = ConnectivityStatus::unknown;
    std::optional<qint64> m_lastRestartUs;
    int m_restarts = 0;
};

} // namespace brakenvale
