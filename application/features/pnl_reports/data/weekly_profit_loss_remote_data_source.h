/*
 * Ties the shared one-GET source to the weekly profit-and-loss page, asked for by a grouping text
 * and a page number.
 */
#pragma once

#include "core/network/one_get_source.h"
#include "features/pnl_reports/domain/weekly_profit_loss.h"

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/performance/weekly-summary": twenty users a page over fifteen weeks.
class WeeklyProfitLossRemoteDataSource : public OneGetSource<WeeklyProfitLossPage, QString, int> {
public:
    WeeklyProfitLossRemoteDataSource(Get get, Url url);
    // The two objects are kept by reference and must outlive this one.
    WeeklyProfitLossRemoteDataSource(ApiType& api, const Api& endpoints);

    // Passes the grouping on unchecked and returns fetch's own task.
    QCoro::Task<Result<WeeklyProfitLossPage>> getWeeklyProfitLossReport(QString groupBy, int page) {
        return fetch(std::move(groupBy), page);
    }
};

} // namespace brakenvale
