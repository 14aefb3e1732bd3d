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
        return SandboxReply::ok(
            QJsonObject{
                {"access_token", SandboxAccounts::tokenFor(*account)},
                {"refresh_token", sandboxRefreshTokenFor(account->userName)},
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
