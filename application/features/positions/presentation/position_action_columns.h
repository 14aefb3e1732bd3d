#pragma once
// The square-off and roll-over dialogs' one column description: the selection column, then what
// each column of a position shows and sorts by. The dialogs and their tests read it; a column is
// added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_selection_column.h"
#include "features/positions/domain/position_live_pnl.h"

#include <functional>

namespace brakenvale {

enum class PositionActionType { squareOff, rollover };

// The action, the live prices the prices and M2M read, and the selection the tick boxes show
// and change (none: every box empty, a tap does nothing).
struct PositionActionColumnsInput {
    PositionActionType action = PositionActionType::squareOff;
    std::function<PositionQuoteBook()> quotes{};
    bool spreadAware = false;
    TableSelectionColumnInput<NetPosition> selection{};
};

// "select" (a tick box per row and one for all in the header, on screen only), then the
// square-off's exchange, symbol, buy, sell and net quantities, net lots, net average, CMP and
// live M2M, or the roll-over's exchange, symbol, the contract it rolls to ("—" without one),
// quantity, CMP and roll-over price; each sorted by its value.
TableColumnDescriptions<NetPosition> positionActionColumns(const PositionActionColumnsInput& input);

} // namespace brakenvale
