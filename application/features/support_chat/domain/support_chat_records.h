#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::support {

// The kinds of support message, in the server's order.
enum class SupportMessageType {
    text,
    document,
    image,
    video,
    audioFile,
    voiceNote,
    contact,
    poll,
    event,
    sticker,
    cameraImage
};

// The kind text an attachment of this type is uploaded and sent as.
QString supportUploadKind(SupportMessageType type);

// In progress order: a status never goes down.
enum class SupportMessageDeliveryStatus { sending, sent, delivered, read };

struct SupportMention {
    qint64 profileId = 0;
    QString username{};
    QString name{};
    bool operator==(const SupportMention&) const = default;
};

// One chat message, from a REST record or a live payload. `attachmentPath` is only ever a file
// this device sent; a server's reply never sets it.
struct SupportMessageEntity {
    QString id{};
    QString text{};
    QDateTime createdAt{};
    bool isSentByCurrentUser = false;
    SupportMessageType type = SupportMessageType::text;
    std::optional<QString> attachmentName{};
    std::optional<QString> attachmentPath{};
    std::optional<QString> attachmentId{};
    std::optional<QString> contentType{};
    std::optional<qint64> byteSize{};
    std::optional<qint64> durationMs{};
    std::optional<qint64> senderId{};
    std::optional<QString> senderName{};
    std::optional<QString> senderUsername{};
    std::optional<QString> senderRole{};
    bool isSending = false;
    bool sendFailed = false;
    SupportMessageDeliveryStatus deliveryStatus = SupportMessageDeliveryStatus::sent;
    bool isDeleted = false;
    std::optional<QDateTime> editedAt{};
    QList<SupportMention> mentions{};

    bool operator==(const SupportMessageEntity&) const = default;

    // `profileId` is the signed-in profile (0 when none is stored).
    static SupportMessageEntity fromApiJson(const QJsonObject& record, qint64 profileId);
    // An account-stream payload: its "data" map when there is one, its own keys otherwise.
    static SupportMessageEntity fromWsJson(const QJsonObject& payload, qint64 profileId);

    static SupportMessageType typeFromApi(const QString& text);
    // Recognises the built-in stickers by the attachment's kind and file name.
    static SupportMessageType resolveTypeFromApi(const QString& kind, const QString& body,
                                                 const QString& originalFilename, const QString& messageType);
    static SupportMessageDeliveryStatus deliveryStatusFromApi(const QString& text);
};

// One row of the conversation list: a conversation, or a contact with none yet (its list id is
// then "peer_<profile id>"). A peer profile id of 0 is the administrators' support desk.
struct SupportConversationEntity {
    QString id{};
    qint64 peerProfileId = 0;
    QString conversationId{};
    QString name{};
    QString username{};
    QString role{};
    QString initials{};
    QString subtitle{};
    int unreadCount = 0;
    std::optional<QDateTime> lastAt{};
    QList<SupportMessageEntity> messages{}; // oldest first
    bool isLoadingMessages = false;
    std::optional<qint64> serverId{};
    QString serverName{};
    QString serverLogo{};
    bool isAdminDeskThread = false;

    bool operator==(const SupportConversationEntity&) const = default;

    static SupportConversationEntity fromConversationJson(const QJsonObject& record);
    static SupportConversationEntity fromContactJson(const QJsonObject& record);
    // The reply of opening a conversation; none when it names no conversation id.
    static std::optional<SupportConversationEntity> fromOpenedJson(const QJsonObject& reply, bool adminDesk,
                                                                   qint64 peerProfileId);

    static QString listIdFor(const QString& conversationId, qint64 peerProfileId);
    static QString initialsFor(const QString& name, const QString& username);
    QString displayTitle() const;
    bool isAdminPool() const;
};

// The inbox preview of a last body ("Photo", "Sticker", ... or the body itself).
QString supportPreviewSubtitle(bool pool, const QString& lastBody, const QString& role);

struct SupportUploadResult {
    QString uploadId{};
    QString kind = QStringLiteral("file");
    QString contentType{};
    qint64 byteSize = 0;
    QString originalFilename = QStringLiteral("file");

    static SupportUploadResult fromJson(const QJsonObject& reply);
};

struct SupportBulkSendItemResult {
    qint64 profileId = 0;
    std::optional<QString> conversationId{};
    std::optional<QString> messageId{};
    bool ok = false;
    std::optional<QString> error{};
    bool operator==(const SupportBulkSendItemResult&) const = default;
};

struct SupportBulkSendResult {
    int sent = 0;
    int failed = 0;
    QList<SupportBulkSendItemResult> results{};

    static SupportBulkSendResult fromJson(const QJsonObject& reply);
    QString summaryMessage() const;
    bool operator==(const SupportBulkSendResult&) const = default;
};

// One support toast.
struct SupportLiveAlert {
    QString conversationId{};
    QString title{};
    QString body{};
    QDateTime createdAt{};
    qint64 senderProfileId = 0;
    bool operator==(const SupportLiveAlert&) const = default;
};

// The size caps of an attachment by its upload kind, and the blocked file types.
class SupportMediaLimits {
public:
    static constexpr qint64 kImageBytes = 5'242'880;
    static constexpr qint64 kStickerBytes = 524'288;
    static constexpr qint64 kAudioBytes = 10'485'760;
    static constexpr qint64 kFileBytes = 15'728'640;

    // The largest file any kind accepts.
    static constexpr qint64 kLargestBytes = kFileBytes;

    // An error text, or none when the file may be uploaded. Without `byteSize` the file is
    // measured; a path that is no regular file is "File not found.".
    static std::optional<QString> validateLocalFile(const QString& path, SupportMessageType type,
                                                    std::optional<qint64> byteSize = std::nullopt);
    static qint64 capFor(const QString& uploadKind);
};

// The preview line of a message in the conversation list.
QString supportConversationPreview(const SupportMessageEntity& message);
// The toast body label of a message.
QString supportToastLabel(const SupportMessageEntity& message);
// The desktop notification's preview of a message.
QString supportNotificationPreview(const SupportMessageEntity& message);

} // namespace brakenvale::support
