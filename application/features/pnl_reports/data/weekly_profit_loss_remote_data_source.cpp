#include "features/pnl_reports/data/weekly_profit_loss_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"

namespace brakenvale {

WeeklyProfitLossRemoteDataSource::WeeklyProfitLossRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

WeeklyProfitLossRemoteDataSource::WeeklyProfitLossRemoteDataSource(ApiType& api, const Api& endpoints)
    : WeeklyProfitLossRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                       [&endpoints](const QString& groupBy, int page) {
                                           return endpoints.reportsWeeklyPerformanceSummary(groupBy, page);
                                       }) {}

QCoro::Task<Result<WeeklyProfitLossPage>> WeeklyProfitLossRemoteDataSource::getWeeklyProfitLossReport(QString groupBy,
                                                                                                      int page) {
    auto request = m_get(m_url(groupBy, page));
    const ApiResponse reply = co_await request;
    Result<WeeklyProfitLossPage> read = WeeklyProfitLossRules::readReply(reply.status(), reply.data);
    co_return read;
}

} // namespace brakenvale
