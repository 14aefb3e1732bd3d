#pragma once
// The users' bill summary's one column description: what the table shows and sorts by of each
// column. The dialog and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement_reports/domain/users_bill_summary_records.h"

namespace brakenvale {

// The user, its parent and root master (sorted without regard to case), the P&L and net P&L
// (two places, coloured by sign) and the brokerage (two places); amounts sort by value.
TableColumnDescriptions<UsersBillSummaryEntity> usersBillSummaryColumns();

// A bill's net P&L: its P&L less its brokerage, exactly.
double usersBillSummaryNet(const UsersBillSummaryEntity& e);

} // namespace brakenvale
