/*
 * Turns two switches and a set of callbacks into the ordered column list, each column with its
 * cell and, where it sorts, its sort key. The number columns go through `pnlNumber`, which feeds
 * cell and sort key from one value function. Live figures come from `cells.figures` at each call,
 * the other numbers straight from the row. The callbacks are copied into the columns, so whatever
 * they capture must stay valid as long as the columns are used.
 */
#include "features/pnl_reports/presentation/desktop/pnl_report_columns.h"

#include "core/widgets/desktop/screens/report_export_text.h"

namespace brakenvale {
namespace {

using PnlRow = ProfitAndLossReport;
using PnlColumn = TableColumnDescription<PnlRow>;
using PnlValue = std::function<double(const PnlRow&)>;

// Two places; coloured by sign (`bySign`), bold unless `bold` is off.
PnlColumn pnlNumber(const char* id, const char* label, double width, PnlValue value, bool bySign, bool bold = true) {
    return {
        .column = {.id = QString::fromLatin1(id), .label = QString::fromLatin1(label), .width = width, .numeric = true},
        .cell =
            [value, bySign, bold](const PnlRow& r) {
                // Only the shown value is normalised; the sort key takes the raw one, so 0.001 and
                // 0.002 both read 0.00 yet sort apart.
                CellContent c = CellContent::numberCell(reportNormalized(value(r)));
                c.decimals = 2;
                c.colorBySign = bySign;
                // `bold` matters only together with `bySign`; otherwise the weight stays as
                // `numberCell` set it.
                if (bySign && !bold)
                    c.fontWeight = 400;
                return c;
            },
        .sortKey = [value](const PnlRow& r) { return SortValue(value(r)); }};
}

QString pnlNameText(const PnlRow& r) {
    return ProfitAndLossLivePnl::userNameWithRoleBadge(r.username,
                                                       ProfitAndLossLivePnl::roleBadgeFromRole(r.childRole));
}

} // namespace

TableColumnDescriptions<ProfitAndLossReport> profitAndLossColumns(bool viewColumn, bool upperNet,
                                                                  ProfitAndLossCells cells) {
    // Each live column asks for all figures and takes one field, so a row's cells call this up to
    // five times; a callback that remembers the last row saves the repeated pricing.
    const auto figures = [live = cells.figures](const PnlRow& r) { return live ? live(r) : ProfitAndLossFigures{}; };
    QList<PnlColumn> out;
    // The report view builds its cells from a set with both switches on and shows narrower sets,
    // so a switch may add a column but must not change the others.
    if (viewColumn)
        out << PnlColumn{.column = {.id = "view", .label = "VIEW", .width = 56, .sortable = false},
                         .cell =
                             [open = cells.openDetails](const PnlRow& r) {
                                 if (!r.isMaster())
                                     return CellContent::textCell(QString());
                                 // The handler holds its own copy of the row, since a click comes
                                 // long after the reference passed to the cell has gone.
                                 return CellContent::linkCell(QStringLiteral("View"), [open, r] {
                                     if (open)
                                         open(r);
                                 });
                             },
                         .exported = false};
    out << PnlColumn{
        .column = {.id = "userName", .label = "U. NAME", .width = 110, .alignment = Qt::AlignLeft | Qt::AlignVCenter},
        .cell =
            [open = cells.openUser](const PnlRow& r) {
                // The link text includes the role badge, while the sort key is the bare user name,
                // so badges do not affect the order.
                return CellContent::linkCell(pnlNameText(r), [open, r] {
                    if (open)
                        open(r);
                });
            },
        .sortKey = [](const PnlRow& r) { return SortValue(r.username); }};
    // The report view keys its footer totals and `liveColumnIds` by these ids, so a rename has to
    // be made there too.
    out << pnlNumber(
               "pnlSharingPct", "PNL %", 64, [](const PnlRow& r) { return r.pnlSharingPct; }, false)
        << pnlNumber(
               "releasePL", "RELEASE P/L", 100, [](const PnlRow& r) { return r.realisedPnl; }, true, false)
        << pnlNumber(
               "brokerage", "BRK", 80, [](const PnlRow& r) { return r.brk; }, false)
        << pnlNumber(
               "m2m", "M2M", 115, [figures](const PnlRow& r) { return figures(r).m2m; }, true)
        << pnlNumber(
               "netPL", "NET P/L", 110, [figures](const PnlRow& r) { return figures(r).netPnl; }, true)
        << pnlNumber(
               "ourBrokerage", "OUR BRK", 85, [](const PnlRow& r) { return r.ourBrk; }, true)
        << pnlNumber(
               "ourPnl", "OUR PNL", 90, [figures](const PnlRow& r) { return figures(r).ourPnl; }, true)
        << pnlNumber(
               "ourNet", "OUR P/L %", 90, [figures](const PnlRow& r) { return figures(r).ourNet; }, true);
    if (upperNet)
        out << pnlNumber(
            "upperNet", "UP LEVEL %", 100, [figures](const PnlRow& r) { return figures(r).upperNet; }, true);
    return TableColumnDescriptions<ProfitAndLossReport>(std::move(out));
}

} // namespace brakenvale
