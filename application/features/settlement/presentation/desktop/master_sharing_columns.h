#pragma once
// The master sharing table's one column description: what it shows and sorts by of each column.
// The page and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement/presentation/master_sharing_bloc.h"

#include <functional>

namespace brakenvale {

// The entry's index (two digits at least), its name, its masters (a link, or "No Master
// Assigned") and "Assign Master"; both links call `openAssign` with the entry. The index, name and
// number of masters sort by value.
TableColumnDescriptions<MasterSharingEntry>
masterSharingColumns(std::function<void(const MasterSharingEntry&)> openAssign = {});

} // namespace brakenvale
