/*
 * Gives the shared one-GET source what it needs for the user-wise profit-and-loss report: the
 * query's bounds, its profile id and the page make the address, and the domain rules read the
 * reply.
 */
#include "features/pnl_reports/data/user_wise_pnl_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

namespace brakenvale {

// Reading depends on the reply's body alone; the query and page are ignored here.
UserWisePnlRemoteDataSource::UserWisePnlRemoteDataSource(Get get, Url url)
    : OneGetSource(std::move(get), std::move(url), [](const ApiResponse& reply, const UserWisePnlQuery&, const int&) {
          return UserWiseProfitAndLossRules::readReply(reply.data);
      }) {}

// Holds api and endpoints by reference, so both must outlive the source.
UserWisePnlRemoteDataSource::UserWisePnlRemoteDataSource(ApiType& api, const Api& endpoints)
    : UserWisePnlRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                  [&endpoints](const UserWisePnlQuery& query, int page) {
                                      return PnlReportsEndpoints(endpoints).reportsUsersPnl(query.from, page,
                                                                                            query.profileId, query.to);
                                  }) {}

} // namespace brakenvale
