#pragma once
// The one column description of the "Released PL" drill-down: today's trades behind a report
// row, shown as plain texts. It is the drill-down's own list, so a column added to the Trades
// book does not appear here unseen. Numbers have two decimals, "." and no grouping; times are
// local "dd/MM/yyyy | hh:mm:ss AM"; anything absent or blank is "-". Nothing sorts: the rows
// keep the order they were read in.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/trades/domain/trade.h"

namespace brakenvale {

struct RealisedPlLayout {
    bool admin = false;  // administrators see the order id and the location
    bool client = false; // a client's own columns
};

// The client's columns, or the back office's (the order id and the location for administrators
// only), in the Trades book's order.
TableColumnDescriptions<Trade> realisedPlColumns(RealisedPlLayout layout);

} // namespace brakenvale
