#pragma once
// The bill comparison's one column description: what the table shows and sorts by of each
// column. The page and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement/domain/bill_comparison_records.h"

namespace brakenvale {

// The user, its parent and root master, the bill's and the settlement's profit, brokerage and
// net total (an amount whose pair disagrees in the negative tone), and the comparison's type
// (bold; all good in the accent's text tone, else the negative one). Amounts sort by value, texts without
// regard to case.
TableColumnDescriptions<BillComparisonEntry> billComparisonColumns();

} // namespace brakenvale
