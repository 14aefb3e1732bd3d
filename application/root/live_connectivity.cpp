#include "root/live_connectivity.h"

#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"

#include <QTimer>
#include <QWidget>

namespace brakenvale {

LiveConnectivity::LiveConnectivity(std::function<void()> reconnect, QObject* parent,
                                   std::chrono::milliseconds offlineGrace)
    : ConnectivityStateSource(parent), m_reconnect(std::move(reconnect)), m_offlineGrace(offlineGrace),
      m_grace(new QTimer(this)) {
    m_grace->setSingleShot(true);
    connect(m_grace, &QTimer::timeout, this, [this] {
        m_graceOver = true;
        update(m_state.checking);
    });
}

void LiveConnectivity::setSignedIn(bool signedIn) {
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    m_connectedOnce = signedIn && m_connection == SocketConnectionState::connected;
    setConnectionState(m_connection);
}

void LiveConnectivity::setConnectionState(SocketConnectionState state) {
    m_connection = state;
    if (m_signedIn && state == SocketConnectionState::connected)
        m_connectedOnce = true;
    const bool down = m_signedIn && m_connectedOnce && state != SocketConnectionState::connected;
    if (!down) {
        m_grace->stop();
        m_graceOver = false;
    } else if (!m_graceOver && !m_grace->isActive()) {
        if (m_offlineGrace.count() <= 0)
            m_graceOver = true;
        else
            m_grace->start(m_offlineGrace);
    }
    update(false); // a new connection state ends a recheck
}

bool LiveConnectivity::offlinePending() const {
    return m_grace->isActive();
}

void LiveConnectivity::update(bool checking) {
    ConnectivityState next;
    next.checking = checking;
    if (m_signedIn && m_connection == SocketConnectionState::connected)
        next.status = ConnectivityStatus::online;
    else if (m_signedIn && m_connectedOnce)
        next.status = m_graceOver ? ConnectivityStatus::offline : ConnectivityStatus::online;
    publish(next);
}

void LiveConnectivity::requestRecheck() {
    if (m_state.checking)
        return;
    ConnectivityState next = m_state;
    next.checking = true;
    publish(next);
    if (m_reconnect)
        m_reconnect();
}

void LiveConnectivity::publish(ConnectivityState next) {
    if (next == m_state)
        return;
    m_state = next;
    Q_EMIT stateChanged(m_state);
}

LiveDialogConnectivity::LiveDialogConnectivity(LiveConnectivity& source, QObject* parent)
    : DialogConnectivity(parent), m_source(&source) {
    connect(&source, &ConnectivityStateSource::stateChanged, this, &DialogConnectivity::checkingChanged);
}

bool LiveDialogConnectivity::isChecking() const { return m_source && m_source->state().checking; }

void LiveDialogConnectivity::requestRecheck() {
    if (m_source)
        m_source->requestRecheck();
}

bool DesktopNoInternetNotice::isShowing() const { return m_window && NoInternetDesktopDialog::isShowing(m_window); }

bool DesktopNoInternetNotice::show(QWidget* context) {
    if (!context || isShowing())
        return false;
    m_window = context->window();
    auto shown = NoInternetDesktopDialog::show(context, m_connectivity.data());
    return NoInternetDesktopDialog::isShowing(m_window);
}

void DesktopNoInternetNotice::dismiss() {
    if (m_window)
        NoInternetDesktopDialog::dismiss(m_window);
}

} // namespace brakenvale
