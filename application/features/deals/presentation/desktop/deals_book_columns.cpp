#include "features/deals/presentation/desktop/deals_book_columns.h"

#include "features/deals/domain/deals_book_rules.h"

namespace brakenvale {
namespace {

using DealSpec = TableColumnSpec<Deal>;

QString dealsOrDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

// A column of text, sorted by the text it shows.
DealSpec dealsText(ViewTableColumn column, std::function<QString(const Deal&)> text) {
    return {.column = std::move(column),
            .cell = [text](const Deal& d) { return CellContent::textCell(text(d)); },
            .sortKey = [text](const Deal& d) { return SortValue(text(d)); }};
}

DealSpec dealsTime(ViewTableColumn column, std::function<QString(const Deal&)> text) {
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {.column = std::move(column), .cell = [text](const Deal& d) {
                CellContent cell = CellContent::textCell(text(d));
                cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
                return cell;
            }};
}

std::optional<qint64> dealsIntegerId(const QString& id) {
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

TableColumnSpecs<Deal> dealsBookColumns(const DealsColumnsInput& in) {
    const bool client = in.client;
    const auto open = in.openOrderDuration;
    DealSpec exchange =
        dealsText(tableColumn("exchange", "EXCH", client ? 90 : 100), [](const Deal& d) { return d.exchange; });
    DealSpec symbol = dealsText(tableColumn("symbol", "SYMBOL", 130), [](const Deal& d) { return d.displaySymbol(); });
    symbol.sortKey = [](const Deal& d) { return SortValue(d.symbol); };
    DealSpec ordered = dealsTime(tableColumn("orderDateTime", client ? "Order D/T" : "ORDER D/T", 200),
                                 [](const Deal& d) { return DealsBookRules::dateTimeText(d.orderDateTime); });
    ordered.sortKey = [](const Deal& d) { return SortValue(double(d.orderDateTime.toMSecsSinceEpoch())); };
    DealSpec buySell = dealsText(tableColumn("buySell", "B/S", 200), [](const Deal& d) { return d.buySell.toUpper(); });
    buySell.cell = [](const Deal& d) {
        CellContent cell = CellContent::buySellCell(d.buySell);
        cell.startAligned = true;
        return cell;
    };
    const DealSpec qty = numberColumnSpec<Deal>(tableColumn("qty", "QTY", 110, true), &Deal::qty, std::nullopt);
    const DealSpec lot = numberColumnSpec<Deal>(tableColumn("lot", client ? "Lot" : "LOT", 70, true), &Deal::lot, 2);
    const DealSpec type =
        dealsText(tableColumn("orderType", client ? "Type" : "TYPE", 100), [](const Deal& d) { return d.orderType; });
    DealSpec pl = numberColumnSpec<Deal>(tableColumn("pl", "P/L", 90, true), &Deal::pl, std::nullopt);
    pl.cell = [](const Deal& d) {
        CellContent cell = CellContent::numberCell(d.pl);
        cell.colorBySign = true;
        return cell;
    };
    const DealSpec price =
        priceColumnSpec<Deal>(tableColumn("triggerPrice", "T. PRICE", 110, true), &Deal::triggerPrice);
    const DealSpec brokerage = numberColumnSpec<Deal>(tableColumn("brokerage", client ? "Brk" : "BRK", 90, true),
                                                      &Deal::brokerage, std::nullopt);
    const DealSpec executed =
        dealsTime(tableColumn("executionDateTime", client ? "Execution D/T" : "EXECUTION D/T", 200), [](const Deal& d) {
            return d.executionDateTime ? DealsBookRules::dateTimeText(*d.executionDateTime) : QStringLiteral("-");
        });
    const DealSpec rPrice = priceColumnSpec<Deal>(tableColumn("rPrice", "R. PRICE", 110, true), &Deal::rPrice);
    DealSpec duration =
        dealsText(tableColumn("orderDuration", "ORDER DURATION", 220), [](const Deal& d) { return d.orderDuration; });
    duration.cell = [open](const Deal& d) {
        const std::optional<qint64> dealId = dealsIntegerId(d.id);
        // Only a deal with an integer id has its orders to show.
        return CellContent::linkCell(d.orderDuration, [open, dealId] {
            if (open && dealId)
                open(*dealId);
        });
    };
    if (client)
        return TableColumnSpecs<Deal>(
            {exchange, symbol, ordered, buySell, qty, lot, type, pl, price, brokerage, executed, rPrice, duration});
    DealSpec deviceId =
        dealsText(tableColumn("deviceId", "DEVICE ID", 220), [](const Deal& d) { return dealsOrDash(d.deviceId); });
    deviceId.sortKey = {};
    QList<DealSpec> staff{
        dealsText(tableColumn("userName", "U. NAME", 120), [](const Deal& d) { return d.userName; }),
        dealsText(tableColumn("pUser", "P USER", 120), [](const Deal& d) { return d.pUser; }),
        exchange,
        symbol,
        ordered,
        buySell,
        qty,
        lot,
        type,
        pl,
        price,
        brokerage,
        executed,
        rPrice,
        duration,
        deviceId,
        dealsText(tableColumn("device", "DEVICE", 100), [](const Deal& d) { return dealsOrDash(d.device); })};
    if (in.showLocation)
        staff << dealsText(tableColumn("city", "LOCATION", 220), [](const Deal& d) { return dealsOrDash(d.city); });
    DealSpec address = dealsText(tableColumn("ipAddress", "IP ADDRESS", 130, true),
                                 [](const Deal& d) { return dealsOrDash(d.ipAddress); });
    address.cell = [](const Deal& d) {
        CellContent cell = CellContent::textCell(dealsOrDash(d.ipAddress));
        cell.centered = true;
        return cell;
    };
    address.sortKey = {};
    staff << address;
    return TableColumnSpecs<Deal>(std::move(staff));
}

} // namespace brakenvale
