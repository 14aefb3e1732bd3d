#pragma once
// The expiry report's one column description: what the table shows, sorts by and exports of
// each column. The report, its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/expiry_report_records.h"

namespace brakenvale {

// The exchange, the symbol and its expiry, close and cut dates ("dd/MM/yyyy", "-" for none; a
// missing date sorts as 1 January 1970).
TableColumnDescriptions<ExpiryReportModel> expiryReportColumns();

} // namespace brakenvale
