#pragma once
// The pending orders tab's one column description: what it shows and exports of each column.
// The tab, its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_activity/domain/user_order_tabs.h"

#include <functional>

namespace brakenvale {

// The order's time on the computer's clock, its exchange, symbol and type, the quantity and lots
// read as numbers (0 when a text does not read as one), the price, the live market price
// (`cmpText`, shown only) and the status. An export writes the time, quantity and price by its
// own rules and the lot text as the server sent it.
TableColumnDescriptions<UserPendingOrder>
userPendingOrdersColumns(std::function<QString(const UserPendingOrder&)> cmpText = {});

} // namespace brakenvale
