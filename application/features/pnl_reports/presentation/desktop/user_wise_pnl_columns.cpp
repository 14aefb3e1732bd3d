/*
 * Builds the columns of the user-wise profit-and-loss table from text cells, a date cell, numbers
 * with two places, and cells that act as links. Each description pairs the drawn cell with a sort
 * key that reads the value itself and not its formatted text. Four amounts come from the figures
 * callback and follow the quotes, while the others are read from the row. The finished list goes
 * through staffDocumentLayout before it is returned.
 */
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_columns.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/table/staff_document_layout.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include <cmath>

namespace brakenvale {
namespace {

using UwRow = UserWiseProfitAndLossReport;
using UwColumn = TableColumnDescription<UwRow>;
using UwValue = std::function<double(const UwRow&)>;

// Taking a pointer to the member lets the cell and the sort key read the same field without a
// lambda for each column.
UwColumn uwText(const char* id, const char* label, double width, QString UwRow::*field) {
    return {.column = pnlColumn(id, label, width, false),
            .cell = [field](const UwRow& r) { return CellContent::textCell(r.*field); },
            .sortKey = [field](const UwRow& r) { return SortValue(r.*field); }};
}

// Whole values keep their two places here, so 1500 shows as 1500.00, unlike in the symbol-wise
// report. Only a column coloured by sign sets a weight.
UwColumn uwNumber(const char* id, const char* label, double width, UwValue value, bool bySign = false) {
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [value, bySign](const UwRow& r) {
                    CellContent c = CellContent::numberCell(reportNormalized(value(r)));
                    c.decimals = 2;
                    c.colorBySign = bySign;
                    if (bySign)
                        c.fontWeight = 700;
                    return c;
                },
            .sortKey = [value](const UwRow& r) { return SortValue(value(r)); }};
}

// An amount that opens the user's details, coloured by its sign.
UwColumn uwLink(const char* id, const char* label, double width, UwValue value, int decimals,
                std::function<void(const UwRow&)> open) {
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [value, decimals, open](const UwRow& r) {
                    const double v = value(r);
                    // The handler holds copies of the callback and the row, so a click works after
                    // the references used to build the cell are gone. Without a callback the click
                    // does nothing.
                    CellContent c = CellContent::linkCell(reportNumberText(v, decimals), [open, r] {
                        if (open)
                            open(r);
                    });
                    // Normalised to the same places as the text, so that colour and text agree:
                    // with 0 decimals, -0.4 counts as zero and not as a loss.
                    c.number = reportNormalized(v, decimals);
                    c.colorBySign = true;
                    return c;
                },
            .sortKey = [value](const UwRow& r) { return SortValue(value(r)); }};
}

} // namespace

TableColumnDescriptions<UserWiseProfitAndLossReport> userWisePnlColumns(UserWisePnlCells cells) {
    // Stands in zero figures when no callback is given, since calling an empty std::function would
    // throw.
    const auto figures = [live = cells.figures](const UwRow& r) { return live ? live(r) : UserWiseFigures{}; };
    const std::function<void(const UwRow&)> open = cells.openUser;
    UwColumn user = uwText("userName", "U. NAME", 100, &UwRow::userName);
    // Only the cell changes; the column still sorts by the user name through the key uwText set.
    user.cell = [open](const UwRow& r) {
        return CellContent::linkCell(r.userName, [open, r] {
            if (open)
                open(r);
        });
    };
    UwColumn createdBy = uwText("createdBy", "CREATED BY", 120, &UwRow::createdBy);
    // The dash is for the export alone; the table cell still shows the field as it is. A name made
    // only of spaces counts as blank.
    createdBy.exportText = [](const UwRow& r) {
        return r.createdBy.trimmed().isEmpty() ? QStringLiteral("-") : r.createdBy;
    };
    const UwColumn created{.column = pnlColumn("createdDate", "CREATE DATE", 200, false),
                           .cell = [](const UwRow& r) { return CellContent::dateTimeCell(r.createdDate); },
                           .sortKey = [](const UwRow& r) { return SortValue(r.createdDate); }};
    // The ids are also the keys of uwFooter and of UserWisePnlView::liveColumnIds, so a changed id
    // has to change there too. The brokerage loses its sign in both cell and sort key: -25.5 shows
    // as 25.50 and sorts above 10. uwFooter adds sizes as well, which keeps its total in line with
    // the column.
    return TableColumnDescriptions<UserWiseProfitAndLossReport>(staffDocumentLayout<UserWiseProfitAndLossReport>(
        {user, uwText("parentUser", "P.USER", 90, &UwRow::parentUser),
         uwLink(
             "mtm", "MTM", 110, [figures](const UwRow& r) { return figures(r).mtm; }, 2, open),
         uwLink(
             "releasedPL", "REL.PL", 130, [](const UwRow& r) { return r.releasedPL; }, 2, open),
         uwNumber("brokerage", "BRK", 100, [](const UwRow& r) { return std::fabs(r.brokerage); }),
         uwNumber(
             "netPL", "NET P/L", 120, [figures](const UwRow& r) { return figures(r).netPL; }, true),
         uwLink(
             "credit", "CRD", 130, [](const UwRow& r) { return r.credit; }, 0, open),
         uwNumber("equity", "EQTY", 130, [figures](const UwRow& r) { return figures(r).equity; }),
         uwNumber("margin", "MARGIN", 130, [](const UwRow& r) { return r.margin; }),
         uwNumber("usedMargin", "USED MARGIN", 130, [](const UwRow& r) { return r.usedMargin; }),
         uwNumber("freeMargin", "FREE MARGIN", 130, [figures](const UwRow& r) { return figures(r).freeMargin; }),
         uwNumber("standingVolume", "STANDING VOL", 140, [](const UwRow& r) { return r.standingVolume; }),
         uwNumber("marginLevelPercentage", "MARGIN LEVEL%", 150,
                  [](const UwRow& r) { return r.marginLevelPercentage; }),
         createdBy, created},
        u"user_wise_pnl"));
}

} // namespace brakenvale
