#include "sandbox/session_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMutex>

#include <algorithm>
#include <optional>
#include <variant>

namespace brakenvale::sandbox {
namespace {

// Where a sign-in without a location of its own is said to come from.
constexpr auto kSessionLoopbackLocation = "Loopback, Sandbox";

struct SessionLedger {
    QMutex mutex;
    qint64 nextId = 1;
    QList<SandboxSession> sessions; // oldest first
};

SessionLedger& sessionLedger() {
    static SessionLedger sessions;
    return sessions;
}

QString sessionFirstText(const QJsonObject& body, const SandboxRequest& request, const char* key, const char* header) {
    const QString fromBody = body.value(QLatin1String(key)).toVariant().toString().trimmed();
    return fromBody.isEmpty() ? request.header(QLatin1String(header)).trimmed() : fromBody;
}

QString sessionIsoAt(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}

// Whose sign-ins the caller may read and end: those of the users it reaches.
std::optional<QString> sessionProfileRefusal(SandboxServer& server, const SandboxAccount& caller, int profileId) {
    if (accessReaches(server, caller, profileId))
        return std::nullopt;
    return QStringLiteral("You may not read this user's sessions.");
}

// The profile a read asks for under `key`; the caller's own when none is given.
std::optional<int> sessionAskedProfile(const SandboxRequest& request, const char* key, const SandboxAccount& caller) {
    const QString text = request.query.queryItemValue(QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return caller.id;
    bool ok = false;
    const int id = text.toInt(&ok);
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

// The profile whose sessions a read asks for under `key`, or its refusal: 401 without a caller, 422
// for an id that is not a positive number, 403 for a profile the caller may not read.
std::variant<int, SandboxReply> sessionReadProfile(SandboxServer& server, const SandboxRequest& request,
                                                   const char* key) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<int> profile = sessionAskedProfile(request, key, *caller);
    if (!profile)
        return SandboxReply::error(422, QStringLiteral("%1 must be a positive number.").arg(QLatin1String(key)));
    if (const std::optional<QString> refusal = sessionProfileRefusal(server, *caller, *profile))
        return SandboxReply::error(403, *refusal);
    return *profile;
}

QJsonObject sessionUserOf(int accountId) {
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(accountId);
    return QJsonObject{{"id", accountId},
                       {"username", account ? account->userName : QString()},
                       {"role", account ? account->role : QString()}};
}

QJsonObject sessionHistoryRecord(const SandboxSession& s) {
    return QJsonObject{{"id", s.id},
                       {"login_at", sessionIsoAt(s.createdAt)},
                       {"logout_at", s.loggedOutAt > 0 ? QJsonValue(sessionIsoAt(s.loggedOutAt)) : QJsonValue()},
                       {"user", sessionUserOf(s.accountId)},
                       {"ip_address", s.ipAddress},
                       {"device_id", s.deviceId},
                       {"device_type", s.deviceType},
                       {"device_info", s.deviceInfo},
                       {"location", s.location},
                       {"status", s.loggedOutAt > 0 ? QStringLiteral("LOGGED_OUT") : QStringLiteral("ACTIVE")}};
}

QJsonObject liveSessionRecord(const SandboxSession& s, qint64 callerSession) {
    return QJsonObject{{"id", s.id},
                       {"created_at", sessionIsoAt(s.createdAt)},
                       {"expires_at", sessionIsoAt(s.expiresAt)},
                       {"user", sessionUserOf(s.accountId)},
                       {"ip_address", s.ipAddress},
                       {"device_id", s.deviceId},
                       {"device_type", s.deviceType},
                       {"device_info", s.deviceInfo},
                       {"device_location", s.location},
                       {"is_current", s.id == callerSession}};
}

int sessionQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

qint64 SandboxSessions::open(const SandboxAccount& account, const SandboxRequest& signIn, qint64 nowSecs,
                             qint64 expiresAtSecs) {
    const QJsonObject body = signIn.json();
    SandboxSession session;
    session.accountId = account.id;
    session.createdAt = nowSecs;
    session.expiresAt = expiresAtSecs;
    session.deviceId = sessionFirstText(body, signIn, "device_id", "x-device-id");
    session.deviceType = sessionFirstText(body, signIn, "device_type", "x-device-type");
    session.deviceInfo = sessionFirstText(body, signIn, "model", "user-agent");
    session.location = sessionFirstText(body, signIn, "device_location", "x-device-location");
    if (session.location.isEmpty())
        session.location = QLatin1String(kSessionLoopbackLocation);
    const QString forwarded = signIn.header(QStringLiteral("x-forwarded-for")).section(u',', 0, 0).trimmed();
    session.ipAddress = forwarded.isEmpty() ? QStringLiteral("127.0.0.1") : forwarded;
    SessionLedger& sessions = sessionLedger();
    QMutexLocker lock(&sessions.mutex);
    session.id = sessions.nextId++;
    sessions.sessions.append(session);
    return session.id;
}

bool SandboxSessions::isEnded(qint64 sessionId) {
    SessionLedger& sessions = sessionLedger();
    QMutexLocker lock(&sessions.mutex);
    for (const SandboxSession& s : sessions.sessions)
        if (s.id == sessionId)
            return s.loggedOutAt > 0;
    return false;
}

QList<qint64> SandboxSessions::end(const QList<qint64>& sessionIds, qint64 nowSecs) {
    SessionLedger& sessions = sessionLedger();
    QMutexLocker lock(&sessions.mutex);
    QList<qint64> ended;
    for (SandboxSession& s : sessions.sessions) {
        if (s.loggedOutAt == 0 && sessionIds.contains(s.id)) {
            s.loggedOutAt = nowSecs;
            ended.append(s.id);
        }
    }
    return ended;
}

std::optional<SandboxSession> SandboxSessions::byId(qint64 sessionId) {
    SessionLedger& sessions = sessionLedger();
    QMutexLocker lock(&sessions.mutex);
    for (const SandboxSession& s : sessions.sessions)
        if (s.id == sessionId)
            return s;
    return std::nullopt;
}

QList<SandboxSession> SandboxSessions::of(int accountId) {
    SessionLedger& sessions = sessionLedger();
    QMutexLocker lock(&sessions.mutex);
    QList<SandboxSession> out;
    for (auto it = sessions.sessions.crbegin(); it != sessions.sessions.crend(); ++it)
        if (it->accountId == accountId)
            out.append(*it);
    return out;
}

QList<SandboxSession> SandboxSessions::ofAccounts(const std::function<bool(int accountId)>& admits) {
    SessionLedger& sessions = sessionLedger();
    QMutexLocker lock(&sessions.mutex);
    QList<SandboxSession> out;
    for (auto it = sessions.sessions.crbegin(); it != sessions.sessions.crend(); ++it)
        if (admits(it->accountId))
            out.append(*it);
    return out;
}

qint64 SandboxSessions::ofRequest(const SandboxRequest& request) {
    const QString header = request.header(QStringLiteral("authorization")).trimmed();
    if (!header.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return 0;
    return SandboxAccounts::sessionOfToken(header.mid(7).trimmed());
}

void registerSessionRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/login-history"),
                    [srv](const SandboxRequest& request) {
                        const int page = sessionQueryInt(request, "pageNumber", 1);
                        const int size = std::min(sessionQueryInt(request, "pageSize", 20), 500);
                        // Without a profile: the sign-ins of everyone the caller may read.
                        if (request.query.queryItemValue(QStringLiteral("profile_id")).trimmed().isEmpty()) {
                            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
                            if (!caller)
                                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                            const SandboxAccount who = *caller;
                            const QList<SandboxSession> visible = SandboxSessions::ofAccounts(
                                [srv, who](int accountId) { return !sessionProfileRefusal(*srv, who, accountId); });
                            return SandboxReply::ok(sandboxPageOf(visible, page, size, sessionHistoryRecord));
                        }
                        const std::variant<int, SandboxReply> read = sessionReadProfile(*srv, request, "profile_id");
                        if (const SandboxReply* refusal = std::get_if<SandboxReply>(&read))
                            return *refusal;
                        const QList<SandboxSession> all = SandboxSessions::of(std::get<int>(read));
                        return SandboxReply::ok(sandboxPageOf(all, page, size, sessionHistoryRecord));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/active-sessions"),
                    [srv](const SandboxRequest& request) {
                        const std::variant<int, SandboxReply> read = sessionReadProfile(*srv, request, "user_id");
                        if (const SandboxReply* refusal = std::get_if<SandboxReply>(&read))
                            return *refusal;
                        const int profile = std::get<int>(read);
                        const qint64 now = QDateTime::currentSecsSinceEpoch();
                        const qint64 own = SandboxSessions::ofRequest(request);
                        QJsonArray sessions;
                        for (const SandboxSession& s : SandboxSessions::of(profile))
                            if (s.loggedOutAt == 0 && s.expiresAt > now)
                                sessions.append(liveSessionRecord(s, own));
                        return SandboxReply::ok(QJsonObject{{"sessions", sessions}, {"total", int(sessions.size())}});
                    });
    // Ends the listed sessions the caller may read (those of the users it reaches; any other is
    // passed over as one nobody holds); their tokens answer 401 from now on and their refresh fails.
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout-session"),
        [&server](const SandboxRequest& request) {
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QJsonValue ids = request.json().value(QLatin1String("session_ids"));
            if (!ids.isArray() || ids.toArray().isEmpty())
                return SandboxReply::error(422, QStringLiteral("session_ids must be a list of session ids."));
            QList<qint64> allowed;
            for (const QJsonValue& value : ids.toArray()) {
                if (!value.isDouble())
                    return SandboxReply::error(422, QStringLiteral("session_ids must be whole numbers."));
                // A session of a user the caller does not reach reads as one that does not exist.
                const std::optional<SandboxSession> session = SandboxSessions::byId(value.toInteger());
                if (!session || sessionProfileRefusal(server, *caller, session->accountId))
                    continue;
                allowed.append(session->id);
            }
            SandboxSessions::end(allowed, QDateTime::currentSecsSinceEpoch());
            // The ended sessions' open windows hear it at once.
            if (AccountStream* stream = AccountStream::of(server))
                for (const qint64 id : allowed)
                    if (const std::optional<SandboxSession> ended = SandboxSessions::byId(id))
                        stream->endSessions(ended->accountId, id, QStringLiteral("logged_out"),
                                            QStringLiteral("This session was logged out from Active Sessions."));
            return SandboxReply::ok(QJsonValue::Null, QStringLiteral("Logged out successfully"));
        });
}

} // namespace brakenvale::sandbox
