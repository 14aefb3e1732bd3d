#pragma once
// The operations accounting table's one column description: what it shows and sorts by of each
// column. The page and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement/domain/settlement_root_summary.h"

namespace brakenvale {

// The main master, then its balances and movements with four places; amounts sort by value, the
// name without regard to case.
TableColumnDescriptions<SettlementRootSummaryModel> operationsAccountingColumns();

} // namespace brakenvale
