#pragma once
// The deleted trades book's one column description: what the table shows, sorts by and
// exports of each column. The book, its export and its tests read it; a column is added here
// only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/deleted_trades/domain/deleted_trade.h"

namespace brakenvale {

// The table's 21 columns, "LOCATION" for administrator sessions only. Numbers and times sort
// by value (a missing deletion time as the epoch's start), every other column by the text it
// shows; an export writes what the cells show.
TableColumnDescriptions<DeletedTrade> deletedTradesColumns(bool administrator);

} // namespace brakenvale
