/*
 * Holds the session's trigger switches, loading them from an awaited source and keeping a copy in
 * storage for when that source fails. A load indexes the reply's switches, replaces those in
 * memory, saves them with the role, then raises the revision and signals the change; a failed load
 * takes the saved copy instead, or ends with no switches. A role that loads no triggers clears
 * both memory and storage. Lookups answer from memory and do not wait for a load.
 */
#include "core/session/session_trigger_settings_store.h"

#include "core/utils/user_roles.h"
#include "core/session/trigger_setting_key_util.h"
#include "core/storage/hive_storage.h"
#include "core/storage/storage_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace brakenvale {
namespace {

using Settings = QList<std::pair<QString, bool>>;

// Keeps keys unique: a repeated key takes the later value but stays at its first position.
void put(Settings& settings, const QString& key, bool value) {
    for (auto& entry : settings) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    settings.append({key, value});
}

// Each key trimmed (empty ones dropped), stored as given and again in its canonical form.
Settings indexed(const Settings& raw) {
    Settings out;
    for (const auto& [key, value] : raw) {
        const QString trimmed = key.trimmed();
        if (trimmed.isEmpty())
            continue;
        put(out, trimmed, value);
        // When two raw keys share a canonical form, the later one in the list decides the value
        // stored under it.
        put(out, TriggerSettingKeyUtil::canonical(trimmed), value);
    }
    return out;
}

// The "settings" list of the "trigger_settings" section of the user details.
Settings readTriggerSettings(const QJsonObject& details) {
    Settings out;
    const QJsonValue sections = details.value(QLatin1String("sections"));
    if (!sections.isObject())
        return out;
    // Qt's conversions give empty objects and arrays for missing or mistyped values, so a reply
    // without this section yields no switches and no error.
    const QJsonArray items =
        sections.toObject().value(QLatin1String("trigger_settings")).toObject().value(QLatin1String("settings")).toArray();
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            continue;
        const QJsonObject setting = item.toObject();
        const QString key = setting.value(QLatin1String("key")).toString().trimmed();
        if (key.isEmpty())
            continue;
        // The default counts only when "value" is absent: a present null is taken as the value and
        // reads as off.
        const QJsonValue value = setting.contains(QLatin1String("value")) ? setting.value(QLatin1String("value"))
                                                                          : setting.value(QLatin1String("default_value"));
        // Only a JSON true switches on; the number 1 or the text "true" reads as off.
        out.append({key, value.isBool() && value.toBool()});
    }
    return out;
}

} // namespace

SessionTriggerSettingsStore::SessionTriggerSettingsStore(std::shared_ptr<HiveStorage> storage,
                                                         TriggerSettingsSource source, QObject* parent)
    : QObject(parent), m_storage(std::move(storage)), m_source(std::move(source)) {}

Result<QJsonObject> SessionTriggerSettingsStore::readUserDetailsReply(int status, const QJsonObject& body) {
    // Only an explicit false refuses a 2xx reply, so a 200 without "success" passes. A 503 with no
    // message gives "Failed to load user details. (503).".
    if (status < 200 || status > 299 || body.value(QLatin1String("success")) == QJsonValue(false)) {
        const QString message = body.value(QLatin1String("message")).toString().trimmed();
        return ServerFailure(message.isEmpty()
                                 ? QStringLiteral("Failed to load user details. (%1).").arg(status)
                                 : message);
    }
    return body.value(QLatin1String("data")).toObject();
}

bool SessionTriggerSettingsStore::shouldLoadTriggersForRole(const QString& role) {
    if (UserRoles::isAdminOrSuperAdminSessionRole(role) || UserRoles::isMasterSessionRole(role) ||
        UserRoles::isClientSessionRole(role))
        return true;
    return UserRoles::displayTypeFromApiRole(role) == QLatin1String("Master's Client");
}

QCoro::Task<> SessionTriggerSettingsStore::loadForSessionRole(QString role) {
    if (!shouldLoadTriggersForRole(role)) {
        co_await clear();
        co_return;
    }
    QPointer<SessionTriggerSettingsStore> self(this);
    m_role = role.trimmed();
    // Starting as a failure sends a store without a source down the fallback path below.
    Result<QJsonObject> details = ServerFailure(QStringLiteral("No source of user details"));
    if (m_source) {
        // The copy lives in the coroutine's frame, so the callable outlasts a store destroyed
        // while it is awaited.
        TriggerSettingsSource source = m_source;
        details = co_await source();
    }
    if (!self)
        co_return;
    if (details) {
        m_settings = indexed(readTriggerSettings(details.value()));
        const QString serverRole = details.value().value(QLatin1String("role")).toString();
        // A role named by the server replaces the one passed in, and isEnabled then tests that
        // one.
        if (!serverRole.trimmed().isEmpty())
            m_role = serverRole;
        m_loaded = true;
        QJsonObject persisted;
        for (const auto& [key, value] : m_settings)
            persisted.insert(key, value);
        const QString json = QString::fromUtf8(QJsonDocument(persisted).toJson(QJsonDocument::Compact));
        // Storage and role are taken into locals because the store may be destroyed between the
        // two saves; both still run, and `self` is checked again before members are touched.
        std::shared_ptr<HiveStorage> storage = m_storage;
        const QString trimmedRole = m_role.value_or(QString()).trimmed();
        co_await storage->save(QLatin1String(kSettingsKey), QCborValue(json));
        if (!trimmedRole.isEmpty())
            co_await storage->save(QLatin1String(kRoleKey), QCborValue(trimmedRole));
        if (!self)
            co_return;
    } else {
        qCWarning(lcSession).noquote() << "Session trigger settings load failed: " + details.failure().message();
        if (!restoreFromStorage()) {
            m_settings.clear();
            m_loaded = false;
        }
    }
    finishChange();
}

bool SessionTriggerSettingsStore::restoreFromStorage() {
    const auto stored = m_storage->read<QString>(QLatin1String(kSettingsKey));
    if (!stored || stored->trimmed().isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    Settings raw;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        raw.append({it.key(), it.value().isBool() && it.value().toBool()});
    m_settings = indexed(raw);
    if (const auto role = m_storage->read<QString>(QLatin1String(kRoleKey)))
        m_role = *role;
    // An empty saved object counts as not loaded, whereas a successful reply without switches does
    // count as loaded.
    m_loaded = !m_settings.isEmpty();
    return m_loaded;
}

QCoro::Task<> SessionTriggerSettingsStore::clear() {
    // Memory is emptied before the first wait, so lookups made during the deletion already find no
    // switches.
    m_settings.clear();
    m_role.reset();
    m_loaded = false;
    QPointer<SessionTriggerSettingsStore> self(this);
    std::shared_ptr<HiveStorage> storage = m_storage;
    // Both deletions run before either result is looked at, so a failure of the first does not
    // skip the second.
    const auto first = co_await storage->remove(QLatin1String(kSettingsKey));
    const auto second = co_await storage->remove(QLatin1String(kRoleKey));
    if (!first || !second)
        qCWarning(lcSession) << "Deleting the persisted trigger settings failed";
    if (self)
        finishChange();
}

void SessionTriggerSettingsStore::finishChange() {
    // Raised before the signal, so that a listener reading the revision already gets the new
    // number.
    ++m_revision;
    Q_EMIT changed();
}

bool SessionTriggerSettingsStore::settingValue(const QString& key) const {
    if (m_settings.isEmpty())
        return false;
    return TriggerSettingKeyUtil::resolveValue(m_settings, key).value_or(false);
}

// An empty result means the switch is unknown, a difference that settingValue folds into false.
std::optional<bool> SessionTriggerSettingsStore::heldValue(const QString& key) const {
    return TriggerSettingKeyUtil::resolveValue(m_settings, key);
}

// Needs an administrator role as well: for another role whose switch is on, settingValue answers
// true and this answers false.
bool SessionTriggerSettingsStore::isEnabled(const QString& key) const {
    return UserRoles::isAdminOrSuperAdminSessionRole(m_role.value_or(QString())) && settingValue(key);
}

} // namespace brakenvale
