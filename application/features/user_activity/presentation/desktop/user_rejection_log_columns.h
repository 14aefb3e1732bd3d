#pragma once
// The rejection log tab's one column description: what it shows and exports of each column.
// The tab, its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_activity/domain/user_rejection_log.h"

namespace brakenvale {

// The order's time on the computer's clock, its status, user, exchange, symbol and type, the
// quantity, the lots as the log shows them, the price, the reference price (nothing for none) and
// the comment. An export writes the time and the prices by its own rules (no time: nothing).
TableColumnDescriptions<UserRejectionLog> userRejectionLogColumns();

} // namespace brakenvale
