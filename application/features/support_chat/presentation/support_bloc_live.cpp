/*
 * Applies what the live connection reports to the held conversations: new messages, edits,
 * deletions and receipts. onRealtimeMessage is the entry for message events and passes edits and
 * deletions on to onRemoteMutation, while onReceipt raises delivery states. A message is added to
 * a row's messages only if that row is open; a closed row gets its preview, time and unread count.
 * Changes that touch a row's time are followed by resort() and then emitLoaded(), and references
 * into m_conversations must not be used after the sort.
 */
#include "features/support_chat/presentation/support_bloc.h"

#include "features/support_chat/presentation/support_bloc_internal.h"
#include "features/support_chat/presentation/support_live_alerts.h"

#include <algorithm>

namespace brakenvale::support {

namespace {

// Live message ids remembered for the conversations not on screen (so that a repeated live
// message counts once); the set is emptied when it grows past this.
constexpr qsizetype kSeenLiveLimit = 10'000;

} // namespace

void SupportBloc::onRealtimeMessage(const SupportChatWsEvent& event, const Emit& emit) {
    const SupportMessageEntity message = supportEventMessage(event, m_deps.profileId());
    if (event.kind == SupportChatWsKind::edited || event.kind == SupportChatWsKind::deleted) {
        onRemoteMutation(event, message, emit);
        return;
    }
    const QString key = event.conversationId.trimmed();
    if (key.isEmpty())
        return;
    // The first row that fits wins. The peer is tried as well because a row may not know its
    // conversation id yet, and a peer of 0 means none and must not match an event whose ids are 0.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_conversations.size() && at < 0; ++i) {
        const SupportConversationEntity& row = m_conversations.at(i);
        if (row.conversationId == key || row.id == key ||
            (row.peerProfileId != 0 &&
             (row.peerProfileId == event.senderProfileId || row.peerProfileId == event.recipientProfileId)))
            at = i;
    }
    // No held row can take the message, so the list is loaded again instead of building a row from
    // the event.
    if (at < 0) {
        add(LoadSupportData{true});
        return;
    }
    SupportConversationEntity& row = m_conversations[at];
    const QString selected = m_selectedId.value_or(QString()).trimmed();
    // The selection may hold either the list id or the conversation id, so it is compared with
    // both.
    const bool open =
        !selected.isEmpty() && (selected == row.id || selected == key ||
                                (!row.conversationId.trimmed().isEmpty() && selected == row.conversationId.trimmed()));
    const QString seenKey = key + u'\n' + message.id;
    // An open row finds a repeat among its own messages. A closed row does not store live
    // messages, so its repeats are known only from m_seenLiveIds. Such a repeat may refresh the
    // preview but must not raise the unread count again.
    if (messageIndex(row, message.id) >= 0 || (!message.id.isEmpty() && !open && m_seenLiveIds.contains(seenKey))) {
        if (open || message.isSentByCurrentUser)
            return;
        row.subtitle = supportConversationPreview(message);
        row.lastAt = message.createdAt;
        resort();
        emitLoaded(emit);
        return;
    }
    if (!message.id.isEmpty()) {
        // The whole set is dropped, not its oldest entries: once it holds 10,001 keys, the next
        // new message empties it and is then the first one in it.
        if (m_seenLiveIds.size() > kSeenLiveLimit)
            m_seenLiveIds.clear();
        m_seenLiveIds.insert(seenKey);
    }
    row.messages.removeIf([&message](const SupportMessageEntity& m) {
        return m.isSending && m.isSentByCurrentUser && m.text == message.text && m.type == message.type;
    });
    if (open)
        row.messages.append(message);
    if (open)
        row.unreadCount = 0;
    else if (!message.isSentByCurrentUser)
        row.unreadCount += 1;
    // Compared before the ids are overwritten just below; afterwards the difference could no
    // longer be seen.
    if (row.id != key || row.conversationId != key)
        m_titlesDirty = true;
    row.id = key;
    row.conversationId = key;
    row.subtitle = supportConversationPreview(message);
    row.lastAt = message.createdAt;
    if (open) {
        // The row has just taken the conversation id as its list id, so the selection must follow
        // or it could still name the old one.
        m_selectedId = key;
        std::optional<QString> incoming;
        if (!message.isSentByCurrentUser)
            incoming = message.id;
        // The task is not awaited, so the new message is shown without waiting for the
        // acknowledgement to finish. The incoming id is passed only for a message from the other
        // side.
        [[maybe_unused]] auto acknowledging = acknowledgeOpened(key, incoming);
    }
    resort();
    emitLoaded(emit);
}

// Finds the row by conversation or, failing that, by the message it holds, so an event without a
// conversation id can still be applied. An event that fits no row is dropped without a reload.
void SupportBloc::onRemoteMutation(const SupportChatWsEvent& event, const SupportMessageEntity& message,
                                   const Emit& emit) {
    const QString key = message.id.trimmed();
    if (key.isEmpty())
        return;
    const QString conversation = event.conversationId.trimmed();
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_conversations.size() && at < 0; ++i) {
        const SupportConversationEntity& row = m_conversations.at(i);
        if ((!conversation.isEmpty() && (row.conversationId == conversation || row.id == conversation)) ||
            messageIndex(row, key) >= 0)
            at = i;
    }
    if (at < 0)
        return;
    SupportConversationEntity& row = m_conversations[at];
    const bool deletion = event.kind == SupportChatWsKind::deleted;
    const qsizetype index = messageIndex(row, key);
    // A closed row may not hold the message. An edit then has nothing to change, while a deletion
    // still shows in the preview.
    if (index < 0) {
        if (!deletion)
            return;
        row.subtitle = QStringLiteral("Message deleted");
        row.lastAt = message.createdAt;
        resort();
        emitLoaded(emit);
        return;
    }
    SupportMessageEntity& held = row.messages[index];
    if (deletion || message.isDeleted) {
        held.isDeleted = true;
        held.text.clear();
    } else {
        held.text = message.text;
        // An edit without a time gets the local clock's, so the message still counts as edited.
        held.editedAt = message.editedAt ? message.editedAt : std::optional<QDateTime>(m_deps.clock());
        held.isDeleted = false;
    }
    // The changed message may have been the one previewed, so text and time are worked out anew
    // from those left.
    refreshPreview(row);
    resort();
    emitLoaded(emit);
}

void SupportBloc::onReceipt(const SupportChatReceiptEvent& receipt, const Emit& emit) {
    const QString key = receipt.conversationId.trimmed();
    const qsizetype at = indexOf(key);
    if (at < 0)
        return;
    const bool read = receipt.status.trimmed().toLower() == u"read";
    const SupportMessageDeliveryStatus status =
        read ? SupportMessageDeliveryStatus::read : SupportMessageDeliveryStatus::delivered;
    // A read receipt without a read time falls back to the delivery time. With a cut-off of 10:02,
    // a message from 10:00 is raised and one from 10:05 is not; with no cut-off, all sent ones
    // are.
    const std::optional<QDateTime> cutOff =
        read ? (receipt.lastReadAt ? receipt.lastReadAt : receipt.lastDeliveredAt) : receipt.lastDeliveredAt;
    for (SupportMessageEntity& m : m_conversations[at].messages) {
        if (!m.isSentByCurrentUser || m.isSending || m.sendFailed)
            continue;
        if (cutOff && m.createdAt > *cutOff)
            continue;
        // States only move up in the enum's order, so a late "delivered" does not undo "read".
        if (m.deliveryStatus < status)
            m.deliveryStatus = status;
    }
    emitLoaded(emit);
}

} // namespace brakenvale::support
