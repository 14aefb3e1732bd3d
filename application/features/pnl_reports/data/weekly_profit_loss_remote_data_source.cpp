/*
 * Gives the shared one-GET source its address builder and reader for the weekly profit-and-loss
 * report, where a grouping text stands in place of a query object.
 */
#include "features/pnl_reports/data/weekly_profit_loss_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

namespace brakenvale {

// The rules get the reply's status as well as its body, so both must be passed on.
WeeklyProfitLossRemoteDataSource::WeeklyProfitLossRemoteDataSource(Get get, Url url)
    : OneGetSource(std::move(get), std::move(url), [](const ApiResponse& reply, const QString&, const int&) {
          return WeeklyProfitLossRules::readReply(reply.status(), reply.data);
      }) {}

// Holds api and endpoints by reference, so both must outlive the source.
WeeklyProfitLossRemoteDataSource::WeeklyProfitLossRemoteDataSource(ApiType& api, const Api& endpoints)
    : WeeklyProfitLossRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                       [&endpoints](const QString& groupBy, int page) {
                                           return PnlReportsEndpoints(endpoints).reportsWeeklyPerformanceSummary(
                                               groupBy, page);
                                       }) {}

} // namespace brakenvale
