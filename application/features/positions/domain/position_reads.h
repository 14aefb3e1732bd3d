#pragma once

#include "core/errors/result.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// The positions reads other features build on (the user details' positions tab): one page of
// open positions, the account summary and the net summary of the tree under a profile. Failures
// carry the server's message or the reads' own.
class PositionReads {
public:
    virtual ~PositionReads() = default;
    virtual QCoro::Task<Result<PositionsPage>> fetchPositions(GetPositionsParams params) = 0;
    virtual QCoro::Task<Result<PositionSummary>> fetchPositionSummary(std::optional<qint64> profileId = std::nullopt,
                                                                      QString username = {}) = 0;
    // The net summary of the positions under `parentProfileId`, without the shared user filter.
    virtual QCoro::Task<Result<PositionsNetSummary>> fetchNetSummaryUnder(qint64 parentProfileId) = 0;
};

// One user's open positions as net-position rows, page by page (bounded; a page short of the
// page size is the last): what a screen acting for that user shows of its position in a symbol.
// The user by profile id, else by user name; neither: the caller's own.
QCoro::Task<Result<QList<NetPosition>>> readOpenPositionsOf(std::shared_ptr<PositionReads> reads,
                                                            std::optional<qint64> profileId, QString userName = {});

} // namespace brakenvale
