#pragma once

#include <QString>

namespace brakenvale {

// Whose wizard a record is: a record is given back only to the same user on the same server
// and API environment.
struct CreateUserDraftOfflineOwner {
    QString userId{};
    QString serverId{};
    QString apiEnvironment{};
    bool operator==(const CreateUserDraftOfflineOwner&) const = default;
};

} // namespace brakenvale
