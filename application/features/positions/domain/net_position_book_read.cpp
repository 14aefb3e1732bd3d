#include "features/positions/domain/net_position_book_read.h"

#include "features/positions/domain/positions_repository.h"

namespace brakenvale {

QCoro::Task<NetPositionBookRead> readNetPositionBook(PositionsRepository* positions, bool isClient,
                                                     std::optional<QString> chosenUser,
                                                     std::function<bool()> stillWanted) {
    auto read = positions->readNetPositions(isClient, std::move(stillWanted));
    auto summaryRead = positions->fetchPositionSummary();
    NetPositionBookRead out;
    // Staff choosing one user: that user's own header totals, its closed legs' realised P&L and
    // brokerage too (the rows hold its open legs only).
    if (!isClient && chosenUser) {
        GetPositionsParams params;
        params.pageSize = 1;
        params.username = *chosenUser;
        auto totalsRead = positions->fetchPositions(params);
        if (Result<PositionsPage> totals = co_await totalsRead)
            out.userTotals =
                NetPositionUserTotals{*chosenUser, totals.value().totalRealisedPnl, totals.value().totalBrokerage};
    }
    out.result = co_await read;
    Result<PositionSummary> summary = co_await summaryRead;
    if (summary)
        out.summary = summary.value();
    co_return out;
}

} // namespace brakenvale
