#pragma once
// The equity step's and the client broker fee step's column descriptions: what each table shows
// of an exchange (or a symbol of the open one) per column. The steps read them for their cells;
// the value fields and the tick box are the steps' editors standing over the blank cells.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_wizard/presentation/desktop/user_form_step_table.h"

#include <functional>

namespace brakenvale {

// What a step's cells read of a row (by its key) when they are drawn.
struct UserFormFeeStepCells {
    ViewTableColumn tick{};
    bool symbols = false; // the symbols of the open exchange
    // The row's name cell (the name, a link on an exchange, its applied mark).
    std::function<CellContent(const QString& rowKey)> name;
    // The value every column sorts by.
    std::function<SortValue(const QString& rowKey)> sortKey;
    // The broker fee step: whether the row shows a fee ("-" where it shows none).
    std::function<bool(const QString& rowKey)> showsFee{};
    // The equity step: the field of `fieldKeys` at `field` (its column) over a row's blank cell,
    // and bringing a placed one to the step's state.
    std::function<QWidget*(const QString& rowKey, int field, QWidget* parent)> fieldEditor{};
    std::function<void(const QString& rowKey, int field, QWidget* editor)> fieldRefresh{};
    // The broker fee step: the row's fee fields over its blank fee cell.
    CellEditor feeEditor{};
};

// The tick box, "EXCHANGE" or "SYMBOL", "BROKERAGE TYPE" ("Turnover Wise") and the equity
// fields (`UserFormStateEquityGetters::fieldKeys`), each column sorted by the row's name.
TableColumnDescriptions<UserFormStepRow> equityStepColumns(const UserFormFeeStepCells& cells);
// The tick box, "EXCHANGE" or "SYMBOL" and "BROKER FEE", each column sorted by the row's name.
TableColumnDescriptions<UserFormStepRow> clientBrokerStepColumns(const UserFormFeeStepCells& cells);

} // namespace brakenvale
