#pragma once

// The files of the settlement statement: the page's and a user's dialog's, each with the columns
// of its own set whatever the interest and broker-fee switches show, the profit rows first. The
// statement's export and its tests read them; a column of a file is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

namespace brakenvale {

// U.NAME, TYPE, P&L, BROK, INT, Broker Fee, TOTAL: the name and type as sent, the amounts with
// two decimals and no grouping.
TableColumnDescriptions<SettlementEntry> settlementStatementPageExport();
// USERNAME (the bracket label), P&L, Brk, INT, Broker Fee, TOTAL: the amounts Indian-grouped with
// four decimals.
TableColumnDescriptions<SettlementEntry> settlementStatementDialogExport();

} // namespace brakenvale
