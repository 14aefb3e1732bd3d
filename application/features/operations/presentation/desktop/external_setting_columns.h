#pragma once
// The trade SL/limit table's one column description: what it shows and sorts by of each column.
// The external setting page and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/operations/domain/external_setting_records.h"

#include <QRectF>

#include <functional>

namespace brakenvale::operations {

// The check box of a tick cell (a row's or the header's), centred in it.
QRectF externalSettingTickBoxIn(const QRectF& cell);

// The row's tick (`isTicked`: "Selected" when ticked; `tickAll` heads it, on screen only), its
// exchange, symbol, trade SL/limit (right-aligned, "2.0") and when and by whom it changed. All
// but the tick sort by value.
TableColumnDescriptions<ExternalSettingBulkOrder>
externalSettingTradeColumns(std::function<bool(const ExternalSettingBulkOrder&)> isTicked = {},
                            HeaderContent tickAll = {});

} // namespace brakenvale::operations
