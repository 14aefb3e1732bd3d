#pragma once
// The bulk cancel's table: one column description of the orders it offers, the columns it
// shares with the pending book showing what the book shows. The dialog and its tests read it; a
// column is added here only.
#include "core/widgets/desktop/table/table_selection_column.h"
#include "features/order_books/presentation/pending_order_columns.h"

namespace brakenvale {

// The live prices (as the book reads them) and the dialog's selection.
struct CancelAllColumnsInput {
    PendingColumnsInput pending{.client = false};
    TableSelectionColumnInput<PendingOrder> selection{};
};

// "checkbox" (on screen only), then the exchange, symbol, side, quantity and price (unsigned, in
// the side's tone), lot, order and modify times ("-" when never modified) and CMP. The exchange,
// symbol, side, quantity (signed) and lot sort by value; the other columns keep the order.
TableColumnDescriptions<PendingOrder> cancelAllOrderColumns(const CancelAllColumnsInput& input);

} // namespace brakenvale
