/*
 * Describes the bill summary table's columns, pairing each cell with a sort key read from the same
 * field or function. Two helpers build the name and amount columns, and the net figure is worked
 * out in decimal from the P&L and brokerage whenever it is shown or sorted.
 */
#include "features/settlement_reports/presentation/desktop/users_bill_summary_columns.h"

#include "core/utils/decimal_amount.h"

#include <functional>

namespace brakenvale {
namespace {

using BillColumn = TableColumnDescription<UsersBillSummaryEntity>;

// A figure without a decimal form counts as zero, so the net then rests on the other figure alone.
DecimalAmount billExact(double v) {
    return DecimalAmount::fromReal(v).value_or(DecimalAmount());
}

// Only the sort key is lower-cased; the cell shows the name as stored.
BillColumn billName(const char* id, const char* label, QString UsersBillSummaryEntity::*field) {
    return {.column = textLeftColumn(QLatin1String(id), QLatin1String(label), 130, false),
            .cell =
                [field](const UsersBillSummaryEntity& e) {
                    CellContent cell = CellContent::textCell(e.*field);
                    cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                    return cell;
                },
            .sortKey = [field](const UsersBillSummaryEntity& e) { return SortValue((e.*field).toLower()); }};
}

// The same function feeds the cell and the sort key, so rows are ordered by the unrounded value
// behind the two places shown.
BillColumn billAmount(const char* id, const char* label, std::function<double(const UsersBillSummaryEntity&)> value,
                      bool signedTone) {
    return {.column = textLeftColumn(QLatin1String(id), QLatin1String(label), 120, true),
            .cell =
                [value, signedTone](const UsersBillSummaryEntity& e) {
                    CellContent c = CellContent::numberCell(value(e));
                    c.decimals = 2;
                    if (signedTone) {
                        c.colorBySign = true;
                        c.fontWeight = 600;
                    }
                    return c;
                },
            .sortKey = [value](const UsersBillSummaryEntity& e) { return SortValue(value(e)); }};
}

} // namespace

// Subtracting in decimal gives 0.2 for 0.3 less 0.1, where doubles give 0.19999999999999998.
double usersBillSummaryNet(const UsersBillSummaryEntity& e) {
    return (billExact(e.pnl) - billExact(e.brokerage)).toDouble();
}

TableColumnDescriptions<UsersBillSummaryEntity> usersBillSummaryColumns() {
    return TableColumnDescriptions<UsersBillSummaryEntity>(
        {billName("username", "USERNAME", &UsersBillSummaryEntity::username),
         billName("parentUsername", "P. USER", &UsersBillSummaryEntity::parentUsername),
         billName("rootMasterUsername", "M. USER", &UsersBillSummaryEntity::rootMasterUsername),
         billAmount(
             "pnl", "P&L", [](const UsersBillSummaryEntity& e) { return e.pnl; }, true),
         billAmount(
             "brk", "BRK", [](const UsersBillSummaryEntity& e) { return e.brokerage; }, false),
         billAmount("netPnl", "NET P/L", usersBillSummaryNet, true)});
}

} // namespace brakenvale
