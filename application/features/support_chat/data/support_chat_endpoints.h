#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The support chat's endpoints: conversations, messages, uploads and contacts.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class SupportChatEndpoints {
public:
    explicit SupportChatEndpoints(const Api& api) : m_api(api) {}

    QString supportConversations() const;
    QString supportConversationsList() const;
    QString supportConversationMessages(const QString& conversationId) const;
    QString supportConversationRead(const QString& conversationId) const;
    QString supportConversationDelivered(const QString& conversationId) const;
    QString supportMessages() const;
    QString supportMessagesBulk() const;
    QString supportMessageById(const QString& messageId) const;
    QString supportUploads() const;
    QString supportContacts(const QString& search) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
