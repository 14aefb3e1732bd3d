#pragma once

#include "core/errors/result.h"
#include "features/support_chat/domain/support_chat_records.h"

#include <QCoroTask>

namespace brakenvale::support {

// A media message to send: the local file and what the server is told about it.
struct SupportMediaSend {
    QString caption{};
    std::optional<qint64> durationMs{};
    QString path{};
    std::optional<QString> fileName{};
    qint64 peerProfileId = 0;
    SupportMessageType type = SupportMessageType::document;
    std::optional<QString> conversationId{};
};

// The support chat's requests, each a failure ready for display or a value. The chat's state
// holder is the only caller.
class SupportRepository {
public:
    virtual ~SupportRepository() = default;

    // The contacts; for administrators merged with the first page of their inbox.
    virtual QCoro::Task<Result<QList<SupportConversationEntity>>> getSupportContacts(QString search = {}) = 0;
    virtual QCoro::Task<Result<SupportConversationEntity>> openConversation(bool adminDesk, qint64 peerProfileId) = 0;
    // The first page of messages, oldest first.
    virtual QCoro::Task<Result<QList<SupportMessageEntity>>> getMessages(QString conversationId) = 0;
    virtual QCoro::Task<Result<SupportMessageEntity>> sendTextMessage(QString text, qint64 peerProfileId,
                                                                      std::optional<QString> conversationId,
                                                                      QList<SupportMention> mentions) = 0;
    virtual QCoro::Task<Result<SupportMessageEntity>> sendMediaMessage(SupportMediaSend send) = 0;
    virtual QCoro::Task<Result<SupportBulkSendResult>> sendBulkMessages(QString text, QString messageType,
                                                                        QList<qint64> profileIds) = 0;
    virtual QCoro::Task<Result<SupportMessageEntity>> editMessage(QString text, QString messageId) = 0;
    virtual QCoro::Task<Result<SupportMessageEntity>> deleteMessage(QString messageId) = 0;
    virtual QCoro::Task<Result<Unit>> markConversationRead(QString conversationId) = 0;
    virtual QCoro::Task<Result<Unit>> markConversationDelivered(QString conversationId,
                                                                std::optional<QString> upToMessageId) = 0;
    // The signed-in role is an administrator or super administrator.
    virtual bool canEditDeleteOwnMessages() const = 0;
};

} // namespace brakenvale::support
