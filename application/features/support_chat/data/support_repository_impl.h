#pragma once

#include "core/network/acting_form.h"
#include "features/support_chat/domain/support_repository.h"

#include <QHash>

namespace brakenvale {
class Api;
class ApiType;
class SessionValueStore;
} // namespace brakenvale

namespace brakenvale::support {

// The "/support" requests: each checks the status and the reply's envelope and reads the reply
// with the chat's records. Failures carry their display text.
class SupportRemoteDataSourceImpl {
public:
    SupportRemoteDataSourceImpl(ApiType& api, const Api& endpoints, const SessionValueStore& session)
        : m_api(api), m_endpoints(endpoints), m_session(session) {}

    // The stored profile id (0 when none) and role.
    qint64 currentProfileId() const;
    QString currentSessionRole() const;

    QCoro::Task<Result<QList<SupportConversationEntity>>> listContacts(QString search);
    QCoro::Task<Result<QList<SupportConversationEntity>>> listConversations();
    QCoro::Task<Result<SupportConversationEntity>> openConversation(bool adminDesk, qint64 peerProfileId);
    QCoro::Task<Result<QList<SupportMessageEntity>>> listMessages(QString conversationId);
    QCoro::Task<Result<SupportMessageEntity>> sendTextMessage(QString text, qint64 peerProfileId,
                                                              std::optional<QString> conversationId,
                                                              QList<SupportMention> mentions);
    QCoro::Task<Result<SupportMessageEntity>> sendMediaMessage(QString caption, QString conversationId,
                                                               QString messageType, qint64 peerProfileId,
                                                               QString uploadId);
    struct Upload {
        std::optional<QString> conversationId{};
        std::optional<qint64> durationMs{};
        QString path{};
        std::optional<QString> fileName{};
        QString kind{};
        qint64 peerProfileId = 0;
    };
    QCoro::Task<Result<SupportUploadResult>> uploadMedia(Upload upload);
    QCoro::Task<Result<SupportBulkSendResult>> sendBulkMessages(QString text, QList<qint64> profileIds);
    QCoro::Task<Result<SupportMessageEntity>> editMessage(QString text, QString messageId);
    QCoro::Task<Result<SupportMessageEntity>> deleteMessage(QString messageId);
    QCoro::Task<Result<Unit>> markConversationRead(QString conversationId);
    QCoro::Task<Result<Unit>> markConversationDelivered(QString conversationId, std::optional<QString> upToMessageId);

    // The content type an upload of `kind` declares for `fileName`.
    static QString uploadContentType(const QString& kind, const QString& fileName);

private:
    ApiType& m_api;
    const Api& m_endpoints;
    const SessionValueStore& m_session;
};

// The chat's rules over the requests: contacts merged with the administrators' inbox, the
// attachment check, upload then send with the kind fallbacks, bulk for administrators only.
class SupportRepositoryImpl final : public SupportRepository {
public:
    explicit SupportRepositoryImpl(SupportRemoteDataSourceImpl& source) : m_source(source) {}

    QCoro::Task<Result<QList<SupportConversationEntity>>> getSupportContacts(QString search = {}) override;
    QCoro::Task<Result<SupportConversationEntity>> openConversation(bool adminDesk, qint64 peerProfileId) override;
    QCoro::Task<Result<QList<SupportMessageEntity>>> getMessages(QString conversationId) override;
    QCoro::Task<Result<SupportMessageEntity>> sendTextMessage(QString text, qint64 peerProfileId,
                                                              std::optional<QString> conversationId,
                                                              QList<SupportMention> mentions) override;
    QCoro::Task<Result<SupportMessageEntity>> sendMediaMessage(SupportMediaSend send) override;
    QCoro::Task<Result<SupportBulkSendResult>> sendBulkMessages(QString text, QString messageType,
                                                                QList<qint64> profileIds) override;
    QCoro::Task<Result<SupportMessageEntity>> editMessage(QString text, QString messageId) override;
    QCoro::Task<Result<SupportMessageEntity>> deleteMessage(QString messageId) override;
    QCoro::Task<Result<Unit>> markConversationRead(QString conversationId) override;
    QCoro::Task<Result<Unit>> markConversationDelivered(QString conversationId,
                                                        std::optional<QString> upToMessageId) override;
    bool canEditDeleteOwnMessages() const override;

private:
    // A file uploaded for a message whose send met an outcome not known, kept for the form it was
    // pressed in: the same send pressed again there names the same upload, so the message goes
    // again as the same request (under its first key) instead of as a new message of a new upload.
    struct UploadAwaitingSend {
        ActingForm::Weak form{};
        SupportUploadResult uploaded{};
    };

    SupportRemoteDataSourceImpl& m_source;
    QHash<QString, UploadAwaitingSend> m_uploadsAwaitingSend{}; // by what the send carries
};

// The administrators' list: contacts and inbox rows as one list, one row per conversation and
// peer, with each peer's trading-server branding filled in.
QList<SupportConversationEntity> mergeSupportContactsAndInbox(const QList<SupportConversationEntity>& contacts,
                                                              const QList<SupportConversationEntity>& inbox);

// The first 50 distinct profile ids of at least 1, in order.
QList<qint64> supportBulkRecipients(const QList<qint64>& profileIds);

} // namespace brakenvale::support
