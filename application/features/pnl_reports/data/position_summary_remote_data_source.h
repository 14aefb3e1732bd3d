#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "features/pnl_reports/domain/position_summary_reports.h"
#include "features/pnl_reports/domain/symbol_wise_position_report.h"

#include <QCoroTask>

#include <functional>

namespace brakenvale {

struct SymbolTradeLog;

class ApiType;
class Api;

// Reads "/reports/positions/summary" grouped by symbol or by exchange, with the pending carry.
class PositionSummaryRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(PositionSummaryGroup, const SymbolWisePLQuery&)>;
    PositionSummaryRemoteDataSource(Get get, Url url);
    PositionSummaryRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<PositionSummaryPLResult>> getSymbolWisePLReport(SymbolWisePLQuery query);
    QCoro::Task<Result<PositionSummaryPLResult>> getExchangeWisePLReport();
    // The trades of a symbol: the server offers no such list, so the read fails with "Symbol
    // trade log not available." and asks nothing.
    QCoro::Task<Result<QList<SymbolTradeLog>>> getSymbolTradeLog();

    // The reply read: a JSON object whose "success" is true with a "data" object ("summary",
    // "records"; entries that are not objects skipped), else the server's message or the
    // report's own failure texts.
    static Result<PositionSummaryPLResult> readReply(PositionSummaryGroup group, const QJsonValue& body);

private:
    Get m_get;
    Url m_url;
};

// Reads the open net summary ("/positions/net-summary?status=open", the ids above 0, the pending
// carry) and keeps the rows of the names asked for.
class SymbolWisePositionRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(std::optional<qint64> exchangeId, std::optional<qint64> symbolId)>;
    SymbolWisePositionRemoteDataSource(Get get, Url url);
    SymbolWisePositionRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<QList<SymbolWisePositionReport>>> getSymbolWisePositionReport(SymbolWisePositionQuery query);

    // A JSON object; "success" true reads "data"."records" (none when either is missing), else
    // the server's message or "Failed to fetch symbol wise position report.".
    static Result<QList<SymbolWisePositionReport>> readReply(const QJsonValue& body);

private:
    Get m_get;
    Url m_url;
};

} // namespace brakenvale
