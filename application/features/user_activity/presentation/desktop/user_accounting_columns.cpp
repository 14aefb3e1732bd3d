/*
 * Describes the columns of the settlement payments table and decides which payments can be edited.
 * Each column pairs a heading with a function that builds a cell from a payment, and the action
 * column hands the chosen payment to the caller's callback. The edit link depends on the same id
 * reading that is offered on its own here, so a payment with a link has an id that can be read as
 * a number.
 */
#include "features/user_activity/presentation/desktop/user_accounting_columns.h"

#include "core/utils/date_formatter.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"

namespace brakenvale {
namespace {

using Payment = SettlementPayment;
using PaymentColumn = TableColumnDescription<Payment>;

// The member pointer picks which amount the column shows, so debit and credit share one rule: zero
// appears as a dash in a text cell, anything else as a number cell.
PaymentColumn amountColumn(ViewTableColumn column, DecimalAmount Payment::*field) {
    return {.column = std::move(column), .cell = [field](const Payment& row) {
                const DecimalAmount& value = row.*field;
                return value.isZero() ? CellContent::textCell(QStringLiteral("-"))
                                      : CellContent::numberCell(value.toDouble());
            }};
}

} // namespace

// The whole trimmed text must be a number: " 42 " gives 42, while "42a" and an empty id give no
// value.
std::optional<qint64> accountingPaymentId(const SettlementPayment& payment) {
    bool ok = false;
    const qint64 id = payment.id.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A voided payment is closed to editing. An unreadable id counts as 0 and fails the same test as
// zero or a negative id.
bool accountingIsEditable(const SettlementPayment& payment) {
    return !payment.voidedAt && accountingPaymentId(payment).value_or(0) > 0;
}

TableColumnDescriptions<SettlementPayment>
userAccountingColumns(std::function<void(const SettlementPayment&)> openEdit) {
    return TableColumnDescriptions<Payment>(
        {activityTextColumn<Payment>(
             activityColumn("date", "DATE TIME", 200),
             [](const Payment& row) { return DateFormatter::formatToDateTimeWithAmPm(row.createdAt); }),
         amountColumn(activityColumn("debit", "DEBIT", 140, true), &Payment::debitAmount),
         amountColumn(activityColumn("credit", "CREDIT", 140, true), &Payment::creditAmount),
         PaymentColumn{.column = activityColumn("balance", "BALANCE", 160, true),
                       .cell =
                           [](const Payment& row) {
                               // Unlike debit and credit, a zero balance is shown as a number, not
                               // a dash.
                               CellContent content = CellContent::numberCell(row.currentBalance.toDouble());
                               content.colorBySign = true;
                               return content;
                           }},
         activityTextColumn<Payment>(activityColumn("comment", "COMMENT", 250), &Payment::comment),
         activityTextColumn<Payment>(activityColumn("updatedAt", "UPDATED AT", 200),
                                     [](const Payment& row) {
                                         return row.updatedAt ? DateFormatter::formatToDateTimeWithAmPm(*row.updatedAt)
                                                              : QStringLiteral("-");
                                     }),
         activityTextColumn<Payment>(
             activityColumn("updatedBy", "UPDATED BY", 140),
             [](const Payment& row) { return row.updatedBy.isEmpty() ? QStringLiteral("-") : row.updatedBy; }),
         PaymentColumn{.column = activityColumn("action", "ACTION", 80),
                       .cell =
                           [openEdit = std::move(openEdit)](const Payment& row) {
                               // The empty text cell keeps the column in place for payments that
                               // can't be edited.
                               if (!accountingIsEditable(row))
                                   return CellContent::textCell(QString());
                               // The link holds its own copies of the callback and the payment, so
                               // a later click doesn't depend on the table's row still existing.
                               // It passes the payment as it was when the cell was built.
                               return CellContent::linkCell(QStringLiteral("Edit"), [openEdit, row] {
                                   // Calling an empty std::function throws, so without a callback
                                   // the click does nothing.
                                   if (openEdit)
                                       openEdit(row);
                               });
                           },
                       .exported = false}});
}

} // namespace brakenvale
