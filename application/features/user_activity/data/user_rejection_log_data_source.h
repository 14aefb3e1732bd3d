#pragma once

#include "features/user_activity/domain/user_rejection_log.h"

namespace brakenvale {

class Api;
class ApiType;

// One profile's rejections of a range: every page of 100 while the server says more follow,
// ending on an empty page or at `kMaxPages` whatever it says; newest first. One failed page
// fails the read.
class UserRejectionLogDataSourceImpl : public UserRejectionLogRepository {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 200;

    UserRejectionLogDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<UserRejectionLog>>> getUserRejectionLogs(GetUserRejectionLogParams params) override;
    QCoro::Task<Result<QList<UserRejectionLog>>> readUserRejectionLogs(GetUserRejectionLogParams params,
                                                                       std::function<bool()> stillWanted) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
