/*
 * Builds the column list of the symbol-wise position table, where each column carries both the
 * cell it draws and the value it sorts by. symbolWisePositionColumns reads plain row fields
 * through small builders and the live amounts through one shared lookup, so every live column asks
 * the same callback. The net quantity starts as an ordinary number column and then has its cell
 * replaced by a link. The callbacks are copied into the cells, so the returned columns do not
 * depend on the argument staying alive.
 */
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_columns.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include <cmath>

namespace brakenvale {
namespace {

using SwpRow = SymbolWisePositionReport;
using SwpColumn = TableColumnDescription<SwpRow>;
using SwpValue = std::function<double(const SwpRow&)>;

// A value coloured by its sign (`bySign`, bold) or plain; a whole value without decimals. Live
// figures (`live`) are coloured by sign in the normal weight.
SwpColumn swpNumber(const char* id, const char* label, double width, SwpValue value, bool bySign, bool live = false) {
    // The cell shows a normalised value but the sort key keeps the raw one, so two rows that look
    // equal on screen can still sort apart.
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [value, bySign, live](const SwpRow& r) {
                    const double v = value(r);
                    CellContent c = CellContent::numberCell(reportNormalized(v));
                    // fmod gives zero for a whole value of either sign: 12 and -12 show no
                    // decimals, -12.5 shows two places.
                    c.decimals = std::fmod(v, 1.0) == 0 ? 0 : 2;
                    c.colorBySign = bySign;
                    if (live)
                        c.fontWeight = 400;
                    return c;
                },
            .sortKey = [value](const SwpRow& r) { return SortValue(value(r)); }};
}

SwpColumn swpText(const char* id, const char* label, double width, std::function<QString(const SwpRow&)> text) {
    return textColumnDescription<SwpRow>(pnlColumn(id, label, width, false), std::move(text));
}

} // namespace

TableColumnDescriptions<SymbolWisePositionReport> symbolWisePositionColumns(bool client,
                                                                            SymbolWisePositionCells cells) {
    // Calling an empty std::function throws, so this check lets the columns be built without live
    // figures.
    const auto figures = [live = cells.figures](const SwpRow& r) {
        return live ? live(r) : SymbolWisePositionFigures{};
    };
    SwpColumn netQty = swpNumber(
        "netQty", "N.QTY", 100, [](const SwpRow& r) { return r.netQty; }, true);
    // Replaces the cell only; the sort key from swpNumber stays. This has to happen before the
    // list below takes its copy of netQty.
    netQty.cell = [open = cells.openPositions](const SwpRow& r) {
        // The click handler keeps its own copy of the row, because the reference passed in may be
        // gone by the time of the click.
        CellContent cell = CellContent::linkCell(reportNumberText(r.netQty), [open, r] {
            if (open)
                open(r);
        });
        cell.number = reportNormalized(r.netQty);
        cell.colorBySign = true;
        return cell;
    };
    QList<SwpColumn> out{swpText("exchange", "EXCH", 80, [](const SwpRow& r) { return r.exchange; }),
                         swpText("symbol", "SYMBOL", 180, [](const SwpRow& r) { return r.symbolLabel(); }),
                         netQty,
                         swpNumber(
                             "netMs", "N.QTY%", 100, [](const SwpRow& r) { return r.netMs; }, true),
                         swpNumber(
                             "lots", "LOTS", 100, [](const SwpRow& r) { return r.lots; }, true),
                         swpNumber(
                             "netLotPct", "LOTS %", 100, [](const SwpRow& r) { return r.netLotPct; }, true),
                         swpNumber(
                             "netAvgPrice", "A PRICE", 120, [](const SwpRow& r) { return r.netAvgPrice; }, false),
                         swpNumber(
                             "brokerage", "BRK", 100, [](const SwpRow& r) { return r.brokerage; }, false),
                         swpNumber(
                             "wbaPrice", "W.B.A.PRICE", 120, [](const SwpRow& r) { return r.wbaPrice; }, false),
                         swpNumber(
                             "cmp", "CMP", 120, [figures](const SwpRow& r) { return figures(r).cmp; }, false),
                         swpNumber(
                             "m2m", "M2M", 120, [figures](const SwpRow& r) { return figures(r).m2m; }, true, true)};
    // swpFooter leaves the ourM2m total out for a client by the same test, so the two must change
    // together.
    if (!client)
        out << swpNumber(
            "ourM2m", "OUR %", 120, [figures](const SwpRow& r) { return figures(r).ourM2m; }, true, true);
    return TableColumnDescriptions<SymbolWisePositionReport>(std::move(out));
}

} // namespace brakenvale
