#pragma once
// The "Used Margin" table's one column description: what each column of a margin movement
// shows. The screen and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/positions/domain/margin_history.h"

namespace brakenvale {

// "DATE/TIME" (the server's text, else the creation time), "EXCH", "SYMBOL", and "QTY" and
// "USED MARGIN" with two places. The table keeps the server's order.
TableColumnDescriptions<MarginHistory> marginHistoryColumns();

} // namespace brakenvale
