#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

struct SandboxRequest;

// The users who sign in to the sandbox (in memory): the nine demo accounts, then the users the
// user directory adds (its broker's book, users created during a run). Passwords changed during
// a run live in the auth routes' state, not here.
struct SandboxAccount {
    int id = 0;
    QString userName;
    QString password;
    QString role; // "SUPER_ADMIN", "ADMIN", "MASTER", "BROKER" or "CLIENT"
    // Sign-in asks for a one-time code of this TOTP secret (raw bytes) when not empty.
    QByteArray totpSecret = {};
    bool locked = false;
    // Sign-in says "must_change_password" until the user has changed their own password.
    bool mustChangePassword = false;
};

class SandboxAccounts {
public:
    static const QList<SandboxAccount>& all();
    // Adds an account that signs in from now on; false (nothing added) when its id or user name
    // is taken. The list only grows, for the whole process.
    static bool add(SandboxAccount account);
    static std::optional<SandboxAccount> byUserName(const QString& userName);
    static std::optional<SandboxAccount> byId(int id);
    // The bearer token the sandbox accepts for a user.
    static QString tokenFor(const SandboxAccount& account);
    // The user of a request, from its "Authorization: Bearer <token>" header.
    static std::optional<SandboxAccount> fromRequest(const SandboxRequest& request);
    // The user of an "Authorization" header's value ("Bearer <token>").
    static std::optional<SandboxAccount> fromAuthorization(const QString& header);
    // Case-insensitive, as sign-in pages upper-case what is typed.
    static std::optional<SandboxAccount> byUserNameAnyCase(const QString& userName);

    // Signed tokens with an expiry ("access", "refresh" or "mfa"): JWT-shaped, HMAC-SHA256 over
    // the sandbox's own key, with the claims sub, username, role, kind and exp, and "session_id"
    // when the token belongs to a sign-in's session.
    static QString issueToken(const SandboxAccount& account, const QString& kind, qint64 expiresAtSecs,
                              qint64 sessionId = 0);
    // The account of a valid, unexpired token of that kind whose session (if any) is not ended.
    static std::optional<SandboxAccount> verifyToken(const QString& token, const QString& kind, qint64 nowSecs);
    // The "session_id" of a signed token (0: none, or not a signed token).
    static qint64 sessionOfToken(const QString& token);
};

// Whether `role` is an administrator's ("ADMIN" or "SUPER_ADMIN"), of an account or of a user of
// the directory.
bool isAdministratorRole(const QString& role);

} // namespace brakenvale::sandbox
