/*
 * Builds the position table's columns as pairs of small functions, one making the cell and one the
 * export text, both reading the same row. The caller's inputs go into one shared constant object
 * that the live columns capture, so the quotes are asked for anew on each call. The market price
 * and the M2M amount each go through one helper used by both cell and export, which keeps screen
 * and file on the same figure. With empty inputs the result can serve for its column list, but the
 * price and M2M functions need a quotes function.
 */
#include "features/user_activity/presentation/desktop/user_positions_columns.h"

#include "core/utils/decimal_amount.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/user_details_table_export.h"

#include <cmath>
#include <memory>

namespace brakenvale {
namespace {

using Row = UserPosition;
using PositionColumn = TableColumnDescription<Row>;

// Sets the sign colour but no decimals, so moneyCell() can be laid over it and the M2M amount
// keeps its colour.
CellContent signedCell(double value) {
    CellContent content = CellContent::numberCell(value);
    content.colorBySign = true;
    return content;
}

// An amount or a price: two places, on the tab and in its file alike.
CellContent moneyCell(CellContent content) {
    content.decimals = 2;
    return content;
}
// A price in the one price text, grouped with its places (a value that is no number: blank).
CellContent priceCell(double value) {
    // NaN and infinity are caught first, so they never reach the price formatter.
    if (!std::isfinite(value))
        return CellContent::textCell(QString());
    CellContent content = CellContent::numberCell(value);
    // Only the text is replaced: the cell stays a number cell made from the unrounded value.
    content.text = priceCellText(value);
    return content;
}
// The export twin of the price and money cells: a value that is not finite is written as an empty
// string, not as "nan" or "inf".
QString moneyText(double value) {
    return std::isfinite(value) ? realToFixed(value) : QString();
}

// A quantity of the row's net position, shown plain and written by the export's rule.
PositionColumn netNumberColumn(ViewTableColumn column, double NetPosition::*field) {
    // The member pointer is captured by both functions, so the cell and the export cannot end up
    // reading different quantities.
    return {.column = std::move(column),
            .cell = [field](const Row& row) { return CellContent::numberCell(row.net.*field); },
            .exportAs = [field](const Row& row) { return UserDetailsTableExport::number(row.net.*field); }};
}

} // namespace

TableColumnDescriptions<UserPosition> userPositionsColumns(UserPositionsColumnInputs inputs) {
    // Shared, because std::function copies its target: copies of the columns then point at one set
    // of inputs, which lives as long as the last of them.
    const auto in = std::make_shared<const UserPositionsColumnInputs>(std::move(inputs));
    // The live mark price and M2M of the row over the quotes as they are now.
    const auto markPrice = [in](const Row& row) {
        // Held by reference, so the quotes function must return a book that outlives this call.
        const PositionQuoteBook& book = in->quotes();
        const NetPosition open = PositionToUserPositionMapper::toNetPosition(row);
        // The stored price steps in only when the live lookup returns no value; a live 101.5 beats
        // a stored 100, and without it 100 is returned.
        return NetPositionLivePnl::markPrice(open, NetPositionLivePnl::quoteFor(book, open), book,
                                             in->useOpenPositionSpread)
            .value_or(row.net.cmp);
    };
    // Unlike the mark price, this has no stored figure to fall back on here: whatever the live
    // calculation gives is shown and exported.
    const auto liveM2m = [in](const Row& row) {
        const PositionQuoteBook& book = in->quotes();
        const NetPosition open = PositionToUserPositionMapper::toNetPosition(row);
        return NetPositionLivePnl::liveM2m(open, NetPositionLivePnl::quoteFor(book, open), book,
                                           in->useOpenPositionSpread);
    };
    return TableColumnDescriptions<Row>(
        {activityTextColumn<Row>(activityColumn("exch", "EXCH", 80), [](const Row& row) { return row.net.exchange; }),
         activityTextColumn<Row>(activityColumn("symbol", "SYMBOL", 100),
                                 [](const Row& row) { return row.displaySymbol(); }),
         netNumberColumn(activityColumn("buyQty", "BUY QTY", 90, true), &NetPosition::buyQty),
         netNumberColumn(activityColumn("sellQty", "SELL QTY", 100, true), &NetPosition::sellQty),
         PositionColumn{.column = activityColumn("netQty", "NET QTY", 100, true),
                        .cell =
                            [in](const Row& row) {
                                // A summary row that may drill shows its net quantity as a link to
                                // its open positions.
                                std::function<void()> drill = in->drillOf ? in->drillOf(row) : nullptr;
                                // Both a missing drillOf and an empty action for this row end up
                                // as an empty function, which tests false and leaves the plain
                                // signed number.
                                if (drill)
                                    return CellContent::linkCell(numberCellText(row.net.netQty, std::nullopt),
                                                                 std::move(drill));
                                return signedCell(row.net.netQty);
                            },
                        .exportAs = [](const Row& row) { return UserDetailsTableExport::number(row.net.netQty); }},
         PositionColumn{.column = activityColumn("lots", "NET LOT", 90, true),
                        .cell =
                            [](const Row& row) {
                                const NetPosition& net = row.net;
                                CellContent content = CellContent::numberCell(net.lots);
                                content.colorBySign = true;
                                // The size comes from the lots and the sign from the net quantity:
                                // 2 lots with a net of -50 give -2, and a net of 0 takes the
                                // positive branch.
                                content.number = net.netQty < 0 ? -std::abs(net.lots) : std::abs(net.lots);
                                content.text = numberCellText(net.lots, std::nullopt);
                                return content;
                            },
                        .exportAs = [](const Row& row) { return UserDetailsTableExport::number(row.net.lots); }},
         // The two prices in the one price text, as the Net Position book writes them; the file
         // writes its numbers without grouping.
         PositionColumn{.column = activityColumn("netAp", "NET A. P.", 110, true),
                        .cell = [](const Row& row) { return priceCell(row.net.netAvgPrice); },
                        .exportAs = [](const Row& row) { return moneyText(row.net.netAvgPrice); }},
         PositionColumn{.column = activityColumn("cmp", "CMP", 100, true),
                        .cell =
                            [markPrice](const Row& row) {
                                const double price = markPrice(row);
                                // Zero, a negative price and NaN all fail this test and show the
                                // dash; the export has no such test and writes a zero as a number.
                                return price > 0 ? priceCell(price) : CellContent::textCell(QStringLiteral("-"));
                            },
                        .exportAs = [markPrice](const Row& row) { return moneyText(markPrice(row)); }},
         PositionColumn{.column = activityColumn("m2m", "M2M AMT", 120, true),
                        .cell = [liveM2m](const Row& row) { return moneyCell(signedCell(liveM2m(row))); },
                        .exportAs = [liveM2m](const Row& row) { return moneyText(liveM2m(row)); }}});
}

} // namespace brakenvale
