#pragma once
// The script position tracking report's one column description: what the table shows, sorts by
// and exports of each column. The report, its export and its tests read it; a column is added
// here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/pnl_reports/domain/script_position_tracking.h"

#include <functional>

namespace brakenvale {

// What a row's links open (none: the link opens nothing).
struct ScriptPositionLinks {
    std::function<void(const UserScriptPositionTracking&)> openUser{};
    std::function<void(const UserScriptPositionTracking&)> openSymbol{};
};

// The position date (sorted by the time it shows, so that 02/05 comes after 15/04), the user and
// the symbol as links, the position, the open average price (whole prices bare, others with two
// places) and the days held.
TableColumnDescriptions<UserScriptPositionTracking> scriptPositionTrackingColumns(ScriptPositionLinks links = {});

} // namespace brakenvale
