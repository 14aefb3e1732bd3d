#pragma once
// How the "In-Active User" list orders its users by a column: the one place both its state holder
// (which sorts the users and tells the table the order) and the table's column description read.
#include "core/widgets/desktop/table/table_row_source.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QList>
#include <QString>

#include <functional>

namespace brakenvale {

// The value a user sorts by in the column `columnId`: the table's columns and the user's tier,
// account type and server; none for any other column (its users keep their order).
std::function<SortValue(const User&)> inactiveUserSortKey(const QString& columnId);

// `users` in the order of the column (stable: equal users keep their order).
QList<User> inactiveUsersSortedBy(QList<User> users, const QString& columnId, bool ascending);

} // namespace brakenvale
