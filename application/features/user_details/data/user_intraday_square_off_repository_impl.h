#pragma once

#include "features/user_details/domain/user_intraday_square_off.h"
#include "features/users/domain/user_details.h"

#include <QJsonObject>

#include <memory>

namespace brakenvale {

class Api;
class ApiType;
class UserDetailsRepository;

struct UserIntradaySquareOffModel {
    // The objects of "data"."records" with an exchange id above 0 and a name, by name in upper
    // case; anything else gives no records.
    static QList<UserIntradaySquareOff> listFromApiRoot(const QJsonObject& root);
    static UserIntradaySquareOff fromApiRecord(const QJsonObject& record);
};

// GET and PUT "/users/{id}/exchange-intraday-square-off". A reply counts only when "success" is
// exactly true; the server's message, else the fallback of the call, is the failure.
class UserIntradaySquareOffDataSource {
public:
    UserIntradaySquareOffDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<QList<UserIntradaySquareOff>>> getUserIntradaySquareOff(QString userId);
    QCoro::Task<Result<QList<UserIntradaySquareOff>>>
    updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

class UserIntradaySquareOffRepositoryImpl final : public UserIntradaySquareOffRepository {
public:
    UserIntradaySquareOffRepositoryImpl(std::shared_ptr<UserIntradaySquareOffDataSource> remote,
                                        std::shared_ptr<UserDetailsRepository> details)
        : m_remote(std::move(remote)), m_details(std::move(details)) {}

    QCoro::Task<Result<QList<UserIntradaySquareOff>>> getUserIntradaySquareOff(QString userId) override;
    QCoro::Task<Result<QList<UserIntradaySquareOff>>>
    updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params) override;

private:
    std::shared_ptr<UserIntradaySquareOffDataSource> m_remote;
    std::shared_ptr<UserDetailsRepository> m_details;
};

} // namespace brakenvale
