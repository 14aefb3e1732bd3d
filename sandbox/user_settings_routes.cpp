#include "sandbox/user_settings_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <variant>

namespace brakenvale::sandbox {
namespace {

// The user a caller may read and change: anyone in its tree.
std::variant<DirectoryUser*, SandboxReply> settingsTarget(UserDirectory& directory, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    bool ok = false;
    const int id = request.params.value(QStringLiteral("id")).trimmed().toInt(&ok);
    DirectoryUser* user = ok ? directory.byId(id) : nullptr;
    if (!user)
        return SandboxReply::error(404, QStringLiteral("User not found."));
    if (!directory.isWithin(caller->id, id))
        return SandboxReply::error(403, QStringLiteral("This user is outside your hierarchy."));
    if (user->sections.isEmpty())
        user->sections = directoryDefaultSections(*user, directory.byId(user->parentId));
    return user;
}

QJsonArray settingsSectionList(const DirectoryUser& user, const char* section) {
    return user.sections.value(QLatin1String(section)).toObject().value(QLatin1String("exchanges")).toArray();
}

void settingsSetSectionList(DirectoryUser& user, const char* section, const QJsonArray& list) {
    QJsonObject value = user.sections.value(QLatin1String(section)).toObject();
    value.insert(QStringLiteral("exchanges"), list);
    user.sections.insert(QLatin1String(section), value);
}

// The value a stored list holds for an exchange, or `missing`.
QJsonValue settingsValueFor(const QJsonArray& list, int exchangeId, const char* key, const QJsonValue& missing) {
    for (const QJsonValue& item : list) {
        const QJsonObject entry = item.toObject();
        if (entry.value(QLatin1String("exchange_id")).toInt() == exchangeId)
            return entry.value(QLatin1String(key));
    }
    return missing;
}

// One record per exchange of the user's permissions, with the value of `section` under `key`.
QJsonArray settingsRecords(const DirectoryUser& user, const char* section, const char* key, const QJsonValue& missing) {
    const QJsonArray stored = settingsSectionList(user, section);
    QJsonArray records;
    for (const QJsonValue& item : settingsSectionList(user, "exchange_allow")) {
        const QJsonObject allow = item.toObject();
        const int exchangeId = allow.value(QLatin1String("exchange_id")).toInt();
        records.append(QJsonObject{{"exchange_id", exchangeId},
                                   {"exchange_name", allow.value(QLatin1String("exchange_name"))},
                                   {QLatin1String(key), settingsValueFor(stored, exchangeId, key, missing)}});
    }
    return records;
}

QJsonArray settingsMerged(QJsonArray stored, const QJsonObject& change, const char* key) {
    const int exchangeId = change.value(QLatin1String("exchange_id")).toInt();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        QJsonObject entry = stored.at(i).toObject();
        if (entry.value(QLatin1String("exchange_id")).toInt() == exchangeId) {
            entry.insert(QLatin1String(key), change.value(QLatin1String(key)));
            stored.replace(i, entry);
            return stored;
        }
    }
    stored.append(QJsonObject{{"exchange_id", exchangeId}, {QLatin1String(key), change.value(QLatin1String(key))}});
    return stored;
}

bool settingsWholeLots(const QJsonValue& value) {
    if (value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double lots = value.toDouble();
    return lots >= 0 && lots == std::trunc(lots);
}

} // namespace

void registerUserSettingsRoutes(SandboxServer& server) {
    const auto route = [&server](const QString& path, const char* section, const char* key, QJsonValue missing,
                                 bool oneAtATime) {
        const QString pattern = QStringLiteral("/api/v1/users/{id}/") + path;
        server.addRoute(
            QStringLiteral("GET"), pattern, [&server, section, key, missing](const SandboxRequest& request) {
                UserDirectory* directory = userDirectory(server);
                if (!directory)
                    return SandboxReply::error(410, QStringLiteral("Gone"));
                if (std::optional<DirectoryFault> fault = directory->takeFault(request.path, 0)) {
                    if (fault->status > 0) {
                        SandboxReply failed = SandboxReply::error(fault->status, QStringLiteral("Scripted failure"));
                        failed.delayMs = fault->delayMs;
                        return failed;
                    }
                }
                auto target = settingsTarget(*directory, request);
                if (SandboxReply* refused = std::get_if<SandboxReply>(&target))
                    return *refused;
                return SandboxReply::ok(QJsonObject{
                    {"records", settingsRecords(*std::get<DirectoryUser*>(target), section, key, missing)}});
            });
        server.addRoute(
            QStringLiteral("PUT"), pattern,
            [&server, section, key, missing, oneAtATime](const SandboxRequest& request) {
                UserDirectory* directory = userDirectory(server);
                if (!directory)
                    return SandboxReply::error(410, QStringLiteral("Gone"));
                auto target = settingsTarget(*directory, request);
                if (SandboxReply* refused = std::get_if<SandboxReply>(&target))
                    return *refused;
                DirectoryUser& user = *std::get<DirectoryUser*>(target);
                const QJsonValue exchanges = request.json().value(QLatin1String("exchanges"));
                if (!exchanges.isArray() || (oneAtATime && exchanges.toArray().size() != 1))
                    return SandboxReply::error(422, oneAtATime ? QStringLiteral("Send exactly one exchange.")
                                                               : QStringLiteral("exchanges must be a list."));
                QJsonArray stored = settingsSectionList(user, section);
                for (const QJsonValue& item : exchanges.toArray()) {
                    const QJsonObject change = item.toObject();
                    if (change.value(QLatin1String("exchange_id")).toInt() < 1)
                        return SandboxReply::error(422, QStringLiteral("exchange_id must be above 0."));
                    const QJsonValue value = change.value(QLatin1String(key));
                    if (oneAtATime ? !value.isBool() : !settingsWholeLots(value))
                        return SandboxReply::error(422, oneAtATime ? QStringLiteral("enabled must be true or false.")
                                                                   : QStringLiteral("max_lots must be a whole number "
                                                                                    "of at least 0, or null."));
                    stored = settingsMerged(stored, change, key);
                }
                settingsSetSectionList(user, section, stored);
                return SandboxReply::ok(QJsonObject{{"records", settingsRecords(user, section, key, missing)}},
                                        QStringLiteral("Saved"));
            });
    };
    route(QStringLiteral("exchange-position-limits"), "exchange_position_limits", "max_lots", QJsonValue::Null, false);
    route(QStringLiteral("exchange-intraday-square-off"), "exchange_intraday_square_off", "enabled", false, true);
}

} // namespace brakenvale::sandbox
