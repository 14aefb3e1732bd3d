#pragma once

#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/positions/domain/position_live_pnl.h"

#include <functional>
#include <optional>

namespace brakenvale {

// The net positions table by role: a client's eleven columns beginning with the Buy/Sell
// action, everyone else's eleven ending with "OUR %" and "USER".
QList<ViewTableColumn> netPositionColumns(bool isClient);

// A number in the colour of `tone`: above 0 the positive colour, below 0 the negative one, 0
// the neutral text (the value shown keeps its own sign).
CellContent netPositionTonedCell(double value, double tone, std::optional<int> decimals = std::nullopt);

// One cell of a row, priced live from `book`: the order action of a client's row opens the
// ticket through `order` (sell for a long row), a staff row's drillable net quantity opens its
// open positions through `drill`.
CellContent netPositionCell(const NetPosition& row, const QString& columnId, const PositionQuoteBook& book,
                            bool isClient, const std::function<void(const NetPosition&, bool isSell)>& order,
                            const std::function<void(const NetPosition&)>& drill);
SortValue netPositionSortValue(const NetPosition& row, const QString& columnId, const PositionQuoteBook& book);

} // namespace brakenvale
