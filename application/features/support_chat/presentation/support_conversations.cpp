/*
 * Orders the conversation list by latest activity and merges a freshly loaded list into the held
 * one. mergeSupportConversations pairs the rows, and mergeSupportConversation decides field by
 * field which side to believe. The set of read acknowledgements is shared with the callers and
 * changed here: it keeps an outdated unread count from returning and loses its entries once newer
 * unread messages arrive.
 */
#include "features/support_chat/presentation/support_bloc.h"

#include "features/support_chat/presentation/support_bloc_internal.h"

#include <algorithm>
#include <vector>

namespace brakenvale::support {

namespace {

// A row without a time of its own uses its last message's, and an empty one gets the epoch, which
// puts it below every row with later activity.
QDateTime activityOf(const SupportConversationEntity& row) {
    if (row.lastAt)
        return *row.lastAt;
    if (!row.messages.isEmpty())
        return row.messages.last().createdAt;
    return QDateTime::fromMSecsSinceEpoch(0);
}

// Either id is enough, because a read may have been recorded before the row had its conversation
// id.
bool isAcked(const QSet<QString>& acked, const SupportConversationEntity& row) {
    const QString conversation = row.conversationId.trimmed();
    return (!conversation.isEmpty() && acked.contains(conversation)) || acked.contains(row.id);
}

void forget(QSet<QString>& acked, const SupportConversationEntity& row) {
    acked.remove(row.conversationId.trimmed());
    acked.remove(row.id);
}

} // namespace

// Tells a placeholder from a real preview, so that a merge does not put the first over the second.
// The whole trimmed text must match: "Client" is a placeholder, "client called" is not. An empty
// text counts as one too.
bool isSupportRoleOnlySubtitle(const SupportConversationEntity& row, const QString& subtitle) {
    // Compared without case and without copies: this runs for every row of every load.
    static constexpr QLatin1StringView roleTexts[] = {
        QLatin1StringView("tap to chat"), QLatin1StringView("admin support desk"),
        QLatin1StringView("shared desk"), QLatin1StringView("client"),
        QLatin1StringView("master"),      QLatin1StringView("sub_master"),
        QLatin1StringView("admin"),       QLatin1StringView("super_admin"),
        QLatin1StringView("admin_pool")};
    const QStringView s = QStringView(subtitle).trimmed();
    if (s.isEmpty() || s.compare(QStringView(row.role).trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(std::begin(roleTexts), std::end(roleTexts),
                       [s](QLatin1StringView text) { return s.compare(text, Qt::CaseInsensitive) == 0; });
}

QList<SupportConversationEntity> sortSupportConversations(QList<SupportConversationEntity> list) {
    // Each time is worked out once and sorted together with its index, so whole rows are not moved
    // about during the sort. Times 100, 300, 100 give the order 1, 0, 2: newest first, with equal
    // rows keeping their places.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(activityOf(list.at(i)).toMSecsSinceEpoch(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<SupportConversationEntity> out;
    out.reserve(list.size());
    // Each index occurs once in the keys, so no row is moved from twice. The list is a by-value
    // parameter, which leaves the caller's rows alone.
    for (const auto& key : keys)
        out.append(std::move(list[key.second]));
    return out;
}

SupportConversationEntity mergeSupportConversation(const SupportConversationEntity& f,
                                                   const SupportConversationEntity& h, QSet<QString>& acked) {
    SupportConversationEntity out = f;
    // Strictly newer, so with equal times the fresh row counts as current. A held row without a
    // time is never newer.
    const bool heldNewer = h.lastAt && (!f.lastAt || *f.lastAt < *h.lastAt);
    if (heldNewer || (isSupportRoleOnlySubtitle(f, f.subtitle) && !isSupportRoleOnlySubtitle(h, h.subtitle))) {
        out.subtitle = h.subtitle;
        out.lastAt = h.lastAt;
    }
    // Messages already held win over those of the load, which are used only when none are held.
    out.messages = h.messages.isEmpty() ? f.messages : h.messages;
    out.isLoadingMessages = h.isLoadingMessages;
    if (heldNewer) {
        out.unreadCount = h.unreadCount;
    } else if (!isAcked(acked, f) && !isAcked(acked, h)) {
        // With no read on record the higher count stands, so a live message the load has not
        // counted yet is not lost.
        out.unreadCount = std::max(f.unreadCount, h.unreadCount);
    } else if (f.lastAt && (!h.lastAt || *h.lastAt < *f.lastAt) && f.unreadCount > 0) {
        // The server has news after the read this holder applied.
        forget(acked, f);
        forget(acked, h);
        out.unreadCount = f.unreadCount;
    } else {
        out.unreadCount = 0;
    }
    out.conversationId = !f.conversationId.trimmed().isEmpty() ? f.conversationId : h.conversationId;
    // If only the held row knows the conversation, its list id is kept along with it, so a
    // selection or tick made under that id still finds the row.
    out.id = f.conversationId.trimmed().isEmpty() && !h.conversationId.trimmed().isEmpty() ? h.id : f.id;
    out.serverId = f.serverId ? f.serverId : h.serverId;
    out.serverName = !f.serverName.trimmed().isEmpty() ? f.serverName : h.serverName;
    out.serverLogo = !f.serverLogo.trimmed().isEmpty() ? f.serverLogo : h.serverLogo;
    out.isAdminDeskThread = f.isAdminDeskThread || h.isAdminDeskThread;
    return out;
}

QList<SupportConversationEntity> mergeSupportConversations(const QList<SupportConversationEntity>& fresh,
                                                           const QList<SupportConversationEntity>& held,
                                                           QSet<QString>& readAckedIds) {
    if (held.isEmpty())
        return fresh;
    QHash<QString, qsizetype> byId;
    QHash<QString, qsizetype> byConversation;
    QHash<qint64, qsizetype> byPeer;
    // Runs backwards because insert replaces an earlier entry: if rows 0 and 3 share a peer, 0 is
    // written last and wins, as in a search from the front.
    for (qsizetype i = held.size() - 1; i >= 0; --i) {
        const SupportConversationEntity& row = held.at(i);
        byId.insert(row.id, i);
        if (!row.conversationId.trimmed().isEmpty())
            byConversation.insert(row.conversationId.trimmed(), i);
        if (row.peerProfileId != 0)
            byPeer.insert(row.peerProfileId, i);
    }
    QList<SupportConversationEntity> out;
    out.reserve(fresh.size());
    for (const SupportConversationEntity& row : fresh) {
        // The list id is tried first, then the conversation, then the peer, which still pairs a
        // row whose ids have changed since the last load.
        qsizetype at = byId.value(row.id, -1);
        if (at < 0 && !row.conversationId.trimmed().isEmpty())
            at = byConversation.value(row.conversationId.trimmed(), -1);
        if (at < 0 && row.peerProfileId != 0)
            at = byPeer.value(row.peerProfileId, -1);
        // The result has the rows and order of the fresh list, so a held row that matches none of
        // them is dropped, and sorting is left to the caller.
        out.append(at < 0 ? row : mergeSupportConversation(row, held.at(at), readAckedIds));
    }
    return out;
}

} // namespace brakenvale::support
