#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "core/state/shared_outcome.h"
#include "features/positions/domain/margin_history.h"
#include "features/positions/domain/position_records.h"
#include "features/positions/domain/positions_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// What the client reads of the session: the shared user filter's choice and the like.
struct PositionsClientScope {
    // The profile of the user chosen in the shared user filter (none when nobody is).
    std::function<std::optional<qint64>()> selectedProfileId = [] { return std::optional<qint64>(); };
    // "X-Device-Id" and "X-Device-Type" of this device.
    std::function<ApiHeaders()> deviceHeaders = [] { return ApiHeaders(); };
};

// The positions reads and the square-off and roll-over requests over the REST client, and the
// net positions of the net positions screen (a client's own open positions, or the server's net
// summary for everyone else) with their header totals.
class PositionsRemoteDataSourceImpl : public PositionsRepository {
public:
    using Scope = PositionsClientScope;
    static constexpr int kOpenPositionsPageSize = 100;
    // A server that never sends a short page still ends: no client holds more open positions.
    static constexpr int kOpenPositionsPageCap = 200;

    PositionsRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Scope scope = {});

    QCoro::Task<Result<PositionsPage>> fetchPositions(GetPositionsParams params) override;
    QCoro::Task<Result<PositionSummary>> fetchPositionSummary(std::optional<qint64> profileId = std::nullopt,
                                                              QString username = {}) override;
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummaryUnder(qint64 parentProfileId) override;
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummary(bool applySessionProfile,
                                                             std::optional<qint64> exchangeId = std::nullopt,
                                                             std::optional<qint64> profileId = std::nullopt,
                                                             std::optional<qint64> symbolId = std::nullopt,
                                                             QString username = {}) override;
    // A client's own open positions, or the net summary for everyone else, with the header totals.
    QCoro::Task<Result<NetPositionsResult>> getNetPositions(bool isClient) override;
    QCoro::Task<Result<NetPositionsResult>> readNetPositions(bool isClient, std::function<bool()> stillWanted) override;
    // Every open position of one profile as net-position rows, in pages of 100 until a short
    // page (at most the page cap); any failed page fails the whole read.
    QCoro::Task<Result<QList<NetPosition>>> fetchClientPositions(qint64 profileId) override;
    QCoro::Task<Result<BulkClosePositionsResult>> closePositions(QList<qint64> positionIds,
                                                                 std::optional<QString> squareOffFilter) override;
    QCoro::Task<Result<BulkRolloverPositionsResult>> rolloverPositions(QList<qint64> positionIds) override;
    // One page (20 rows) of the signed-in account's margin movements; blank filters are none.
    QCoro::Task<Result<MarginHistoryPage>> fetchMarginHistory(QString exchange, int page, QString symbol) override;

    // The body of a square-off: the ids, else the trimmed filter; none when neither is given.
    static std::optional<QJsonObject> closeBody(const QList<qint64>& positionIds,
                                                const std::optional<QString>& squareOffFilter);

    // One summary request in flight per user name and profile, which later callers share.
    using SharedSummary = SharedOutcome<Result<PositionSummary>>;

private:
    QCoro::Task<Result<NetPositionsResult>> allOpenPositions(std::function<bool()> stillWanted);
    QCoro::Task<Result<NetPositionsResult>> netSummary();

    ApiType& m_api;
    const Api& m_endpoints;
    Scope m_scope;
    QHash<QString, std::shared_ptr<SharedSummary>> m_summaries;
    // Gone with the data source: a reply that resumes a read afterwards touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale
