#pragma once
// The Brk tab's one column description: what its table shows of each column. The tab and its
// tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_details/domain/user_brokerage_setting.h"

#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class ThemePalette;

// One row of the Brk table: its values, what its painted cells show, and the rates it sorts by
// (those it was handed with, so that typing into a sorted column does not move the row under the
// caret).
struct UserBrokerageLook {
    UserBrokerageSetting setting{};
    bool selectable = false;
    bool selected = false;
    std::optional<QString> applied{}; // the chip's text
    bool notApplied = false;
    QString type{};
    double sortTurnover = 0;
    double sortLot = 0;

    bool paintsLike(const UserBrokerageLook& other) const {
        return selectable == other.selectable && selected == other.selected && applied == other.applied &&
               notApplied == other.notApplied && type == other.type &&
               setting.exchangeName == other.setting.exchangeName && setting.symbolName == other.setting.symbolName;
    }
};

// What the Brk layout depends on beside the row: the level, the rates the view mode shows, the
// theme the cells are coloured by, the tick column's header (the select-all box), and what a tap
// on an exchange or on an applied chip does.
struct UserBrokerageColumnInputs {
    bool symbols = false;
    bool turnover = true;
    bool lot = true;
    std::function<ThemePalette()> palette;
    HeaderContent selectAll{};
    std::function<void(const QString& exchange, qint64 exchangeId)> openExchange{};
    std::function<void(const QString& rowId)> removeApplied{};
    // The tick box and the rate field (the lot rate's with `lot`) over a row's blank cell, and
    // bringing a placed rate field to the screen's state.
    CellEditor tickEditor{};
    std::function<QWidget*(const QString& rowId, bool lot, QWidget* parent)> rateEditor{};
    std::function<void(const QString& rowId, bool lot, QWidget* editor)> rateRefresh{};
};

// The tick column, the exchange (a link into its symbols) or the symbol ("-" for none), the status
// chip ("Brokerage Not Applied", or the applied text as a link that takes it off), the type, and
// the rate columns the view mode shows (each an editor on screen). Only the screen has the table.
TableColumnDescriptions<UserBrokerageLook> userBrokerageColumns(UserBrokerageColumnInputs inputs);

} // namespace brakenvale
