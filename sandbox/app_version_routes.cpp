#include "sandbox/app_version_routes.h"

#include "sandbox/sandbox_server.h"

#include <QJsonObject>

namespace brakenvale::sandbox {

void registerAppVersionRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/latest-version"), [](const SandboxRequest& request) {
        const QString platform = request.query.queryItemValue(QStringLiteral("platform"));
        if (platform != QLatin1String("windows"))
            return SandboxReply::error(404, QStringLiteral("No version found for ") + platform);
        return SandboxReply::ok(QJsonObject{
            {"platform", platform},
            {"version", "20.1.0"},
            {"downloadUrl", "https://downloads.example.invalid/brakenvale/setup.exe"},
            {"mandatory", false},
            {"releaseNotes", "Sandbox release."},
        });
    });
}

} // namespace brakenvale::sandbox
