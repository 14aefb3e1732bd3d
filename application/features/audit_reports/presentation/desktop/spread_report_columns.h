#pragma once
// The spread report's one column description: what the table shows and exports of each column
// (none sorts). The report, its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/spread_report_records.h"

namespace brakenvale {

// The exchange, the symbol (bold), its spread percentage and whether it uses the floor and
// ceiling ("True", "False").
TableColumnDescriptions<SpraedReportEntity> spreadReportColumns();

} // namespace brakenvale
