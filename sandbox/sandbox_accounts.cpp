/*
 * Keeps the sandbox's accounts and the tokens issued to them in process-wide statics. A token is
 * made and recorded by issueToken; a request's token comes back through fromAuthorization to
 * verifyToken, which looks the whole string up in the ledger and then finds the account by its id.
 * The claims inside a token are for the client to read and are not decoded here. Revoking marks
 * ledger entries, and expiry is judged by nowSecs, which a test can shift.
 */
#include "sandbox/sandbox_accounts.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/session_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>

#include <atomic>

namespace brakenvale::sandbox {
namespace {

// JWT segments use the URL-safe alphabet without '=' padding, so a token can be joined with dots
// and sent in a header as it is.
QByteArray b64(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// What the sandbox keeps of a token it issued.
struct IssuedToken {
    int accountId = 0;
    QString kind;
    qint64 expiresAt = 0;
    // 0 means no session: such a token ends only by expiry or by being revoked itself.
    qint64 sessionId = 0;
    // A revoked entry stays in the ledger, so accountOfToken and sessionOfToken still answer for
    // an ended token.
    bool revoked = false;
};

// Every token issued in the process (accounts and sessions outlive a server, so tokens do too).
struct TokenLedger {
    // Guards `issued`. It is not recursive: code that holds it must not call issuedToken or
    // anything built on it.
    QMutex mutex;
    QHash<QString, IssuedToken> issued;
    // Atomic, so nowSecs can read it without taking the mutex.
    std::atomic<qint64> clockShift{0};
};

TokenLedger& tokenLedger() {
    static TokenLedger ledger;
    return ledger;
}

// Hands back a copy, which stays valid after the lock is released, whatever other threads then
// insert or revoke.
std::optional<IssuedToken> issuedToken(const QString& token) {
    TokenLedger& ledger = tokenLedger();
    QMutexLocker lock(&ledger.mutex);
    const auto it = ledger.issued.constFind(token.trimmed());
    if (it == ledger.issued.cend())
        return std::nullopt;
    return *it;
}

} // namespace

namespace {

QList<SandboxAccount>& sandboxAccountList() {
    static QList<SandboxAccount> accounts = {
        {1, QStringLiteral("superadmin"), QStringLiteral("superadmin123"), QStringLiteral("SUPER_ADMIN")},
        {2, QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("ADMIN")},
        {3, QStringLiteral("master"), QStringLiteral("master123"), QStringLiteral("MASTER")},
        {4, QStringLiteral("broker"), QStringLiteral("broker123"), QStringLiteral("BROKER")},
        {5, QStringLiteral("client"), QStringLiteral("client123"), QStringLiteral("CLIENT")},
        // Signs in only with a one-time code (the RFC 6238 test secret).
        {6, QStringLiteral("otpclient"), QStringLiteral("otpclient123"), QStringLiteral("CLIENT"),
         QByteArrayLiteral("12345678901234567890")},
        {7, QStringLiteral("locked"), QStringLiteral("locked123"), QStringLiteral("CLIENT"), {}, true},
        // The demo sign-in's user; it has no password and cannot sign in with one.
        {8, QStringLiteral("demo"), QString(), QStringLiteral("CLIENT")},
        // Must change its password at sign-in before going on.
        {9, QStringLiteral("newhire"), QStringLiteral("newhire123"), QStringLiteral("CLIENT"), {}, false, true},
    };
    return accounts;
}

} // namespace

const QList<SandboxAccount>& SandboxAccounts::all() {
    return sandboxAccountList();
}

// Names are compared without case, so "Demo" is refused while "demo" exists. byUserNameAnyCase
// relies on this to have at most one match.
bool SandboxAccounts::add(SandboxAccount account) {
    QList<SandboxAccount>& accounts = sandboxAccountList();
    for (const SandboxAccount& known : std::as_const(accounts))
        if (known.id == account.id || known.userName.compare(account.userName, Qt::CaseInsensitive) == 0)
            return false;
    accounts.append(std::move(account));
    return true;
}

// Matches the exact case: "Client" finds nothing here, though byUserNameAnyCase finds "client" for
// it.
std::optional<SandboxAccount> SandboxAccounts::byUserName(const QString& userName) {
    for (const SandboxAccount& account : all()) {
        if (account.userName == userName)
            return account;
    }
    return std::nullopt;
}

std::optional<SandboxAccount> SandboxAccounts::byId(int id) {
    for (const SandboxAccount& account : all()) {
        if (account.id == id)
            return account;
    }
    return std::nullopt;
}

QString SandboxAccounts::tokenFor(const SandboxAccount& account) {
    return issueToken(account, QStringLiteral("access"), nowSecs() + kAccessTokenSecs);
}

QString SandboxAccounts::refreshTokenFor(const SandboxAccount& account) {
    return issueToken(account, QStringLiteral("refresh"), nowSecs() + kRefreshTokenSecs);
}

std::optional<SandboxAccount> SandboxAccounts::fromRequest(const SandboxRequest& request) {
    return fromAuthorization(request.header(QStringLiteral("authorization")));
}

// The outer trim comes first, so a bare "Bearer " loses its space and fails the prefix test. The 7
// below is the length of "Bearer ", and the second trim drops extra spaces before the token.
std::optional<SandboxAccount> SandboxAccounts::fromAuthorization(const QString& value) {
    const QString header = value.trimmed();
    if (!header.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return std::nullopt;
    return verifyToken(header.mid(7).trimmed(), QStringLiteral("access"), nowSecs());
}

std::optional<SandboxAccount> SandboxAccounts::byUserNameAnyCase(const QString& userName) {
    for (const SandboxAccount& account : all()) {
        if (account.userName.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return account;
    }
    return std::nullopt;
}

// The nonce makes two tokens of one account, kind and second differ, which matters because the
// token's text is the ledger's key. It also fills the third segment, where a signed JWT has its
// signature.
QString SandboxAccounts::issueToken(const SandboxAccount& account, const QString& kind, qint64 expiresAtSecs,
                                    qint64 sessionId) {
    QByteArray nonce(16, '\0');
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    const QByteArray header = b64(R"({"alg":"none","typ":"JWT"})");
    QJsonObject claims{{"sub", QString::number(account.id)},
                       {"username", account.userName},
                       {"role", account.role},
                       {"profile_id", account.id},
                       {"kind", kind},
                       {"exp", expiresAtSecs},
                       {"jti", QString::fromLatin1(b64(nonce))}};
    // Without a session the claim is left out rather than sent as 0.
    if (sessionId > 0)
        claims.insert(QStringLiteral("session_id"), sessionId);
    const QByteArray payload = b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QString token = QString::fromLatin1(header + '.' + payload + '.' + b64(nonce));
    TokenLedger& ledger = tokenLedger();
    QMutexLocker lock(&ledger.mutex);
    ledger.issued.insert(token, IssuedToken{account.id, kind, expiresAtSecs, sessionId, false});
    return token;
}

// Expiry is exclusive: an access token issued at second 1000 runs to 1900, so it passes at 1899
// and is refused at 1900. The kind must match too, so a refresh token cannot stand in for an
// access token.
std::optional<SandboxAccount> SandboxAccounts::verifyToken(const QString& token, const QString& kind, qint64 nowSecs) {
    const std::optional<IssuedToken> issued = issuedToken(token);
    if (!issued || issued->revoked || issued->kind != kind || issued->expiresAt <= nowSecs)
        return std::nullopt;
    // A session ended by a logout takes its tokens with it.
    if (issued->sessionId > 0 && SandboxSessions::isEnded(issued->sessionId))
        return std::nullopt;
    return byId(issued->accountId);
}

qint64 SandboxAccounts::sessionOfToken(const QString& token) {
    const std::optional<IssuedToken> issued = issuedToken(token);
    return issued ? issued->sessionId : 0;
}

int SandboxAccounts::accountOfToken(const QString& token) {
    const std::optional<IssuedToken> issued = issuedToken(token);
    return issued ? issued->accountId : 0;
}

// A token that is not in the ledger is ignored.
void SandboxAccounts::revokeToken(const QString& token) {
    TokenLedger& ledger = tokenLedger();
    QMutexLocker lock(&ledger.mutex);
    if (const auto it = ledger.issued.find(token.trimmed()); it != ledger.issued.end())
        it->revoked = true;
}

void SandboxAccounts::revokeTokensOf(int accountId, const QString& keptToken) {
    // Must run before the lock below: sessionOfToken takes the same mutex, and locking it twice in
    // one thread would deadlock.
    const qint64 keptSession = keptToken.isEmpty() ? 0 : sessionOfToken(keptToken);
    TokenLedger& ledger = tokenLedger();
    QMutexLocker lock(&ledger.mutex);
    for (auto it = ledger.issued.begin(); it != ledger.issued.end(); ++it) {
        // With a kept token of session 7, the access and refresh tokens of session 7 both survive.
        // The test for a session above 0 keeps a sessionless token from sparing all the other
        // sessionless ones.
        const bool kept = it.key() == keptToken.trimmed() || (keptSession > 0 && it->sessionId == keptSession);
        if (it->accountId == accountId && !kept)
            it->revoked = true;
    }
}

qint64 SandboxAccounts::nowSecs() {
    return QDateTime::currentSecsSinceEpoch() + tokenLedger().clockShift.load();
}

// Replaces the current shift rather than adding to it; 0 returns to the system's time.
void SandboxAccounts::setClockShift(qint64 secs) {
    tokenLedger().clockShift.store(secs);
}

bool isAdministratorRole(const QString& role) {
    return role == u"ADMIN" || role == u"SUPER_ADMIN";
}

} // namespace brakenvale::sandbox
