#pragma once

#include "sandbox/sandbox_accounts.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWebSocket;

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;

// Who hears an event of one channel of the account stream.
enum class StreamHearers {
    // The users who reach a profile the event names (`AccountStream::entitled`); an event that
    // names none (an exchange opening) goes to every subscriber.
    reachers,
    // Only the users the event is addressed to, on their own sockets, whatever they subscribed.
    addressees,
    // The audience of what a user posted (`accessHearsPosted`): the poster and those who reach
    // it, and the users of its tree whose role the audience names; sent only through
    // `AccountStream::publishPosted`.
    audience,
};

struct StreamChannelRule {
    QString channel;
    StreamHearers hearers = StreamHearers::reachers;
};

// The channels the stream carries, one rule each. An event of a channel it does not list is sent
// to nobody, and an addressed channel's events go only through `AccountStream::sendTo`.
const QList<StreamChannelRule>& streamChannelRules();
const StreamChannelRule* streamChannelRuleFor(const QString& channel);

// The account event stream on "/ws/v1/stream": accepts {"action": "subscribe", "channels": [...]}
// and confirms it with {"event": "subscribed", "channels": [...]}. Each socket is the user of the
// bearer token its opening request carried, and hears only the events it is entitled to: those
// of a profile it reaches by the one reach rule (`accessReaches`: a client its own, a master, a
// broker or an administrator its tree's, a broker also its clients', the super administrator
// every one). Of a wallet movement it hears the balance after it of each party it reaches, so a
// client hears its own and not its master's. An event that names no profile goes to every
// subscriber; a socket without a valid token (none, expired,
// or of a session that was ended) hears only those. Support chat is addressed: its events go to
// the live sockets of the users they are for and to nobody else (`streamChannelRules`), and an
// announcement or a message only to the audience it was posted for. The
// surveillance stream needs no handler: the server accepts its connections.
class AccountStream : public QObject {
    Q_OBJECT
public:
    explicit AccountStream(SandboxServer& server);

    static AccountStream* of(SandboxServer& server);

    // The channels subscribed over the sockets connected now, one entry per subscription.
    QStringList subscribedChannels() const;
    // Sends `message` to every socket that subscribed `channel` and may hear it; returns how many
    // got it.
    int publish(const QString& channel, const QJsonObject& message);
    // Whether the user a message is made for reaches a profile (`accessReaches`).
    using Reaches = std::function<bool(int profileId)>;
    using Composer = std::function<std::optional<QJsonObject>(const Reaches& reaches)>;
    // Sends on `channel` to every socket that subscribed it the message `compose` makes of what
    // its user reaches (a socket without a valid token reaches nobody), for figures summed over
    // many users' records; `compose` answers none when it has nothing for that user, and the
    // socket hears nothing. `published` carries what a user who reaches everyone is told.
    int publishComposed(const QString& channel, const Composer& compose);
    // Sends `message` of an audience channel to every socket that subscribed `channel` and whose
    // user, while its token is live, hears what `posterId` posted for `audienceType`
    // (`accessHearsPosted`); returns how many got it.
    int publishPosted(const QString& channel, int posterId, const QString& audienceType, const QJsonObject& message);
    // Sends `message` of an addressed channel to the sockets of the users `addressees` alone,
    // each while its token is live; returns how many got it.
    int sendTo(const QString& channel, const QList<int>& addressees, const QJsonObject& message);

    // Tells the stream sockets of `accountId` (of its session `sessionId` alone when not 0) that
    // their session ended, on the account stream as {"event": "session.ended", "data":
    // {"profile_id", "reason", "message"}} whatever they subscribed, and closes them and the
    // account's market and surveillance sockets of the same sessions. Returns how many were told.
    int endSessions(int accountId, qint64 sessionId, const QString& reason, const QString& message);

    // Whether `listener` (none: a socket without a valid token) may hear `message`: whether it
    // reaches one of the profiles the message names ("profile_id", "from_profile_id",
    // "to_profile_id" of its "data" or of its nested record) in `directory` (by default the
    // standard one).
    static bool entitled(const UserDirectory& directory, const std::optional<SandboxAccount>& listener,
                         const QJsonObject& message);
    static bool entitled(const std::optional<SandboxAccount>& listener, const QJsonObject& message);

Q_SIGNALS:
    // Every message published, whoever hears it (tests read what the server said).
    void published(const QString& channel, const QJsonObject& message);

private:
    // What one listener hears of an event (none: nothing), the listener as its token is now.
    using HeardText = std::function<std::optional<QString>(const std::optional<SandboxAccount>& listener)>;
    // Sends each socket of the stream (of those that subscribed `channel` alone when
    // `subscribersOnly`) what `heardBy` gives for its listener; returns how many were sent one.
    int sendEach(const QString& channel, bool subscribersOnly, const HeardText& heardBy);
    // Whether the stream carries `channel` for hearers of that kind.
    bool carries(const QString& channel, StreamHearers hearers) const;
    const UserDirectory& directory() const;

    SandboxServer& m_server;
    QHash<QWebSocket*, QStringList> m_channels;
    QHash<QWebSocket*, QString> m_listeners; // the "Authorization" its opening request carried
};

void registerAccountStream(SandboxServer& server);

} // namespace brakenvale::sandbox
