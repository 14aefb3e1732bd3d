#pragma once
// The client breakdown's one column description: what each column of a section's table shows
// and sorts by, the same texts its PDF writes. The dialog, the PDF and their tests read it; a
// column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settings_views/domain/client_breakdown.h"

namespace brakenvale::settings_views {

// The symbol (`symbolBased`) or exchange, the turnover and broker rate as the server wrote them,
// the brokerage type and the amount with two places; texts at the left, numbers at the right,
// each sorted by the text shown.
TableColumnDescriptions<ClientBreakdownRow> clientBreakdownColumns(bool symbolBased);

} // namespace brakenvale::settings_views
