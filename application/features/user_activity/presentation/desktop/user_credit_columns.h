#pragma once
// The credit tab's one column description: what it shows of each column. The tab and its tests
// read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_activity/domain/user_credit.h"

namespace brakenvale {

// The entry's time (the server's label, else the time on the computer's clock), its type and
// amount (debits in the sell tone, credits in the buy tone), the balance after it, the comment,
// when and by whom it was made. Whole amounts show without decimals, any other with two.
TableColumnDescriptions<UserCreditTransaction> userCreditColumns();

} // namespace brakenvale
