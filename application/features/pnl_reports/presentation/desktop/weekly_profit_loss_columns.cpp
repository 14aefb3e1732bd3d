/*
 * Builds the table's columns from three small factories for text, counts and amounts. Each takes a
 * pointer to a row member, and both the cell shown and the sort key read the row through it, so
 * the two can't drift apart. The factories' lambdas capture their arguments by value, which lets
 * the finished descriptions outlive the call. weeklyProfitLossColumns puts them in display order
 * and gives the total a cell of its own.
 */
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_columns.h"

#include "core/widgets/desktop/screens/report_export_text.h"

namespace brakenvale {
namespace {

using WeeklyRow = WeeklyProfitLossReport;
using WeeklyColumn = TableColumnDescription<WeeklyRow>;

WeeklyColumn weeklyText(const char* id, const char* label, double width, QString WeeklyRow::*field) {
    return {.column = pnlColumn(id, label, width, false),
            .cell = [field](const WeeklyRow& r) { return CellContent::textCell(r.*field); },
            .sortKey = [field](const WeeklyRow& r) { return SortValue(r.*field); }};
}

// Gives no colour when the tone function is empty or the column has no role, so the columns can
// also be built without a view to take colours from.
std::optional<QColor> weeklyTone(const PnlTone& tone, std::optional<VisualRole> role) {
    return tone && role ? tone(*role) : std::nullopt;
}

WeeklyColumn weeklyCount(const char* id, const char* label, double width, qint64 WeeklyRow::*field, const PnlTone& tone,
                         std::optional<VisualRole> role) {
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [field, tone, role](const WeeklyRow& r) {
                    // The cell holds the count as a double, while the sort key below keeps the
                    // whole 64-bit number.
                    CellContent c = CellContent::numberCell(double(r.*field));
                    c.decimals = 0;
                    c.color = weeklyTone(tone, role);
                    return c;
                },
            .sortKey = [field](const WeeklyRow& r) { return SortValue(r.*field); }};
}

WeeklyColumn weeklyAmount(const char* id, const char* label, double width, double WeeklyRow::*field,
                          const PnlTone& tone, std::optional<VisualRole> role) {
    return {.column = pnlColumn(id, label, width, true),
            .cell =
                [field, tone, role](const WeeklyRow& r) {
                    // Only the displayed value is normalized; sorting compares the raw amount.
                    CellContent c = CellContent::numberCell(reportNormalized(r.*field));
                    c.decimals = 2;
                    c.color = weeklyTone(tone, role);
                    return c;
                },
            .sortKey = [field](const WeeklyRow& r) { return SortValue(r.*field); }};
}

} // namespace

TableColumnDescriptions<WeeklyProfitLossReport> weeklyProfitLossColumns(bool byClient, PnlTone tone) {
    QList<WeeklyColumn> out{weeklyText("username", "USERNAME", 160, &WeeklyRow::username)};
    // The two columns go in right after the user name, so the client layout is the other layout
    // plus these and a lookup by column id works for both.
    if (byClient)
        out << weeklyText("parentUser", "P. USER", 130, &WeeklyRow::parentUsername)
            << weeklyText("rootMasterUser", "M. USER", 130, &WeeklyRow::rootMasterUsername);
    const std::optional<VisualRole> loss = VisualRole::negative;
    const std::optional<VisualRole> gain = VisualRole::accentText;
    WeeklyColumn total = weeklyAmount("profit", "TOTAL", 160, &WeeklyRow::totalPnl, tone, std::nullopt);
    // Replaces only the cell: the column and the sort key made by weeklyAmount stay. The colour
    // follows the sign of each row's value, which a single role for the whole column could not
    // give.
    total.cell = [](const WeeklyRow& r) {
        CellContent c = CellContent::numberCell(reportNormalized(r.totalPnl));
        c.decimals = 2;
        c.colorBySign = true;
        c.fontWeight = 700;
        return c;
    };
    out << weeklyCount("totalWeeks", "TOTAL WEEK", 120, &WeeklyRow::weeksWithUs, tone, std::nullopt)
        << weeklyCount("weeksInLoss", "TOTAL WEEK LOSS", 150, &WeeklyRow::weeksInLoss, tone, loss)
        << weeklyCount("weeksInProfit", "TOTAL PROFIT WEEK", 170, &WeeklyRow::weeksInProfit, tone, gain)
        << weeklyAmount("weeksInProfitAmount", "TOTAL WEEK PROFIT", 170, &WeeklyRow::weeksInProfitAmount, tone, gain)
        << weeklyAmount("weeksInLossAmount", "TOTAL WEEK LOSS AMT", 170, &WeeklyRow::weeksInLossAmount, tone, loss)
        << total;
    return TableColumnDescriptions<WeeklyProfitLossReport>(std::move(out));
}

} // namespace brakenvale
