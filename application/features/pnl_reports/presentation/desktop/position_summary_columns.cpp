/*
 * Describes the columns of the symbol-wise and exchange-wise reports, so that cells, sort keys and
 * exports come from one place. Three small builders turn a value function into a text, number or
 * link column, and positionSummaryColumns puts them in order for the group and role. Live amounts
 * come through the figures callback, while the realised amount is read from the row itself. The
 * column ids must match the keys of the report's footer, or a total would have no column to stand
 * under.
 */
#include "features/pnl_reports/presentation/desktop/position_summary_columns.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

namespace brakenvale {
namespace {

using SummaryRow = PositionSummaryPLRow;
using SummaryColumn = TableColumnDescription<SummaryRow>;
using SummaryValue = std::function<double(const SummaryRow&)>;

SummaryColumn summaryText(const char* id, const char* label, double width,
                          std::function<QString(const SummaryRow&)> text) {
    return textColumnDescription<SummaryRow>(pnlColumn(id, label, width, false), std::move(text));
}

// The cell shows the normalised value with two places, but sorting uses the raw one: 1.001 and
// 1.004 both show as 1.00 and still sort apart.
SummaryColumn summaryNumber(const char* id, const char* label, double width, SummaryValue value) {
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [value](const SummaryRow& r) {
                    CellContent c = CellContent::numberCell(reportNormalized(value(r)));
                    c.decimals = 2;
                    c.colorBySign = true;
                    return c;
                },
            .sortKey = [value](const SummaryRow& r) { return SortValue(value(r)); }};
}

SummaryColumn summaryLink(const char* id, const char* label, double width, SummaryValue value,
                          std::function<void(const SummaryRow&)> open) {
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [value, open](const SummaryRow& r) {
                    const double v = value(r);
                    // The row is copied into the link, since the click comes long after the
                    // reference given to the cell builder may have ended. Without an `open`
                    // callback the click does nothing.
                    CellContent c = CellContent::linkCell(reportNumberText(v), [open, r] {
                        if (open)
                            open(r);
                    });
                    // A link cell is made from text, so the number is set beside it for the
                    // colouring by sign.
                    c.number = reportNormalized(v);
                    c.colorBySign = true;
                    return c;
                },
            .sortKey = [value](const SummaryRow& r) { return SortValue(value(r)); }};
}

} // namespace

TableColumnDescriptions<PositionSummaryPLRow> positionSummaryColumns(PositionSummaryGroup group, bool client,
                                                                     PositionSummaryCells cells) {
    const bool bySymbol = group == PositionSummaryGroup::symbol;
    // Captured by value because the column lambdas outlive this call and its `cells`.
    const auto figures = [live = cells.figures](const SummaryRow& r) {
        return live ? live(r) : PositionSummaryFigures{};
    };
    const SummaryColumn exchange = summaryText("exchange", "EXCH", 80, [](const SummaryRow& r) { return r.exchange; });
    const auto symbol = [](double width) {
        return summaryText("symbol", "SYMBOL", width, [](const SummaryRow& r) { return r.displaySymbol(); });
    };
    // These builders capture by reference, which holds because they run before the function
    // returns; the lambdas they put into columns take `figures` by value instead.
    const auto m2m = [&](double width) {
        return summaryLink(
            "m2m", "M2M", width, [figures](const SummaryRow& r) { return figures(r).m2m; }, cells.openM2m);
    };
    // The label differs by role but the id stays releasePL, so one footer entry fits both layouts.
    const auto realised = [&](const char* label, double width) {
        return summaryLink(
            "releasePL", label, width, [](const SummaryRow& r) { return r.releasePl; }, cells.openRealised);
    };
    const auto brokerage = [&](double width) {
        return summaryNumber("brokerage", "BRK", width,
                             [figures](const SummaryRow& r) { return figures(r).brokerage; });
    };
    const auto net = [&](double width) {
        return summaryNumber("netPL", "NET PNL", width, [figures](const SummaryRow& r) { return figures(r).netPl; });
    };
    QList<SummaryColumn> out{exchange};
    // A client's layout returns here, before the house's columns are added. By symbol its widths
    // add up to 80 + 220 + 140 + 140 + 120 + 140 = 840, by exchange to 80 + 100 + 120 + 100 + 100
    // = 500.
    if (client) {
        if (bySymbol)
            out << symbol(220);
        out << m2m(bySymbol ? 140 : 100) << realised("REALISED P/L", bySymbol ? 140 : 120)
            << brokerage(bySymbol ? 120 : 100) << net(bySymbol ? 140 : 100);
        return TableColumnDescriptions<PositionSummaryPLRow>(std::move(out));
    }
    if (bySymbol)
        out << symbol(100);
    // Seven of these columns ask for the same row's figures, which is why the report's callback
    // caches them per row.
    out << realised("RELEASE PL", 100) << m2m(100) << brokerage(100) << net(100)
        << summaryNumber("ourPnl", "OUR PNL", 100, [figures](const SummaryRow& r) { return figures(r).ourPnl; })
        << summaryNumber("ourM2m", "OUR M2M", 100, [figures](const SummaryRow& r) { return figures(r).ourM2m; })
        << summaryNumber("ourBrk", "OUR BRK", 100, [figures](const SummaryRow& r) { return figures(r).ourBrk; })
        << summaryNumber("ourPercent", "OUR %", 100, [figures](const SummaryRow& r) { return figures(r).ourShare; });
    return TableColumnDescriptions<PositionSummaryPLRow>(std::move(out));
}

} // namespace brakenvale
