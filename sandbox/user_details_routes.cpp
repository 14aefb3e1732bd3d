#include "sandbox/user_details_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

namespace brakenvale::sandbox {
namespace {

// Trigger settings per role: the administrators have what a broker's administrator has, so that
// every screen of the menus can be reached; a master carries only its own switches, so gated
// menus can be tried both ways.
QJsonArray triggerSettingsFor(const QString& role) {
    QList<std::pair<const char*, bool>> settings;
    if (role == QLatin1String("SUPER_ADMIN")) {
        settings = {{"surveillance", true}, {"operation_allowed", true},   {"can_do_settlement", true},
                    {"token_update", true}, {"manual_trade", true},        {"show_p_l", true},
                    {"add_master", true},   {"delete_trade", true},        {"reject_trade", true},
                    {"market_trade", true}, {"masters_client", true},      {"cr_dr_access", true},
                    {"cancel_order", true}, {"modify_pending_order", true}};
    } else if (role == QLatin1String("ADMIN")) {
        settings = {{"surveillance", true}, {"operation_allowed", true},   {"can_do_settlement", true},
                    {"token_update", true}, {"manual_trade", true},        {"show_p_l", true},
                    {"add_master", true},   {"delete_trade", true},        {"reject_trade", true},
                    {"market_trade", true}, {"masters_client", true},      {"cr_dr_access", true},
                    {"cancel_order", true}, {"modify_pending_order", true}};
    } else if (role == QLatin1String("MASTER")) {
        settings = {{"show_p_l", true}, {"add_master", true}, {"cr_dr_access", true}, {"cancel_order", true}};
    } else if (role == QLatin1String("CLIENT")) {
        settings = {{"cancel_order", true}, {"modify_pending_order", true}};
    }
    QJsonArray out;
    for (const auto& [key, value] : settings)
        out.append(QJsonObject{{"key", QLatin1String(key)}, {"value", value}, {"default_value", false}});
    return out;
}

constexpr char kWithheldTriggersProperty[] = "brakenvale_withheld_triggers";

QJsonArray withheldRemoved(const QPointer<SandboxServer>& server, const QString& role) {
    const QJsonArray all = triggerSettingsFor(role);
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
    QStringList withheld = server.property(kWithheldTriggersProperty).toStringList();
    withheld.append(role + QLatin1Char(':') + key);
    server.setProperty(kWithheldTriggersProperty, withheld);
}

void registerUserDetailsRoutes(SandboxServer& server) {
    QPointer<SandboxServer> owner(&server);
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), [owner](const SandboxRequest& request) {
            const auto account = SandboxAccounts::fromRequest(request);
            if (!account)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QJsonObject details{
                {"id", account->id},
                {"user_name", account->userName},
                {"role", account->role},
                {"sections",
                 QJsonObject{{"trigger_settings", QJsonObject{{"settings", withheldRemoved(owner, account->role)}}}}},
            };
            return SandboxReply::ok(details);
        });
}

} // namespace brakenvale::sandbox
