#pragma once
// The files of the settlement-with-sharing report, one column description each: the page's
// ("Settlement With % Sharing": the name and type apart, amounts with two decimals and no
// grouping) and a user's dialog's (the name with its type, amounts without decimals). The
// report's export and its tests read them; a column of a file is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"

namespace brakenvale {

TableColumnDescriptions<SettlementSharingEntry> settlementSharingPageExport();
TableColumnDescriptions<SettlementSharingEntry> settlementSharingDialogExport();

} // namespace brakenvale
