#pragma once
// The one column description of the cancelled orders book and of the rejected trades book
// (the same columns, their last three headed by the action): what the table shows, sorts by and
// exports. The books, their exports and their tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/order_books/domain/order_book_rows.h"

namespace brakenvale {

// The action's three headings: its reason, who acted and when ("REASON", "CANCELLED BY",
// "CANCELLED AT" for the cancelled orders).
struct AdminOrderActionLabels {
    const char* reason;
    const char* by;
    const char* at;
    // The export type of the server's document of the book, whose column description lays the
    // columns out ("cancelled_orders"); none: the book has no server document.
    const char* document = nullptr;
};

// Twelve columns; each sorts by the value it shows (times by time, blanks first).
TableColumnDescriptions<AdminOrderRow> adminOrderColumns(const AdminOrderActionLabels& labels);

} // namespace brakenvale
