/*
 * Ties the shared one-GET source to the user-wise profit-and-loss page, its query and a page
 * number.
 */
#pragma once

#include "core/network/one_get_source.h"
#include "features/pnl_reports/domain/user_wise_pnl.h"

#include <optional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/users/pnl", 100 a page.
class UserWisePnlRemoteDataSource : public OneGetSource<UserWiseProfitAndLossPage, UserWisePnlQuery, int> {
public:
    UserWisePnlRemoteDataSource(Get get, Url url);
    // The two objects are kept by reference and must outlive this one.
    UserWisePnlRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<UserWiseProfitAndLossPage>> getUserWiseProfitAndLossReport(UserWisePnlQuery query, int page) {
        // Not a coroutine itself: it hands back the task that fetch makes.
        return fetch(std::move(query), page);
    }
};

} // namespace brakenvale
