#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale {

// One support-chat message as the account stream delivers it.
struct SupportMessageModel {
    QString id{};
    QString conversationId{};
    QString text{};
    qint64 senderProfileId = 0;
    bool isMine = false;
    QDateTime createdAt{};

    // Reads the socket message: its "data" map when present, else the json itself. The id may
    // be empty when neither "message_id" nor "id" is given.
    static SupportMessageModel fromWsJson(const QJsonObject& json, qint64 ownProfileId);
};

enum class SupportChatWsKind { message, mention, edited, deleted };

struct SupportChatWsEvent {
    QString conversationId{};
    qint64 senderProfileId = 0;
    qint64 recipientProfileId = 0;
    SupportMessageModel message{};
    SupportChatWsKind kind = SupportChatWsKind::message;
    // The event's payload as read, for the chat's own full message record.
    QJsonObject payload{};
};

struct SupportChatReceiptEvent {
    QString conversationId{};
    QString status{};
    std::optional<QDateTime> lastDeliveredAt{};
    std::optional<QDateTime> lastReadAt{};
};

// The support chat's bus of live events, one per engine: the chat's holders, toasts and
// notifications listen; the account stream publishes.
class SupportChatRealtimeBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void publish(const SupportChatWsEvent& event) { Q_EMIT messageEvent(event); }
    void publishReceipt(const SupportChatReceiptEvent& event) { Q_EMIT receiptEvent(event); }

Q_SIGNALS:
    void messageEvent(const brakenvale::SupportChatWsEvent& event);
    void receiptEvent(const brakenvale::SupportChatReceiptEvent& event);
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::SupportChatWsEvent)
Q_DECLARE_METATYPE(brakenvale::SupportChatReceiptEvent)
