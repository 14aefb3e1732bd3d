#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/trade_log_repository.h"
#include "features/audit_reports/domain/trade_logs_records.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One page (20) of GET "/admin/trade-logs". An exchange the filter source knows is sent by its
// id, any other by name. Failures read "Failed to fetch trade logs (<status>).", the server's
// message or "Failed to fetch trade logs.", and "Failed to fetch trade logs: <reason>".
class TradeLogRemoteDataSource final : public TradeLogRepository {
public:
    using ExchangeIdLookup = std::function<QCoro::Task<Result<std::optional<qint64>>>(QString name)>;

    TradeLogRemoteDataSource(ApiType& api, const Api& endpoints, ExchangeIdLookup exchangeId)
        : m_api(api), m_endpoints(endpoints), m_exchangeId(std::move(exchangeId)) {}

    QCoro::Task<Result<TradeLogPage>> getTradeLogs(TradeLogQuery query) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    ExchangeIdLookup m_exchangeId;
};

} // namespace brakenvale
