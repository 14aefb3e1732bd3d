#pragma once

#include "features/user_details/data/user_exchange_position_limit_records.h"
#include "features/user_details/domain/user_exchange_position_limits.h"
#include "features/users/domain/user_details.h"

#include <QJsonObject>

#include <memory>

namespace brakenvale {

class Api;
class ApiType;
class UserDetailsRepository;

// GET and PUT "/users/{id}/exchange-position-limits". A reply counts only when "success" is
// exactly true; the server's message, else the fallback of the call, is the failure.
class UserExchangeWisePositionLimitDataSource {
public:
    UserExchangeWisePositionLimitDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>> getUserExchangeWisePositionLimit(QString userId);
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
    updateUserExchangeWisePositionLimit(UpdateUserExchangeWisePositionLimitParams params);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

class UserExchangeWisePositionLimitRepositoryImpl final : public UserExchangeWisePositionLimitRepository {
public:
    UserExchangeWisePositionLimitRepositoryImpl(std::shared_ptr<UserExchangeWisePositionLimitDataSource> remote,
                                                std::shared_ptr<UserDetailsRepository> details)
        : m_remote(std::move(remote)), m_details(std::move(details)) {}

    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>> getUserExchangeWisePositionLimit(QString userId) override;
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
    updateUserExchangeWisePositionLimit(UpdateUserExchangeWisePositionLimitParams params) override;

    // Unnamed records take the permissions' name of their exchange; then only the allowed
    // exchanges stay (every record when the user has no permissions at all).
    static QList<UserExchangeWisePositionLimit> mapAndFilter(QList<UserExchangeWisePositionLimit> records,
                                                             const QList<UserDetailsExchangeAllowEntry>& allow);

private:
    std::shared_ptr<UserExchangeWisePositionLimitDataSource> m_remote;
    std::shared_ptr<UserDetailsRepository> m_details;
};

} // namespace brakenvale
