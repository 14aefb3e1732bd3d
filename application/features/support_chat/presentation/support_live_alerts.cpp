/*
 * Turns live support chat events into two separate outputs: a list of alerts with one current
 * toast, and a sound with a notification request. Both listeners take the same bus signal, convert
 * the event to a message and drop it when it is the user's own or its conversation is on screen.
 * They share one session object, which answers what is on screen and which title to show. Stopping
 * the coordinator empties that shared object, including the titles the toasts use.
 */
#include "features/support_chat/presentation/support_live_alerts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSupportChat, "support_chat")

namespace brakenvale::support {

namespace {

void logToast(const QString& conversationId) {
    qCInfo(lcSupportChat, "support toast for conversation %s", qUtf8Printable(conversationId));
}

} // namespace

// The profile id matters only on the payload path, where the parser receives it. The fallback
// takes ownership from the event's own isMine, so an id of 0 makes no difference there.
SupportMessageEntity supportEventMessage(const SupportChatWsEvent& event, qint64 profileId) {
    if (!event.payload.isEmpty())
        return SupportMessageEntity::fromWsJson(event.payload, profileId);
    // An event made without its payload: what the stream read of it.
    SupportMessageEntity m;
    m.id = event.message.id;
    m.text = event.message.text;
    m.createdAt = event.message.createdAt;
    m.senderId = event.message.senderProfileId;
    m.isSentByCurrentUser = event.message.isMine;
    return m;
}

// Both ids are replaced on every call, so leaving out conversationId drops the earlier one. Blank
// text is stored as nullopt, which keeps an empty string from ever counting as an active id.
void SupportChatActiveSession::setActive(const QString& listId, const std::optional<QString>& conversationId) {
    const QString conversation = conversationId.value_or(QString()).trimmed();
    m_activeConversationId = conversation.isEmpty() ? std::nullopt : std::optional<QString>(conversation);
    const QString list = listId.trimmed();
    m_activeListId = list.isEmpty() ? std::nullopt : std::optional<QString>(list);
}

void SupportChatActiveSession::clear() {
    m_activeConversationId.reset();
    m_activeListId.reset();
}

void SupportChatActiveSession::clearAll() {
    clear();
    m_titles.clear();
}

// Merges into the titles already held. A blank title is skipped and so cannot erase a known one;
// only clearAll removes entries.
void SupportChatActiveSession::upsertTitles(const QHash<QString, QString>& titles) {
    for (auto it = titles.constBegin(); it != titles.constEnd(); ++it) {
        const QString key = it.key().trimmed();
        const QString value = it.value().trimmed();
        if (!key.isEmpty() && !value.isEmpty())
            m_titles.insert(key, value);
    }
}

// Tries the conversation's own title first and then the peer's, kept in the same hash under a
// prefixed key: profile 42 is looked up as "peer_42". Callers supply their own default on nullopt.
std::optional<QString> SupportChatActiveSession::titleFor(const QString& conversationId, qint64 peerProfileId) const {
    const QString id = conversationId.trimmed();
    if (!id.isEmpty()) {
        const QString title = m_titles.value(id);
        if (!title.isEmpty())
            return title;
    }
    if (peerProfileId > 0) {
        const QString title = m_titles.value(QStringLiteral("peer_") + QString::number(peerProfileId));
        if (!title.isEmpty())
            return title;
    }
    return std::nullopt;
}

bool SupportChatActiveSession::isViewingConversation(const QString& id) const {
    const QString key = id.trimmed();
    if (key.isEmpty())
        return false;
    // An empty optional never equals a string, so unset ids need no check of their own. A match
    // with either id is enough.
    return key == m_activeConversationId || key == m_activeListId;
}

// A missing profileId becomes a function returning 0 and a missing timer a Qt one, so the other
// methods call both without a null check.
SupportLiveAlertsCubit::SupportLiveAlertsCubit(Dependencies deps, QObject* parent)
    : Cubit<SupportLiveAlertsState>({}, parent), m_bus(deps.bus), m_session(deps.session),
      m_profileId(deps.profileId ? std::move(deps.profileId) : std::function<qint64()>([] { return qint64(0); })),
      m_toastTimer(deps.toastTimer ? std::move(deps.toastTimer) : makeQtDebounceTimer()) {}

SupportLiveAlertsCubit::~SupportLiveAlertsCubit() {
    // Qt would drop this connection by itself only in the QObject base destructor, after the
    // members that the handler uses are gone.
    QObject::disconnect(m_subscription);
    m_toastTimer->stop();
}

void SupportLiveAlertsCubit::start() {
    // Dropping the earlier connection first keeps a repeated start from handling each event twice.
    QObject::disconnect(m_subscription);
    if (m_bus)
        m_subscription = connect(m_bus, &SupportChatRealtimeBus::messageEvent, this,
                                 [this](const SupportChatWsEvent& event) { onEvent(event); });
}

void SupportLiveAlertsCubit::stop() {
    QObject::disconnect(m_subscription);
    m_subscription = {};
    m_toastTimer->stop();
    emitState({});
}

void SupportLiveAlertsCubit::onEvent(const SupportChatWsEvent& event) {
    const SupportMessageEntity message = supportEventMessage(event, m_profileId());
    if (message.isSentByCurrentUser)
        return;
    const QString conversation = event.conversationId.trimmed();
    if (conversation.isEmpty())
        return;
    if (m_session && m_session->isViewingConversation(conversation))
        return;
    const QString title =
        m_session ? m_session->titleFor(conversation, event.senderProfileId).value_or(QStringLiteral("Support"))
                  : QStringLiteral("Support");
    QString body = supportToastLabel(message);
    if (event.kind == SupportChatWsKind::mention)
        body = QStringLiteral("You were mentioned: ") + body;
    if (body.isEmpty())
        return;
    const SupportLiveAlert alert{conversation, title, body, message.createdAt, event.senderProfileId};
    // The new alert goes in front and the older one of the same conversation is left out, which
    // keeps the list newest first without repeats: with alerts B, A and a new event for A, the
    // result is A, B.
    SupportLiveAlertsState next;
    next.alerts.append(alert);
    for (const SupportLiveAlert& older : state().alerts)
        if (older.conversationId != conversation)
            next.alerts.append(older);
    next.latestToast = alert;
    emitState(next);
    logToast(conversation);
    // The callback may fire after the cubit is destroyed or closed; QPointer covers the first case
    // and isClosed the second.
    QPointer<SupportLiveAlertsCubit> self(this);
    m_toastTimer->start(kToastDuration, [self] {
        if (self && !self->isClosed())
            self->dismissToast();
    });
}

// Removes the toast's alert from the list too and promotes the next one: with A, B, C and A as the
// toast, B, C remain and B is the toast.
void SupportLiveAlertsCubit::dismissToast() {
    if (!state().latestToast)
        return;
    const QString conversation = state().latestToast->conversationId;
    SupportLiveAlertsState next;
    for (const SupportLiveAlert& alert : state().alerts)
        if (alert.conversationId != conversation)
            next.alerts.append(alert);
    // The next alert becomes the toast without a timer of its own.
    if (!next.alerts.isEmpty())
        next.latestToast = next.alerts.first();
    emitState(next);
}

void SupportLiveAlertsCubit::dismissConversation(const QString& conversationId) {
    const QString conversation = conversationId.trimmed();
    if (conversation.isEmpty())
        return;
    SupportLiveAlertsState next;
    for (const SupportLiveAlert& alert : state().alerts)
        if (alert.conversationId != conversation)
            next.alerts.append(alert);
    // A toast of another conversation is kept. Dismissing the toast's own conversation leaves no
    // toast, even when alerts remain, and a timer still running then finds nothing to dismiss.
    // This reference points into the current state, so it is read before emitState replaces that
    // state.
    const std::optional<SupportLiveAlert>& toast = state().latestToast;
    if (toast && toast->conversationId != conversation && !next.alerts.isEmpty())
        next.latestToast = toast;
    emitState(next);
}

// m_bus is read from m_deps, which relies on m_deps being declared first. The callbacks get
// defaults here, except notify, which onEvent tests before calling.
SupportChatNotificationCoordinator::SupportChatNotificationCoordinator(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_bus(m_deps.bus) {
    if (!m_deps.profileId)
        m_deps.profileId = [] { return qint64(0); };
    if (!m_deps.playSound)
        m_deps.playSound = [] {};
    if (!m_deps.clock)
        m_deps.clock = [] { return QDateTime::currentDateTimeUtc(); };
}

void SupportChatNotificationCoordinator::start() {
    if (m_started)
        return;
    m_started = true;
    if (!m_subscription && m_bus)
        m_subscription = connect(m_bus, &SupportChatRealtimeBus::messageEvent, this,
                                 [this](const SupportChatWsEvent& event) { onEvent(event); });
}

void SupportChatNotificationCoordinator::stop() {
    m_started = false;
    QObject::disconnect(m_subscription);
    m_subscription = {};
    m_seen.clear();
    if (m_deps.session)
        m_deps.session->clearAll();
}

void SupportChatNotificationCoordinator::onEvent(const SupportChatWsEvent& event) {
    const SupportMessageEntity message = supportEventMessage(event, m_deps.profileId());
    if (message.isSentByCurrentUser)
        return;
    const QString conversation = event.conversationId.trimmed();
    if (!conversation.isEmpty() && m_deps.session && m_deps.session->isViewingConversation(conversation))
        return;
    const QString id = message.id.trimmed();
    // Without a message id the key is built from what identifies the message otherwise:
    // conversation "c7", time 1000 ms and text "Hi" give "c7:1000:Hi".
    const QString key = !id.isEmpty()
                            ? id
                            : QString(conversation + u':' + QString::number(message.createdAt.toMSecsSinceEpoch()) +
                                      u':' + message.text);
    const QDateTime now = m_deps.clock();
    // Pruning on each event that gets this far keeps the hash down to recent keys. The stored time
    // is that of the first sighting, and a repeat does not renew it: a message seen at 0 s is
    // silent at 20 s but counts as new at 31 s.
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (it.value().msecsTo(now) > kSeenWindowMs)
            it = m_seen.erase(it);
        else
            ++it;
    }
    if (m_seen.contains(key))
        return;
    m_seen.insert(key, now);
    const std::optional<QString> title =
        m_deps.session ? m_deps.session->titleFor(conversation, event.senderProfileId) : std::nullopt;
    const QString preview = supportNotificationPreview(message).trimmed();
    if (preview.isEmpty())
        return;
    m_deps.playSound();
    const QString shownTitle = title.value_or(QStringLiteral("Support"));
    // Keeping the low 31 bits makes the id a non-negative int: a hash ending in 0x80000005 gives
    // 5.
    const int notificationId = int(qHash(key) & 0x7fffffff);
    const QString payload = QStringLiteral("support:") + conversation;
    if (m_deps.notify)
        m_deps.notify(shownTitle, preview, notificationId, payload);
    else
        qCDebug(lcSupportChat, "showLocalNotification: unsupported platform");
}

} // namespace brakenvale::support
