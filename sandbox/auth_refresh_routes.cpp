#include "sandbox/auth_refresh_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace brakenvale::sandbox {

namespace {

// The refresh tokens a server has taken in exchange for new ones: each serves once.
class UsedRefreshTokens : public QObject {
public:
    explicit UsedRefreshTokens(QObject* parent) : QObject(parent) {}
    QSet<QString> tokens;
};

} // namespace

QString sandboxRefreshTokenFor(const QString& userName) {
    const std::optional<SandboxAccount> account = SandboxAccounts::byUserName(userName);
    return account ? SandboxAccounts::refreshTokenFor(*account) : QString();
}

void registerAuthRefreshRoutes(SandboxServer& server) {
    QPointer<SandboxServer> owner(&server);
    QPointer<UsedRefreshTokens> used(new UsedRefreshTokens(&server));
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), [owner, used](const SandboxRequest& request) {
            const QString token = request.json().value(QStringLiteral("refresh_token")).toString().trimmed();
            const qint64 secs = SandboxAccounts::nowSecs();
            const auto account = SandboxAccounts::verifyToken(token, QStringLiteral("refresh"), secs);
            // A deactivated user's sign-in refreshes no more; a refresh token serves once, its
            // answer carrying the one that replaces it.
            if (!account || (owner && !directoryUserActive(*owner, account->id)) || !used ||
                used->tokens.contains(token))
                return SandboxReply::error(401, QStringLiteral("Invalid refresh token."));
            used->tokens.insert(token);
            const QDateTime now = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
            // A sign-in's session keeps its tokens tied to it, so that ending it ends them.
            const qint64 session = SandboxAccounts::sessionOfToken(token);
            return SandboxReply::ok(
                QJsonObject{
                    {"access_token", SandboxAccounts::issueToken(*account, QStringLiteral("access"),
                                                                 secs + SandboxAccounts::kAccessTokenSecs, session)},
                    {"refresh_token", SandboxAccounts::issueToken(*account, QStringLiteral("refresh"),
                                                                  secs + SandboxAccounts::kRefreshTokenSecs, session)},
                    {"expires_at", now.addSecs(SandboxAccounts::kAccessTokenSecs).toString(Qt::ISODate)},
                    {"refresh_expires_at", now.addSecs(SandboxAccounts::kRefreshTokenSecs).toString(Qt::ISODate)},
                    {"role", account->role},
                    {"user_id", account->id},
                    {"profile_id", account->id},
                    {"username", account->userName},
                },
                QStringLiteral("Token refreshed"));
        });
}

} // namespace brakenvale::sandbox
