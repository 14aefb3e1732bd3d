#pragma once
// The credit history report's one column description: what the table shows, sorts by and
// exports of each column, by role. The report, its export and its tests read it; a column is
// added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/credit_history_records.h"

namespace brakenvale {

// The user (every role but a client) and, for a master, the parent user ("P.USER" in a file),
// the movement's time, type (a credit in the positive figures' colour, a debit in the negative
// ones'), amount, the balance after it, the comment and who made it when. Times sort by when,
// the amount and balance by value, the texts by what they show.
TableColumnDescriptions<CreditHistory> creditHistoryColumns(const QString& role);

} // namespace brakenvale
