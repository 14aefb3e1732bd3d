#pragma once
// The file of the settlement-with-sharing report, the page's and a user's dialog's alike: it reads
// like their cards (the name with its type, amounts without decimals), the profit rows first. The
// report's export and its tests read it; a column of the file is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"

namespace brakenvale {

TableColumnDescriptions<SettlementSharingEntry> settlementSharingExport();

} // namespace brakenvale
