#pragma once
// The net position book's one column description: what the table shows, sorts by and exports
// of each column, for a client's layout and everyone else's. The book, its export and its tests
// read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/positions/domain/position_live_pnl.h"

#include <functional>
#include <optional>

namespace brakenvale {

// Who reads the book, what its live figures are priced from, and where its two actions lead.
struct NetPositionColumnsInput {
    bool client = true;
    // The live quotes now; read by the cells and sort keys of the live figures only (none: no
    // quotes).
    std::function<PositionQuoteBook()> quotes{};
    // The order action of a client's row opens the ticket (sell for a long row); a staff row's
    // drillable net quantity opens its open positions.
    std::function<void(const NetPosition&, bool isSell)> order{};
    std::function<void(const NetPosition&)> drill{};
};

// A client's eleven columns beginning with the Buy/Sell action (on screen only), everyone
// else's eleven ending with "OUR %" and "USER". An export writes the texts the cells show.
TableColumnDescriptions<NetPosition> netPositionColumns(const NetPositionColumnsInput& input);

// A number in the colour of `tone`: above 0 the positive colour, below 0 the negative one, 0
// the neutral text (the value shown keeps its own sign).
CellContent netPositionTonedCell(double value, double tone, std::optional<int> decimals = std::nullopt);

// The two prices of a row, written in the one price text so that they read alike wherever the
// row is shown: the net average (in the negative colour only below 0), and the current price
// `marked` from the quotes, the row's stored one without a quote, "-" where neither is above 0.
CellContent netPositionAverageCell(const NetPosition& row);
CellContent netPositionCurrentPriceCell(const NetPosition& row, std::optional<double> marked);

} // namespace brakenvale
