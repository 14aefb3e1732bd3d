#pragma once
// The profit-and-loss report's one column description: what the table shows, sorts by and
// exports of each column, on the page and in a child master's details. The report, its export
// (priced on a worker against the export's snapshot of the market) and its tests read it; a
// column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/pnl_reports/domain/pnl_report_records.h"

#include <functional>

namespace brakenvale {

// What the cells read beyond the row: its live figures (priced at the quotes held; none: all
// zero) and what its links open ("VIEW": a master's details; the name: the user's details).
struct ProfitAndLossCells {
    std::function<ProfitAndLossFigures(const ProfitAndLossReport&)> figures{};
    std::function<void(const ProfitAndLossReport&)> openDetails{};
    std::function<void(const ProfitAndLossReport&)> openUser{};
};

// "VIEW" (`viewColumn`; a master row's link, on screen only), the name with its role's badge,
// the shares, brokerages and the live figures with two places, never "-0.00", the up-level
// figure with `upperNet`. Every column but "VIEW" sorts by its value.
TableColumnDescriptions<ProfitAndLossReport> profitAndLossColumns(bool viewColumn, bool upperNet,
                                                                  ProfitAndLossCells cells = {});

} // namespace brakenvale
