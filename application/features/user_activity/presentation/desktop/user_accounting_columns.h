#pragma once
// The accounting tab's one column description: what it shows of each column. The tab and its
// tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_activity/domain/user_settlement_payments.h"

#include <functional>
#include <optional>

namespace brakenvale {

// The payment's time, its debit and credit ("-" for none), the balance after it (coloured by
// sign), the comment, when and by whom it was last changed ("-" for never) and, for a payment
// that is neither voided nor without an id, "Edit", which calls `openEdit` with the payment.
TableColumnDescriptions<SettlementPayment>
userAccountingColumns(std::function<void(const SettlementPayment&)> openEdit = {});

// The payment's id as a number; none when it does not read as one.
std::optional<qint64> accountingPaymentId(const SettlementPayment& payment);
// Whether the payment may still be edited: it is not voided and has an id above 0.
bool accountingIsEditable(const SettlementPayment& payment);

} // namespace brakenvale
