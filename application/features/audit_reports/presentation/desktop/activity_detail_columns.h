#pragma once
// The activity detail views' column descriptions: per view, what each column of a change's
// table shows and sorts by. The detail dialog and its tests read them; a column is added here
// only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/activity_views_table.h"

namespace brakenvale {

// A change as the table holds it: its display row and the identity the view gives it.
struct ActivityShownRow {
    ActivityDisplayRow row{};
    QString identity{};
};

// The columns of `shape`'s table (the trade-margin view's of `tab`, 0 "INT" or 1 "CF"), the
// common "UPDATED ON" and "UPDATED BY" last. A cell shows the row's value of its column; a row
// without one shows "-" in the general and trade-margin views and nothing elsewhere. The date
// sorts by time, the others by text.
TableColumnDescriptions<ActivityShownRow> activityDetailColumns(const ActivityDetailShape& shape, int tab = 0);

} // namespace brakenvale
