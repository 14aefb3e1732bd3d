#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxAccount;
struct SandboxRequest;

// One sign-in to the sandbox: its login history entry and, while it is open, a live session.
struct SandboxSession {
    qint64 id = 0;
    int accountId = 0;
    qint64 createdAt = 0; // epoch seconds
    qint64 expiresAt = 0;
    qint64 loggedOutAt = 0; // 0 while open
    QString ipAddress;
    QString deviceId;
    QString deviceType;
    QString deviceInfo;
    QString location;
};

// The sign-ins of the whole process (accounts outlive a server, so their sessions do too). Every
// sign-in opens one; a logout, or a logout of the session by an administrator, ends it, and an
// ended session's tokens (access and refresh) are refused from then on.
class SandboxSessions {
public:
    // Opens a session for a sign-in request: device, address and location from its body
    // ("device_id", "device_type", "model", "device_location"), else its headers.
    static qint64 open(const SandboxAccount& account, const SandboxRequest& signIn, qint64 nowSecs,
                       qint64 expiresAtSecs);
    static bool isEnded(qint64 sessionId);
    // Ends the sessions; true for those that were open.
    static QList<qint64> end(const QList<qint64>& sessionIds, qint64 nowSecs);
    static std::optional<SandboxSession> byId(qint64 sessionId);
    // An account's sign-ins, newest first.
    static QList<SandboxSession> of(int accountId);
    // The sign-ins of every account `admits` lets through, newest first.
    static QList<SandboxSession> ofAccounts(const std::function<bool(int accountId)>& admits);
    // The session of a request's bearer token (0: none).
    static qint64 ofRequest(const SandboxRequest& request);
};

// "/auth/login-history", "/auth/active-sessions" and "/auth/logout-session" over the sessions,
// within the caller's tree. The history without a "profile_id" lists the sign-ins of everyone the
// caller may read (an administrator's everyone's, a master's or broker's its tree's and its own, a
// client's its own); the live sessions without a "user_id" are the caller's own.
void registerSessionRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
