#pragma once
// The "Order Duration" table's one column description: what each column of a deal's order
// shows and the text it is fitted to. The dialog and its tests read it; a column is added here
// only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/deals/domain/deal_detail.h"

#include <memory>

namespace brakenvale {

// One order of a deal as the table holds it: the order, its row number and the deal it is of.
struct OrderDurationRow {
    DealOrder order{};
    QString number{};
    std::shared_ptr<const DealDetail> detail{};
};

// A client's 7 columns ("ID", symbol, side, quantity, price, execution time, P/L), 13 otherwise
// (the user, its parent, the exchange and the device, its id and address besides). The table
// keeps the deal's order.
TableColumnDescriptions<OrderDurationRow> orderDurationColumns(bool isClient);

} // namespace brakenvale
