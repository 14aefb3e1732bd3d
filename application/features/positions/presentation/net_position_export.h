#pragma once

#include "core/widgets/desktop/table/view_table_column.h"
#include "features/positions/domain/position_live_pnl.h"

namespace brakenvale {

// The local export of the rows shown ("Net Position"): a client's ten columns ending with
// "DAY", everyone else's eleven ending with "USER".
QList<ViewTableColumn> netPositionExportColumns(bool isClient);
// One export cell: quantities in their shortest form with a decimal point (10.0), prices and
// amounts with 2 decimals, priced live from `quotes` as the table prices them.
QString netPositionExportCell(const NetPosition& row, const ViewTableColumn& column, const PositionQuoteBook& quotes);

} // namespace brakenvale
