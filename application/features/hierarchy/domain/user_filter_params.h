#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// What a filtered user list asks for: with a filter type, the users of that filter (and role
// filter); else the users of a user type's role, from the administrators' list or the plain
// one; else masters and clients. Any status but "active" asks for inactive users.
struct UserFilterParams {
    std::optional<QString> userType{};
    QString status{};
    bool useAdminEndpoint = false;
    std::optional<qint64> profileId{};
    std::optional<QString> filterType{};
    std::optional<QString> filterByRole{};
    bool operator==(const UserFilterParams&) const = default;
};

} // namespace brakenvale
