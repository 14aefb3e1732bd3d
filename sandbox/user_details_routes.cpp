#include "sandbox/user_details_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QHash>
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

// The per-account overrides of the role's trigger settings, kept on the server.
class TriggerSettingOverrides : public QObject {
public:
    explicit TriggerSettingOverrides(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("trigger_setting_overrides"));
    }
    QHash<int, QList<std::pair<QString, bool>>> byAccount;
};

TriggerSettingOverrides* triggerOverridesOf(SandboxServer& server) {
    return server.findChild<TriggerSettingOverrides*>(QStringLiteral("trigger_setting_overrides"));
}

// The role's settings with the account's overrides: a key it has takes the new value, another
// one is added.
QJsonArray triggerSettingsOf(SandboxServer& server, const SandboxAccount& account) {
    QJsonArray settings = triggerSettingsFor(account.role);
    TriggerSettingOverrides* overrides = triggerOverridesOf(server);
    if (!overrides)
        return settings;
    for (const auto& [key, value] : overrides->byAccount.value(account.id)) {
        bool replaced = false;
        for (qsizetype i = 0; i < settings.size(); ++i) {
            QJsonObject setting = settings.at(i).toObject();
            if (setting.value(QLatin1String("key")).toString() == key) {
                setting.insert(QStringLiteral("value"), value);
                settings[i] = setting;
                replaced = true;
            }
        }
        if (!replaced)
            settings.append(QJsonObject{{"key", key}, {"value", value}, {"default_value", false}});
    }
    return settings;
}

constexpr char kWithheldTriggersProperty[] = "brakenvale_withheld_triggers";

QJsonArray withheldRemoved(const QPointer<SandboxServer>& server, const QJsonArray& all, const QString& role) {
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

void setTriggerSettingOverride(SandboxServer& server, int accountId, const QString& key, bool value) {
    TriggerSettingOverrides* overrides = triggerOverridesOf(server);
    if (!overrides)
        overrides = new TriggerSettingOverrides(&server);
    QList<std::pair<QString, bool>>& own = overrides->byAccount[accountId];
    own.removeIf([&](const std::pair<QString, bool>& entry) { return entry.first == key; });
    own.append({key, value});
}

void registerUserDetailsRoutes(SandboxServer& server) {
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
                              QJsonObject{{"settings", withheldRemoved(owner, triggerSettingsOf(*owner, *account),
                                                                       account->role)}}}}},
            };
            return SandboxReply::ok(details);
        });
}

} // namespace brakenvale::sandbox
