#pragma once
// The pending orders book's one column description: what the table shows, sorts by and exports
// of each column, for a client's layout and the staff's. The book, its export, the bulk cancel's
// table and the tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/positions/domain/position_live_pnl.h"

#include <functional>

namespace brakenvale {

// Who reads the book and what its live prices are read from.
struct PendingColumnsInput {
    bool client = true;
    bool admin = false; // an administrator's layout adds "LOCATION"
    // The live quotes now, and whether prices follow each order's own spread; read by the live
    // price cell only (none: no quotes, no spread).
    std::function<PositionQuoteBook()> quotes{};
    std::function<bool()> spreadAware{};
};

// A client's nine columns, the staff's sixteen ("LOCATION" only for administrators). Texts sort
// by character codes, numbers and times by value; the device's id and address sort nowhere.
TableColumnDescriptions<PendingOrder> pendingOrderColumns(const PendingColumnsInput& input);

} // namespace brakenvale
