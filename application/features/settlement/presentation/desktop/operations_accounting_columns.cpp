/*
 * Builds the column descriptions of the accounting table, pairing each heading with the function
 * that fills its cells and the one that gives its sort key. The amount columns come from one
 * helper that is told which field to read, so they differ only in id, heading, width and field.
 */
#include "features/settlement/presentation/desktop/operations_accounting_columns.h"

#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"

namespace brakenvale {
namespace {

using Summary = SettlementRootSummaryModel;
using AccountingColumn = TableColumnDescription<Summary>;

// The field is passed as a member pointer, so the cell and the sort key read the same amount. The
// cell shows four places, while the key is made from the amount's own text and not from what is
// shown.
AccountingColumn accountingAmount(const char* id, const char* label, double width, DecimalAmount Summary::*field) {
    ViewTableColumn column = textLeftNumbersRightColumn(QLatin1String(id), QLatin1String(label), width, true);
    // Copied out first because `column` is moved into the result before the cell function is made.
    // Setting it on the cell lines the values up with their heading.
    const std::optional<Qt::Alignment> alignment = column.alignment;
    return {.column = std::move(column),
            .cell =
                [field, alignment](const Summary& row) {
                    CellContent cell = CellContent::textCell((row.*field).toFixed(4));
                    cell.alignment = alignment;
                    return cell;
                },
            .sortKey = [field](const Summary& row) { return SortValue(bhavCopyPriceSortKey((row.*field).toText())); }};
}

} // namespace

TableColumnDescriptions<SettlementRootSummaryModel> operationsAccountingColumns() {
    ViewTableColumn master =
        textLeftNumbersRightColumn(QStringLiteral("username"), QStringLiteral("MAIN MASTER"), 140, false);
    // Read before `master` is moved below, for the same reason as in `accountingAmount`. The name
    // needs its own description because that helper takes only decimal fields.
    const std::optional<Qt::Alignment> alignment = master.alignment;
    return TableColumnDescriptions<SettlementRootSummaryModel>(
        {AccountingColumn{.column = std::move(master),
                          .cell =
                              [alignment](const Summary& row) {
                                  CellContent cell = CellContent::textCell(row.username);
                                  cell.alignment = alignment;
                                  return cell;
                              },
                          .sortKey = [](const Summary& row) { return SortValue(row.username.toLower()); }},
         accountingAmount("openingBalance", "OPENING BAL", 130, &Summary::openingBalance),
         accountingAmount("bookAmount", "BOOK AMOUNT", 130, &Summary::bookAmount),
         accountingAmount("collected", "COLLECTED", 120, &Summary::collected),
         accountingAmount("paid", "PAID", 110, &Summary::paid),
         accountingAmount("received", "RECEIVED", 120, &Summary::received),
         accountingAmount("pending", "PENDING", 120, &Summary::pending),
         accountingAmount("remaining", "REMAINING", 120, &Summary::remaining),
         accountingAmount("currentBalance", "CURRENT BAL", 130, &Summary::currentBalance)});
}

} // namespace brakenvale
