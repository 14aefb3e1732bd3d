#pragma once
// The Group Settings tab's one column description: what its table shows of each column. The tab
// and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_details/domain/user_group_settings.h"

#include <QColor>

#include <functional>

namespace brakenvale {

// What the Group Settings columns read beside the row: the colour of the group's name (the
// theme's accent text) and what the row's "View" opens.
struct UserGroupSettingsColumnInputs {
    std::function<QColor()> nameColor;
    std::function<void(const UserGroupSettingsSelection&)> view{};
};

// The group's name, its update time as the tables write one, and the "View" link (the screen's
// only).
TableColumnDescriptions<UserGroupSettings> userGroupSettingsColumns(UserGroupSettingsColumnInputs inputs);

} // namespace brakenvale
