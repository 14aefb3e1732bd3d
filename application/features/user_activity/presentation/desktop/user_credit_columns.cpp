/*
 * Describes the columns of the credit transactions table, pairing each heading with a function
 * that makes the cell from a row. The small helpers wrap a cell to add alignment or tone, so they
 * can be nested in either order.
 */
#include "features/user_activity/presentation/desktop/user_credit_columns.h"

#include "core/utils/date_formatter.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"

namespace brakenvale {
namespace {

using Entry = UserCreditTransaction;
using EntryColumn = TableColumnDescription<Entry>;

QString creditAmountText(const DecimalAmount& value) {
    // Whole amounts lose their decimals and others get two: 1500.00 reads "1500" and 12.5 reads
    // "12.50".
    return value.rounded(0) == value ? value.toFixed(0) : value.toFixed(2);
}

CellContent rightAligned(CellContent content) {
    // The assignment replaces the whole alignment, so the vertical part has to be given along with
    // the right.
    content.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return content;
}

// Debits in the sell tone and credits in the buy tone of the theme painted in.
CellContent toned(CellContent content, const Entry& row) {
    // The match is exact and case-sensitive: "Credit", "debit" and an empty type all take the buy
    // tone.
    content.sideTone = row.type != u"Debit";
    return content;
}

} // namespace

TableColumnDescriptions<UserCreditTransaction> userCreditColumns() {
    return TableColumnDescriptions<Entry>(
        {EntryColumn{.column = activityColumn("date", "DATE TIME", 200),
                     .cell =
                         [](const Entry& row) {
                             // A label that comes with the entry wins; the time is formatted only
                             // when that label is empty.
                             return rightAligned(CellContent::textCell(
                                 row.dateTimeLabel.isEmpty() ? DateFormatter::formatToPipeDateTime(row.dateTime)
                                                             : row.dateTimeLabel));
                         }},
         EntryColumn{.column = activityColumn("type", "TYPE", 100),
                     .cell = [](const Entry& row) { return toned(CellContent::textCell(row.type), row); }},
         EntryColumn{.column = activityColumn("amount", "AMOUNT", 200, true),
                     .cell =
                         [](const Entry& row) {
                             // The tone follows the entry's type, not the amount's sign, so TYPE
                             // and AMOUNT agree in colour on each row. BALANCE is left untoned.
                             return toned(rightAligned(CellContent::textCell(creditAmountText(row.amount))), row);
                         }},
         EntryColumn{
             .column = activityColumn("balance", "BALANCE", 200, true),
             .cell =
                 [](const Entry& row) { return rightAligned(CellContent::textCell(creditAmountText(row.balance))); }},
         activityTextColumn<Entry>(activityColumn("comment", "COMMENT", 250), &Entry::comment),
         activityTextColumn<Entry>(activityColumn("createdAt", "CREATED AT", 200), &Entry::createdAtLabel),
         activityTextColumn<Entry>(activityColumn("createdByUsername", "CREATED BY", 160), &Entry::createdByUsername)});
}

} // namespace brakenvale
