#pragma once
// The deals book's one column description: what the table shows, sorts by and exports of each
// column, for a client's layout and the staff's. The book, its export and its tests read it; a
// column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/deals/domain/deal.h"

#include <functional>

namespace brakenvale {

struct DealsColumnsInput {
    bool client = false;
    bool showLocation = false; // administrators, super administrators and masters: "LOCATION"
    // Opens the orders of a deal with an integer id (its order duration is a link).
    std::function<void(qint64 dealId)> openOrderDuration{};
};

// 13 columns for a client, 19 for administrator-like sessions, 18 for the other staff. Numbers
// and the order time sort by value, the execution time and the device's id and address nowhere,
// the symbol by its code, every other column by the text it shows.
TableColumnDescriptions<Deal> dealsBookColumns(const DealsColumnsInput& input);

} // namespace brakenvale
