#include "features/deals/presentation/desktop/deals_book_columns.h"

#include "core/widgets/desktop/table/staff_document_layout.h"
#include "features/deals/domain/deals_book_rules.h"

namespace brakenvale {
namespace {

using DealColumn = TableColumnDescription<Deal>;

QString dealsOrDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

// A column of text, sorted by the text it shows.
DealColumn dealsText(ViewTableColumn column, std::function<QString(const Deal&)> text) {
    return textColumnDescription<Deal>(std::move(column), std::move(text));
}

DealColumn dealsTime(ViewTableColumn column, std::function<QString(const Deal&)> text) {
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

TableColumnDescriptions<Deal> dealsBookColumns(const DealsColumnsInput& in) {
    const bool client = in.client;
    const auto open = in.openOrderDuration;
    DealColumn exchange =
        dealsText(tableColumn("exchange", "EXCH", client ? 90 : 100), [](const Deal& d) { return d.exchange; });
    DealColumn symbol =
        dealsText(tableColumn("symbol", "SYMBOL", 130), [](const Deal& d) { return d.displaySymbol(); });
    symbol.sortKey = [](const Deal& d) { return SortValue(d.symbol); };
    DealColumn ordered = dealsTime(tableColumn("orderDateTime", client ? "Order D/T" : "ORDER D/T", 200),
                                   [](const Deal& d) { return DealsBookRules::dateTimeText(d.orderDateTime); });
    ordered.sortKey = [](const Deal& d) { return SortValue(double(d.orderDateTime.toMSecsSinceEpoch())); };
    DealColumn buySell =
        dealsText(tableColumn("buySell", "B/S", 200), [](const Deal& d) { return d.buySell.toUpper(); });
    buySell.cell = [](const Deal& d) {
        CellContent cell = CellContent::buySellCell(d.buySell);
        cell.startAligned = true;
        return cell;
    };
    const DealColumn qty =
        numberColumnDescription<Deal>(tableColumn("qty", "QTY", 110, true), &Deal::qty, std::nullopt);
    const DealColumn lot =
        numberColumnDescription<Deal>(tableColumn("lot", client ? "Lot" : "LOT", 70, true), &Deal::lot, std::nullopt);
    const DealColumn type =
        dealsText(tableColumn("orderType", client ? "Type" : "TYPE", 100), [](const Deal& d) { return d.orderType; });
    DealColumn pl = numberColumnDescription<Deal>(tableColumn("pl", "P/L", 90, true), &Deal::pl, 2);
    pl.cell = [](const Deal& d) {
        CellContent cell = CellContent::numberCell(d.pl);
        cell.decimals = 2;
        cell.colorBySign = true;
        return cell;
    };
    const DealColumn price =
        priceColumnDescription<Deal>(tableColumn("triggerPrice", "T. PRICE", 110, true), &Deal::triggerPrice);
    const DealColumn brokerage =
        numberColumnDescription<Deal>(tableColumn("brokerage", client ? "Brk" : "BRK", 90, true), &Deal::brokerage, 2);
    const DealColumn executed =
        dealsTime(tableColumn("executionDateTime", client ? "Execution D/T" : "EXECUTION D/T", 200), [](const Deal& d) {
            return d.executionDateTime ? DealsBookRules::dateTimeText(*d.executionDateTime) : QStringLiteral("-");
        });
    const DealColumn rPrice = priceColumnDescription<Deal>(tableColumn("rPrice", "R. PRICE", 110, true), &Deal::rPrice);
    DealColumn duration =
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
        return TableColumnDescriptions<Deal>(
            {exchange, symbol, ordered, buySell, qty, lot, type, pl, price, brokerage, executed, rPrice, duration});
    DealColumn deviceId =
        dealsText(tableColumn("deviceId", "DEVICE ID", 220), [](const Deal& d) { return dealsOrDash(d.deviceId); });
    deviceId.sortKey = {};
    QList<DealColumn> staff{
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
    DealColumn address = dealsText(tableColumn("ipAddress", "IP ADDRESS", 130, true),
                                   [](const Deal& d) { return dealsOrDash(d.ipAddress); });
    address.cell = [](const Deal& d) {
        CellContent cell = CellContent::textCell(dealsOrDash(d.ipAddress));
        cell.centered = true;
        return cell;
    };
    address.sortKey = {};
    staff << address;
    return TableColumnDescriptions<Deal>(staffDocumentLayout(std::move(staff), u"deals"));
}

} // namespace brakenvale
