#pragma once

#include "features/dashboard/data/dashboard_replies.h"
#include "features/dashboard/domain/dashboard_repository.h"

#include <QObject>

namespace brakenvale {

class Api;
class ApiType;

// The dashboard's requests over the request layer. The reply's "success" must be the JSON
// boolean true; a transport failure ends in the operation's fixed text. All exchange pages are
// read through the paged-list loader while a page held 100 records as sent (inactive ones
// included) or the server says a next page follows, up to 50 pages; a failed page fails the
// whole list.
class DashboardRepositoryImpl final : public QObject, public DashboardRepository {
    Q_OBJECT
public:
    static constexpr int kExchangePageSize = 100;
    static constexpr int kExchangePageCap = 50;

    DashboardRepositoryImpl(ApiType& api, const Api& endpoints, QObject* parent = nullptr);

    QCoro::Task<Result<OrderStatusSummary>> getOrderStatusSummary(std::optional<QString> exchangeIds, QString period,
                                                                  std::optional<qint64> profileId) override;
    QCoro::Task<Result<WeeklyProgressSummary>> getWeeklyProgress(std::optional<QString> exchangeIds, QString from,
                                                                 std::optional<qint64> profileId, QString to) override;
    QCoro::Task<Result<QList<DashboardSymbolRecord>>>
    getSymbolReport(std::optional<QString> exchangeIds, std::optional<qint64> profileId, int top) override;
    QCoro::Task<Result<QList<DashboardExchange>>> getExchanges() override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
