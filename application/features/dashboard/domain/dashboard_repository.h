/*
 * Sets the boundary between the dashboard's use cases and whatever fetches its data. Each use case
 * is an alias that binds one dashboard_calls function to a parameter struct; the function spreads
 * the struct's fields over the arguments of one virtual method. The methods return coroutine
 * tasks, so a result is there only once the task has been awaited.
 */
#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "features/dashboard/domain/dashboard_types.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale {

// The dashboard's four read-only requests; every failure is a value.
class DashboardRepository {
public:
    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    virtual ~DashboardRepository() = default;
    // Parameters are taken by value throughout: an implementation may be a coroutine that is still
    // running after the caller's arguments are gone, and references would then dangle.
    virtual QCoro::Task<Result<OrderStatusSummary>>
    getOrderStatusSummary(std::optional<QString> exchangeIds, QString period, std::optional<qint64> profileId) = 0;
    // The two dates are both QString with the profile between them; swapping them would compile.
    virtual QCoro::Task<Result<WeeklyProgressSummary>> getWeeklyProgress(std::optional<QString> exchangeIds,
                                                                         QString from, std::optional<qint64> profileId,
                                                                         QString to) = 0;
    virtual QCoro::Task<Result<QList<DashboardSymbolRecord>>>
    getSymbolReport(std::optional<QString> exchangeIds, std::optional<qint64> profileId, int top) = 0;
    virtual QCoro::Task<Result<QList<DashboardExchange>>> getExchanges() = 0;
};

// The calls of the dashboard's use cases: each request's fields as the repository takes them.
namespace dashboard_calls {
// A free function because its address is a template argument of the use case below; its parameter
// type must match the one named there.
inline QCoro::Task<Result<OrderStatusSummary>> orderStatusSummary(DashboardRepository& r,
                                                                  GetOrderStatusSummaryParams p) {
    return r.getOrderStatusSummary(p.exchangeIds, p.period, p.profileId);
}
inline QCoro::Task<Result<WeeklyProgressSummary>> weeklyProgress(DashboardRepository& r,
                                                                 GetDashboardWeeklyProgressParams p) {
    // The argument order differs from the field order of the struct, so the fields are passed by
    // name.
    return r.getWeeklyProgress(p.exchangeIds, p.from, p.profileId, p.to);
}
inline QCoro::Task<Result<QList<DashboardSymbolRecord>>> symbolReport(DashboardRepository& r,
                                                                      GetDashboardSymbolReportParams p) {
    return r.getSymbolReport(p.exchangeIds, p.profileId, p.top);
}
// The unnamed parameter carries nothing and only gives this call the same shape as the others.
inline QCoro::Task<Result<QList<DashboardExchange>>> exchanges(DashboardRepository& r, NoParams) {
    return r.getExchanges();
}
} // namespace dashboard_calls

using GetOrderStatusSummaryUseCase =
    RepositoryCallUseCase<DashboardRepository, OrderStatusSummary, GetOrderStatusSummaryParams,
                          &dashboard_calls::orderStatusSummary>;
using GetDashboardWeeklyProgressUseCase =
    RepositoryCallUseCase<DashboardRepository, WeeklyProgressSummary, GetDashboardWeeklyProgressParams,
                          &dashboard_calls::weeklyProgress>;
using GetDashboardSymbolReportUseCase =
    RepositoryCallUseCase<DashboardRepository, QList<DashboardSymbolRecord>, GetDashboardSymbolReportParams,
                          &dashboard_calls::symbolReport>;
using GetDashboardExchangesUseCase =
    RepositoryCallUseCase<DashboardRepository, QList<DashboardExchange>, NoParams, &dashboard_calls::exchanges>;

} // namespace brakenvale
