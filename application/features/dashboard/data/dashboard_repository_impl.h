#pragma once

#include "features/dashboard/domain/dashboard_repository.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

namespace brakenvale {

class Api;
class ApiType;

// Readers of the dashboard's replies, exposed for tests. Each returns the value or a
// `ServerFailure` with the reply's message, else `fallback`.
namespace dashboard_readers {
Result<OrderStatusSummary> orderStatusSummary(const QJsonValue& body);
Result<WeeklyProgressSummary> weeklyProgress(const QJsonValue& body);
Result<QList<DashboardSymbolRecord>> symbolReport(const QJsonValue& body);
// The records of one "/admin/exchanges" page: those kept (not deleted, active, an id and a name)
// and how many the server sent.
struct ExchangePageRead {
    QList<DashboardExchange> kept;
    QList<int> keptSequence;
    int rawCount = 0;
    std::optional<bool> hasNextPage;
};
Result<ExchangePageRead> exchangePage(const QJsonValue& body);
} // namespace dashboard_readers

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
