#pragma once
// The symbol-wise and exchange-wise profit-and-loss reports' one column description: what the
// table shows, sorts by and exports of each column, by group and role. The reports, their
// exports and their tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/pnl_reports/domain/position_summary_reports.h"

#include <functional>

namespace brakenvale {

// What the cells read beyond the row: its live figures (priced at the quotes held; none: all
// zero) and what its links open (the realised P&L's trades, the M2M's net positions).
struct PositionSummaryCells {
    std::function<PositionSummaryFigures(const PositionSummaryPLRow&)> figures{};
    std::function<void(const PositionSummaryPLRow&)> openRealised{};
    std::function<void(const PositionSummaryPLRow&)> openM2m{};
};

// The exchange (and the symbol, by symbol), the realised P&L and M2M as links, the brokerage and
// net, and for every role but a client the house's shares; amounts with two places, coloured by
// sign, never "-0.00". Every column sorts by its value.
TableColumnDescriptions<PositionSummaryPLRow> positionSummaryColumns(PositionSummaryGroup group, bool client,
                                                                     PositionSummaryCells cells = {});

} // namespace brakenvale
