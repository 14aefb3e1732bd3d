#include "sandbox/auth_refresh_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QPointer>

namespace brakenvale::sandbox {

QString sandboxRefreshTokenFor(const QString& userName) {
    const std::optional<SandboxAccount> account = SandboxAccounts::byUserName(userName);
    return account ? SandboxAccounts::refreshTokenFor(*account) : QString();
}

void registerAuthRefreshRoutes(SandboxServer& server) {
    QPointer<SandboxServer> owner(&server);
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), [owner](const SandboxRequest& request) {
            const QString token = request.json().value(QStringLiteral("refresh_token")).toString().trimmed();
            const qint64 secs = SandboxAccounts::nowSecs();
            const auto account = SandboxAccounts::verifyToken(token, QStringLiteral("refresh"), secs);
            // A deactivated user's sign-in refreshes no more.
            if (!account || (owner && !directoryUserActive(*owner, account->id)))
                return SandboxReply::error(401, QStringLiteral("Invalid refresh token."));
            // A refresh token serves once: its answer carries the one that replaces it.
            SandboxAccounts::revokeToken(token);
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
