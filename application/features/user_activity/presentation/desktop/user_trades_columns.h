#pragma once
// The trades tab's one column description: what it shows and exports of each column. The tab,
// its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_activity/domain/user_order_tabs.h"

namespace brakenvale {

// The order id ("-" for none) leads only when `withOrderId` asks for it; then the user, parent
// user, exchange, symbol, side, comment ("-" for none), trade type, quantity and P/L (coloured by
// sign), lots with two places, the trade price, brokerage, net price, both times and the requested
// price. An export writes the side as it came, the numbers and times by its own rules.
TableColumnDescriptions<UserTrade> userTradesColumns(bool withOrderId);

} // namespace brakenvale
