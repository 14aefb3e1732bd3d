#include "features/dashboard/domain/dashboard_repository.h"

namespace brakenvale {

QString DashboardSymbolRecord::displayName() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

QCoro::Task<Result<OrderStatusSummary>> GetOrderStatusSummaryUseCase::operator()(GetOrderStatusSummaryParams params) {
    return m_repository->getOrderStatusSummary(params.exchangeIds, params.period, params.profileId);
}

QCoro::Task<Result<WeeklyProgressSummary>>
GetDashboardWeeklyProgressUseCase::operator()(GetDashboardWeeklyProgressParams params) {
    return m_repository->getWeeklyProgress(params.exchangeIds, params.from, params.profileId, params.to);
}

QCoro::Task<Result<QList<DashboardSymbolRecord>>>
GetDashboardSymbolReportUseCase::operator()(GetDashboardSymbolReportParams params) {
    return m_repository->getSymbolReport(params.exchangeIds, params.profileId, params.top);
}

QCoro::Task<Result<QList<DashboardExchange>>> GetDashboardExchangesUseCase::operator()(NoParams) {
    return m_repository->getExchanges();
}

} // namespace brakenvale
