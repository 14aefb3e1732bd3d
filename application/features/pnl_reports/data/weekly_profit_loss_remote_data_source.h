#pragma once

#include "core/network/api_response.h"
#include "features/pnl_reports/domain/weekly_profit_loss.h"

#include <QCoroTask>

#include <functional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/performance/weekly-summary": twenty users a page over fifteen weeks.
class WeeklyProfitLossRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const QString& groupBy, int page)>;
    WeeklyProfitLossRemoteDataSource(Get get, Url url);
    WeeklyProfitLossRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<WeeklyProfitLossPage>> getWeeklyProfitLossReport(QString groupBy, int page);

private:
    Get m_get;
    Url m_url;
};

} // namespace brakenvale
