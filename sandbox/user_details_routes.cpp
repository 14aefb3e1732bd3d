/*
 * Answers a signed-in user's own details, with the effective trigger settings less those a test
 * control has withheld from the user's role. The withheld list is a dynamic property of the server
 * object, so each server has its own and it ends with that server.
 */
#include "sandbox/user_details_routes.h"

#include "sandbox/effective_settings.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

namespace brakenvale::sandbox {
namespace {

constexpr char kWithheldTriggersProperty[] = "brakenvale_withheld_triggers";

QJsonArray withheldRemoved(const QPointer<SandboxServer>& server, const QJsonArray& all, const QString& role) {
    // Entries are "role:key" texts compared exactly, the form `withholdUserDetailsTrigger` writes.
    // With the server gone nothing counts as withheld.
    const QStringList withheld = server ? server->property(kWithheldTriggersProperty).toStringList() : QStringList();
    QJsonArray out;
    for (const QJsonValue& setting : all) {
        if (!withheld.contains(role + QLatin1Char(':') + setting.toObject().value("key").toString()))
            out.append(setting);
    }
    return out;
}

} // namespace

void withholdUserDetailsTrigger(SandboxServer& server, const QString& role, const QString& key) {
    // The property is read and written whole, so the list is fetched, extended and set back;
    // naming a pair twice changes nothing in the reply.
    QStringList withheld = server.property(kWithheldTriggersProperty).toStringList();
    withheld.append(role + QLatin1Char(':') + key);
    server.setProperty(kWithheldTriggersProperty, withheld);
}

void setTriggerSettingOverride(SandboxServer& server, int accountId, const QString& key, bool value) {
    effectiveOverrideTrigger(server, accountId, key, value);
}

void registerUserDetailsRoutes(SandboxServer& server) {
    // The guarded pointer turns null when the server is destroyed, so a late call answers 410
    // instead of dereferencing it.
    QPointer<SandboxServer> owner(&server);
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), [owner](const SandboxRequest& request) {
            const auto account = SandboxAccounts::fromRequest(request);
            if (!account)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            if (!owner)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            const QJsonObject details{
                {"id", account->id},
                {"user_name", account->userName},
                {"role", account->role},
                {"sections",
                 QJsonObject{{"trigger_settings",
                              QJsonObject{{"settings", withheldRemoved(owner, effectiveTriggerList(*owner, account->id),
                                                                       account->role)}}}}},
            };
            return SandboxReply::ok(details);
        });
}

} // namespace brakenvale::sandbox
