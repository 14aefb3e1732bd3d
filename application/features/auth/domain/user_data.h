#pragma once

#include "core/errors/result.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace brakenvale {

// The role part of the signed-in user's record; every role test of the session reads it.
struct UserRoleResponse {
    std::optional<bool> isClient{};
    std::optional<bool> isMaster{};
    std::optional<bool> isAdmin{};
    std::optional<bool> isSuperadmin{};
    std::optional<bool> isBroker{};
    std::optional<QString> role{};

    // Strict: each flag must be a boolean and "role" text when present (null reads as absent);
    // fails naming the first key of the wrong kind otherwise.
    static Result<UserRoleResponse> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    // Flags from a role text: upper-cased, "-" as "_", not trimmed; `role` keeps the text.
    static UserRoleResponse fromApiRole(const QString& role);
};

// One exchange the user may trade on.
struct ExchangeAllow {
    QString exchangeId{};
    QStringList groupId{};
    bool isTurnoverWise = false;
    bool isSymbolWise = false;

    // The two flags are required booleans; fails otherwise.
    static Result<ExchangeAllow> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

// The record of the signed-in user that the session keeps under "brakenvale_user_data". Only
// the ids, the names, the version label and the role part are read by the client; every other
// field of the server's user profile is carried through storage unchanged. Read strictly (ids
// leniently): a value of the wrong kind fails the whole read.
class UserData {
public:
    enum class Kind { integer, id, text, boolean, exchangeAllowList, anyList, textList, idList, roleResponse };
    struct Field {
        const char* key;
        Kind kind{};
    };
    // The 74 fields in declaration order, which is also the order toJson writes.
    static std::span<const Field> fields();

    UserData(std::optional<QString> name, std::optional<QString> profileId, std::optional<QString> userId,
             std::optional<QString> userName, std::optional<UserRoleResponse> role);

    // Fails naming the key of the first value of the wrong kind.
    static Result<UserData> fromJson(const QJsonObject& map);
    // All 74 keys; absent fields as null.
    QJsonObject toJson() const;

    UserData copyWith(std::optional<QString> userId = {}, std::optional<QString> profileId = {},
                      std::optional<QString> versionNo = {}) const;

    std::optional<QString> userId() const { return text("userId"); }
    std::optional<QString> profileId() const { return text("profileId"); }
    std::optional<QString> name() const { return text("name"); }
    std::optional<QString> userName() const { return text("userName"); }
    std::optional<QString> versionNo() const { return text("versionNo"); }
    const std::optional<UserRoleResponse>& userRoleResponse() const { return m_role; }

    // The read value of any field (integers truncated, ids as text, lists as read); null when
    // absent.
    QJsonValue value(const QString& key) const { return m_values.value(key); }

private:
    UserData() = default;
    std::optional<QString> text(const char* key) const;
    void setText(const char* key, const std::optional<QString>& value);

    QHash<QString, QJsonValue> m_values;
    std::optional<UserRoleResponse> m_role;
};

} // namespace brakenvale
