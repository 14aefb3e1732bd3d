#pragma once

#include "core/errors/result.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class PositionsRepository;

// One user's header totals for the open period (its closed legs too), as a read for that user
// gave them.
struct NetPositionUserTotals {
    QString userName{};
    double realised = 0;
    double brokerage = 0;
    bool operator==(const NetPositionUserTotals&) const = default;
};

// What one read of the net positions book gives: the rows with the header totals, the account
// summary and, for staff choosing one user, that user's own header totals.
struct NetPositionBookRead {
    Result<NetPositionsResult> result = ServerFailure(QString());
    std::optional<PositionSummary> summary{};
    std::optional<NetPositionUserTotals> userTotals{};
};

// Reads the book: a client's own open positions or the net summary in reach, with the account
// summary, and the chosen user's totals when staff choose one. The rows' failure is the read's;
// a failed summary or totals read leaves that part out. `positions` must outlive the read. A
// client's rows go on page by page only while `stillWanted` (when given) answers true.
QCoro::Task<NetPositionBookRead> readNetPositionBook(PositionsRepository* positions, bool isClient,
                                                     std::optional<QString> chosenUser,
                                                     std::function<bool()> stillWanted);

} // namespace brakenvale
