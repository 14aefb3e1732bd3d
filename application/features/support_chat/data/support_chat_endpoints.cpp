/*
 * Builds the support chat's addresses by joining the API root, fixed paths and encoded ids. The
 * longer conversation and message addresses extend supportConversations and supportMessages, so
 * each base path is written once.
 */
#include "features/support_chat/data/support_chat_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::seg;

QString SupportChatEndpoints::supportConversations() const {
    return apiAt(m_api, QStringLiteral("/support/conversations"));
}

QString SupportChatEndpoints::supportConversationsList() const {
    // Asks for the first page alone, at most 100 conversations.
    return supportConversations() + QStringLiteral("?pageNumber=1&pageSize=100");
}

QString SupportChatEndpoints::supportConversationMessages(const QString& conversationId) const {
    // The id is path-encoded before the join, so its text can't run into the query that follows.
    // Id 42 gives "/support/conversations/42/messages?pageNumber=1&pageSize=50" after the root.
    return supportConversations() + u'/' + seg(conversationId) + QStringLiteral("/messages?pageNumber=1&pageSize=50");
}

QString SupportChatEndpoints::supportConversationRead(const QString& conversationId) const {
    return supportConversations() + u'/' + seg(conversationId) + QStringLiteral("/read");
}

QString SupportChatEndpoints::supportConversationDelivered(const QString& conversationId) const {
    return supportConversations() + u'/' + seg(conversationId) + QStringLiteral("/delivered");
}

QString SupportChatEndpoints::supportMessages() const {
    return apiAt(m_api, QStringLiteral("/support/messages"));
}

QString SupportChatEndpoints::supportMessagesBulk() const {
    return supportMessages() + QStringLiteral("/bulk");
}

QString SupportChatEndpoints::supportMessageById(const QString& messageId) const {
    return supportMessages() + u'/' + seg(messageId);
}

QString SupportChatEndpoints::supportUploads() const {
    return apiAt(m_api, QStringLiteral("/support/uploads"));
}

QString SupportChatEndpoints::supportContacts(const QString& search) const {
    // A blank search leaves its item out, so the contacts are asked for without a filter.
    return QueryBuilder().ifNotBlank("search", search).appendTo(apiAt(m_api, QStringLiteral("/support/contacts")));
}

} // namespace brakenvale
