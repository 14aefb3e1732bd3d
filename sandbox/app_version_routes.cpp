/*
 * Answers the client's update check with its own version, or with the next minor one once a newer
 * release has been put out. The switch between the two is a dynamic property on the server object,
 * written by the publishing call and read by the route at each request, so a change shows in the
 * next reply.
 */
#include "sandbox/app_version_routes.h"

#include "sandbox/sandbox_server.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>

namespace brakenvale::sandbox {

namespace {

const char* const kNewerReleaseProperty = "brakenvale_newer_release";

// The client's own version, or the next minor release after it.
QString publishedVersion(bool newer) {
    const QString own = QStringLiteral(BRAKENVALE_VERSION);
    if (!newer)
        return own;
    QStringList parts = own.split(QLatin1Char('.'));
    // Makes sure parts[1] and parts[2] exist before they are written. "2" is padded to 2.0.0 and
    // answered as 2.1.0; "1.4.7" becomes 1.5.0, and a fourth part is dropped by mid().
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    parts[1] = QString::number(parts[1].toInt() + 1);
    parts[2] = QStringLiteral("0");
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

} // namespace

void publishNewerRelease(SandboxServer& server, bool newer) {
    server.setProperty(kNewerReleaseProperty, newer);
}

void registerAppVersionRoutes(SandboxServer& server) {
    QPointer<SandboxServer> owner(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/latest-version"),
                    [owner](const SandboxRequest& request) {
                        const QString platform = request.query.queryItemValue(QStringLiteral("platform"));
                        if (platform != QLatin1String("windows"))
                            return SandboxReply::error(404, QStringLiteral("No version found for ") + platform);
                        // A property that was never set reads as false, so the client's own
                        // version is the default.
                        return SandboxReply::ok(QJsonObject{
                            {"platform", platform},
                            {"version", publishedVersion(owner && owner->property(kNewerReleaseProperty).toBool())},
                            {"downloadUrl", "https://downloads.example.invalid/brakenvale/setup.exe"},
                            {"mandatory", false},
                            {"releaseNotes", "Sandbox release."},
                        });
                    });
}

} // namespace brakenvale::sandbox
