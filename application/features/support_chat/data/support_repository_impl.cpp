/*
 * Sends the support chat's requests and applies the chat's rules around them. The data source
 * builds a JSON or form body, awaits the reply and hands its status and data to a reader in
 * support_chat_replies, which yields a value or a failure. The repository calls the data source
 * and adds what needs more than one request or a check first: merging contacts with the inbox, the
 * role gate, and upload followed by send. Session values are read anew at each use, so a changed
 * role or profile counts from the next call. The one state the repository keeps between calls is
 * the table of uploads whose message may need to go again.
 */
#include "features/support_chat/data/support_repository_impl.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/network/session_value_store.h"
#include "core/utils/user_roles.h"
#include "features/support_chat/data/support_chat_endpoints.h"
#include "features/support_chat/data/support_chat_replies.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <vector>

namespace brakenvale::support {

namespace {

// textBody sends the first five mentions and leaves out the rest without a failure.
constexpr int kMaxMentions = 5;
// Counts accepted ids only: supportBulkRecipients skips invalid and repeated ones before they use
// up a place.
constexpr int kMaxBulkRecipients = 50;

// For the desk the peer is sent as 0 whatever peerProfileId holds; the id is used only for an
// ordinary peer.
QJsonObject openBody(bool adminDesk, qint64 peerProfileId) {
    QJsonObject body;
    if (adminDesk) {
        body.insert(QStringLiteral("admin_desk"), true);
        body.insert(QStringLiteral("peer_profile_id"), 0);
    } else {
        body.insert(QStringLiteral("peer_profile_id"), peerProfileId);
    }
    return body;
}

// The peer id is part of every text message, while the conversation id is added only when it is
// not blank. The text goes out exactly as given, untrimmed, unlike a media caption or an edited
// text.
QJsonObject textBody(const QString& text, qint64 peerProfileId, const std::optional<QString>& conversationId,
                     const QList<SupportMention>& mentions) {
    QJsonObject body;
    body.insert(QStringLiteral("message_type"), QStringLiteral("text"));
    body.insert(QStringLiteral("body"), text);
    body.insert(QStringLiteral("peer_profile_id"), peerProfileId);
    const QString conversation = conversationId.value_or(QString()).trimmed();
    if (!conversation.isEmpty())
        body.insert(QStringLiteral("conversation_id"), conversation);
    if (!mentions.isEmpty()) {
        QJsonArray list;
        // Both bounds are needed: two mentions give two entries, eight give the first five. Only
        // the profile id of a mention is sent.
        for (qsizetype i = 0; i < mentions.size() && i < kMaxMentions; ++i) {
            QJsonObject mention;
            mention.insert(QStringLiteral("profile_id"), mentions.at(i).profileId);
            list.append(mention);
        }
        body.insert(QStringLiteral("mentions"), list);
    }
    return body;
}

// A conversation id takes precedence here, and the peer is named only without one. So conversation
// "c7" with peer 42 sends just "c7"; a blank conversation with peer 42 sends the peer; a blank one
// with peer 0 sends the peer and marks the message for the admin desk.
QJsonObject mediaBody(const QString& caption, const QString& conversationId, const QString& messageType,
                      qint64 peerProfileId, const QString& uploadId) {
    QJsonObject body;
    body.insert(QStringLiteral("message_type"), messageType);
    body.insert(QStringLiteral("upload_id"), uploadId);
    body.insert(QStringLiteral("body"), caption.trimmed());
    if (!conversationId.trimmed().isEmpty()) {
        body.insert(QStringLiteral("conversation_id"), conversationId.trimmed());
    } else {
        body.insert(QStringLiteral("peer_profile_id"), peerProfileId);
        if (peerProfileId == 0)
            body.insert(QStringLiteral("admin_desk"), true);
    }
    return body;
}

// Takes the ids as they come, so they must already have passed through supportBulkRecipients. A
// blank text leaves the "body" key out rather than sending an empty one.
QJsonObject bulkBody(const QString& text, const QList<qint64>& ids) {
    QJsonObject body;
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    body.insert(QStringLiteral("profile_ids"), list);
    body.insert(QStringLiteral("message_type"), QStringLiteral("text"));
    if (!text.trimmed().isEmpty())
        body.insert(QStringLiteral("body"), text.trimmed());
    return body;
}

QJsonObject singleKey(const char* key, const QJsonValue& value) {
    QJsonObject body;
    body.insert(QLatin1String(key), value);
    return body;
}

// The upload's form: who it is for, its kind, its length, and the file under its base name.
ApiFormData uploadForm(const SupportRemoteDataSourceImpl::Upload& u, const QString& fileName, QByteArray bytes) {
    ApiFormData form;
    const QString conversation = u.conversationId.value_or(QString()).trimmed();
    // The precedence is the reverse of mediaBody's: a peer other than 0 wins over the
    // conversation. Peer 42 with conversation "c7" sends the peer, peer 0 with "c7" sends the
    // conversation, and peer 0 with no conversation sends peer 0. The last case tests for an
    // absent id, not a blank one, so callers should leave conversationId unset when they have
    // none.
    if (u.peerProfileId != 0 || !u.conversationId)
        form.fields.append(qMakePair(QStringLiteral("peer_profile_id"), QString::number(u.peerProfileId)));
    else
        form.fields.append(qMakePair(QStringLiteral("conversation_id"), conversation));
    form.fields.append(qMakePair(QStringLiteral("kind"), u.kind));
    // A missing, zero or negative duration is left out of the form.
    if (u.durationMs && *u.durationMs > 0)
        form.fields.append(qMakePair(QStringLiteral("duration_ms"), QString::number(*u.durationMs)));
    // The content type follows from the kind being tried, so a second upload under a fallback kind
    // may declare another type for the same file.
    form.files.append(ApiFormFile{QStringLiteral("file"), fileName, std::move(bytes),
                                  SupportRemoteDataSourceImpl::uploadContentType(u.kind, fileName)});
    return form;
}

// The file's bytes when it is a regular file within the largest cap; none otherwise.
std::optional<QByteArray> readUploadFile(const QString& path) {
    // A missing path and a folder both fail isFile(), and an oversized file is turned away before
    // any of it is read into memory.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > SupportMediaLimits::kLargestBytes)
        return std::nullopt;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the cap, so a file that grew after the size check shows up as
    // too long instead of being cut off silently at the cap.
    QByteArray bytes = file.read(SupportMediaLimits::kLargestBytes + 1);
    if (bytes.size() > SupportMediaLimits::kLargestBytes)
        return std::nullopt;
    return bytes;
}

// The more general kind to try when the server turns down a special one. The mapping has one step
// only: "audio" and "image" have no fallback of their own, which keeps each upload or send to a
// single second try.
std::optional<QString> fallbackKind(const QString& kind) {
    if (kind == u"voice")
        return QStringLiteral("audio");
    if (kind == u"sticker")
        return QStringLiteral("image");
    return std::nullopt;
}

// Only these two failure kinds lead to a second try under a fallback kind; any other kind of
// failure is returned as it is.
bool isRetryable(const Failure& failure) {
    return failure.kind() == FailureKind::server || failure.kind() == FailureKind::validation;
}

// What has been learned of one peer's server so far. An empty string or an unset id means that
// nothing is known yet.
struct Branding {
    QString logo;
    QString name;
    std::optional<qint64> serverId;
};

// Each field is updated on its own, and a blank never erases a known value. A row with logo "a"
// and no name, followed by one with name "B" and no logo, leaves logo "a" and name "B". Peers
// below 1 are skipped, so rows of the desk do not share branding through this table.
void rememberBranding(QHash<qint64, Branding>& known, const SupportConversationEntity& row) {
    if (row.peerProfileId < 1)
        return;
    Branding& b = known[row.peerProfileId];
    if (!row.serverLogo.trimmed().isEmpty())
        b.logo = row.serverLogo.trimmed();
    if (!row.serverName.trimmed().isEmpty())
        b.name = row.serverName.trimmed();
    if (row.serverId && *row.serverId >= 1)
        b.serverId = row.serverId;
}

// Fills the row's missing server fields from what is known of its peer.
void applyBranding(SupportConversationEntity& row, const QHash<qint64, Branding>& known) {
    // Looks up without inserting, so a peer that was never remembered leaves the row untouched.
    const auto it = known.constFind(row.peerProfileId);
    if (it == known.constEnd())
        return;
    if (row.serverLogo.trimmed().isEmpty())
        row.serverLogo = it->logo;
    if (row.serverName.trimmed().isEmpty())
        row.serverName = it->name;
    // Only an absent id is filled in. An id that is present stays, even one below 1 that
    // rememberBranding would not record.
    if (!row.serverId)
        row.serverId = it->serverId;
}

// The inbox row with what only the held row knows: its messages and missing server fields.
SupportConversationEntity takeInboxRow(SupportConversationEntity inbox, const SupportConversationEntity& held) {
    // The held messages and their loading flag replace those of the inbox row, so a refreshed row
    // does not lose a thread that is already loaded.
    inbox.messages = held.messages;
    inbox.isLoadingMessages = held.isLoadingMessages;
    if (!inbox.serverId)
        inbox.serverId = held.serverId;
    if (inbox.serverName.trimmed().isEmpty())
        inbox.serverName = held.serverName;
    if (inbox.serverLogo.trimmed().isEmpty())
        inbox.serverLogo = held.serverLogo;
    // The desk mark is only ever added: once either row carries it, the merged row does too.
    inbox.isAdminDeskThread = inbox.isAdminDeskThread || held.isAdminDeskThread;
    return inbox;
}

} // namespace

// Contacts are stored first, then each inbox row updates the row with its key, takes over a row of
// the same peer, or is added. For example, a contact of peer 7 without a conversation sits at
// index 0; an inbox row "c1" of peer 7 finds no "c1", takes over index 0, drops it and is stored
// at index 1. The result holds one row for peer 7, with conversation "c1".
QList<SupportConversationEntity> mergeSupportContactsAndInbox(const QList<SupportConversationEntity>& contacts,
                                                              const QList<SupportConversationEntity>& inbox) {
    // Rows in storage order, found by their key: the trimmed conversation id, or the peer for a
    // row without one. A row an inbox row of its peer takes over is dropped (`alive` false) and
    // the result is stored anew at the end. `rowsByPeer` finds a peer's rows without walking the
    // list; it may still name dropped ones.
    std::vector<SupportConversationEntity> rows;
    // Runs parallel to `rows`. Dropped rows are marked instead of erased because the tables below
    // hold indexes, which erasing would shift.
    std::vector<char> alive;
    // An input row adds at most one stored row, so this is the upper bound.
    rows.reserve(size_t(contacts.size() + inbox.size()));
    alive.reserve(rows.capacity());
    QHash<QString, qsizetype> byConversation;
    QHash<qint64, qsizetype> byPeerOnly;
    QHash<qint64, QList<qsizetype>> rowsByPeer;
    QHash<qint64, Branding> branding;
    byConversation.reserve(contacts.size() + inbox.size());
    // Gives the index of a live row or -1. It never finds a dropped row, because `drop` removes
    // the row's key from these two tables.
    const auto find = [&](const QString& conversation, qint64 peer) {
        return conversation.isEmpty() ? byPeerOnly.value(peer, -1) : byConversation.value(conversation, -1);
    };
    // A key already held is overwritten in place, so of two contacts with the same key the later
    // one wins but keeps the earlier one's position. Inbox rows come here only when their key is
    // not held.
    const auto store = [&](const QString& conversation, SupportConversationEntity&& row) {
        const qsizetype at = find(conversation, row.peerProfileId);
        if (at >= 0) {
            rows[size_t(at)] = std::move(row);
            return;
        }
        // The new index is the size before push_back, and `rows` and `alive` must grow together
        // for it to be valid in both.
        const qsizetype next = qsizetype(rows.size());
        if (conversation.isEmpty())
            byPeerOnly.insert(row.peerProfileId, next);
        else
            byConversation.insert(conversation, next);
        rowsByPeer[row.peerProfileId].append(next);
        rows.push_back(std::move(row));
        alive.push_back(1);
    };
    // The row's contents stay in `rows` and its index stays in `rowsByPeer`; readers of that table
    // must therefore check `alive`.
    const auto drop = [&](qsizetype at) {
        const SupportConversationEntity& row = rows[size_t(at)];
        const QString conversation = row.conversationId.trimmed();
        if (conversation.isEmpty())
            byPeerOnly.remove(row.peerProfileId);
        else
            byConversation.remove(conversation);
        alive[size_t(at)] = 0;
    };
    for (const SupportConversationEntity& contact : contacts) {
        // Branding of all contacts is gathered before the first inbox row is looked at, so the
        // order of the contacts does not matter to the inbox rows.
        rememberBranding(branding, contact);
        store(contact.conversationId.trimmed(), SupportConversationEntity(contact));
    }
    for (const SupportConversationEntity& row : inbox) {
        const QString conversation = row.conversationId.trimmed();
        const qsizetype held = find(conversation, row.peerProfileId);
        if (held < 0) {
            SupportConversationEntity result;
            bool taken = false;
            // Only a real peer can link two rows with different keys. Rows with peer 0 are matched
            // by their key alone.
            if (row.peerProfileId >= 1) {
                for (const qsizetype other : rowsByPeer.value(row.peerProfileId)) {
                    // The peer is compared again because a row can be replaced in place by one of
                    // the same conversation with another peer, while `rowsByPeer` still lists its
                    // index under the old peer.
                    if (!alive[size_t(other)] || rows[size_t(other)].peerProfileId != row.peerProfileId)
                        continue;
                    result = takeInboxRow(row, rows[size_t(other)]);
                    drop(other);
                    taken = true;
                    break;
                }
            }
            if (!taken)
                result = row;
            // Remembering comes before applying: the row's own values become the known ones, and
            // applying then fills only what it lacks.
            rememberBranding(branding, result);
            applyBranding(result, branding);
            store(conversation, std::move(result));
            continue;
        }
        // The reference holds because this branch adds nothing to `rows`; a push_back could move
        // the elements.
        SupportConversationEntity& e = rows[size_t(held)];
        // An inbox row without a time is never newer, and one with a time is newer than a held row
        // without one.
        const bool newer = row.lastAt && (!e.lastAt || *e.lastAt < *row.lastAt);
        // A higher unread count is enough even at an equal or older time. With 2 unread held, an
        // inbox row of the same time with 3 unread replaces the row, while one with 1 unread
        // leaves it and can only add the desk mark.
        if (newer || e.unreadCount < row.unreadCount)
            e = takeInboxRow(row, e);
        else if (row.isAdminDeskThread)
            e.isAdminDeskThread = true;
        rememberBranding(branding, e);
        applyBranding(e, branding);
    }
    QList<SupportConversationEntity> out;
    out.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!alive[i])
            continue;
        // A second pass is needed because branding learned from a late inbox row could not reach
        // rows stored before it. The output keeps storage order; nothing is sorted by time here.
        applyBranding(rows[i], branding);
        out.append(std::move(rows[i]));
    }
    return out;
}

// The ids 5, 0, 5, 9, -1 give 5, 9: the second 5 is a repeat, and 0 and -1 are below 1.
QList<qint64> supportBulkRecipients(const QList<qint64>& profileIds) {
    QList<qint64> out;
    QSet<qint64> seen;
    for (const qint64 id : profileIds) {
        if (id < 1 || seen.contains(id))
            continue;
        seen.insert(id);
        out.append(id);
        // Ends the walk at the fiftieth accepted id; later ones are left out without a failure.
        if (out.size() == kMaxBulkRecipients)
            break;
    }
    return out;
}

// Text that is not a whole number, or does not fit 64 bits, also gives 0.
qint64 SupportRemoteDataSourceImpl::currentProfileId() const {
    bool ok = false;
    const qint64 id = m_session.read(SessionKeys::profileId).value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// The user role wins, and the role name is read only when the first is missing or blank. An empty
// result means neither is stored.
QString SupportRemoteDataSourceImpl::currentSessionRole() const {
    const QString role = m_session.read(SessionKeys::userRole).value_or(QString()).trimmed();
    if (!role.isEmpty())
        return role;
    return m_session.read(SessionKeys::roleName).value_or(QString()).trimmed();
}

// The kind decides first and the extension only picks within it, with a default for anything
// unlisted. "note.MP3" as voice gives audio/mpeg, "clip.m4a" as voice gives audio/mp4, and
// "photo.heic" as an image gives image/jpeg.
QString SupportRemoteDataSourceImpl::uploadContentType(const QString& kind, const QString& fileName) {
    // Takes what follows the last dot, so "a.tar.PDF" gives "pdf". A name without a dot has an
    // empty extension and gets the kind's default.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (kind == u"sticker")
        return ext == u"webp" ? QStringLiteral("image/webp") : QStringLiteral("image/png");
    if (kind == u"image") {
        if (ext == u"png" || ext == u"webp" || ext == u"gif")
            return QStringLiteral("image/") + ext;
        return QStringLiteral("image/jpeg");
    }
    if (kind == u"voice" || kind == u"audio") {
        if (ext == u"webm" || ext == u"ogg" || ext == u"wav" || ext == u"aac")
            return QStringLiteral("audio/") + ext;
        if (ext == u"mp3" || ext == u"mpeg")
            return QStringLiteral("audio/mpeg");
        return QStringLiteral("audio/mp4");
    }
    return ext == u"pdf" ? QStringLiteral("application/pdf") : QStringLiteral("application/octet-stream");
}

// The pattern of the requests below: start the call, await it, let the reader judge the status.
// String and list arguments are taken by value because the coroutine keeps its own copies while
// suspended; a reference could outlive its caller's object. The data source and the objects it
// refers to must outlive the pending request.
QCoro::Task<Result<QList<SupportConversationEntity>>> SupportRemoteDataSourceImpl::listContacts(QString search) {
    auto request = m_api.getApi(SupportChatEndpoints(m_endpoints).supportContacts(search.trimmed()));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readContacts(reply.status(), reply.data);
}

QCoro::Task<Result<QList<SupportConversationEntity>>> SupportRemoteDataSourceImpl::listConversations() {
    auto request = m_api.getApi(SupportChatEndpoints(m_endpoints).supportConversationsList());
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readConversations(reply.status(), reply.data);
}

QCoro::Task<Result<SupportConversationEntity>> SupportRemoteDataSourceImpl::openConversation(bool adminDesk,
                                                                                             qint64 peerProfileId) {
    // Settled once so that the body and the reader of the reply agree. A call with false and peer
    // 0 is a desk call.
    const bool desk = adminDesk || peerProfileId == 0;
    auto request = m_api.postApi(SupportChatEndpoints(m_endpoints).supportConversations(),
                                 QJsonValue(openBody(desk, peerProfileId)));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readOpenedConversation(reply.status(), reply.data, desk, peerProfileId);
}

QCoro::Task<Result<QList<SupportMessageEntity>>> SupportRemoteDataSourceImpl::listMessages(QString conversationId) {
    auto request = m_api.getApi(SupportChatEndpoints(m_endpoints).supportConversationMessages(conversationId));
    const ApiResponse reply = co_await request;
    // The reader is given the profile id stored when the reply arrives, not the one stored when
    // the request was started.
    co_return support_chat_replies::readMessages(reply.status(), reply.data, currentProfileId());
}

QCoro::Task<Result<SupportMessageEntity>>
SupportRemoteDataSourceImpl::sendTextMessage(QString text, qint64 peerProfileId, std::optional<QString> conversationId,
                                             QList<SupportMention> mentions) {
    auto request = m_api.postApi(SupportChatEndpoints(m_endpoints).supportMessages(),
                                 QJsonValue(textBody(text, peerProfileId, conversationId, mentions)));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readSentMessage(reply.status(), reply.data, currentProfileId(),
                                                    QStringLiteral("Failed to send message."),
                                                    support_chat_replies::refusedMessage());
}

QCoro::Task<Result<SupportMessageEntity>>
SupportRemoteDataSourceImpl::sendMediaMessage(QString caption, QString conversationId, QString messageType,
                                              qint64 peerProfileId, QString uploadId) {
    // The upload id must come from an upload that has finished; the body only names the file, and
    // its bytes are not sent here.
    auto request = m_api.postApi(SupportChatEndpoints(m_endpoints).supportMessages(),
                                 QJsonValue(mediaBody(caption, conversationId, messageType, peerProfileId, uploadId)));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readSentMessage(reply.status(), reply.data, currentProfileId(),
                                                    QStringLiteral("Failed to send message."),
                                                    support_chat_replies::refusedMessage());
}

QCoro::Task<Result<SupportUploadResult>> SupportRemoteDataSourceImpl::uploadMedia(Upload upload) {
    // The file name the server sees is the base name only; it never names a folder.
    QString fileName = QFileInfo(upload.fileName.value_or(QString()).trimmed()).fileName().trimmed();
    // A missing or blank name, or one that ends in a slash, leaves nothing after the base name is
    // taken, so the name comes from the path.
    if (fileName.isEmpty())
        fileName = QFileInfo(upload.path).fileName().trimmed();
    // Holds the whole file in memory. A missing, oversized or unreadable file ends here with the
    // same failure, before any request is made.
    const std::optional<QByteArray> bytes = readUploadFile(upload.path);
    if (!bytes)
        co_return ValidationFailure(QStringLiteral("File not found."));
    auto request = m_api.postMultipartApi(SupportChatEndpoints(m_endpoints).supportUploads(),
                                          uploadForm(upload, fileName, *bytes));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readUpload(reply.status(), reply.data);
}

QCoro::Task<Result<SupportBulkSendResult>> SupportRemoteDataSourceImpl::sendBulkMessages(QString text,
                                                                                         QList<qint64> profileIds) {
    // Filtering happens here, so callers may pass a raw list. A list with no id of at least 1
    // fails without a request.
    const QList<qint64> ids = supportBulkRecipients(profileIds);
    if (ids.isEmpty())
        co_return ValidationFailure(QStringLiteral("Select at least one user."));
    auto request =
        m_api.postApi(SupportChatEndpoints(m_endpoints).supportMessagesBulk(), QJsonValue(bulkBody(text, ids)));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readBulkSend(reply.status(), reply.data);
}

// The text is trimmed but not checked for being empty; the repository refuses blank texts and ids
// before it calls this.
QCoro::Task<Result<SupportMessageEntity>> SupportRemoteDataSourceImpl::editMessage(QString text, QString messageId) {
    auto request = m_api.updateSpecificApi(SupportChatEndpoints(m_endpoints).supportMessageById(messageId),
                                           QJsonValue(singleKey("body", text.trimmed())));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readSentMessage(reply.status(), reply.data, currentProfileId(),
                                                    QStringLiteral("Failed to edit message."),
                                                    QStringLiteral("You can't edit this message."));
}

QCoro::Task<Result<SupportMessageEntity>> SupportRemoteDataSourceImpl::deleteMessage(QString messageId) {
    auto request = m_api.deleteApi(SupportChatEndpoints(m_endpoints).supportMessageById(messageId));
    const ApiResponse reply = co_await request;
    // The message id is handed to the reader along with the reply.
    co_return support_chat_replies::readDeletedMessage(reply.status(), reply.data, messageId, currentProfileId());
}

QCoro::Task<Result<Unit>> SupportRemoteDataSourceImpl::markConversationRead(QString conversationId) {
    auto request = m_api.postApi(SupportChatEndpoints(m_endpoints).supportConversationRead(conversationId),
                                 QJsonValue(QJsonObject()));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readReceipt(reply.status(), reply.data, QStringLiteral("Failed to mark as read."));
}

QCoro::Task<Result<Unit>> SupportRemoteDataSourceImpl::markConversationDelivered(QString conversationId,
                                                                                 std::optional<QString> upTo) {
    const QString upToId = upTo.value_or(QString()).trimmed();
    // Without an id to stop at, an empty object is sent instead of an empty "up_to_message_id".
    const QJsonObject body = upToId.isEmpty() ? QJsonObject() : singleKey("up_to_message_id", upToId);
    auto request =
        m_api.postApi(SupportChatEndpoints(m_endpoints).supportConversationDelivered(conversationId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return support_chat_replies::readReceipt(reply.status(), reply.data,
                                                QStringLiteral("Failed to mark as delivered."));
}

// Also decides whether getSupportContacts reads the inbox and whether sendBulkMessages goes ahead,
// so a change to this rule reaches both.
bool SupportRepositoryImpl::canEditDeleteOwnMessages() const {
    return UserRoles::isAdminOrSuperAdminSessionRole(m_source.currentSessionRole());
}

// Failed contacts are returned as they are, and a session without an administrator role gets the
// plain contacts. In both cases the inbox is not requested.
QCoro::Task<Result<QList<SupportConversationEntity>>> SupportRepositoryImpl::getSupportContacts(QString search) {
    auto contactsRead = m_source.listContacts(search);
    const Result<QList<SupportConversationEntity>> contacts = co_await contactsRead;
    if (contacts.isFailure() || !canEditDeleteOwnMessages())
        co_return Result<QList<SupportConversationEntity>>(contacts);
    auto inboxRead = m_source.listConversations();
    const Result<QList<SupportConversationEntity>> inbox = co_await inboxRead;
    // An inbox that cannot be read is an empty one: the contacts still show.
    co_return mergeSupportContactsAndInbox(contacts.value(), inbox.valueOr({}));
}

QCoro::Task<Result<SupportConversationEntity>> SupportRepositoryImpl::openConversation(bool adminDesk,
                                                                                       qint64 peerProfileId) {
    auto opening = m_source.openConversation(adminDesk || peerProfileId == 0, peerProfileId);
    const Result<SupportConversationEntity> opened = co_await opening;
    co_return Result<SupportConversationEntity>(opened);
}

QCoro::Task<Result<QList<SupportMessageEntity>>> SupportRepositoryImpl::getMessages(QString conversationId) {
    auto reading = m_source.listMessages(conversationId);
    const Result<QList<SupportMessageEntity>> messages = co_await reading;
    co_return Result<QList<SupportMessageEntity>>(messages);
}

QCoro::Task<Result<SupportMessageEntity>> SupportRepositoryImpl::sendTextMessage(QString text, qint64 peerProfileId,
                                                                                 std::optional<QString> conversationId,
                                                                                 QList<SupportMention> mentions) {
    auto sending = m_source.sendTextMessage(text, peerProfileId, conversationId, mentions);
    const Result<SupportMessageEntity> sent = co_await sending;
    co_return Result<SupportMessageEntity>(sent);
}

// Checks the file, opens the desk thread if the send has no address, uploads or reuses an earlier
// upload, then sends the message. Upload and send may each be tried a second time under a fallback
// kind. A failure in a step ends the whole send with that step's failure.
QCoro::Task<Result<SupportMessageEntity>> SupportRepositoryImpl::sendMediaMessage(SupportMediaSend send) {
    if (const std::optional<QString> refused = SupportMediaLimits::validateLocalFile(send.path, send.type))
        co_return ValidationFailure(*refused);
    // Every step belongs to the form the send was pressed in: pressed again after an outcome not
    // known, each step asks again under its own first key.
    const ActingForm::Weak form = ActingForm::current();
    QString conversation = send.conversationId.value_or(QString()).trimmed();
    // Peer 0 without a conversation is a send to a desk thread whose id is not known yet. The
    // opened conversation gives the upload and the message the same address.
    if (send.peerProfileId == 0 && conversation.isEmpty()) {
        // The lambdas capture by reference. That works because the locals live in the coroutine's
        // frame and each task is awaited before the function goes on.
        auto opening = ActingForm::sendFrom(form, [&] { return m_source.openConversation(true, 0); });
        const Result<SupportConversationEntity> desk = co_await opening;
        if (desk.isFailure())
            co_return desk.failure();
        conversation = desk.value().conversationId;
    }
    const QString kind = supportUploadKind(send.type);
    SupportRemoteDataSourceImpl::Upload upload;
    // Left unset rather than blank, since uploadForm chooses between peer and conversation by
    // whether the id is there at all.
    if (!conversation.isEmpty())
        upload.conversationId = conversation;
    upload.durationMs = send.durationMs;
    upload.path = send.path;
    upload.fileName = send.fileName;
    upload.kind = kind;
    upload.peerProfileId = send.peerProfileId;
    // The same send, pressed again in the form whose message met an outcome not known, names that
    // message's upload.
    const QString sendKey = QStringList{send.path, send.fileName.value_or(QString()),   send.caption,
                                        kind,      QString::number(send.peerProfileId), conversation}
                                .join(QChar(0x1f));
    // Clears out entries of forms that are gone, so they do not pile up. It must come before the
    // lookup, because removing entries can invalidate an iterator into the table.
    m_uploadsAwaitingSend.removeIf([](const auto& kept) { return kept.value().form.expired(); });
    const auto awaiting = m_uploadsAwaitingSend.constFind(sendKey);
    // Neither form ordering before the other means both share one owner, which is how weak
    // references are compared without locking them. The expired check comes first so that a send
    // without a live form never takes over an upload, and the end check guards the access through
    // `awaiting`.
    const bool sameForm = !form.expired() && awaiting != m_uploadsAwaitingSend.cend() &&
                          !awaiting->form.owner_before(form) && !form.owner_before(awaiting->form);
    // A placeholder that both branches below replace.
    Result<SupportUploadResult> uploaded = ValidationFailure(QString());
    if (sameForm) {
        // The iterator is used before anything is awaited. An await between the lookup and this
        // line would let another send change the table under it.
        uploaded = awaiting->uploaded;
    } else {
        auto firstUpload = ActingForm::sendFrom(form, [&] { return m_source.uploadMedia(upload); });
        uploaded = co_await firstUpload;
    }
    // A reused upload is a success and skips this. Only the upload's own kind is changed; `kind`
    // keeps the original, which the table key and the send's fallback rely on.
    if (uploaded.isFailure() && isRetryable(uploaded.failure())) {
        if (const std::optional<QString> fallback = fallbackKind(kind)) {
            upload.kind = *fallback;
            auto secondUpload = ActingForm::sendFrom(form, [&] { return m_source.uploadMedia(upload); });
            uploaded = co_await secondUpload;
        }
    }
    if (uploaded.isFailure())
        co_return uploaded.failure();
    // The kind the server reports decides the message type. A voice file stored as "audio" is sent
    // as "audio"; if the reply names no kind, "voice" is tried first and the send below may still
    // fall back.
    const QString uploadKind = uploaded.value().kind.trimmed().toLower();
    const QString sentKind = uploadKind.isEmpty() ? kind : uploadKind;
    // A blank target makes mediaBody address the message to the peer instead.
    const QString target = conversation.isEmpty() ? send.conversationId.value_or(QString()) : conversation;
    auto firstSend = ActingForm::sendFrom(form, [&] {
        return m_source.sendMediaMessage(send.caption, target, sentKind, send.peerProfileId, uploaded.value().uploadId);
    });
    Result<SupportMessageEntity> sent = co_await firstSend;
    if (sent.isFailure() && isRetryable(sent.failure())) {
        // Tries the fallback of the sent kind, then that of the original one. With "voice"
        // reported back as "file", "file" has none, so "audio" is sent next. With "voice" already
        // sent as "audio", the fallback equals the sent kind and the failure stands.
        std::optional<QString> fallback = fallbackKind(sentKind);
        if (!fallback)
            fallback = fallbackKind(kind);
        if (fallback && *fallback != sentKind) {
            auto secondSend = ActingForm::sendFrom(form, [&] {
                // The second try names the same upload, so the file is not transferred again.
                return m_source.sendMediaMessage(send.caption, target, *fallback, send.peerProfileId,
                                                 uploaded.value().uploadId);
            });
            sent = co_await secondSend;
        }
    }
    // Whatever the outcome, the old entry goes first and is put back only if the outcome is again
    // unknown. It is removed by key because an iterator from before the awaits may no longer be
    // valid.
    m_uploadsAwaitingSend.remove(sendKey);
    // An unknown outcome is recognised by its exact message text, so a layer that rewords this
    // failure would stop the upload from being kept.
    if (sent.isFailure() && sent.failure().message() == ApiType::kOutcomeUnknownMessage && !form.expired())
        m_uploadsAwaitingSend.insert(sendKey, UploadAwaitingSend{form, uploaded.value()});
    if (sent.isFailure())
        co_return sent.failure();
    // The server's record is overlaid with what the sender knows: the local path, and the name and
    // duration when given. The picked type is restored too, so a voice message that went out as
    // "audio" still comes back as the type it was picked with.
    SupportMessageEntity message = sent.value();
    message.attachmentPath = send.path;
    if (send.fileName)
        message.attachmentName = send.fileName;
    message.type = send.type;
    if (send.durationMs)
        message.durationMs = send.durationMs;
    co_return SupportMessageEntity(message);
}

// The message type argument is ignored: bulkBody always sends "text". The role is checked before
// the recipients, so a session without the role gets this failure even with an empty list.
QCoro::Task<Result<SupportBulkSendResult>> SupportRepositoryImpl::sendBulkMessages(QString text, QString,
                                                                                   QList<qint64> profileIds) {
    if (!canEditDeleteOwnMessages())
        co_return ValidationFailure(QStringLiteral("Only Admin / Super Admin can bulk send."));
    auto sending = m_source.sendBulkMessages(text, profileIds);
    const Result<SupportBulkSendResult> sent = co_await sending;
    co_return Result<SupportBulkSendResult>(sent);
}

// Blank ids and texts are refused here without a request, the id first, so a call with both blank
// reports the id.
QCoro::Task<Result<SupportMessageEntity>> SupportRepositoryImpl::editMessage(QString text, QString messageId) {
    if (messageId.trimmed().isEmpty())
        co_return ValidationFailure(QStringLiteral("Message id required."));
    if (text.trimmed().isEmpty())
        co_return ValidationFailure(QStringLiteral("Message body required."));
    auto editing = m_source.editMessage(text, messageId);
    const Result<SupportMessageEntity> edited = co_await editing;
    co_return Result<SupportMessageEntity>(edited);
}

// A blank id is refused before it could become part of the request's path.
QCoro::Task<Result<SupportMessageEntity>> SupportRepositoryImpl::deleteMessage(QString messageId) {
    if (messageId.trimmed().isEmpty())
        co_return ValidationFailure(QStringLiteral("Message id required."));
    auto deleting = m_source.deleteMessage(messageId);
    const Result<SupportMessageEntity> deleted = co_await deleting;
    co_return Result<SupportMessageEntity>(deleted);
}

QCoro::Task<Result<Unit>> SupportRepositoryImpl::markConversationRead(QString conversationId) {
    auto marking = m_source.markConversationRead(conversationId);
    const Result<Unit> marked = co_await marking;
    co_return Result<Unit>(marked);
}

QCoro::Task<Result<Unit>> SupportRepositoryImpl::markConversationDelivered(QString conversationId,
                                                                           std::optional<QString> upToMessageId) {
    // The optional id is passed on unchanged; the data source treats a blank one like a missing
    // one.
    auto marking = m_source.markConversationDelivered(conversationId, upToMessageId);
    const Result<Unit> marked = co_await marking;
    co_return Result<Unit>(marked);
}

} // namespace brakenvale::support
