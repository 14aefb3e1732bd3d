/*
 * Builds the ordered column list of a table of trades, each column pairing a header and width with
 * a function that turns a trade into a cell. Small helpers wrap a field pointer or a text function
 * into such a column. realisedPlColumns first makes the columns both layouts share, then arranges
 * them in the client's order or the back office's. The two layout flags alone decide which columns
 * exist, and no state is kept between calls.
 */
#include "features/pnl_reports/presentation/desktop/realised_pl_columns.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/quantity_text.h"
#include "features/trades/domain/trades_table_export.h"

#include <functional>

namespace brakenvale {
namespace {

using RealisedColumn = TableColumnDescription<Trade>;

// The base of the text columns. The cell function holds its own copy of `text`, so the column can
// be copied and can outlive this call.
RealisedColumn realisedText(ViewTableColumn column, std::function<QString(const Trade&)> text) {
    return {.column = std::move(column), .cell = [text](const Trade& t) { return CellContent::textCell(text(t)); }};
}

// A figure as the trades book writes it: a size or a number of lots in the one quantity text, a
// price in the price cell's places, an amount in the one money text.
RealisedColumn realisedQuantity(ViewTableColumn column, double Trade::*field) {
    // The pointer to member is applied when a cell is built: &Trade::qty makes the column read
    // t.qty of whichever trade it is given.
    return realisedText(std::move(column), [field](const Trade& t) { return quantityText(t.*field); });
}

// Goes round realisedText because priceCell takes the number itself, which leaves the count of
// decimals to the cell.
RealisedColumn realisedPrice(ViewTableColumn column, double Trade::*field) {
    return {.column = std::move(column), .cell = [field](const Trade& t) { return CellContent::priceCell(t.*field); }};
}

RealisedColumn realisedAmount(ViewTableColumn column, double Trade::*field) {
    return realisedText(std::move(column), [field](const Trade& t) { return realToFixed(t.*field); });
}

// Trimming serves the test only: "   " becomes "-", while " abc " is returned with its spaces.
QString realisedOrDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

QString realisedOptionalOrDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

} // namespace

// The client flag wins over admin: its branch returns before admin is looked at. With neither set,
// the result is the back office list without the order id and the location.
TableColumnDescriptions<Trade> realisedPlColumns(RealisedPlLayout layout) {
    const bool client = layout.client;
    // From here to `executed` the columns are made once and used by both layouts, so a column
    // keeps its id and cell text in each. Only some labels and one width depend on `client`.
    const RealisedColumn exchange =
        realisedText(tableColumn("exchange", "EXCH", 120), [](const Trade& t) { return t.exchange; });
    // The option list passed is empty, so no filter option can supply a label and it has to come
    // from the trade itself.
    const RealisedColumn symbol = realisedText(tableColumn("symbol", "SYMBOL", 170), [](const Trade& t) {
        return TradesTableExport::symbolLabel(t, QList<SymbolFilterOption>());
    });
    const RealisedColumn qty = realisedQuantity(tableColumn("qty", "QTY", 90, true), &Trade::qty);
    const RealisedColumn lot = realisedQuantity(tableColumn("lot", client ? "Lot" : "LOT", 70, true), &Trade::lot);
    const RealisedColumn rPrice =
        realisedPrice(tableColumn("rPrice", "R. PRICE", client ? 100 : 90, true), &Trade::rPrice);
    // The cell reads tradedPrice; triggerPrice is only the column's id.
    const RealisedColumn triggerPrice =
        realisedPrice(tableColumn("triggerPrice", "T. PRICE", 100, true), &Trade::tradedPrice);
    const RealisedColumn buySell =
        realisedText(tableColumn("buySell", "B/S", 200), [](const Trade& t) { return t.buySell; });
    const RealisedColumn comment =
        realisedText(tableColumn("comment", "COMMENT", 160), [](const Trade& t) { return realisedOrDash(t.comment); });
    const RealisedColumn ordered = realisedText(tableColumn("orderDateTime", client ? "Order D/T" : "ORDER D/T", 200),
                                                [](const Trade& t) { return dateTimeCellText(t.orderDateTime); });
    const RealisedColumn type = realisedText(tableColumn("orderType", client ? "Type" : "TYPE", 80),
                                             [](const Trade& t) { return t.orderType; });
    const RealisedColumn pl = realisedAmount(tableColumn("pl", "P/L", 90, true), &Trade::pl);
    const RealisedColumn brokerage =
        realisedAmount(tableColumn("brokerage", client ? "Brk" : "BRK", 90, true), &Trade::brokerage);
    // The execution time is optional, so it is tested before it is dereferenced; a trade without
    // one shows a dash.
    const RealisedColumn executed = realisedText(
        tableColumn("executionDateTime", client ? "Execution D/T" : "EXECUTION D/T", 200), [](const Trade& t) {
            return t.executionDateTime ? dateTimeCellText(*t.executionDateTime) : QStringLiteral("-");
        });
    // The client's list has 13 columns, with no user, device, address or location among them.
    if (client)
        return TableColumnDescriptions<Trade>({exchange, symbol, qty, lot, rPrice, triggerPrice, buySell, comment,
                                               ordered, type, pl, brokerage, executed});

    // The order of the appends is the order on screen. This path gives 18 columns, or 20 for an
    // administrator.
    QList<RealisedColumn> out;
    if (layout.admin)
        out << realisedText(tableColumn("orderId", "ORDER ID", 100, true),
                            [](const Trade& t) { return realisedOrDash(t.id); });
    out << realisedText(tableColumn("userName", "U. NAME", 100), [](const Trade& t) { return t.userName; })
        << realisedText(tableColumn("pUser", "P USER", 90), [](const Trade& t) { return t.pUser; }) << exchange
        << symbol << ordered << buySell << comment << qty << lot << type << pl << rPrice << triggerPrice << brokerage
        << executed
        << realisedText(tableColumn("deviceId", "DEVICE ID", 300),
                        [](const Trade& t) { return realisedOptionalOrDash(t.deviceId); })
        << realisedText(tableColumn("device", "DEVICE", 100),
                        [](const Trade& t) { return realisedOptionalOrDash(t.device); });
    // Appended at this point, not at the end, so that the location stands between the device and
    // the IP address.
    if (layout.admin)
        out << realisedText(tableColumn("city", "LOCATION", 220),
                            [](const Trade& t) { return realisedOptionalOrDash(t.city); });
    out << realisedText(tableColumn("ipAddress", "IP ADDRESS", 130, true),
                        [](const Trade& t) { return realisedOptionalOrDash(t.ipAddress); });
    return TableColumnDescriptions<Trade>(std::move(out));
}

} // namespace brakenvale
