#include "features/trades/domain/trades_table_export.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/table/cell_content.h"

namespace brakenvale {
namespace {

ViewTableColumn tradesExportColumn(const char* id, const char* label, double width, bool numeric = false) {
    return ViewTableColumn{
        .id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .width = width, .numeric = numeric};
}

QList<ViewTableColumn> tradesEquityColumns() {
    return {tradesExportColumn("intradayAmount", "INTRADAY BRK AMOUNT", 170, true),
            tradesExportColumn("cfAmount", "CF BRK AMOUNT", 150, true),
            tradesExportColumn("interestPct", "INTEREST % (PER MONTH)", 140, true),
            tradesExportColumn("interestStartDay", "INT. START DAY", 120, true)};
}

QString tradesTextOrDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

QString tradesOptionalOrDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

} // namespace

QString TradesTableExport::number(double value) {
    return realToFixed(value);
}

QString TradesTableExport::rawAmount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? number(value) : QStringLiteral("-");
}

QList<ViewTableColumn> TradesTableExport::columns(bool isAdmin, bool isClient, bool isEquity) {
    QList<ViewTableColumn> out;
    const ViewTableColumn brokerage = isEquity ? tradesExportColumn("brokerage", "TOTAL BRK", 110, true)
                                               : tradesExportColumn("brokerage", isClient ? "Brk" : "BRK", 90, true);
    if (isClient) {
        out << tradesExportColumn("exchange", "EXCH", 120) << tradesExportColumn("symbol", "SYMBOL", 170)
            << tradesExportColumn("qty", "QTY", 90, true) << tradesExportColumn("lot", "Lot", 70, true)
            << tradesExportColumn("rPrice", "R. PRICE", 100, true)
            << tradesExportColumn("triggerPrice", "T. PRICE", 100, true) << tradesExportColumn("buySell", "B/S", 200)
            << tradesExportColumn("comment", "COMMENT", 160) << tradesExportColumn("orderDateTime", "Order D/T", 200)
            << tradesExportColumn("orderType", "Type", 80) << tradesExportColumn("pl", "P/L", 90, true) << brokerage;
        if (isEquity)
            out << tradesEquityColumns();
        out << tradesExportColumn("executionDateTime", "Execution D/T", 200);
        return out;
    }
    if (isAdmin)
        out << tradesExportColumn("orderId", "ORDER ID", 100, true);
    out << tradesExportColumn("userName", "U. NAME", 100) << tradesExportColumn("pUser", "P USER", 90)
        << tradesExportColumn("exchange", "EXCH", 120) << tradesExportColumn("symbol", "SYMBOL", 170)
        << tradesExportColumn("orderDateTime", "ORDER D/T", 200) << tradesExportColumn("buySell", "B/S", 200)
        << tradesExportColumn("comment", "COMMENT", 160) << tradesExportColumn("qty", "QTY", 90, true)
        << tradesExportColumn("lot", "LOT", 70, true) << tradesExportColumn("orderType", "TYPE", 80)
        << tradesExportColumn("pl", "P/L", 90, true) << tradesExportColumn("rPrice", "R. PRICE", 90, true)
        << tradesExportColumn("triggerPrice", "T. PRICE", 100, true) << brokerage;
    if (isEquity)
        out << tradesEquityColumns();
    out << tradesExportColumn("executionDateTime", "EXECUTION D/T", 200)
        << tradesExportColumn("deviceId", "DEVICE ID", 300) << tradesExportColumn("device", "DEVICE", 100);
    if (isAdmin)
        out << tradesExportColumn("city", "LOCATION", 220);
    out << tradesExportColumn("ipAddress", "IP ADDRESS", 130, true);
    return out;
}

QString TradesTableExport::symbolLabel(const Trade& trade, const QList<SymbolFilterOption>& symbolOptions) {
    const QString title = trade.symbolTitle.trimmed();
    const QString display = title.isEmpty() ? trade.symbol.trimmed() : title;
    if (!display.isEmpty() && display != trade.symbol.trimmed())
        return display;
    return SymbolFilterDisplay::displayForSymbol(symbolOptions, trade.symbol);
}

QString TradesTableExport::cellValue(const Trade& t, const ViewTableColumn& column,
                                     const QList<SymbolFilterOption>& symbolOptions) {
    const QString& key = column.id;
    if (key == u"orderId")
        return tradesTextOrDash(t.id);
    if (key == u"symbol")
        return symbolLabel(t, symbolOptions);
    if (key == u"executionDateTime")
        return t.executionDateTime ? dateTimeCellText(*t.executionDateTime) : QStringLiteral("-");
    if (key == u"interestPct")
        return rawAmount(t.interestPctPerAnnum);
    if (key == u"interestStartDay")
        return t.interestStartDay.trimmed().isEmpty() ? QStringLiteral("-") : t.interestStartDay.trimmed();
    if (key == u"deviceId")
        return tradesOptionalOrDash(t.deviceId);
    if (key == u"device")
        return tradesOptionalOrDash(t.device);
    if (key == u"city")
        return tradesOptionalOrDash(t.city);
    if (key == u"ipAddress")
        return tradesOptionalOrDash(t.ipAddress);
    if (key == u"userName")
        return t.userName;
    if (key == u"pUser")
        return t.pUser;
    if (key == u"exchange")
        return t.exchange;
    if (key == u"buySell")
        return t.buySell;
    if (key == u"orderType")
        return t.orderType;
    if (key == u"orderDateTime")
        return dateTimeCellText(t.orderDateTime);
    if (key == u"comment")
        return tradesTextOrDash(t.comment);
    if (key == u"qty")
        return number(t.qty);
    if (key == u"lot")
        return number(t.lot);
    if (key == u"pl")
        return number(t.pl);
    if (key == u"triggerPrice")
        return number(t.triggerPrice);
    if (key == u"brokerage")
        return number(t.brokerage);
    if (key == u"rPrice")
        return number(t.rPrice);
    if (key == u"intradayAmount")
        return rawAmount(t.brokerageIntradayAmount);
    if (key == u"cfAmount")
        return rawAmount(t.brokerageCarryForwardAmount);
    return QStringLiteral("-");
}

} // namespace brakenvale
