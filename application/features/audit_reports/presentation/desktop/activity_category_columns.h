#pragma once
// The two activity reports' column description: what their category tables show, sort by and
// export of each column. The reports, their exports and their tests read it; a column is added
// here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/backoffice_activity_records.h"
#include "features/audit_reports/domain/profile_activity_records.h"

#include <functional>

namespace brakenvale {

// "ACTIVITY" (a link that opens the category, `open`), "CREATED BY", "UPDATED ON" and
// "UPDATED BY" ("-" for a blank name or a missing date), each sorted by its value (a missing
// date as the epoch, local time). `exports`: the widths of the export's columns.
TableColumnDescriptions<ProfileActivityCategory>
profileActivityCategoryColumns(bool exports, std::function<void(const ProfileActivityCategory&)> open = {});
TableColumnDescriptions<BackOfficeActivityReport>
backOfficeActivityCategoryColumns(bool exports, std::function<void(const BackOfficeActivityReport&)> open = {});

} // namespace brakenvale
