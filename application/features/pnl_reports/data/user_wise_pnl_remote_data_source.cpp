#include "features/pnl_reports/data/user_wise_pnl_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"

namespace brakenvale {

UserWisePnlRemoteDataSource::UserWisePnlRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

UserWisePnlRemoteDataSource::UserWisePnlRemoteDataSource(ApiType& api, const Api& endpoints)
    : UserWisePnlRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                  [&endpoints](const UserWisePnlQuery& query, int page) {
                                      return endpoints.reportsUsersPnl(query.from, page, query.profileId, query.to);
                                  }) {}

QCoro::Task<Result<UserWiseProfitAndLossPage>>
UserWisePnlRemoteDataSource::getUserWiseProfitAndLossReport(UserWisePnlQuery query, int page) {
    auto request = m_get(m_url(query, page));
    const ApiResponse reply = co_await request;
    Result<UserWiseProfitAndLossPage> read = UserWiseProfitAndLossRules::readReply(reply.data);
    co_return read;
}

} // namespace brakenvale
