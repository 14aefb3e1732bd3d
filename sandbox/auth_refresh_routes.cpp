#include "sandbox/auth_refresh_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>

namespace brakenvale::sandbox {

namespace {

constexpr auto kRefreshPrefix = "sandbox-refresh-";

} // namespace

QString sandboxRefreshTokenFor(const QString& userName) { return QLatin1String(kRefreshPrefix) + userName; }

void registerAuthRefreshRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), [](const SandboxRequest& request) {
        const QString token = request.json().value(QStringLiteral("refresh_token")).toString().trimmed();
        const auto account =
            token.startsWith(QLatin1String(kRefreshPrefix))
                ? SandboxAccounts::byUserName(token.mid(int(qstrlen(kRefreshPrefix))))
                : SandboxAccounts::verifyToken(token, QStringLiteral("refresh"), QDateTime::currentSecsSinceEpoch());
        if (!account)
            return SandboxReply::error(401, QStringLiteral("Invalid refresh token."));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A sign-in's session keeps its tokens tied to it, so that ending it ends them.
        const qint64 session = SandboxAccounts::sessionOfToken(token);
        const qint64 secs = now.toSecsSinceEpoch();
        return SandboxReply::ok(
            QJsonObject{
                {"access_token",
                 session > 0 ? SandboxAccounts::issueToken(*account, QStringLiteral("access"), secs + 15 * 60, session)
                             : SandboxAccounts::tokenFor(*account)},
                {"refresh_token", session > 0 ? SandboxAccounts::issueToken(*account, QStringLiteral("refresh"),
                                                                            secs + 7 * 24 * 3600, session)
                                              : sandboxRefreshTokenFor(account->userName)},
                {"expires_at", now.addSecs(15 * 60).toString(Qt::ISODate)},
                {"refresh_expires_at", now.addDays(7).toString(Qt::ISODate)},
                {"role", account->role},
                {"user_id", account->id},
                {"profile_id", account->id},
                {"username", account->userName},
            },
            QStringLiteral("Token refreshed"));
    });
}

} // namespace brakenvale::sandbox
