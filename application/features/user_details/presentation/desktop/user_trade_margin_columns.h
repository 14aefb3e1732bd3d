#pragma once
// The Trade Margin tab's one column description: what its table shows and its export writes of
// each column. The tab, `userTradeMarginExportTable` and the tests read it; a column is added here
// only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_details/domain/user_trade_margin.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// One row of the Trade Margin table: its values, what its painted cells show, and the values it
// sorts by (those it was handed with, so that typing into a sorted column does not move the row
// under the caret).
struct UserTradeMarginLook {
    UserTradeMargin margin{};
    bool link = false; // an exchange row at the exchange level opens its symbols
    bool selected = false;
    bool applied = false;
    QString type{};
    double sortValues[4] = {};

    bool paintsLike(const UserTradeMarginLook& other) const {
        return link == other.link && selected == other.selected && applied == other.applied && type == other.type &&
               margin.exchange == other.margin.exchange && margin.symbol == other.margin.symbol;
    }
};

// The value columns' ids in the order of the row's values: intraday %, intraday amount, CF %, CF
// amount.
extern const QString kUserTradeMarginValueColumns[4];
// The row's value of the value column `k` (0..3).
double userTradeMarginValue(const UserTradeMargin& row, int k);

// What the Trade Margin layout depends on beside the row: the level, the kinds the view mode
// shows, the tick column's header (the select-all box) and what a tap on an exchange opens.
struct UserTradeMarginColumnInputs {
    bool symbols = false;
    bool percentage = true;
    bool amount = true;
    HeaderContent selectAll{};
    std::function<void(const QString& exchange)> openExchange{};
    // The tick box and the field of value column `k` (0..3) over a row's blank cell, and bringing
    // a placed value field to the screen's state.
    CellEditor tickEditor{};
    std::function<QWidget*(const QString& rowId, int k, QWidget* parent)> valueEditor{};
    std::function<void(const QString& rowId, int k, QWidget* editor)> valueRefresh{};
};

// The tick column (the screen's only), the exchange or symbol name (painted, with its "Applied"
// note; a link where it opens the exchange's symbols), the margin type, and the value columns of
// the kinds shown (each an editor on screen). An export writes the name as it came, and each
// value by the user details files' number rule, empty for a side the row's type does not use.
TableColumnDescriptions<UserTradeMarginLook> userTradeMarginColumns(UserTradeMarginColumnInputs inputs);

} // namespace brakenvale
