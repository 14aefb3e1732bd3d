/*
 * Builds the column list for the brokerage table from one set of inputs: tick, name, status and
 * type columns, then up to two rate columns. The inputs are held once and shared by the cell, tap
 * and editor callbacks, so they outlive the call that built them. Painted columns take their text
 * and colour from the row look they are given, while the tick and rate columns have an empty cell
 * and depend on an editor placed over it.
 */
#include "features/user_details/presentation/desktop/user_brokerage_columns.h"

#include "core/themes/theme_palette.h"

#include <memory>

namespace brakenvale {
namespace {

using BrokerageRow = UserBrokerageLook;
using BrokerageColumn = TableColumnDescription<BrokerageRow>;

CellContent leftAligned(CellContent cell) {
    cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return cell;
}

} // namespace

TableColumnDescriptions<UserBrokerageLook> userBrokerageColumns(UserBrokerageColumnInputs inputs) {
    // The lambdas below run after this function has returned, so they hold the inputs through a
    // shared pointer; a reference to the parameter would dangle.
    const auto in = std::make_shared<const UserBrokerageColumnInputs>(std::move(inputs));
    BrokerageColumn tick{.column = tableColumn("checkbox", "", 44), .cell = {}, .exported = false};
    tick.column.sortable = false;
    tick.column.headerContent = in->selectAll;
    tick.column.editor = in->tickEditor;
    BrokerageColumn status{.column = tableColumn("status", "Status", 200), .cell = [in](const BrokerageRow& look) {
                               if (look.applied) {
                                   // The id is copied out because the tap comes later, when the
                                   // row behind look may have been replaced.
                                   const QString id = look.setting.id;
                                   CellContent cell = CellContent::linkCell(*look.applied, [in, id] {
                                       if (in->removeApplied)
                                           in->removeApplied(id);
                                   });
                                   cell.color = in->palette().role(VisualRole::accentText);
                                   return cell;
                               }
                               // An applied text wins over the not-applied mark; a row with
                               // neither gets an empty cell.
                               if (!look.notApplied)
                                   return CellContent::textCell(QString());
                               CellContent cell = CellContent::textCell(QStringLiteral("Brokerage Not Applied"));
                               cell.color = in->palette().role(VisualRole::negative);
                               return cell;
                           }};
    status.column.sortable = false;
    QList<BrokerageColumn> out{
        tick,
        {.column = tableColumn("name", in->symbols ? "Symbol" : "Exchange", 160),
         .cell =
             [in](const BrokerageRow& look) {
                 if (in->symbols) {
                     const QString symbol = look.setting.symbolName.value_or(QString());
                     CellContent cell = CellContent::textCell(symbol.isEmpty() ? QStringLiteral("-") : symbol);
                     cell.fontWeight = 600;
                     return leftAligned(std::move(cell));
                 }
                 const QString name = look.setting.exchangeName;
                 const qint64 exchangeId = look.setting.exchangeId;
                 return leftAligned(CellContent::linkCell(name + QStringLiteral(" \u203A"), [in, name, exchangeId] {
                     if (in->openExchange)
                         in->openExchange(name, exchangeId);
                 }));
             },
         .sortKey =
             [](const BrokerageRow& look) {
                 // Lowercased so that case does not split the order; a row without a symbol name
                 // sorts by its exchange name.
                 return SortValue(look.setting.symbolName.value_or(look.setting.exchangeName).toLower());
             }},
        status,
        {.column = tableColumn("type", "Type", 120),
         .cell = [](const BrokerageRow& look) { return CellContent::textCell(look.type); },
         .sortKey = [](const BrokerageRow& look) { return SortValue(look.type); }}};
    // The rates: on screen an editor over an empty cell.
    const auto rate = [in](const char* id, const char* label, bool lot, double BrokerageRow::*sortBy) {
        // The member pointer picks the rate to sort by, so one builder serves both columns. It
        // reads the look's sort value, not the setting's current rate.
        BrokerageColumn column{.column = tableColumn(id, label, 160, true),
                               .cell = {},
                               .sortKey = [sortBy](const BrokerageRow& look) { return SortValue(look.*sortBy); }};
        // Without an editor factory the column keeps its default editor. Otherwise the lot flag is
        // bound here, because the table's editor calls carry a row id but not which of the two
        // rates is meant.
        if (in->rateEditor)
            column.column.editor = {
                .make = [make = in->rateEditor, lot](const QString& rowId,
                                                     QWidget* parent) { return make(rowId, lot, parent); },
                .refresh =
                    [refresh = in->rateRefresh, lot](const QString& rowId, QWidget* editor) {
                        if (refresh)
                            refresh(rowId, lot, editor);
                    }};
        return column;
    };
    if (in->turnover)
        out.append(rate("turnover", "Amount (Rs)", false, &BrokerageRow::sortTurnover));
    if (in->lot)
        out.append(rate("lot", "Lot (Amt.)", true, &BrokerageRow::sortLot));
    return TableColumnDescriptions<BrokerageRow>(std::move(out));
}

} // namespace brakenvale
