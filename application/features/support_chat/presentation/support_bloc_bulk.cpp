/*
 * Lets an administrator tick several conversations and act on them together, by sending one
 * message to their users or by marking them as read. The ticks are list ids in m_bulkSelected, and
 * both operations resolve them to peers or conversation ids before the first wait, because rows
 * can move while a request runs. m_bulkSending and m_markingRead keep the two operations apart and
 * hold off toggling and select-all meanwhile. A send that ran through asks for a reload, while
 * marking read updates the held rows through applyReadLocally.
 */
#include "features/support_chat/presentation/support_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"
#include "features/support_chat/presentation/support_bloc_internal.h"

#include <QSet>

#include <algorithm>

namespace brakenvale::support {

namespace {

// What an earlier press of a bulk send did, told when its answer is given again.
QString sentToDeed(int users) {
    return users == 1 ? QStringLiteral("sent this message to 1 user")
                      : QStringLiteral("sent this message to ") + QString::number(users) + QStringLiteral(" users");
}

} // namespace

// Multi-select and bulk operations, for administrators.

void SupportBloc::onEnterBulk(const EnterSupportBulkSelectMode& event, const Emit& emit) {
    if (!isAdministrator())
        return;
    m_bulkMode = true;
    // Bulk mode and an open conversation exclude each other: while m_bulkMode is set, onSend hands
    // its message to the bulk send instead of the selected row.
    m_selectedId.reset();
    m_bulkSelected.clear();
    const QString first = event.initialConversationId.value_or(QString()).trimmed();
    if (!first.isEmpty() && isBulkSelectable(first))
        m_bulkSelected.append(first);
    emitLoaded(emit);
}

void SupportBloc::onExitBulk(const Emit& emit) {
    m_bulkMode = false;
    m_bulkSelected.clear();
    m_bulkSending = false;
    emitLoaded(emit);
}

void SupportBloc::onToggleBulk(const ToggleSupportBulkSelection& event, const Emit& emit) {
    // Ticks must stay as they are while a run is going, since both runs read or prune
    // m_bulkSelected again when their answers arrive.
    if (!m_bulkMode || !isAdministrator() || m_bulkSending || m_markingRead)
        return;
    const QString id = event.conversationId.trimmed();
    if (id.isEmpty() || !isBulkSelectable(id))
        return;
    if (m_bulkSelected.contains(id))
        m_bulkSelected.removeAll(id);
    else
        m_bulkSelected.append(id);
    emitLoaded(emit);
}

void SupportBloc::onSelectAllBulk(const Emit& emit) {
    if (!m_bulkMode || !isAdministrator() || m_bulkSending || m_markingRead)
        return;
    // Taken from the built state and not from m_conversations, so a row that is not visible gets
    // no tick. Ticks already there are kept, and the contains check stops a row from being ticked
    // twice.
    const SupportState visible = buildLoaded();
    for (const SupportConversationEntity& row : visible.visibleConversations)
        if (row.peerProfileId >= 1 && !row.isAdminPool() && !m_bulkSelected.contains(row.id))
            m_bulkSelected.append(row.id);
    emitLoaded(emit);
}

void SupportBloc::onClearBulk(const Emit& emit) {
    if (!m_bulkMode)
        return;
    m_bulkSelected.clear();
    emitLoaded(emit);
}

QCoro::Task<> SupportBloc::onSendBulk(SendBulkSupportMessage event, Emit emit) {
    if (!isAdministrator() || !m_bulkMode || m_bulkSelected.isEmpty() || !isMessageValid(event.message) ||
        m_bulkSending || m_markingRead)
        co_return;
    // Recipients are peers, not rows: ticks whose peers are 5, 5 and 9 give the list 5, 9, so a
    // user with two ticked rows gets the message once. Ticks whose row has left the list are
    // passed over.
    QList<qint64> recipients;
    for (const QString& tick : m_bulkSelected) {
        const qsizetype at = indexOf(tick);
        if (at < 0)
            continue;
        const SupportConversationEntity& row = m_conversations.at(at);
        if (row.peerProfileId < 1 || row.isAdminPool() || recipients.contains(row.peerProfileId))
            continue;
        recipients.append(row.peerProfileId);
        // The limit counts distinct users accepted so far, so skipped and duplicate ticks do not
        // use it up.
        if (recipients.size() == kBulkRecipientLimit)
            break;
    }
    if (recipients.isEmpty()) {
        emitLoaded(emit, QStringLiteral("Select at least one user to message."), true);
        co_return;
    }
    m_bulkSending = true;
    emitLoaded(emit);
    // Each recipient's send belongs to the form the send was pressed in, after the sends before it.
    const ActingForm::Weak form = ActingForm::current();
    const SupportMessageEntity message = event.message;
    if (message.type == SupportMessageType::text) {
        // Text goes to all recipients in one request and has one answer. Media, further down, has
        // no such call here and goes out one user at a time.
        auto sending = m_deps.repository->sendBulkMessages(message.text.trimmed(), QStringLiteral("text"), recipients);
        const Result<SupportBulkSendResult> sent = co_await sending;
        if (!emit.isActive())
            co_return;
        m_bulkSending = false;
        // Bulk mode and the ticks are left as they were, so the same selection can be sent again
        // after a failure.
        if (sent.isFailure()) {
            emitFailure(emit, sent.failure());
            co_return;
        }
        m_bulkMode = false;
        m_bulkSelected.clear();
        // Sent again after an outcome not known, the answer is the earlier press's.
        const SupportBulkSendResult& result = sent.value();
        // Told as the earlier press's answer only when somebody was reached and nobody failed;
        // with sent 4 and failed 1 the plain summary is used.
        const bool earlier = result.sent >= 1 && result.failed < 1 && ActingForm::answeredEarlierPress(form);
        emitBanner(emit, ActingForm::toldOfAnswer(earlier, result.summaryMessage(), sentToDeed(result.sent)),
                   result.sent < 1, earlier);
        add(LoadSupportData{true});
        co_return;
    }
    int ok = 0;
    int okByEarlierPress = 0; // of `ok`, the sends the server had made for an earlier press
    int failed = 0;
    QSet<qint64> unsent;
    std::optional<QString> notKnown;
    // Each send is awaited before the next starts, so the answeredEarlierPress call after it
    // speaks of that one send. A failure is counted and the loop goes on to the next user.
    for (const qint64 peer : recipients) {
        SupportMediaSend media;
        media.caption = mediaCaption(message);
        media.durationMs = message.durationMs;
        media.path = message.attachmentPath.value_or(QString());
        media.fileName = message.attachmentName;
        media.peerProfileId = peer;
        media.type = message.type;
        auto sending = ActingForm::sendFrom(form, [&] { return m_deps.repository->sendMediaMessage(media); });
        const Result<SupportMessageEntity> sent = co_await sending;
        if (!emit.isActive())
            co_return;
        if (sent.isOk()) {
            ++ok;
            if (ActingForm::answeredEarlierPress(form))
                ++okByEarlierPress;
        } else {
            ++failed;
            unsent.insert(peer);
            // Only the first message of a lost answer is kept, but one is enough to choose the
            // ending below, whatever the other sends did.
            if (!notKnown && lost_answer::isLostAnswerMessage(sent.failure().message()))
                notKnown = sent.failure().message();
        }
    }
    m_bulkSending = false;
    if (notKnown) {
        // Some message may or may not have gone: the layer's words, and only the users not known
        // to have it stay ticked, so Send asks again under each one's key and nobody gets it twice.
        QStringList kept;
        // Ticks are matched through the peer their row has now. If 5 succeeded, 9 had a lost
        // answer and 12 was refused, the ticks for 9 and 12 stay and the one for 5 goes. Bulk mode
        // stays on, unlike in the ending below.
        for (const QString& tick : std::as_const(m_bulkSelected)) {
            const qsizetype at = indexOf(tick);
            if (at >= 0 && unsent.contains(m_conversations.at(at).peerProfileId))
                kept.append(tick);
        }
        m_bulkSelected = kept;
        emitLoaded(emit, *notKnown, true);
        add(LoadSupportData{true});
        co_return;
    }
    // From here every outcome is known, so the mode closes even when some or all of the sends
    // failed, and the banner carries the counts.
    m_bulkMode = false;
    m_bulkSelected.clear();
    QString banner;
    if (ok == 0)
        banner = QStringLiteral("Could not send to selected users.");
    else if (failed > 0)
        banner = QStringLiteral("Sent to ") + QString::number(ok) + QStringLiteral(" \u00b7 failed ") +
                 QString::number(failed) + u'.';
    else if (ok == 1)
        banner = QStringLiteral("Message sent to 1 user.");
    else
        banner = QStringLiteral("Message sent to ") + QString::number(ok) + QStringLiteral(" users.");
    // Sent again after an outcome not known, each user's answer may be an earlier press's: told
    // as that press's where all were, else after the count of this one.
    const bool allEarlier = okByEarlierPress > 0 && okByEarlierPress == ok && failed == 0;
    // With 3 sent and all 3 answered for an earlier press, the whole banner is told as that
    // press's. With 3 sent and 1 of them earlier, the count for 3 comes first and "sent it to 1 of
    // them" is told after it.
    if (allEarlier)
        banner = ActingForm::toldOfAnswer(true, banner, sentToDeed(ok));
    else if (okByEarlierPress > 0)
        banner += u' ' + ActingForm::toldOfAnswer(true, QString(),
                                                  QStringLiteral("sent it to ") + QString::number(okByEarlierPress) +
                                                      QStringLiteral(" of them"));
    emitBanner(emit, banner, ok == 0, okByEarlierPress > 0);
    add(LoadSupportData{true});
}

// Applies a successful read to the held row without waiting for a reload. The index is found once
// and used again at the end, so nothing called in between may reorder m_conversations.
void SupportBloc::applyReadLocally(const QString& listId) {
    const qsizetype at = indexOf(listId);
    const QString conversation = at >= 0 ? m_conversations.at(at).conversationId.trimmed() : QString();
    if (!conversation.isEmpty()) {
        m_readAckedIds.insert(conversation);
        dismissAlerts(conversation);
    }
    // Both ids are remembered because the merge of a later load accepts either as proof of the
    // read; otherwise an old unread count from the server could come back.
    m_readAckedIds.insert(listId);
    m_bulkSelected.removeAll(listId);
    if (at >= 0)
        m_conversations[at].unreadCount = 0;
}

QCoro::Task<> SupportBloc::onMarkSelectedRead(Emit emit) {
    if (!m_bulkMode || !isAdministrator() || m_bulkSending || m_markingRead)
        co_return;
    if (m_bulkSelected.isEmpty()) {
        emitLoaded(emit, QStringLiteral("Select chats to mark as read."), true);
        co_return;
    }
    // Pairs the id that finds the row again with the id the server is asked about. Indexes would
    // not do, as the list may be sorted anew during the waits.
    struct Target {
        QString listId;
        QString conversationId;
    };
    QList<Target> targets;
    QSet<QString> seen;
    for (const QString& tick : m_bulkSelected) {
        const qsizetype at = indexOf(tick);
        if (at < 0)
            continue;
        const SupportConversationEntity& row = m_conversations.at(at);
        const QString conversation = row.conversationId.trimmed();
        // Rows without a conversation id have nothing to acknowledge, read ones need no request,
        // and two rows of one conversation make a single request.
        if (conversation.isEmpty() || row.unreadCount <= 0 || seen.contains(conversation))
            continue;
        seen.insert(conversation);
        targets.append(Target{row.id, conversation});
    }
    if (targets.isEmpty()) {
        emitLoaded(emit, QStringLiteral("Selected chats are already read."), false);
        co_return;
    }
    m_markingRead = true;
    emitLoaded(emit);
    // The local shared pointer keeps the repository alive across every wait below.
    std::shared_ptr<SupportRepository> repository = m_deps.repository;
    int ok = 0;
    int failed = 0;
    std::optional<QString> firstFailure;
    for (qsizetype from = 0; from < targets.size(); from += kMarkReadBatch) {
        const qsizetype to = std::min(targets.size(), from + kMarkReadBatch);
        // QCoro tasks start running when they are created, so filling the vector starts a batch
        // together and the loop after it only collects the answers. With a batch size of 10, 23
        // targets would go as 0 to 9, 10 to 19 and 20 to 22.
        std::vector<QCoro::Task<Result<Unit>>> batch;
        batch.reserve(size_t(to - from));
        for (qsizetype i = from; i < to; ++i)
            batch.push_back(repository->markConversationRead(targets.at(i).conversationId));
        QList<Result<Unit>> results;
        for (QCoro::Task<Result<Unit>>& request : batch) {
            const Result<Unit> result = co_await request;
            results.append(result);
        }
        if (!emit.isActive())
            co_return;
        // Results are in the order of the requests, so result i belongs to target from + i.
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (results.at(i).isOk()) {
                ++ok;
                applyReadLocally(targets.at(from + i).listId);
            } else {
                ++failed;
                if (!firstFailure)
                    firstFailure = failureText(results.at(i).failure());
            }
        }
    }
    m_markingRead = false;
    // Bulk mode may have been left during the waits, hence the check. After a partial failure the
    // mode stays on, and since applyReadLocally removed the ticks that succeeded, the failed chats
    // are still ticked for another try.
    if (ok > 0 && failed == 0 && m_bulkMode) {
        m_bulkMode = false;
        m_bulkSelected.clear();
    }
    QString banner;
    // With 3 done and 2 failed this reads "Marked 3 as read. 2 failed."; when none succeeded, the
    // first failure's own text is shown.
    if (ok > 0 && failed > 0)
        banner = QStringLiteral("Marked ") + QString::number(ok) + QStringLiteral(" as read. ") +
                 QString::number(failed) + QStringLiteral(" failed.");
    else if (ok == 1)
        banner = QStringLiteral("Marked 1 chat as read.");
    else if (ok > 1)
        banner = QStringLiteral("Marked ") + QString::number(ok) + QStringLiteral(" chats as read.");
    else
        banner = firstFailure.value_or(QStringLiteral("Could not mark chats as read."));
    emitLoaded(emit, banner, ok == 0);
}

} // namespace brakenvale::support
