#pragma once
// The "In-Active User" table's column description: what it shows of each column. The page and
// its tests read it; a column is added here only. The page's state holder sorts the users (the
// table is told the order); the columns' sort keys are the holder's (inactive_user_sort.h).
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <functional>

namespace brakenvale {

// What a row's cells do and read, by the user's id: the user name opens the details, the switches
// lock or unlock and activate or deactivate; a switch with its request running is a spinner.
struct InactiveUserCellActions {
    std::function<void(const QString& userId)> openDetails{};
    std::function<void(const QString& userId)> tapLock{};
    std::function<void(const QString& userId)> tapStatus{};
    std::function<bool(const QString& userId)> lockBusy{};
    std::function<bool(const QString& userId)> statusBusy{};
};

// The user name (a link), login id, role, name, created and last login times (a user never
// logged in: a blank), and the "LOCKED" and "STATUS" switches (their text "on", "off" or "busy").
TableColumnDescriptions<User> inactiveUserColumns(const InactiveUserCellActions& actions = {});

} // namespace brakenvale
