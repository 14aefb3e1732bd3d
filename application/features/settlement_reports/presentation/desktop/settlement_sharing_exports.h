#pragma once
// The files of the settlement-with-sharing report, the profit rows first. The report's export and
// its tests read them; a column of a file is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"

namespace brakenvale {

// The page's: U.NAME and TYPE as sent, P&L, % WISE and TOTAL with two decimals and no grouping.
TableColumnDescriptions<SettlementSharingEntry> settlementSharingPageExport();
// A user's dialog's, read like its cards: USERNAME with the type in brackets, NET P&L, % WISE and
// TOTAL without decimals.
TableColumnDescriptions<SettlementSharingEntry> settlementSharingDialogExport();

} // namespace brakenvale
