/*
 * Sends, edits and deletes messages in the open conversation, showing each change before the
 * server has answered. Each action checks its preconditions, changes the held row, emits, waits
 * for the repository and then looks the row and message up again by id, because live events and
 * sorting can change the list during the wait. A failed send stays in the row marked as failed,
 * whereas a failed edit or deletion puts the earlier message back. m_sentLocalIds guards against
 * sending one message twice.
 */
#include "features/support_chat/presentation/support_bloc.h"

#include "features/support_chat/presentation/support_bloc_internal.h"

#include <algorithm>

namespace brakenvale::support {

namespace {

// The types whose text can be changed afterwards. Voice notes and stickers fall to the default, in
// line with mediaCaption, which gives them no caption.
bool isEditableType(SupportMessageType type) {
    switch (type) {
    case SupportMessageType::text:
    case SupportMessageType::document:
    case SupportMessageType::image:
    case SupportMessageType::video:
    case SupportMessageType::audioFile:
    case SupportMessageType::cameraImage:
        return true;
    default:
        return false;
    }
}

} // namespace

// Message actions.

QCoro::Task<> SupportBloc::onSend(SendSupportMessage event, Emit emit) {
    // Queued as an event of its own, so the bulk handler makes its own checks of rights and ticks.
    if (m_bulkMode) {
        add(SendBulkSupportMessage{event.message});
        co_return;
    }
    if (!m_selectedId || !isMessageValid(event.message))
        co_return;
    qsizetype at = indexOf(*m_selectedId);
    if (at < 0)
        co_return;
    const QString localId = event.message.id;
    // A repeated press of one message sends it once; only a failed copy may go again.
    const qsizetype existing = messageIndex(m_conversations.at(at), localId);
    // Both checks are needed. After a success the stored message may replace the copy under
    // another id, so the row no longer knows the local id and only m_sentLocalIds can stop a
    // second press.
    if (m_sentLocalIds.contains(localId) || (existing >= 0 && !m_conversations.at(at).messages.at(existing).sendFailed))
        co_return;
    // An empty id is not remembered, or the first message without an id would block every later
    // one.
    if (!localId.isEmpty())
        m_sentLocalIds.insert(localId);
    SupportMessageEntity optimistic = event.message;
    optimistic.isSentByCurrentUser = true;
    optimistic.isSending = true;
    optimistic.sendFailed = false;
    optimistic.deliveryStatus = SupportMessageDeliveryStatus::sending;
    SupportConversationEntity& row = m_conversations[at];
    // A failed copy is taken out before the new one is appended, so a retry moves to the end of
    // the conversation and does not appear twice.
    if (existing >= 0)
        row.messages.removeAt(existing);
    row.messages.append(optimistic);
    row.subtitle = supportConversationPreview(optimistic);
    row.lastAt = optimistic.createdAt;
    row.unreadCount = 0;
    // Everything needed from the row is copied now: after resort() the reference may stand for
    // another conversation.
    const QString listId = row.id;
    const QString conversationId = row.conversationId.trimmed();
    // A peer of 0 stands for the shared admin pool, which is no single user.
    const qint64 peer = row.isAdminPool() ? 0 : row.peerProfileId;
    resort();
    emitLoaded(emit);

    // Only a starting value, so that both branches can assign their answer to one variable; one of
    // them always replaces it.
    Result<SupportMessageEntity> sent = ServerFailure(QString());
    if (optimistic.type == SupportMessageType::text) {
        std::optional<QString> target;
        if (!conversationId.isEmpty())
            target = conversationId;
        auto sending = m_deps.repository->sendTextMessage(optimistic.text.trimmed(), peer, target, optimistic.mentions);
        sent = co_await sending;
    } else {
        SupportMediaSend media;
        media.caption = mediaCaption(optimistic);
        media.durationMs = optimistic.durationMs;
        media.path = optimistic.attachmentPath.value_or(QString());
        media.fileName = optimistic.attachmentName;
        media.peerProfileId = peer;
        media.type = optimistic.type;
        if (!conversationId.isEmpty())
            media.conversationId = conversationId;
        auto sending = m_deps.repository->sendMediaMessage(media);
        sent = co_await sending;
    }
    if (!emit.isActive())
        co_return;
    // The reply goes to the conversation that holds the copy, wherever the list moved it.
    qsizetype target = -1;
    for (qsizetype i = 0; i < m_conversations.size() && target < 0; ++i)
        if (messageIndex(m_conversations.at(i), localId) >= 0)
            target = i;
    // The copy may be gone by now, since onRealtimeMessage removes pending copies that match a
    // live message. The ids saved before the wait then find the row, so its preview can still be
    // updated.
    if (target < 0)
        target = indexOf(conversationId.isEmpty() ? listId : conversationId);
    if (sent.isFailure()) {
        // Forgetting the id is what lets the failed message be sent again; the copy marked below
        // passes the other half of that check.
        m_sentLocalIds.remove(localId);
        if (target >= 0) {
            const qsizetype index = messageIndex(m_conversations.at(target), localId);
            if (index >= 0) {
                m_conversations[target].messages[index].isSending = false;
                m_conversations[target].messages[index].sendFailed = true;
            }
        }
        emitFailure(emit, sent.failure());
        co_return;
    }
    SupportMessageEntity stored = sent.value();
    // An answer without a path keeps the local one, so the message does not lose its file.
    if (!stored.attachmentPath)
        stored.attachmentPath = optimistic.attachmentPath;
    // The server has answered, so a stored message must not go on showing as being sent.
    if (stored.deliveryStatus == SupportMessageDeliveryStatus::sending)
        stored.deliveryStatus = SupportMessageDeliveryStatus::sent;
    stored.isSending = false;
    stored.sendFailed = false;
    if (target >= 0) {
        SupportConversationEntity& held = m_conversations[target];
        // Take a copy with id a1 that the server stored as 77. If a live event already added 77,
        // a1 is removed; if not, 77 takes the place of a1. When the server kept the id a1, the
        // copy is simply replaced.
        const qsizetype index = messageIndex(held, localId);
        if (index >= 0) {
            // A live copy that came first stays the only copy.
            if (messageIndex(held, stored.id) >= 0 && stored.id != localId)
                held.messages.removeAt(index);
            else
                held.messages[index] = stored;
        }
        held.subtitle = supportConversationPreview(stored);
        held.lastAt = stored.createdAt;
    }
    resort();
    emitLoaded(emit);
}

QCoro::Task<> SupportBloc::onEdit(EditSupportMessage event, Emit emit) {
    const QString id = event.messageId.trimmed();
    const QString text = event.text.trimmed();
    if (!isAdministrator() || id.isEmpty() || text.isEmpty() || !m_selectedId)
        co_return;
    const qsizetype at = indexOf(*m_selectedId);
    if (at < 0)
        co_return;
    const qsizetype index = messageIndex(m_conversations.at(at), id);
    if (index < 0)
        co_return;
    // A full copy, serving both as the state to return to on failure and as the base for the final
    // message.
    const SupportMessageEntity before = m_conversations.at(at).messages.at(index);
    if (!before.isSentByCurrentUser || before.isDeleted || before.isSending || before.sendFailed ||
        !isEditableType(before.type))
        co_return;
    const QString listId = m_conversations.at(at).id;
    // Only the message changes at this point; the row's preview follows once the server has
    // confirmed the edit.
    m_conversations[at].messages[index].text = text;
    m_conversations[at].messages[index].editedAt = m_deps.clock();
    emitLoaded(emit);
    auto editing = m_deps.repository->editMessage(text, id);
    const Result<SupportMessageEntity> edited = co_await editing;
    if (!emit.isActive())
        co_return;
    // Row and message are both looked up again, and -1 for either means there is nothing left to
    // update. The outcome is still emitted in that case.
    const qsizetype now = indexOf(listId);
    const qsizetype held = now >= 0 ? messageIndex(m_conversations.at(now), id) : -1;
    if (edited.isFailure()) {
        if (held >= 0)
            m_conversations[now].messages[held] = before;
        emitFailure(emit, edited.failure());
        co_return;
    }
    if (held >= 0) {
        SupportMessageEntity after = before;
        // The server's text replaces the one typed, as it may have stored it differently.
        after.text = edited.value().text;
        after.editedAt = edited.value().editedAt ? edited.value().editedAt : std::optional<QDateTime>(m_deps.clock());
        after.isDeleted = false;
        m_conversations[now].messages[held] = after;
        refreshPreview(m_conversations[now]);
        resort();
    }
    emitLoaded(emit);
}

QCoro::Task<> SupportBloc::onDelete(DeleteSupportMessage event, Emit emit) {
    const QString id = event.messageId.trimmed();
    if (!isAdministrator() || id.isEmpty() || !m_selectedId)
        co_return;
    const qsizetype at = indexOf(*m_selectedId);
    if (at < 0)
        co_return;
    const qsizetype index = messageIndex(m_conversations.at(at), id);
    if (index < 0)
        co_return;
    const SupportMessageEntity before = m_conversations.at(at).messages.at(index);
    if (!before.isSentByCurrentUser || before.isDeleted || before.isSending)
        co_return;
    const QString listId = m_conversations.at(at).id;
    // The message stays in the list as a deleted one with its text emptied. refreshPreview passes
    // over it, so deleting the newest message brings back the preview and time of the one before,
    // and the row may sink in the list.
    m_conversations[at].messages[index].isDeleted = true;
    m_conversations[at].messages[index].text.clear();
    refreshPreview(m_conversations[at]);
    resort();
    emitLoaded(emit);
    auto deleting = m_deps.repository->deleteMessage(id);
    const Result<SupportMessageEntity> deleted = co_await deleting;
    if (!emit.isActive())
        co_return;
    const qsizetype now = indexOf(listId);
    const qsizetype held = now >= 0 ? messageIndex(m_conversations.at(now), id) : -1;
    if (held >= 0) {
        // Starts as the message was before the deletion: a failure writes it back unchanged, a
        // success marks it deleted again. Preview and order are then redone for either outcome.
        SupportMessageEntity after = before;
        if (deleted.isOk()) {
            after.isDeleted = true;
            after.text.clear();
            after.editedAt = deleted.value().editedAt;
        }
        m_conversations[now].messages[held] = after;
        refreshPreview(m_conversations[now]);
        resort();
    }
    if (deleted.isFailure())
        emitFailure(emit, deleted.failure());
    else
        emitLoaded(emit);
}

} // namespace brakenvale::support
