#pragma once
// The date settings table's one column description: what it shows and sorts by of each column.
// The page and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/symbol_settings/domain/date_setting.h"

#include <functional>

namespace brakenvale::symbol_settings {

// The row's tick (`isTicked`; `tickAll` heads it, on screen only), its exchange, symbol, the four
// dates (dd/MM/yyyy, sorted by the calendar; any other text by its text) and when and by whom it
// changed.
TableColumnDescriptions<DateSetting> dateSettingColumns(std::function<bool(const DateSetting&)> isTicked = {},
                                                        HeaderContent tickAll = {});

} // namespace brakenvale::symbol_settings
