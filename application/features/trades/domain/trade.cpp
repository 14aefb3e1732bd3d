#include "features/trades/domain/trade.h"

#include "core/utils/date_formatter.h"
#include "core/utils/number_readers.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/orders/domain/order_record_model.h"

#include <QJsonValue>

#include <cmath>

namespace brakenvale {
namespace {

std::optional<QDateTime> tradeTimeOf(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return DateFormatter::parseApiDateTime(QVariant(text));
}

// A stop order with a positive stop price is priced at it; any other order at its price.
double tradeEffectivePrice(const OrderRecord& r) {
    const double stop = realFromText(r.stopPrice).value_or(0);
    if (r.isStopOrder() && stop > 0)
        return stop;
    return realFromText(r.price).value_or(0);
}

std::optional<QString> tradeOptionalText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QJsonValue tradeJsonText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString tradeLocalIso(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

bool Trade::isEquity() const {
    // A tab's filter asks this of every row: an ASCII kind (every kind the server sends) is
    // compared in place, anything else upper-cased first.
    const QStringView kind = QStringView(marketKind).trimmed();
    const QChar* c = kind.data();
    bool ascii = true;
    for (qsizetype i = 0; i < kind.size() && ascii; ++i)
        ascii = c[i].unicode() < 0x80;
    if (ascii)
        return kind.size() == 6 && kind.compare(u"EQUITY", Qt::CaseInsensitive) == 0;
    return kind.toString().toUpper() == u"EQUITY";
}

TradeModel TradeModel::fromEntity(const Trade& trade) {
    TradeModel model;
    static_cast<Trade&>(model) = trade;
    return model;
}

QJsonObject TradeModel::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("userName"), userName);
    o.insert(QStringLiteral("pUser"), pUser);
    o.insert(QStringLiteral("exchange"), exchange);
    o.insert(QStringLiteral("symbol"), symbol);
    o.insert(QStringLiteral("symbol_title"), symbolTitle);
    o.insert(QStringLiteral("orderDateTime"), tradeLocalIso(orderDateTime));
    o.insert(QStringLiteral("buySell"), buySell);
    o.insert(QStringLiteral("comment"), comment);
    o.insert(QStringLiteral("qty"), qty);
    o.insert(QStringLiteral("lot"), lot);
    o.insert(QStringLiteral("orderType"), orderType);
    o.insert(QStringLiteral("pl"), pl);
    o.insert(QStringLiteral("triggerPrice"), tradedPrice);
    o.insert(QStringLiteral("brokerage"), brokerage);
    o.insert(QStringLiteral("rPrice"), rPrice);
    o.insert(QStringLiteral("executionDateTime"),
             executionDateTime ? QJsonValue(tradeLocalIso(*executionDateTime)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("deviceId"), tradeJsonText(deviceId));
    o.insert(QStringLiteral("device"), tradeJsonText(device));
    o.insert(QStringLiteral("city"), tradeJsonText(city));
    o.insert(QStringLiteral("ipAddress"), tradeJsonText(ipAddress));
    return o;
}

TradeModel OrderToTradeMapper::fromOrderRecord(const OrderRecord& r, const QDateTime& now) {
    TradeModel t;
    const double effective = tradeEffectivePrice(r);
    const double execution = realFromText(r.executionPrice).value_or(0);
    const double raw = realFromText(r.rawPrice).value_or(0);
    const double placement = realFromText(r.placementMarketPrice).value_or(0);
    t.tradedPrice = execution > 0 ? execution : effective > 0 ? effective : raw;
    // An order without a price of its own (a market fill) is referenced at its fill: the live
    // message completes a blank price from the execution price, and a record read again must give
    // the same R. PRICE.
    t.rPrice = raw > 0 ? raw : placement > 0 ? placement : effective > 0 ? effective : execution;
    t.orderDateTime = tradeTimeOf(r.createdAt).value_or(now);
    t.executionDateTime = tradeTimeOf(r.executedAt);
    if (!t.executionDateTime && r.isFilled())
        t.executionDateTime = t.orderDateTime;
    t.orderType = r.orderType.trimmed().toUpper();
    t.id = QString::number(r.id);
    t.userName = r.userName.trimmed();
    t.pUser = r.parentUsername.trimmed();
    t.exchange = r.exchangeName.trimmed();
    const QString symbol = r.symbol.trimmed();
    t.symbol = symbol.isEmpty() ? r.symbolTitle.trimmed() : symbol;
    t.symbolTitle = r.symbolTitle;
    t.buySell = orderBuySellLabel(r);
    t.comment = r.comment.trimmed();
    const double quantity = std::fabs(realFromText(r.quantity).value_or(0));
    t.qty = orderIsBuy(r) ? quantity : -quantity;
    t.lot = orderLots(r);
    t.pl = realFromText(r.realizedGrossPnl).value_or(0);
    QString brokerageText = r.brokerageTotal.trimmed();
    if (brokerageText.isEmpty())
        brokerageText = r.fee.trimmed();
    if (brokerageText.isEmpty() && !orderIsEquity(r))
        brokerageText = r.brokerageIntradayPerCr;
    t.brokerage = realFromText(brokerageText).value_or(0);
    t.deviceId = tradeOptionalText(r.deviceId);
    t.device = tradeOptionalText(r.device);
    t.city = tradeOptionalText(r.city);
    t.ipAddress = tradeOptionalText(r.ipAddress);
    t.marketKind = r.marketKind;
    t.brokerageIntradayAmount = r.brokerageIntradayAmount.trimmed();
    t.brokerageCarryForwardAmount = r.brokerageCarryForwardAmount.trimmed();
    t.brokerageIntradayPerCr = r.brokerageIntradayPerCr.trimmed();
    t.brokerageCarryForwardPerCr = r.brokerageCarryForwardPerCr.trimmed();
    t.interestPctPerAnnum = r.interestPctPerAnnum.trimmed();
    t.interestStartDay = r.interestStartDay.trimmed();
    return t;
}

} // namespace brakenvale
