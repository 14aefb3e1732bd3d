#pragma once

#include "core/usecases/use_case.h"
#include "features/users/domain/user_details.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

class UserDetailsRepository;

// One symbol group a user may trade, on one allowed exchange.
struct UserGroupSettings {
    QString id{}; // "<exchange id>-<group id>"
    qint64 exchangeId = 0;
    QString exchangeName{};
    qint64 groupId = 0;
    QString groupName{};
    bool isAllowed = true;
    std::optional<QDateTime> updatedAt{}; // the group's, else the exchange entry's
    bool operator==(const UserGroupSettings&) const = default;
};

// The row whose view action was used: the group whose quantity settings open next.
struct UserGroupSettingsSelection {
    qint64 exchangeId = 0;
    QString exchangeName{};
    qint64 groupId = 0;
    QString groupName{};
    static UserGroupSettingsSelection of(const UserGroupSettings& row) {
        return {row.exchangeId, row.exchangeName, row.groupId, row.groupName};
    }
    bool operator==(const UserGroupSettingsSelection&) const = default;
};

// One row per allowed group of each allowed exchange, in the permissions' order.
QList<UserGroupSettings> userGroupSettingsFromExchangeAllow(const QList<UserDetailsExchangeAllowEntry>& entries);

// The groups of a user, from the user's cached details (no request of its own).
class GetUserGroupSettings : public UseCase<QList<UserGroupSettings>, QString> {
public:
    explicit GetUserGroupSettings(std::shared_ptr<UserDetailsRepository> details) : m_details(std::move(details)) {}
    QCoro::Task<Result<QList<UserGroupSettings>>> operator()(QString userId) override;

private:
    std::shared_ptr<UserDetailsRepository> m_details;
};

} // namespace brakenvale
