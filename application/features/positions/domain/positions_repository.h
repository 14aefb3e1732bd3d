#pragma once

#include "core/errors/result.h"
#include "features/positions/domain/margin_history.h"
#include "features/positions/domain/position_reads.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// Everything the positions screens and their holders ask of the server: the shared reads, the
// net positions of the book with their header totals, one profile's open positions, the margin
// history and the square-off and roll-over requests. The data layer implements it; screens and
// holders see only this.
class PositionsRepository : public PositionReads {
public:
    // The net summary of the positions in reach, narrowed by exchange, profile, symbol and user
    // name; `applySessionProfile` adds the shared user filter's choice when none is given.
    virtual QCoro::Task<Result<PositionsNetSummary>> fetchNetSummary(bool applySessionProfile,
                                                                     std::optional<qint64> exchangeId = std::nullopt,
                                                                     std::optional<qint64> profileId = std::nullopt,
                                                                     std::optional<qint64> symbolId = std::nullopt,
                                                                     QString username = {}) = 0;
    // A client's own open positions, or the net summary for everyone else, with the header totals.
    virtual QCoro::Task<Result<NetPositionsResult>> getNetPositions(bool isClient) = 0;
    // As above, a client's positions read page by page while `stillWanted` (asked after every
    // page) answers true; once it answers false the read ends with the cancelled failure and asks
    // for no further page.
    virtual QCoro::Task<Result<NetPositionsResult>> readNetPositions(bool isClient, std::function<bool()>) {
        return getNetPositions(isClient);
    }
    // Every open position of one profile as net-position rows; any failed page fails the read.
    virtual QCoro::Task<Result<QList<NetPosition>>> fetchClientPositions(qint64 profileId) = 0;
    // Closes the positions by id, else those the filter ("profit", "loss") names.
    virtual QCoro::Task<Result<BulkClosePositionsResult>> closePositions(QList<qint64> positionIds,
                                                                         std::optional<QString> squareOffFilter) = 0;
    virtual QCoro::Task<Result<BulkRolloverPositionsResult>> rolloverPositions(QList<qint64> positionIds) = 0;
    // One page of the signed-in account's margin movements; blank filters are none.
    virtual QCoro::Task<Result<MarginHistoryPage>> fetchMarginHistory(QString exchange, int page, QString symbol) = 0;
};

} // namespace brakenvale
