#pragma once

#include "core/errors/result.h"
#include "features/dashboard/domain/dashboard_types.h"

#include <QJsonValue>
#include <QList>

#include <optional>

namespace brakenvale {

// Readers of the dashboard's replies, exposed for tests. Each returns the value or a
// `ServerFailure` with the reply's message, else `fallback`.
namespace dashboard_readers {

inline constexpr QLatin1StringView kExchangesFailed{"Failed to fetch exchanges."};

Result<OrderStatusSummary> orderStatusSummary(const QJsonValue& body);
Result<WeeklyProgressSummary> weeklyProgress(const QJsonValue& body);
Result<QList<DashboardSymbolRecord>> symbolReport(const QJsonValue& body);
// The records of one "/admin/exchanges" page: those kept (not deleted, active, an id and a name)
// and how many the server sent.
struct ExchangePageRead {
    QList<DashboardExchange> kept{};
    QList<int> keptSequence{};
    int rawCount = 0;
    std::optional<bool> hasNextPage{};
};
Result<ExchangePageRead> exchangePage(const QJsonValue& body);
} // namespace dashboard_readers

} // namespace brakenvale
