/*
 * Delivers sandbox events to the sockets open on the account stream and ends those sockets when a
 * session ends. The constructor's socket handler collects subscriptions into `m_channels`, keyed
 * by socket, and the publishing methods read them back through `sendEach`. A publishing method
 * first emits `published`, then checks that the channel's rule matches its own kind of hearers,
 * then gives `sendEach` a callback that decides the text for one listener. `endSessions` goes
 * round the channels: it finds sockets by the token they opened with, across three stream paths.
 */
#include "sandbox/account_stream.h"

#include "sandbox/access_policy.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSet>
#include <QWebSocket>

#include <algorithm>
#include <optional>
#include <utility>

namespace brakenvale::sandbox {
namespace {

// Ids arrive as JSON numbers or as strings: 42 and " 42 " both add 42. A missing, fractional or
// non-numeric value converts to 0 and is dropped by the check for a positive id.
void addStreamProfile(QSet<int>& out, const QJsonValue& value) {
    const int id = value.isString() ? value.toString().trimmed().toInt() : value.toInt();
    if (id > 0)
        out.insert(id);
}

// The profiles an event names, at the top of its data or in the record nested under it.
QSet<int> streamEventProfiles(const QJsonObject& message) {
    QSet<int> out;
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    // The data object itself comes first. When "data" is missing it is an empty object, so the
    // result is an empty set, which `entitled` takes as an event for every subscriber.
    QList<QJsonObject> records{data};
    // Nesting is searched one level deep and under these keys alone. An event that carries its
    // profile under another key counts as naming nobody, so a new kind of record needs its key
    // here.
    for (const char* key : {"order", "position", "deal", "trade", "wallet"})
        if (data.value(QLatin1String(key)).isObject())
            records.append(data.value(QLatin1String(key)).toObject());
    for (const QJsonObject& record : records)
        for (const char* key : {"profile_id", "from_profile_id", "to_profile_id"})
            addStreamProfile(out, record.value(QLatin1String(key)));
    return out;
}

// What `listener` hears of `message`: the balances a wallet movement leaves are each told only to
// those who reach that party's account, so that a client hears its own balance after a credit,
// never that of the master who gave it.
QJsonObject streamMessageHeardBy(const UserDirectory& directory, const std::optional<SandboxAccount>& listener,
                                 const QJsonObject& message) {
    QJsonObject data = message.value(QLatin1String("data")).toObject();
    bool withheld = false;
    // Each balance is judged by its own party. For a movement from 5 to 9, a listener who reaches
    // 9 but not 5 keeps "to_balance_after" and loses "from_balance_after".
    for (const auto& [party, balance] :
         {std::pair{"from_profile_id", "from_balance_after"}, std::pair{"to_profile_id", "to_balance_after"}}) {
        if (!data.contains(QLatin1String(balance)))
            continue;
        QSet<int> named;
        addStreamProfile(named, data.value(QLatin1String(party)));
        // The set holds one id at most, so its first element is the party. A balance whose party
        // is missing or invalid is withheld, the opposite of `entitled`, where an event without
        // names is open.
        if (listener && !named.isEmpty() && accessReaches(directory, *listener, *named.begin()))
            continue;
        data.remove(QLatin1String(balance));
        withheld = true;
    }
    // An unchanged message is returned as it came, so that `publish` finds it equal to the
    // original and sends the text it already has.
    if (!withheld)
        return message;
    QJsonObject out = message;
    out.insert(QStringLiteral("data"), data);
    return out;
}

} // namespace

// Built once and kept for the whole run, so the pointers `streamChannelRuleFor` hands out stay
// valid. A row without a second value takes the default, `reachers`.
const QList<StreamChannelRule>& streamChannelRules() {
    static const QList<StreamChannelRule> rules{
        {QStringLiteral("orders")},
        {QStringLiteral("positions")},
        {QStringLiteral("deals")},
        {QStringLiteral("wallet")},
        {QStringLiteral("rejection_logs")},
        {QStringLiteral("binary_trades")},
        {QStringLiteral("groups")},
        {QStringLiteral("brokerage")},
        {QStringLiteral("market_status")},
        {QStringLiteral("announcements"), StreamHearers::audience},
        {QStringLiteral("messages"), StreamHearers::audience},
        {QStringLiteral("support_chat"), StreamHearers::addressees},
    };
    return rules;
}

// The match is exact, case included. An unlisted channel gives null, which callers must check
// before reading the rule.
const StreamChannelRule* streamChannelRuleFor(const QString& channel) {
    const QList<StreamChannelRule>& rules = streamChannelRules();
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&](const StreamChannelRule& rule) { return rule.channel == channel; });
    return found == rules.end() ? nullptr : &*found;
}

// The server is the QObject parent: it owns the stream, and `of` finds the stream among its
// children.
AccountStream::AccountStream(SandboxServer& server) : QObject(&server), m_server(server) {
    const QString path = QString::fromLatin1(SandboxServer::kAccountStreamPath);
    server.setSocketHandler(path, [this](QWebSocket* socket, const QString& text) {
        // Text that is not a JSON object parses to an empty object and is dropped by the action
        // check, without a reply.
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(QLatin1String("action")).toString() != QLatin1String("subscribe"))
            return;
        const QJsonArray channels = message.value(QLatin1String("channels")).toArray();
        if (channels.isEmpty())
            return;
        // A socket whose token ended since it opened (a logout, a password change, a
        // deactivation, its expiry) is closed as one that opened without it, not confirmed.
        if (!liveCallerOf(m_server, QString::fromLatin1(socket->request().rawHeader("Authorization")))) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
            return;
        }
        // The cleanup is connected once per socket, at its first accepted subscription. It has to
        // come before the append below, which creates the entry this test looks for. Without the
        // cleanup, a later socket at the same address would inherit the old subscriptions.
        if (!m_channels.contains(socket)) {
            connect(socket, &QObject::destroyed, this, [this, socket] {
                m_channels.remove(socket);
                m_listeners.remove(socket);
            });
            m_listeners.insert(socket, QString::fromLatin1(socket->request().rawHeader("Authorization")));
        }
        // Subscriptions add up rather than replace each other. Subscribing "orders" twice leaves
        // two entries, yet an event is still sent once, because `sendEach` only asks whether the
        // channel is contained.
        for (const QJsonValue& channel : channels)
            m_channels[socket].append(channel.toString());
        const QJsonObject reply{{QStringLiteral("event"), QStringLiteral("subscribed")},
                                {QStringLiteral("channels"), channels}};
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    });
}

// Null until `registerAccountStream` has run for this server.
AccountStream* AccountStream::of(SandboxServer& server) {
    return server.findChild<AccountStream*>();
}

QStringList AccountStream::subscribedChannels() const {
    QStringList out;
    for (QWebSocket* socket : m_server.sockets(QString::fromLatin1(SandboxServer::kAccountStreamPath)))
        out += m_channels.value(socket);
    return out;
}

namespace {

QString streamText(const QJsonObject& message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace

int AccountStream::sendEach(const QString& channel, bool subscribersOnly, const HeardText& heardBy) {
    int sent = 0;
    for (QWebSocket* socket : m_server.sockets(QString::fromLatin1(SandboxServer::kAccountStreamPath))) {
        // `value` reads without inserting. Using `[]` here would create an entry for a socket that
        // never subscribed, and the constructor's handler would then skip connecting its cleanup.
        if (subscribersOnly && !m_channels.value(socket).contains(channel))
            continue;
        // The token is checked at every event: one that expired, whose session ended, or whose
        // user was deactivated, hears no user's events from then on.
        const std::optional<SandboxAccount> listener =
            liveCallerOf(m_server, QString::fromLatin1(socket->request().rawHeader("Authorization")));
        // The callback also runs for a socket without a live token, with an empty listener, so
        // each callback must handle that case itself.
        const std::optional<QString> text = heardBy(listener);
        if (!text)
            continue;
        socket->sendTextMessage(*text);
        // Counts sockets, not users: a user with two subscribed sockets adds 2.
        ++sent;
    }
    return sent;
}

bool AccountStream::carries(const QString& channel, StreamHearers hearers) const {
    const StreamChannelRule* rule = streamChannelRuleFor(channel);
    return rule && rule->hearers == hearers;
}

// Looked up at each call, so a directory registered after the stream was made is still picked up.
const UserDirectory& AccountStream::directory() const {
    const UserDirectory* known = userDirectory(m_server);
    return known ? *known : UserDirectory::standard();
}

int AccountStream::publish(const QString& channel, const QJsonObject& message) {
    // Emitted before any filtering, with both balances of a wallet movement, and even when the
    // channel's rule then stops the sending.
    Q_EMIT published(channel, message);
    if (!carries(channel, StreamHearers::reachers))
        return 0;
    const QString text = streamText(message);
    const UserDirectory& users = directory();
    return sendEach(channel, true, [&](const std::optional<SandboxAccount>& listener) -> std::optional<QString> {
        if (!entitled(users, listener, message))
            return std::nullopt;
        const QJsonObject heard = streamMessageHeardBy(users, listener, message);
        // The shared text serves listeners who hear the whole message; it is serialised again only
        // for one with a balance withheld.
        return heard == message ? text : streamText(heard);
    });
}

int AccountStream::publishComposed(const QString& channel, const Composer& compose) {
    // A predicate that is true for every profile yields the unfiltered message. If `compose` gives
    // none even then, no signal is emitted, but the sockets are still asked below.
    if (const std::optional<QJsonObject> whole = compose([](int) { return true; }))
        Q_EMIT published(channel, *whole);
    if (!carries(channel, StreamHearers::reachers))
        return 0;
    const UserDirectory& users = directory();
    return sendEach(channel, true, [&](const std::optional<SandboxAccount>& listener) -> std::optional<QString> {
        // `compose` runs once more for each subscribed socket, so it should not rely on being
        // called a single time. Without a live token every profile is answered with false, and
        // whatever `compose` makes of that is still sent.
        const std::optional<QJsonObject> heard =
            compose([&](int profile) { return listener.has_value() && accessReaches(users, *listener, profile); });
        return heard ? std::optional<QString>(streamText(*heard)) : std::nullopt;
    });
}

int AccountStream::publishPosted(const QString& channel, int posterId, const QString& audienceType,
                                 const QJsonObject& message) {
    Q_EMIT published(channel, message);
    if (!carries(channel, StreamHearers::audience))
        return 0;
    const QString text = streamText(message);
    const UserDirectory& users = directory();
    return sendEach(channel, true, [&](const std::optional<SandboxAccount>& listener) -> std::optional<QString> {
        if (!listener || !accessHearsPosted(users, *listener, posterId, audienceType))
            return std::nullopt;
        return text;
    });
}

int AccountStream::sendTo(const QString& channel, const QList<int>& addressees, const QJsonObject& message) {
    Q_EMIT published(channel, message);
    if (!carries(channel, StreamHearers::addressees))
        return 0;
    const QString text = streamText(message);
    // Whatever its socket subscribed: a socket whose token ended or expired, or whose user was
    // deactivated, is nobody's and hears nobody's chat.
    return sendEach(channel, false, [&](const std::optional<SandboxAccount>& listener) -> std::optional<QString> {
        // An empty `addressees` list therefore reaches nobody, though the signal has already been
        // emitted.
        if (!listener || !addressees.contains(listener->id))
            return std::nullopt;
        return text;
    });
}

int AccountStream::endSessions(int accountId, qint64 sessionId, const QString& reason, const QString& message) {
    if (accountId <= 0)
        return 0;
    const QJsonObject event{{QStringLiteral("event"), QStringLiteral("session.ended")},
                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("profile_id"), accountId},
                                                                 {QStringLiteral("reason"), reason},
                                                                 {QStringLiteral("message"), message}}}};
    // The channel is empty because this event belongs to none and is not tied to a subscription.
    Q_EMIT published(QString(), event);
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    const QString accountPath = QString::fromLatin1(SandboxServer::kAccountStreamPath);
    int told = 0;
    for (const char* path : {SandboxServer::kAccountStreamPath, SandboxServer::kMarketStreamPath,
                             SandboxServer::kSurveillanceStreamPath}) {
        for (QWebSocket* socket : m_server.sockets(QString::fromLatin1(path))) {
            // The socket's user is that of the token it opened with, which may have ended by now.
            QString header = QString::fromLatin1(socket->request().rawHeader("Authorization")).trimmed();
            // The scheme is matched in any letter case. It is 7 characters long with its space,
            // which is what `mid(7)` cuts off below.
            if (!header.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
                continue;
            const QString token = header.mid(7).trimmed();
            if (SandboxAccounts::accountOfToken(token) != accountId)
                continue;
            // With a `sessionId` of 4, the account's sockets of session 3 stay open; with 0, the
            // sockets of all its sessions are closed.
            if (sessionId > 0 && SandboxAccounts::sessionOfToken(token) != sessionId)
                continue;
            // The event has to be sent before the close below, after which the socket takes no
            // more messages. Market and surveillance sockets get only the close reason, so closing
            // one account socket and one market socket returns 1.
            if (QString::fromLatin1(path) == accountPath) {
                socket->sendTextMessage(text);
                ++told;
            }
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, message);
        }
    }
    return told;
}

bool AccountStream::entitled(const UserDirectory& directory, const std::optional<SandboxAccount>& listener,
                             const QJsonObject& message) {
    const QSet<int> named = streamEventProfiles(message);
    // This test comes before the listener check, so that a socket without a valid token still
    // hears events such as an exchange opening.
    if (named.isEmpty())
        return true;
    if (!listener)
        return false;
    // Reaching one named profile is enough: a transfer from 5 to 9 is heard by a user who reaches
    // only 9, and `streamMessageHeardBy` then removes the other party's balance.
    return std::any_of(named.begin(), named.end(),
                       [&](int profile) { return accessReaches(directory, *listener, profile); });
}

bool AccountStream::entitled(const std::optional<SandboxAccount>& listener, const QJsonObject& message) {
    return entitled(UserDirectory::standard(), listener, message);
}

void registerAccountStream(SandboxServer& server) {
    // Not a leak: the constructor passes the server as parent, which deletes the stream with
    // itself.
    new AccountStream(server);
}

} // namespace brakenvale::sandbox
