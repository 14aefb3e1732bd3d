/*
 * Reads a saved account from JSON, writes it back, and makes a copy with the secrets removed.
 * During a read, the text and integer fields go through one AccountRead, which notes the first
 * field that breaks its rule while the account goes on being filled. ManagedAccount::fromJson
 * looks at that note once, after the last field, so a half-valid account is never returned. The
 * ids and the logo go through shared helpers and leave no note.
 */
#include "features/auth/domain/managed_account.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <cmath>

namespace brakenvale {
namespace {

// The first field of the wrong kind of a read; the read goes on with the field's default and fails
// with this at its end.
class AccountRead {
public:
    explicit AccountRead(const QJsonObject& map) : m_map(map) {}

    // A missing key is refused as well, because an undefined value is not a string; empty text
    // passes.
    QString requiredText(const char* key) {
        const QJsonValue value = m_map.value(QLatin1String(key));
        if (!value.isString())
            refuse(key, "text", value);
        return value.toString();
    }
    // Missing and null both mean unset and are no error; a number or a boolean is refused.
    std::optional<QString> optionalText(const char* key) {
        const QJsonValue value = m_map.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            refuse(key, "text", value);
            return std::nullopt;
        }
        return value.toString();
    }
    // Needs a JSON number: digits inside a string are refused. The 0 given for a refused value is
    // discarded with the account.
    qint64 requiredInteger(const char* key) {
        const QJsonValue value = m_map.value(QLatin1String(key));
        const std::optional<qint64> whole = value.isDouble() ? checkedExactWholeNumber(value.toDouble()) : std::nullopt;
        if (!whole)
            refuse(key, "an integer", value);
        return whole.value_or(0);
    }
    const std::optional<QString>& refusal() const { return m_refusal; }

private:
    void refuse(const char* key, const char* expected, const QJsonValue& value) {
        // Later refusals are dropped, so the order of the reads in fromJson decides which field
        // the error names.
        if (!m_refusal)
            m_refusal = QStringLiteral("Saved account field \"%1\" must be %2 (got %3).")
                            .arg(QLatin1String(key), QLatin1String(expected), ApiJsonHelpers::typeName(value));
    }

    // Held by reference, so the map must outlive this reader.
    const QJsonObject& m_map;
    std::optional<QString> m_refusal;
};

} // namespace

Result<ManagedAccount> ManagedAccount::fromJson(const QJsonObject& map) {
    AccountRead read(map);
    ManagedAccount out;
    out.id = nullableStringIdFromJson(map.value(QLatin1String("id")));
    out.userName = read.requiredText("userName");
    out.userPass = read.requiredText("userPass");
    out.serverId = stringIdFromJson(map.value(QLatin1String("serverId")));
    out.displayName = read.optionalText("displayName");
    out.role = read.optionalText("role");
    out.accessToken = read.optionalText("accessToken");
    // The second key is tried when the first is missing or null, not when it is empty text. A
    // blank logo leaves serverLogo unset; " a.png " is stored as "a.png".
    QJsonValue logo = map.value(QLatin1String("serverLogo"));
    if (logo.isUndefined() || logo.isNull())
        logo = map.value(QLatin1String("server_logo"));
    const QString logoText = stringIdFromJson(logo).trimmed();
    if (!logoText.isEmpty())
        out.serverLogo = logoText;
    out.createdAt = read.requiredInteger("created_at");
    out.updatedAt = read.requiredInteger("updated_at");
    if (read.refusal())
        return UnknownFailure(*read.refusal());
    return out;
}

// Unset optional fields are left out rather than written as null. The password and token are
// included, so call withoutSecrets first where they must not appear.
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
    // Becomes empty text, which requiredText still accepts if the copy is written and read again.
    out.userPass.clear();
    out.accessToken.reset();
    return out;
}

} // namespace brakenvale
