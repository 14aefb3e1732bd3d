#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The support chat's state: conversations (a user with the administrators' desk, peer 0, or two
// users), their messages, and the uploads, in memory for the server's life.
class SupportDesk : public QObject {
    Q_OBJECT
public:
    struct Conversation {
        QString id;
        int user = 0;                // the user who is not the desk
        int peer = 0;                // 0: the administrators' desk
        QList<QJsonObject> messages; // oldest first
    };
    struct Upload {
        QString id;
        int owner = 0;
        QString kind;
        QString fileName; // a base name, kept as text only
        QString contentType;
        qint64 size = 0;
        qint64 durationMs = 0; // a voice note's length, 0 when none was given
    };

    explicit SupportDesk(QObject* parent = nullptr) : QObject(parent) {}

    QList<Conversation> conversations;
    QHash<QString, Upload> uploads;
    int nextConversation = 1;
    int nextMessage = 1;
    int nextUpload = 1;
};

SupportDesk* supportDesk(SandboxServer& server);

// The peers the sandbox refuses: writing to "locked" answers 403, to "otpclient" status 200 with
// error code 1007.
inline constexpr int kSupportBlockedPeer = 7;
inline constexpr int kSupportRefusingPeer = 6;

// "/support/...": contacts and the administrators' inbox, conversations and their messages
// (newest first), text and media messages with multipart uploads (size-capped per kind), edit,
// delete, read and delivered receipts, and the administrators' bulk message. Every message and
// receipt also goes to its recipients' account streams ("support_chat.message", ".mention",
// ".message_edited", ".message_deleted", "support_chat.receipt"). Logos under
// "/uploads/logos/{name}". Test control: POST "/api/v1/test/support/message?from=&to=&text=".
void registerSupportRoutes(SandboxServer& server);

// A logo route on another server, as a second host holds it.
void registerSupportLogoRoutes(SandboxServer& server);

// The bytes of the sandbox's logo picture (a small PNG).
QByteArray supportLogoPng();

} // namespace brakenvale::sandbox
