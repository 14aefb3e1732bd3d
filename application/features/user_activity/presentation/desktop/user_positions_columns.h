#pragma once
// The position tab's one column description: what it shows and exports of each column. The tab,
// its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/user_activity/domain/user_positions.h"

#include <functional>

namespace brakenvale {

// What the position columns read beside the row: the live quotes as they are now (read on every
// cell, so a quote change shows on the next paint), whether the open-position spread prices the
// row, and the action that drills a row's net quantity into its open positions (none, or an empty
// action: the row does not drill).
struct UserPositionsColumnInputs {
    std::function<const PositionQuoteBook&()> quotes;
    bool useOpenPositionSpread = false;
    std::function<std::function<void()>(const UserPosition&)> drillOf{};
};

// The exchange, symbol, buy, sell and net quantities (the net coloured by sign, or a link where the
// row drills), the net lots signed as the net quantity, the net average price, the live market
// price ("-" for none; the stored price when no quote has one) and the live M2M amount. An export
// writes every number by its own rule, the market price as the stored one when none is live.
TableColumnDescriptions<UserPosition> userPositionsColumns(UserPositionsColumnInputs inputs);

} // namespace brakenvale
