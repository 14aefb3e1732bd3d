#pragma once
// The user-wise profit-and-loss report's one column description: what the table shows, sorts by
// and exports of each column. The report, its export and its tests read it; a column is added
// here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/pnl_reports/domain/user_wise_pnl.h"

#include <functional>

namespace brakenvale {

// What the cells read beyond the row: its live figures (MTM, net P&L, equity and free margin
// priced at the quotes held; none: all zero) and what its links open (the user's details).
struct UserWisePnlCells {
    std::function<UserWiseFigures(const UserWiseProfitAndLossReport&)> figures{};
    std::function<void(const UserWiseProfitAndLossReport&)> openUser{};
};

// Amounts with two places (credit whole), rounding zero to 0, never "-0.00"; the user name, MTM,
// REL.PL and CRD are links, net P&L bold by its sign; every column sorts by its value (the
// brokerage by its size).
TableColumnDescriptions<UserWiseProfitAndLossReport> userWisePnlColumns(UserWisePnlCells cells = {});

} // namespace brakenvale
