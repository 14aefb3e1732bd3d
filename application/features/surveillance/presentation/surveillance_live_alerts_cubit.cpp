/*
 * Keeps the alert list, the toast and the panel in one state: each change copies state(), edits
 * the copy and emits it. Alerts come in through onAlert() once start() has subscribed, and two
 * alerts are the same when surveillanceLiveAlertKey() gives the same key. Toast and panel exist
 * only inside the surveillance section, while the list also grows outside it.
 */
#include "features/surveillance/presentation/surveillance_live_alerts_cubit.h"

#include "features/surveillance/domain/surveillance_alert_stream.h"

namespace brakenvale::surveillance {

int SurveillanceLiveAlertsState::unreadCount() const {
    int count = 0;
    for (const LiveSurveillanceAlert& alert : alerts)
        if (!alert.isRead)
            ++count;
    return count;
}

bool SurveillanceLiveAlertsState::shouldShowOverlay() const {
    // Inside the section any one of the three is enough, so the overlay stays after a toast is
    // dismissed as long as the list holds an alert.
    return isSurveillanceSection && (!alerts.isEmpty() || latestToast.has_value() || panelOpen);
}

QString surveillanceLiveAlertKey(const LiveSurveillanceAlert& alert) {
    if (!alert.dedupKey.isEmpty())
        return alert.dedupKey;
    // The type is part of the key, so equal ids under two types remain two alerts.
    return QString::number(alert.id) + u':' + alert.alertType;
}

SurveillanceLiveAlertsCubit::SurveillanceLiveAlertsCubit(SurveillanceAlertStream* stream,
                                                         std::unique_ptr<DebounceTimer> toastTimer, QObject* parent)
    : Cubit(SurveillanceLiveAlertsState{}, parent), m_stream(stream), m_toastTimer(std::move(toastTimer)) {}

SurveillanceLiveAlertsCubit::~SurveillanceLiveAlertsCubit() {
    shutDown();
}

void SurveillanceLiveAlertsCubit::start() {
    QObject::disconnect(m_subscription);
    if (m_stream)
        m_subscription = connect(m_stream, &SurveillanceAlertStream::alertReceived, this,
                                 [this](const LiveSurveillanceAlert& alert) { onAlert(alert); });
}

void SurveillanceLiveAlertsCubit::stop() {
    QObject::disconnect(m_subscription);
    if (m_toastTimer)
        m_toastTimer->stop();
    // The default state clears the section flag too, so after a new start() no toast appears until
    // setSurveillanceSection(true) is called again.
    emitState(SurveillanceLiveAlertsState{});
}

void SurveillanceLiveAlertsCubit::shutDown() {
    QObject::disconnect(m_subscription);
    if (m_toastTimer)
        m_toastTimer->stop();
    close();
}

void SurveillanceLiveAlertsCubit::onAlert(const LiveSurveillanceAlert& alert) {
    if (isClosed())
        return;
    const QString key = surveillanceLiveAlertKey(alert);
    SurveillanceLiveAlertsState next = state();
    // The new alert heads the list and an older entry with its key is left out below, so a repeat
    // moves to the top instead of adding a row. Its own isRead replaces that of the older entry.
    QList<LiveSurveillanceAlert> alerts{alert};
    alerts.reserve(next.alerts.size() + 1);
    for (const LiveSurveillanceAlert& older : next.alerts)
        if (surveillanceLiveAlertKey(older) != key)
            alerts.append(older);
    next.alerts = std::move(alerts);
    if (next.isSurveillanceSection)
        next.latestToast = alert;
    else
        next.latestToast.reset();
    emitState(std::move(next));
    // Read from state() because next has been moved from, and because a listener may have left the
    // section during the emit.
    if (state().isSurveillanceSection && m_toastTimer) {
        // Restarting gives the newest toast its full 6 seconds; the timer of the toast before
        // would otherwise take it down early.
        m_toastTimer->stop();
        QPointer<SurveillanceLiveAlertsCubit> self(this);
        m_toastTimer->start(kToastDuration, [self] {
            if (self && !self->isClosed())
                self->dismissToast();
        });
    }
}

// togglePanel() and clearAll() drop the toast but leave the timer running, so its late call can
// find no toast left to clear.
void SurveillanceLiveAlertsCubit::dismissToast() {
    SurveillanceLiveAlertsState next = state();
    next.latestToast.reset();
    emitState(std::move(next));
}

void SurveillanceLiveAlertsCubit::togglePanel() {
    if (!state().isSurveillanceSection)
        return;
    const bool open = !state().panelOpen;
    if (open)
        markAllRead();
    // The state is copied only after markAllRead(), which emits a state of its own; a copy taken
    // earlier would bring the unread flags back.
    SurveillanceLiveAlertsState next = state();
    next.panelOpen = open;
    next.latestToast.reset();
    emitState(std::move(next));
}

void SurveillanceLiveAlertsCubit::markAllRead() {
    if (state().unreadCount() == 0)
        return;
    SurveillanceLiveAlertsState next = state();
    for (LiveSurveillanceAlert& alert : next.alerts)
        alert.isRead = true;
    emitState(std::move(next));
}

void SurveillanceLiveAlertsCubit::closePanel() {
    if (!state().panelOpen)
        return;
    SurveillanceLiveAlertsState next = state();
    next.panelOpen = false;
    emitState(std::move(next));
}

void SurveillanceLiveAlertsCubit::removeAlert(const LiveSurveillanceAlert& alert) {
    const QString key = surveillanceLiveAlertKey(alert);
    SurveillanceLiveAlertsState next = state();
    next.alerts.removeIf([&key](const LiveSurveillanceAlert& a) { return surveillanceLiveAlertKey(a) == key; });
    if (next.latestToast && surveillanceLiveAlertKey(*next.latestToast) == key)
        next.latestToast.reset();
    // Removing the last alert closes the panel, although togglePanel() can open it over an empty
    // list.
    if (next.alerts.isEmpty())
        next.panelOpen = false;
    emitState(std::move(next));
}

// Unlike stop(), this keeps the section flag and the subscription, so the next alert shows as a
// toast again inside the section.
void SurveillanceLiveAlertsCubit::clearAll() {
    SurveillanceLiveAlertsState next = state();
    next.alerts.clear();
    next.latestToast.reset();
    next.panelOpen = false;
    emitState(std::move(next));
}

void SurveillanceLiveAlertsCubit::setSurveillanceSection(bool value) {
    if (value == state().isSurveillanceSection)
        return;
    SurveillanceLiveAlertsState next = state();
    next.isSurveillanceSection = value;
    if (!value) {
        next.panelOpen = false;
        next.latestToast.reset();
    }
    emitState(std::move(next));
}

} // namespace brakenvale::surveillance
