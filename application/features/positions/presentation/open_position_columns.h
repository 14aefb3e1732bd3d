#pragma once
// The open-position drill-down's one column description: what each column of a net-position
// row shows and sorts by, priced live like the book. The dialog and its tests read it; a column
// is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/positions/domain/position_live_pnl.h"

#include <functional>

namespace brakenvale {

// Who reads the dialog, the live prices it reads and what a drillable row's NET QTY opens.
struct OpenPositionColumnsInput {
    bool client = false;
    std::function<PositionQuoteBook()> quotes{};
    std::function<bool()> spreadAware{};
    std::function<void(const NetPosition&)> openNext{};
};

// The user, "P.USER" (only outside a client's session), exchange, symbol, the quantities (NET
// QTY a link where the row opens further), net average, CMP, live M2M and our share with two
// places, the user count ("-" under one) and days; each sorted by its value.
TableColumnDescriptions<NetPosition> openPositionColumns(const OpenPositionColumnsInput& input);

} // namespace brakenvale
