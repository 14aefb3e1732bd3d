#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"
#include "features/dashboard/domain/dashboard_types.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale {

// The dashboard's four read-only requests; every failure is a value.
class DashboardRepository {
public:
    virtual ~DashboardRepository() = default;
    virtual QCoro::Task<Result<OrderStatusSummary>>
    getOrderStatusSummary(std::optional<QString> exchangeIds, QString period, std::optional<qint64> profileId) = 0;
    virtual QCoro::Task<Result<WeeklyProgressSummary>> getWeeklyProgress(std::optional<QString> exchangeIds,
                                                                         QString from, std::optional<qint64> profileId,
                                                                         QString to) = 0;
    virtual QCoro::Task<Result<QList<DashboardSymbolRecord>>>
    getSymbolReport(std::optional<QString> exchangeIds, std::optional<qint64> profileId, int top) = 0;
    virtual QCoro::Task<Result<QList<DashboardExchange>>> getExchanges() = 0;
};

class GetOrderStatusSummaryUseCase : public UseCase<OrderStatusSummary, GetOrderStatusSummaryParams> {
public:
    explicit GetOrderStatusSummaryUseCase(std::shared_ptr<DashboardRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<OrderStatusSummary>> operator()(GetOrderStatusSummaryParams params) override;

private:
    std::shared_ptr<DashboardRepository> m_repository;
};

class GetDashboardWeeklyProgressUseCase : public UseCase<WeeklyProgressSummary, GetDashboardWeeklyProgressParams> {
public:
    explicit GetDashboardWeeklyProgressUseCase(std::shared_ptr<DashboardRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<WeeklyProgressSummary>> operator()(GetDashboardWeeklyProgressParams params) override;

private:
    std::shared_ptr<DashboardRepository> m_repository;
};

class GetDashboardSymbolReportUseCase : public UseCase<QList<DashboardSymbolRecord>, GetDashboardSymbolReportParams> {
public:
    explicit GetDashboardSymbolReportUseCase(std::shared_ptr<DashboardRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<DashboardSymbolRecord>>> operator()(GetDashboardSymbolReportParams params) override;

private:
    std::shared_ptr<DashboardRepository> m_repository;
};

class GetDashboardExchangesUseCase : public UseCase<QList<DashboardExchange>, NoParams> {
public:
    explicit GetDashboardExchangesUseCase(std::shared_ptr<DashboardRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<DashboardExchange>>> operator()(NoParams params) override;

private:
    std::shared_ptr<DashboardRepository> m_repository;
};

} // namespace brakenvale
