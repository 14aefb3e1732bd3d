#pragma once
// The weekly profit-and-loss report's one column description: what the table shows, sorts by
// and exports of each column, per root master or per client. The report, its export and its
// tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/pnl_reports/domain/weekly_profit_loss.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

namespace brakenvale {

// The user, with the parent and root master for clients (`byClient`), the week counts and the
// amounts; counts whole, amounts with two places; losses in the negative tone, profits in the
// accent's, the total by its sign. Every column sorts by its value.
TableColumnDescriptions<WeeklyProfitLossReport> weeklyProfitLossColumns(bool byClient, PnlTone tone = {});

} // namespace brakenvale
