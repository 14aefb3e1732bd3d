/*
 * Describes the columns of the position tracking table: the cell, the sort key and, for the
 * symbol, a separate export text. The user and symbol columns come from one link helper, which
 * takes its click action from the caller's links. The sort keys work on the row's own values where
 * the shown text would order wrongly.
 */
#include "features/pnl_reports/presentation/desktop/script_position_tracking_columns.h"

#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include <cmath>

namespace brakenvale {
namespace {

using SptRow = UserScriptPositionTracking;
using SptColumn = TableColumnDescription<SptRow>;

// The cell and the sort key share `text`, so a link column sorts by exactly what it shows.
SptColumn sptLink(const char* id, const char* label, double width, std::function<QString(const SptRow&)> text,
                  std::function<void(const SptRow&)> open) {
    return {.column = pnlColumn(id, label, width, false),
            .cell =
                [text, open](const SptRow& r) {
                    // The click handler copies the row, so it still works if the table's rows are
                    // replaced before the click. With no `open` the cell remains a link and a
                    // click does nothing.
                    return CellContent::linkCell(text(r), [open, r] {
                        if (open)
                            open(r);
                    });
                },
            .sortKey = [text](const SptRow& r) { return SortValue(text(r)); }};
}

} // namespace

TableColumnDescriptions<UserScriptPositionTracking> scriptPositionTrackingColumns(ScriptPositionLinks links) {
    SptColumn date{.column = pnlColumn("positionDate", "POSITION DATE", 160, false),
                   .cell = [](const SptRow& r) { return CellContent::textCell(r.positionDate); },
                   .sortKey =
                       [](const SptRow& r) {
                           // Rows whose date has no valid time sort by the text instead.
                           return r.positionTime.isValid() ? SortValue(r.positionTime) : SortValue(r.positionDate);
                       }};
    SptColumn symbol = sptLink(
        "symbol", "SYMBOL", 120, [](const SptRow& r) { return r.symbolLabel(); }, links.openSymbol);
    // A symbol without a label exports its code as stored.
    symbol.exportText = [](const SptRow& r) { return r.symbol; };
    SptColumn position{.column = pnlColumn("position", "POSITION", 90, false),
                       .cell = [](const SptRow& r) { return CellContent::textCell(r.position); },
                       .sortKey = [](const SptRow& r) { return SortValue(r.position); }};
    SptColumn price{.column = pnlColumn("openAPrice", "OPEN A PRICE", 130, false),
                    .cell =
                        [](const SptRow& r) {
                            CellContent n = CellContent::numberCell(r.openAPrice);
                            // The remainder after dividing by 1 decides the places: 250.0 leaves 0
                            // and shows none, 250.5 leaves 0.5 and shows two. Negative whole
                            // prices also count as whole, since -0.0 equals 0.
                            n.decimals = std::fmod(r.openAPrice, 1.0) == 0 ? 0 : 2;
                            return n;
                        },
                    .sortKey = [](const SptRow& r) { return SortValue(r.openAPrice); }};
    SptColumn days{.column = pnlColumn("days", "DAYS", 80, true),
                   .cell =
                       [](const SptRow& r) {
                           // The cell is text so that it can be centred, but the sort key remains
                           // a number: 9 days come before 10, which text order would reverse.
                           CellContent d = CellContent::textCell(QString::number(r.days));
                           d.centered = true;
                           return d;
                       },
                   .sortKey = [](const SptRow& r) { return SortValue(r.days); }};
    // The list order is the order on screen, with the user between the date and the symbol.
    return TableColumnDescriptions<UserScriptPositionTracking>(
        {date,
         sptLink(
             "userName", "USERNAME", 100, [](const SptRow& r) { return r.userName; }, links.openUser),
         symbol, position, price, days});
}

} // namespace brakenvale
