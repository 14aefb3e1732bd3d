#pragma once
// The Quantity Settings tab's one column description: what its table shows of each column. The tab
// and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_details/domain/user_quantity_settings.h"

#include <QSet>
#include <QString>

#include <functional>

namespace brakenvale {

// Which limits a list of quantity rows shows: none for no rows, both pairs when it holds both
// kinds. Always taken from all loaded rows, never from the filtered ones.
enum class UserQuantitySettingDisplayMode { quantity, lot, mixed, unknown };

// What the Quantity Settings layout depends on beside the row: the limits shown, the rows ticked,
// the tick column's header (the select-all box) and what a tap on a row's box does.
struct UserQuantitySettingsColumnInputs {
    UserQuantitySettingDisplayMode mode = UserQuantitySettingDisplayMode::unknown;
    QSet<QString> chosen{};
    HeaderContent selectAll{};
    std::function<void(const QString& rowId, bool selected)> setSelected{};
};

// The tick box (painted; the screen's only), the symbol, and the limits of the mode: the type with
// one "Breakup" and "Max" pair of the row's own kind when the rows hold both kinds, else the pair
// of the one kind.
TableColumnDescriptions<UserQuantitySetting> userQuantitySettingsColumns(UserQuantitySettingsColumnInputs inputs);

} // namespace brakenvale
