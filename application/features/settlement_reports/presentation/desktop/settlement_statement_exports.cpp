/*
 * Builds the column descriptions for the two statement files from one shared helper. Each public
 * function puts its own leading text columns first and then appends the same five amounts in the
 * same order. Only the labels and the number writer passed to the helper differ, so a change to
 * the amounts reaches both files.
 */
#include "features/settlement_reports/presentation/desktop/settlement_statement_exports.h"

#include "core/utils/number_format.h"
#include "core/widgets/desktop/screens/report_export_text.h"

#include <array>
#include <functional>

namespace brakenvale {
namespace {

using StatementColumn = TableColumnDescription<SettlementEntry>;

// The five amounts under `labels` (P&L, brokerage, interest, broker fee, total), each written by
// `write`.
QList<StatementColumn> statementAmounts(const std::array<const char*, 5>& labels,
                                        const std::function<QString(double)>& write) {
    // The ids, the fields and the caller's labels are matched by position alone: index 3 pairs
    // "broker_fee" with brokerFee and the fourth label. Reordering one list without the others
    // puts amounts under the wrong heading.
    const std::array<const char*, 5> ids{"pnl", "brokerage", "interest", "broker_fee", "total"};
    const std::array<double SettlementEntry::*, 5> fields{&SettlementEntry::pnl, &SettlementEntry::brokerage,
                                                          &SettlementEntry::interest, &SettlementEntry::brokerFee,
                                                          &SettlementEntry::total};
    QList<StatementColumn> out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Copied out of the array because the reader below captures it by value and is still
        // called after this function's arrays are gone.
        double SettlementEntry::*field = fields[i];
        out.append(textColumnDescription<SettlementEntry>(
            tableColumn(ids[i], labels[i], 100, true),
            [field, write](const SettlementEntry& r) { return write(r.*field); }));
    }
    return out;
}

} // namespace

TableColumnDescriptions<SettlementEntry> settlementStatementPageExport() {
    QList<StatementColumn> columns{
        textColumnDescription<SettlementEntry>(tableColumn("username", "U.NAME", 120), &SettlementEntry::username),
        textColumnDescription<SettlementEntry>(tableColumn("userType", "TYPE", 80), &SettlementEntry::userType)};
    columns += statementAmounts({"P&L", "BROK", "INT", "Broker Fee", "TOTAL"},
                                [](double v) { return reportNumberText(v, 2); });
    return TableColumnDescriptions<SettlementEntry>(columns);
}

TableColumnDescriptions<SettlementEntry> settlementStatementDialogExport() {
    QList<StatementColumn> columns{
        textColumnDescription<SettlementEntry>(tableColumn("username", "USERNAME", 150), [](const SettlementEntry& r) {
            // Both flags are false, so the label is asked for without parentheses and not as a
            // profit-side one, for profit and loss rows alike.
            return r.displayUsername(false, false);
        })};
    columns += statementAmounts({"P&L", "Brk", "INT", "Broker Fee", "TOTAL"},
                                [](double v) { return NumberFormatter::formatIndianDecimal(v, 4); });
    return TableColumnDescriptions<SettlementEntry>(columns);
}

} // namespace brakenvale
