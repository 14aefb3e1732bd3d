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
    // A test's way in without a sign-in: a fresh access token of `account`, issued as a sign-in's
    // is (random, expiring after `kAccessTokenSecs`, ended by a logout that brings it), of no session.
    static QString tokenFor(const SandboxAccount& account);
    // The same as a refresh token (expiring after `kRefreshTokenSecs`).
    static QString refreshTokenFor(const SandboxAccount& account);
    // The user of a request, from its "Authorization: Bearer <token>" header: a live access token.
    static std::optional<SandboxAccount> fromRequest(const SandboxRequest& request);
    // The user of an "Authorization" header's value ("Bearer <token>").
    static std::optional<SandboxAccount> fromAuthorization(const QString& header);
    // Case-insensitive, as sign-in pages upper-case what is typed.
    static std::optional<SandboxAccount> byUserNameAnyCase(const QString& userName);

    static constexpr qint64 kAccessTokenSecs = 15 * 60;
    static constexpr qint64 kRefreshTokenSecs = 7 * 24 * 3600;

    // Tokens ("access", "refresh" or "mfa"): JWT-shaped for the client's reading (claims sub,
    // username, role, kind, exp, and "session_id" when the token belongs to a sign-in's session),
    // with 128 random bits of the system's generator in "jti". The sandbox keeps every token it
    // issued and honours only those: a token it did not issue is refused whatever it says.
    static QString issueToken(const SandboxAccount& account, const QString& kind, qint64 expiresAtSecs,
                              qint64 sessionId = 0);
    // The account of an issued token of that kind that has not expired by `nowSecs`, was not
    // revoked and whose session (if any) is not ended.
    static std::optional<SandboxAccount> verifyToken(const QString& token, const QString& kind, qint64 nowSecs);
    // The "session_id" of an issued token (0: none, or not a token the sandbox issued).
    static qint64 sessionOfToken(const QString& token);
    // The account an issued token was issued to, ended or not (0: not a token the sandbox issued).
    static int accountOfToken(const QString& token);
    // Ends one token (a logout of a token without a session).
    static void revokeToken(const QString& token);
    // Ends every token of an account but `keptToken` and those of its session: a password change
    // ends the other sign-ins, a deactivation all of them (empty: keeps none). An ended token
    // stays ended.
    static void revokeTokensOf(int accountId, const QString& keptToken = {});

    // The clock tokens are issued and checked by, in epoch seconds: the system's, moved on by the
    // shift a test sets (`SandboxClockShift`).
    static qint64 nowSecs();
    static void setClockShift(qint64 secs);
};

// Moves the sandbox's token clock on by `secs` while it lives (tests of expiry, without waiting).
class SandboxClockShift {
public:
    explicit SandboxClockShift(qint64 secs) { SandboxAccounts::setClockShift(secs); }
    ~SandboxClockShift() { SandboxAccounts::setClockShift(0); }
    SandboxClockShift(const SandboxClockShift&) = delete;
    SandboxClockShift& operator=(const SandboxClockShift&) = delete;
};

// Whether `role` is an administrator's ("ADMIN" or "SUPER_ADMIN"), of an account or of a user of
// the directory.
bool isAdministratorRole(const QString& role);

} // namespace brakenvale::sandbox
