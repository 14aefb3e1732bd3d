#include "sandbox/sandbox_accounts.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/session_routes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace brakenvale::sandbox {
namespace {

constexpr auto kTokenPrefix = "sandbox-token-";
// The sandbox's signing key: sandbox data, not a secret of the product.
constexpr auto kSigningKey = "brakenvale-sandbox-signing-key";

QByteArray b64(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray sign(const QByteArray& content) {
    return b64(QMessageAuthenticationCode::hash(content, QByteArray(kSigningKey), QCryptographicHash::Sha256));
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

bool SandboxAccounts::add(SandboxAccount account) {
    QList<SandboxAccount>& accounts = sandboxAccountList();
    for (const SandboxAccount& known : std::as_const(accounts))
        if (known.id == account.id || known.userName.compare(account.userName, Qt::CaseInsensitive) == 0)
            return false;
    accounts.append(std::move(account));
    return true;
}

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
    return QLatin1String(kTokenPrefix) + account.userName;
}

std::optional<SandboxAccount> SandboxAccounts::fromRequest(const SandboxRequest& request) {
    return fromAuthorization(request.header(QStringLiteral("authorization")));
}

std::optional<SandboxAccount> SandboxAccounts::fromAuthorization(const QString& value) {
    const QString header = value.trimmed();
    if (!header.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return std::nullopt;
    const QString token = header.mid(7).trimmed();
    if (token.startsWith(QLatin1String(kTokenPrefix)))
        return byUserName(token.mid(int(qstrlen(kTokenPrefix))));
    return verifyToken(token, QStringLiteral("access"), QDateTime::currentSecsSinceEpoch());
}

std::optional<SandboxAccount> SandboxAccounts::byUserNameAnyCase(const QString& userName) {
    for (const SandboxAccount& account : all()) {
        if (account.userName.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return account;
    }
    return std::nullopt;
}

QString SandboxAccounts::issueToken(const SandboxAccount& account, const QString& kind, qint64 expiresAtSecs,
                                    qint64 sessionId) {
    const QByteArray header = b64(R"({"alg":"HS256","typ":"JWT"})");
    QJsonObject claims{{"sub", QString::number(account.id)},
                       {"username", account.userName},
                       {"role", account.role},
                       {"profile_id", account.id},
                       {"kind", kind},
                       {"exp", expiresAtSecs},
                       {"jti", QString::number(QDateTime::currentMSecsSinceEpoch())}};
    if (sessionId > 0)
        claims.insert(QStringLiteral("session_id"), sessionId);
    const QByteArray payload = b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray content = header + '.' + payload;
    return QString::fromLatin1(content + '.' + sign(content));
}

namespace {

std::optional<QJsonObject> signedClaims(const QString& token) {
    const QList<QByteArray> parts = token.trimmed().toLatin1().split('.');
    if (parts.size() != 3 || sign(parts[0] + '.' + parts[1]) != parts[2])
        return std::nullopt;
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
}

} // namespace

std::optional<SandboxAccount> SandboxAccounts::verifyToken(const QString& token, const QString& kind, qint64 nowSecs) {
    const std::optional<QJsonObject> claims = signedClaims(token);
    if (!claims)
        return std::nullopt;
    if (claims->value(QLatin1String("kind")).toString() != kind ||
        qint64(claims->value(QLatin1String("exp")).toDouble()) <= nowSecs)
        return std::nullopt;
    // A session ended by a logout takes its tokens with it.
    const qint64 session = qint64(claims->value(QLatin1String("session_id")).toDouble());
    if (session > 0 && SandboxSessions::isEnded(session))
        return std::nullopt;
    return byUserName(claims->value(QLatin1String("username")).toString());
}

qint64 SandboxAccounts::sessionOfToken(const QString& token) {
    const std::optional<QJsonObject> claims = signedClaims(token);
    return claims ? qint64(claims->value(QLatin1String("session_id")).toDouble()) : 0;
}

bool isAdministratorRole(const QString& role) {
    return role == u"ADMIN" || role == u"SUPER_ADMIN";
}

} // namespace brakenvale::sandbox
