/*
 * Describes the columns of the group settings table as data: a name, an update time and a link,
 * each with functions that turn a row into cell content. The caller's inputs move into one shared
 * constant object that the cell functions keep alive, so the descriptions can be copied and
 * outlive the call.
 */
#include "features/user_details/presentation/desktop/user_group_settings_columns.h"

#include "core/utils/date_formatter.h"

#include <memory>

namespace brakenvale {

TableColumnDescriptions<UserGroupSettings> userGroupSettingsColumns(UserGroupSettingsColumnInputs inputs) {
    using Row = UserGroupSettings;
    const auto in = std::make_shared<const UserGroupSettingsColumnInputs>(std::move(inputs));
    const auto updatedAt = [](const Row& row) { return DateFormatter::formatUpdatedAtForTable(row.updatedAt); };
    TableColumnDescription<Row> view{.column = tableColumn("view", "VIEW", 90),
                                     .cell =
                                         [in](const Row& row) {
                                             // Taken from the row while the cell is built, so the
                                             // tap handler needs no reference to a row that may be
                                             // gone by then.
                                             const UserGroupSettingsSelection selection =
                                                 UserGroupSettingsSelection::of(row);
                                             return CellContent::linkCell(QStringLiteral("View"), [in, selection] {
                                                 if (in->view)
                                                     in->view(selection);
                                             });
                                         },
                                     .exported = false};
    view.column.sortable = false;
    return TableColumnDescriptions<Row>(
        {{.column = tableColumn("name", "Group", 200),
          .cell =
              [in](const Row& row) {
                  CellContent c = CellContent::textCell(row.groupName);
                  // Asked for each time a cell is built, so a changed theme colour is picked up.
                  // Unlike view, nameColor is called without a check and must be set.
                  c.color = in->nameColor();
                  return c;
              },
          .sortKey = [](const Row& row) { return SortValue(row.groupName); }},
         textColumnDescription<Row>(tableColumn("updatedAt", "UPDATED AT", 180), updatedAt),
         view});
}

} // namespace brakenvale
