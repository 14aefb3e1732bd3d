#pragma once
// The banned scripts report's one column description: what the table shows and exports of each
// column (none sorts). The report, its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/banned_scripts_records.h"

#include <functional>

namespace brakenvale {

// The exchange, the symbol's title and who banned it, as the ban level of the list shown
// (`level`; none: "exchange") names them.
TableColumnDescriptions<BanScriptEntity> bannedScriptsColumns(std::function<QString()> level = {});

} // namespace brakenvale
