#include "features/auth/domain/managed_account.h"

#include "core/errors/app_exception.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <cmath>

namespace brakenvale {
namespace {

[[noreturn]] void accountTypeError(const char* key, const char* expected, const QJsonValue& value) {
    throw FormatException(QStringLiteral("Saved account field \"%1\" must be %2 (got %3).")
                              .arg(QLatin1String(key), QLatin1String(expected), ApiJsonHelpers::typeName(value)));
}

QString requiredText(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    if (!value.isString())
        accountTypeError(key, "text", value);
    return value.toString();
}

std::optional<QString> optionalAccountText(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        accountTypeError(key, "text", value);
    return value.toString();
}

qint64 requiredInteger(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    const std::optional<qint64> whole = value.isDouble() ? checkedExactWholeNumber(value.toDouble()) : std::nullopt;
    if (!whole)
        accountTypeError(key, "an integer", value);
    return *whole;
}

} // namespace

ManagedAccount ManagedAccount::fromJson(const QJsonObject& map) {
    ManagedAccount out;
    out.id = nullableStringIdFromJson(map.value(QLatin1String("id")));
    out.userName = requiredText(map, "userName");
    out.userPass = requiredText(map, "userPass");
    out.serverId = stringIdFromJson(map.value(QLatin1String("serverId")));
    out.displayName = optionalAccountText(map, "displayName");
    out.role = optionalAccountText(map, "role");
    out.accessToken = optionalAccountText(map, "accessToken");
    QJsonValue logo = map.value(QLatin1String("serverLogo"));
    if (logo.isUndefined() || logo.isNull())
        logo = map.value(QLatin1String("server_logo"));
    const QString logoText = stringIdFromJson(logo).trimmed();
    if (!logoText.isEmpty())
        out.serverLogo = logoText;
    out.createdAt = requiredInteger(map, "created_at");
    out.updatedAt = requiredInteger(map, "updated_at");
    return out;
}

QJsonObject ManagedAccount::toJson() const {
    QJsonObject out;
    if (id)
        out.insert(QLatin1String("id"), *id);
    out.insert(QLatin1String("userName"), userName);
    out.insert(QLatin1String("userPass"), userPass);
    out.insert(QLatin1String("serverId"), serverId);
    if (displayName)
        out.insert(QLatin1String("displayName"), *displayName);
    if (role)
        out.insert(QLatin1String("role"), *role);
    if (accessToken)
        out.insert(QLatin1String("accessToken"), *accessToken);
    if (serverLogo)
        out.insert(QLatin1String("serverLogo"), *serverLogo);
    out.insert(QLatin1String("created_at"), createdAt);
    out.insert(QLatin1String("updated_at"), updatedAt);
    return out;
}

ManagedAccount ManagedAccount::withoutSecrets() const {
    ManagedAccount out = *this;
    out.userPass.clear();
    out.accessToken.reset();
    return out;
}

} // namespace brakenvale
