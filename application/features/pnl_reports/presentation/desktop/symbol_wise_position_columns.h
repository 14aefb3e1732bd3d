#pragma once
// The symbol-wise position report's one column description: what the table shows, sorts by and
// exports of each column. The report, its export and its tests read it; a column is added here
// only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/pnl_reports/domain/symbol_wise_position_report.h"

#include <functional>

namespace brakenvale {

// What the cells read beyond the row: its live figures (CMP, M2M and our share priced at the
// quotes held; none: all zero) and what N.QTY opens (the row's open positions).
struct SymbolWisePositionCells {
    std::function<SymbolWisePositionFigures(const SymbolWisePositionReport&)> figures{};
    std::function<void(const SymbolWisePositionReport&)> openPositions{};
};

// The exchange and symbol, the net quantity (a link), the shares, lots, prices and brokerage (its
// sign kept) and the live figures; a whole value bare, any other with two places, never "-0.00".
// OUR % for every role but a client. Every column sorts by its value.
TableColumnDescriptions<SymbolWisePositionReport> symbolWisePositionColumns(bool client,
                                                                            SymbolWisePositionCells cells = {});

} // namespace brakenvale
