#pragma once
// The brokerage step's one column description: what its table shows of an exchange (or of a
// symbol of the open exchange) per column. The step reads it for its cells; the amount fields
// and the tick box are the step's editors standing over the blank cells.
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_wizard/presentation/desktop/user_form_step_table.h"

#include <QColor>

#include <functional>
#include <optional>

namespace brakenvale {

// What the step's cells read of a row (by its key) when they are drawn, and what a tap calls.
struct BrokerageStepCells {
    ViewTableColumn tick{};
    bool open = false; // the symbols of one exchange: plain names, no hints
    bool turnoverColumn = false;
    bool lotColumn = false;
    QString moreRowKey{}; // the row that stands for the page still loading
    std::function<QString(const QString&rowKey)> title, hint, type;
    std::function<std::optional<QString>(const QString& rowKey)> status;
    std::function<bool(const QString&rowKey)> showsTurnover, showsLot;
    std::function<void(const QString&rowKey)> tapName, tapStatus;
    std::function<QColor(VisualRole)> colour;
    // The amount field (the lot amount's with `lot`) over a row's blank amount cell.
    std::function<QWidget*(const QString& rowKey, bool lot, QWidget* parent)> amountEditor;
    // Brings a placed amount field (the lot amount's with `lot`) to the step's state.
    std::function<void(const QString& rowKey, bool lot, QWidget* editor)> amountRefresh;
};

// The tick box, the name (an exchange's as a link with its hint under it), the status and type
// pills, and the amount ("Amount (Rs)") and lot ("Lot (Amt.)") columns when shown, "-" in a
// row that shows no such amount. No column sorts.
TableColumnDescriptions<UserFormStepRow> brokerageStepColumns(const BrokerageStepCells& cells);

} // namespace brakenvale
