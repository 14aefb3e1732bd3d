#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

// A saved account: one row of the saved-accounts table per user name and server id. The
// password and the access token are secrets that the database helper keeps in the credential
// store; they are read only when an operation needs them and never reach the session state.
struct ManagedAccount {
    std::optional<QString> id{};
    QString userName{};
    QString userPass{};
    QString serverId{};
    std::optional<QString> displayName{};
    std::optional<QString> role{};
    std::optional<QString> accessToken{};
    std::optional<QString> serverLogo{};
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    // Fails naming the first field of the wrong kind.
    static Result<ManagedAccount> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;

    // The account as screens may see it: no password, no token.
    ManagedAccount withoutSecrets() const;

    bool operator==(const ManagedAccount&) const = default;
};

} // namespace brakenvale
