#pragma once

#include "core/socket/connection_status.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/desktop/common/dialog_connectivity.h"

#include <QPointer>

#include <chrono>

#include <functional>

class QTimer;
class QWidget;

namespace brakenvale {

// The connection as the shell's notices read it while somebody is signed in: the live session's
// connections to the trading server. Unknown while signed out and until the session's first
// connection stands (so a sign-in shows no notice while it connects); online while they are
// connected; offline once they have been down for `offlineGrace`, until they are back (a quiet
// stream that is reconnected at once, or a blip, shows no notice). A recheck asks the live
// session to connect again and reads as checking until the next connection state arrives.
class LiveConnectivity : public ConnectivityStateSource {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kOfflineGrace{4000};

    explicit LiveConnectivity(std::function<void()> reconnect, QObject* parent = nullptr,
                              std::chrono::milliseconds offlineGrace = kOfflineGrace);

    void setSignedIn(bool signedIn);
    void setConnectionState(SocketConnectionState state);

    ConnectivityState state() const override { return m_state; }
    void requestRecheck() override;
    // A drop is being waited out before it reads as offline.
    bool offlinePending() const;

private:
    void publish(ConnectivityState next);
    void update(bool checking);

    std::function<void()> m_reconnect;
    bool m_signedIn = false;
    bool m_connectedOnce = false;
    SocketConnectionState m_connection = SocketConnectionState::offline;
    ConnectivityState m_state;
    std::chrono::milliseconds m_offlineGrace;
    QTimer* m_grace = nullptr;
    bool m_graceOver = false;
};

// The no-internet dialog's view of the same connectivity.
class LiveDialogConnectivity : public DialogConnectivity {
    Q_OBJECT

public:
    explicit LiveDialogConnectivity(LiveConnectivity& source, QObject* parent = nullptr);
    bool isChecking() const override;
    void requestRecheck() override;

private:
    QPointer<LiveConnectivity> m_source;
};

// The centred no-internet dialog as the connectivity listener's notice.
class DesktopNoInternetNotice : public NoInternetNotice {
public:
    explicit DesktopNoInternetNotice(DialogConnectivity* connectivity) : m_connectivity(connectivity) {}
    bool isShowing() const override;
    bool show(QWidget* context) override;
    void dismiss() override;

private:
    QPointer<DialogConnectivity> m_connectivity;
    QPointer<QWidget> m_window;
};

} // namespace brakenvale
