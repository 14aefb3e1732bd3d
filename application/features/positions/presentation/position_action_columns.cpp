/*
 * Builds the table columns for both position actions from one input. The tick column, exchange and
 * symbol are common to both; the roll-over then adds its own columns and returns early, while the
 * square-off goes on to quantities, prices and M2M. Price cells keep the quote function rather
 * than a quote, so they read the prices of the moment they are drawn or sorted, and a caller only
 * has to refresh its rows when prices move. Sort keys are the plain values behind the cells, so
 * rows order by number and not by formatted text.
 */
#include "features/positions/presentation/position_action_columns.h"

#include "core/widgets/desktop/table/table_selection_column.h"
#include "features/positions/presentation/net_position_columns.h"

#include <optional>

namespace brakenvale {
namespace {

using ActionColumn = TableColumnDescription<NetPosition>;

// The sign a quantity tones its cell with.
double signOf(double value) {
    // The size of the value is dropped: 250 gives 1, -0.5 gives -1 and 0 gives 0, which is neither
    // tone.
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

} // namespace

TableColumnDescriptions<NetPosition> positionActionColumns(const PositionActionColumnsInput& input) {
    // Copied out of the input because the closures below live on in the returned columns after the
    // caller's input has gone.
    const std::function<PositionQuoteBook()> quotes = input.quotes;
    // Unlike the quotes, this is a plain value fixed when the columns are built. A later change of
    // the setting is seen only by columns built afresh.
    const bool spread = input.spreadAware;
    // The one price rule for the CMP cell, the roll-over price and their sort keys. Without a
    // quote function it works on an empty quote book, and when markPrice has no value to give, the
    // row's stored cmp stands in, so there is always a number to show and sort by.
    const auto mark = [quotes, spread](const NetPosition& r) {
        const PositionQuoteBook book = quotes ? quotes() : PositionQuoteBook();
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
        return NetPositionLivePnl::markPrice(r, quote, book, spread).value_or(r.cmp);
    };
    // The order in this list is the order on screen, so the tick column has to be put in first.
    QList<ActionColumn> out{tableSelectionColumn<NetPosition>("select", input.selection)};
    out << ActionColumn{.column = {.id = "exchange", .label = "EXCH", .width = 80},
                        .cell = [](const NetPosition& r) { return CellContent::textCell(r.exchange); },
                        .sortKey = [](const NetPosition& r) { return SortValue(r.exchange); }};
    // The roll-over's columns below add up to 670 beside the tick column (80, 100, 120, 90, 130
    // and 150), and its dialog has a fixed width of 860. Widening one here takes from what is left
    // for the tick column, margins and frame; the square-off dialog instead works out its width
    // from its columns.
    const double symbolWidth = input.action == PositionActionType::rollover ? 100 : 120;
    out << ActionColumn{.column = {.id = "symbol", .label = "SYMBOL", .width = symbolWidth},
                        .cell = [](const NetPosition& r) { return CellContent::textCell(r.displaySymbol()); },
                        .sortKey = [](const NetPosition& r) { return SortValue(r.displaySymbol()); }};
    if (input.action == PositionActionType::rollover) {
        // CMP and ROLL OVER PRICE are both made here, so they show the same number and differ only
        // in id, label and width.
        const auto markColumn = [mark](ViewTableColumn column) {
            return ActionColumn{.column = std::move(column),
                                .cell =
                                    [mark](const NetPosition& r) {
                                        // Read once, so the text and its tone belong to the same
                                        // price even if quotes move in between. Zero takes the
                                        // positive tone here, unlike signOf, which leaves it
                                        // neutral.
                                        const double m = mark(r);
                                        return netPositionTonedCell(m, m >= 0 ? 1 : -1, 2);
                                    },
                                .sortKey = [mark](const NetPosition& r) { return SortValue(mark(r)); }};
        };
        // The contract each position is carried into is named beside it ("—" without a mapping).
        out << ActionColumn{.column = {.id = "rollOverTo", .label = "ROLL OVER TO", .width = 120},
                            .cell =
                                [](const NetPosition& r) {
                                    // The dash is for display only. The sort key stays the empty
                                    // symbol, so rows without a mapping sort together and not by
                                    // the dash character.
                                    return CellContent::textCell(r.rolloverSymbol.isEmpty() ? QStringLiteral("—")
                                                                                            : r.rolloverSymbol);
                                },
                            .sortKey = [](const NetPosition& r) { return SortValue(r.rolloverSymbol); }}
            << ActionColumn{
                   .column = {.id = "qty", .label = "QTY", .width = 90, .numeric = true},
                   .cell = [](const NetPosition& r) { return netPositionTonedCell(r.netQty, r.netQty >= 0 ? 1 : -1); },
                   .sortKey = [](const NetPosition& r) { return SortValue(r.netQty); }}
            << markColumn({.id = "cmp", .label = "CMP", .width = 130, .numeric = true})
            << markColumn({.id = "rollOverPrice", .label = "ROLL OVER PRICE", .width = 150, .numeric = true});
        // Returning here keeps the square-off's columns out. The list is moved from, so nothing
        // may be added to it after this.
        return TableColumnDescriptions<NetPosition>(std::move(out));
    }
    // Quantities in the one quantity text, amounts in the one money text.
    const auto toned = [](ViewTableColumn column, double NetPosition::*field,
                          std::function<double(const NetPosition&)> tone) {
        // The field is passed once and used by both cell and sort key, so the two cannot drift
        // apart. The tone is a separate function because it does not always come from the field
        // shown.
        return ActionColumn{
            .column = std::move(column),
            .cell = [field, tone](const NetPosition& r) { return netPositionTonedCell(r.*field, tone(r)); },
            .sortKey = [field](const NetPosition& r) { return SortValue(r.*field); }};
    };
    // A sell quantity is toned negative although it is tested as a positive number: a sellQty of
    // 12 gives -1, and 0 gives no tone. NET LOT takes its tone from netQty and not from lots, so a
    // net quantity of -50 is toned negative in both columns, whatever sign the lots carry.
    out << toned({.id = "buyQty", .label = "BUY QTY", .width = 90, .numeric = true}, &NetPosition::buyQty,
                 [](const NetPosition& r) { return r.buyQty > 0 ? 1.0 : 0.0; })
        << toned({.id = "sellQty", .label = "SELL QTY", .width = 100, .numeric = true}, &NetPosition::sellQty,
                 [](const NetPosition& r) { return r.sellQty > 0 ? -1.0 : 0.0; })
        << toned({.id = "netQty", .label = "NET QTY", .width = 100, .numeric = true}, &NetPosition::netQty,
                 [](const NetPosition& r) { return signOf(r.netQty); })
        << toned({.id = "lots", .label = "NET LOT", .width = 90, .numeric = true}, &NetPosition::lots,
                 [](const NetPosition& r) { return signOf(r.netQty); })
        // The two prices in the price text the Net Position book writes them in.
        << ActionColumn{.column = {.id = "netAp", .label = "NET A. P.", .width = 110, .numeric = true},
                        .cell = [](const NetPosition& r) { return netPositionAverageCell(r); },
                        .sortKey = [](const NetPosition& r) { return SortValue(r.netAvgPrice); }}
        << ActionColumn{.column = {.id = "cmp", .label = "CMP", .width = 100, .numeric = true},
                        .cell = [mark](const NetPosition& r) { return netPositionCurrentPriceCell(r, mark(r)); },
                        .sortKey = [mark](const NetPosition& r) { return SortValue(mark(r)); }}
        << ActionColumn{.column = {.id = "m2m", .label = "M2M AMT", .width = 120, .numeric = true},
                        .cell =
                            [quotes, spread](const NetPosition& r) {
                                // The book is fetched once and given to both quoteFor and liveM2m,
                                // so the row's quote and the rest of the sum come from the same
                                // set of prices.
                                const PositionQuoteBook book = quotes ? quotes() : PositionQuoteBook();
                                const double m2m =
                                    NetPositionLivePnl::liveM2m(r, NetPositionLivePnl::quoteFor(book, r), book, spread);
                                // The tone comes from the same amount that is printed, so it turns
                                // at the moment the M2M crosses zero; an exact 0 stays neutral.
                                return netPositionTonedCell(m2m, signOf(m2m), 2);
                            },
                        .sortKey =
                            [quotes, spread](const NetPosition& r) {
                                // The amount is worked out again from the same inputs as in the
                                // cell. Change both together, or the rows will order by something
                                // other than what they show.
                                const PositionQuoteBook book = quotes ? quotes() : PositionQuoteBook();
                                return SortValue(NetPositionLivePnl::liveM2m(r, NetPositionLivePnl::quoteFor(book, r),
                                                                             book, spread));
                            }};
    return TableColumnDescriptions<NetPosition>(std::move(out));
}

} // namespace brakenvale
