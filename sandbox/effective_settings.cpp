#include "sandbox/effective_settings.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

#include <cstdlib>

namespace brakenvale::sandbox {
namespace {

QString effectiveKeyForm(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key)
        if (!c.isSpace() && c != u'_' && c != u'-')
            out.append(c.toLower());
    return out;
}

// The switches a role starts from: the administrators have what a broker's administrator has, so
// that every screen of the menus can be reached; a master carries its own staff switches, so
// gated menus and routes can be tried both ways.
QList<std::pair<const char*, bool>> effectiveRoleTriggers(const QString& role) {
    if (role == u"SUPER_ADMIN" || role == u"ADMIN")
        return {{"surveillance", true}, {"operation_allowed", true},   {"can_do_settlement", true},
                {"token_update", true}, {"manual_trade", true},        {"show_p_l", true},
                {"add_master", true},   {"delete_trade", true},        {"reject_trade", true},
                {"market_trade", true}, {"masters_client", true},      {"cr_dr_access", true},
                {"cancel_order", true}, {"modify_pending_order", true}};
    if (role == u"MASTER")
        return {{"show_p_l", true}, {"add_master", true}, {"cr_dr_access", true}, {"cancel_order", true}};
    if (role == u"CLIENT")
        return {{"cancel_order", true}, {"modify_pending_order", true}};
    return {};
}

constexpr char kTriggerOverridesName[] = "trigger_setting_overrides";

// The test controls' switches per account, kept on the server.
class TriggerOverrides : public QObject {
public:
    explicit TriggerOverrides(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kTriggerOverridesName));
    }
    QHash<int, QList<std::pair<QString, bool>>> byAccount;
};

// Sets `key` in `list` (matched by its key form), or appends it.
void effectivePutTrigger(QJsonArray& list, const QString& key, const QJsonValue& value, const QJsonValue& fallback) {
    const QString wanted = effectiveKeyForm(key);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject setting = list.at(i).toObject();
        if (effectiveKeyForm(setting.value(QLatin1String("key")).toString()) == wanted) {
            setting.insert(QStringLiteral("value"), value);
            list[i] = setting;
            return;
        }
    }
    list.append(QJsonObject{{"key", key}, {"value", value}, {"default_value", fallback}});
}

} // namespace

const QStringList& effectiveSectionKeys() {
    static const QStringList keys{QStringLiteral("personal_details"),         QStringLiteral("profit_loss_sharing"),
                                  QStringLiteral("trigger_settings"),         QStringLiteral("exchange_allow"),
                                  QStringLiteral("exchange_settings"),        QStringLiteral("high_low_trade_limit"),
                                  QStringLiteral("brokerage_settings"),       QStringLiteral("trade_settings"),
                                  QStringLiteral("spread_settings"),          QStringLiteral("client_broker_fees"),
                                  QStringLiteral("exchange_position_limits"), QStringLiteral("group_symbols"),
                                  QStringLiteral("symbol_settings")};
    return keys;
}

const QStringList& effectiveTabSectionKeys() {
    static const QStringList keys{QStringLiteral("exchange_intraday_square_off")};
    return keys;
}

QJsonObject effectiveSections(const UserDirectory& directory, const DirectoryUser& user) {
    return user.sections.isEmpty() ? directoryDefaultSections(user, directory.byId(user.parentId)) : user.sections;
}

QJsonObject effectiveSection(SandboxServer& server, int profileId, const QString& key) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    if (!user)
        return {};
    if (!user->sections.isEmpty())
        return user->sections.value(key).toObject();
    return effectiveSections(*directory, *user).value(key).toObject();
}

std::optional<bool> effectiveTrigger(const QJsonObject& triggerSettings, const QString& key) {
    const QString wanted = effectiveKeyForm(key);
    for (const QJsonValue& item : triggerSettings.value(QLatin1String("settings")).toArray()) {
        const QJsonObject setting = item.toObject();
        if (effectiveKeyForm(setting.value(QLatin1String("key")).toString()) == wanted &&
            setting.value(QLatin1String("value")).isBool())
            return setting.value(QLatin1String("value")).toBool();
    }
    return std::nullopt;
}

QJsonArray effectiveTriggerList(SandboxServer& server, int profileId) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(profileId);
    const QString role = user ? user->role : account ? account->role : QString();
    QJsonArray list;
    for (const auto& [key, value] : effectiveRoleTriggers(role))
        list.append(QJsonObject{{"key", QLatin1String(key)}, {"value", value}, {"default_value", false}});
    if (user)
        for (const QJsonValue& item : effectiveSection(server, profileId, QStringLiteral("trigger_settings"))
                                          .value(QLatin1String("settings"))
                                          .toArray()) {
            const QJsonObject setting = item.toObject();
            const QString key = setting.value(QLatin1String("key")).toString().trimmed();
            if (!key.isEmpty() && setting.value(QLatin1String("value")).isBool())
                effectivePutTrigger(list, key, setting.value(QLatin1String("value")),
                                    setting.value(QLatin1String("default_value")).toBool(false));
        }
    // The status switch is the account's active flag, whichever screen last switched it (the
    // trigger section's save or the In-Active User page's), so that a save as read keeps it.
    if (user)
        effectivePutTrigger(list, QStringLiteral("status"), user->active, true);
    if (const auto* overrides = server.findChild<TriggerOverrides*>(QLatin1String(kTriggerOverridesName)))
        for (const auto& [key, value] : overrides->byAccount.value(profileId))
            effectivePutTrigger(list, key, value, false);
    return list;
}

bool effectiveTriggerOn(SandboxServer& server, int profileId, const QString& key, bool fallback) {
    return effectiveTrigger(QJsonObject{{"settings", effectiveTriggerList(server, profileId)}}, key).value_or(fallback);
}

void effectiveOverrideTrigger(SandboxServer& server, int profileId, const QString& key, bool value) {
    auto* overrides = server.findChild<TriggerOverrides*>(QLatin1String(kTriggerOverridesName));
    if (!overrides)
        overrides = new TriggerOverrides(&server);
    QList<std::pair<QString, bool>>& own = overrides->byAccount[profileId];
    own.removeIf([&](const std::pair<QString, bool>& entry) { return entry.first == key; });
    own.append({key, value});
}

bool effectiveAllowed(const QJsonObject& entry) {
    const QJsonValue flag = entry.value(QLatin1String("is_allowed"));
    return flag.isUndefined() || flag == QJsonValue(true);
}

bool effectiveOrderReduces(const EngineOrder& order, qint64 held) {
    if (held == 0 || order.quantity <= 0)
        return false;
    const bool opposite = held > 0 ? order.side == EngineOrderSide::sell : order.side == EngineOrderSide::buy;
    return opposite && order.quantity <= std::llabs(held);
}

} // namespace brakenvale::sandbox
