#pragma once
// The trade logs report's one column description: what the table shows, sorts by and exports of
// each column. The report, its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/trade_logs_records.h"

#include <functional>

namespace brakenvale {

// "VIEW" (a link to the log's details, on screen only), the user (`withUser`, every role but a
// client), the order's exchange, symbol and update type, its old and new quantity and price
// (bold, coloured by sign) and when and by whom it changed. The user, exchange, symbol, new
// quantity and price and the time sort by value; the other columns keep the order.
TableColumnDescriptions<TradeLog> tradeLogsColumns(bool withUser,
                                                   std::function<void(const TradeLog&)> openDetails = {});

} // namespace brakenvale
