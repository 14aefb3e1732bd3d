#include "features/account_stream/domain/account_stream_records.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/account_stream/domain/stream_json.h"

#include <QRegularExpression>

#include <cmath>

namespace brakenvale {
namespace {

using streamjson::firstPresent;
using streamjson::textOf;

QString orderTypeStripped(const QString& type) {
    QString out = type.trimmed().toUpper();
    out.remove(u' ');
    out.remove(u'_');
    out.remove(u'-');
    return out;
}

QString recordText(const QJsonObject& map, const char* key) {
    return textOf(map.value(QLatin1String(key)));
}

QString recordTextOf(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return textOf(firstPresent(map, keys));
}

// A flag as the server may send it: a boolean, a number (non-zero), or the text "true" or "1".
bool recordFlagOf(const QJsonObject& map, std::initializer_list<const char*> keys) {
    const QJsonValue flag = firstPresent(map, keys);
    if (flag.isBool())
        return flag.toBool();
    if (flag.isDouble())
        return flag.toDouble() != 0;
    const QString text = textOf(flag).trimmed().toLower();
    return text == u"true" || text == u"1";
}

} // namespace

bool OrderRecord::isStopOrder() const {
    const QString upper = orderType.trimmed().toUpper();
    if (upper == u"SL" || upper == u"SL-M" || upper == u"STOP" || upper.startsWith(u"SL"))
        return true;
    return orderTypeStripped(orderType).contains(u"STOP");
}

bool OrderRecord::isMarketOrder() const {
    const QString normalised = orderType.toUpper().replace(u'_', u' ');
    return normalised.contains(u"MARKET");
}

bool OrderRecord::isLimitOrder() const {
    if (isStopOrder() || isMarketOrder())
        return false;
    return orderType.toUpper().replace(u'_', u' ').contains(u"LIMIT");
}

QString OrderRecord::pendingTypeDisplayLabel() const {
    QString sideWord;
    if (side.toUpper() == u"BUY")
        sideWord = QStringLiteral("Buy");
    else if (side.trimmed().toUpper() == u"SELL")
        sideWord = QStringLiteral("Sell");
    QString kind;
    if (!isStopOrder()) {
        kind = QStringLiteral("Limit");
    } else {
        const QString stripped = orderTypeStripped(orderType);
        kind = stripped.contains(u"SLL")   ? QStringLiteral("SL-L")
               : stripped.contains(u"SLM") ? QStringLiteral("SL-M")
                                           : QStringLiteral("SL");
    }
    QStringList parts;
    if (!sideWord.isEmpty())
        parts << sideWord;
    parts << kind;
    return parts.join(u' ');
}

QString OrderRecord::displaySymbol() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

double OrderRecord::displayTriggerPrice() const {
    if (isStopOrder()) {
        const std::optional<double> stop = realFromText(stopPrice);
        if (stop && *stop > 0)
            return std::fabs(*stop);
    }
    const std::optional<double> plain = realFromText(price);
    return plain ? std::fabs(*plain) : 0.0;
}

OrderRecord OrderRecord::fromJson(const QJsonObject& map) {
    OrderRecord r;
    r.id = streamjson::wholeOf(map.value(QLatin1String("id")));
    r.userName = recordTextOf(map, {"username", "user_name", "client_username"});
    r.profileId = recordTextOf(map, {"profile_id", "user_id"});
    r.exchangeName = recordTextOf(map, {"exchange_name", "exchange"});
    r.symbol = recordText(map, "symbol");
    r.symbolTitle = recordText(map, "symbol_title");
    r.side = recordText(map, "side");
    r.orderType = recordText(map, "order_type");
    r.quantity = recordText(map, "quantity");
    r.displayQuantity = recordText(map, "display_quantity");
    r.lots = recordText(map, "lots");
    r.filledLots = recordText(map, "filled_lots");
    r.price = recordText(map, "price");
    r.stopPrice = recordText(map, "stop_price");
    r.averagePrice = recordText(map, "average_price");
    r.executionPrice = recordText(map, "execution_price");
    r.placementMarketPrice = recordText(map, "placement_market_price");
    r.status = recordText(map, "status");
    r.createdAt = recordText(map, "created_at");
    r.updatedAt = recordText(map, "updated_at");
    r.executedAt = recordText(map, "executed_at");
    r.deletedAt = recordText(map, "deleted_at");
    r.cancelledAt = recordTextOf(map, {"cancelled_at", "cancelledAt", "canceled_at", "canceledAt"});
    r.rawPrice = streamjson::firstText(map, {"raw_price", "rawPrice", "reference_price", "referencePrice"});
    r.marketKind = recordText(map, "market_kind").trimmed().toUpper();
    r.brokerageIntradayPerCr = recordText(map, "brokerage_intraday_per_cr");
    r.brokerageTotal = recordText(map, "brokerage_total");
    r.fee = recordTextOf(map, {"fee", "fee_total"});
    r.realizedGrossPnl = recordText(map, "realized_gross_pnl");
    r.realizedNetPnl = recordText(map, "realized_net_pnl");
    r.rejectReason = streamjson::firstText(
        map, {"reject_reason", "rejectReason", "rejection_reason", "rejectionReason", "reason", "comment"});
    r.rejectedAt = streamjson::firstText(map, {"rejected_at", "rejectedAt", "rejected_on", "rejectedOn"});
    r.rejectedBy = streamjson::firstText(map, {"rejected_by_username", "rejected_by_name", "rejected_by"});
    r.cancelledBy = streamjson::firstText(map, {"cancelled_by_username", "canceled_by_username", "cancelled_by"});
    r.parentUsername = recordTextOf(map, {"parent_username", "parent_name", "parent_user", "upline"});
    r.bsLabel = recordText(map, "bs_label");
    r.comment = recordText(map, "comment");
    r.ipAddress = recordText(map, "ip_address");
    r.deviceId = recordText(map, "device_id");
    r.device = recordText(map, "device");
    r.city = recordTextOf(map, {"city", "location", "device_location"});
    r.spreadPct = lenientRealFromJson(firstPresent(map, {"spread_pct", "spreadPct"}));
    r.spreadUseFloorCeiling = recordFlagOf(map, {"spread_use_floor_ceiling", "use_floor_ceiling"});
    return r;
}

PositionRecord PositionRecord::fromJson(const QJsonObject& map) {
    PositionRecord r;
    r.id = streamjson::wholeOf(map.value(QLatin1String("id")));
    r.symbol = recordText(map, "symbol");
    r.symbolTitle = recordText(map, "symbol_title");
    r.symbolId = streamjson::wholeOrNone(firstPresent(map, {"symbol_id", "symbolId"}));
    r.exchangeName = recordText(map, "exchange_name");
    r.rolloverSymbol = recordText(map, "rollover_symbol").trimmed();
    r.side = recordText(map, "side");
    r.quantity = recordText(map, "quantity");
    r.netQuantity = recordTextOf(map, {"net_quantity", "net_qty"});
    r.totalBuyQty = recordText(map, "total_buy_qty");
    r.totalSellQty = recordText(map, "total_sell_qty");
    r.lots = recordText(map, "lots");
    r.entryPrice = recordText(map, "entry_price");
    r.currentPrice = recordTextOf(map, {"current_price", "cmp"});
    r.unrealizedPnl = recordTextOf(map, {"unrealized_pnl", "m2m_amt"});
    r.realizedPnl = recordText(map, "realized_pnl");
    r.brokerageRealized = recordText(map, "brokerage_realized");
    r.marginUsed = recordText(map, "margin_used");
    r.openedAt = recordText(map, "opened_at");
    r.status = recordText(map, "status");
    r.username = recordText(map, "username");
    r.authId = recordText(map, "auth_id");
    r.profileId = recordTextOf(map, {"profile_id", "user_id"});
    r.spreadPct = lenientRealFromJson(firstPresent(map, {"spread_pct", "spreadPct"}));
    r.useFloorCeiling = recordFlagOf(map, {"use_floor_ceiling", "useFloorCeiling"});
    r.spreadInherited = recordFlagOf(map, {"spread_inherited", "spreadInherited"});
    r.spreadSourceProfileId =
        streamjson::wholeOrNone(firstPresent(map, {"spread_source_profile_id", "spreadSourceProfileId"}));
    return r;
}

QString DealRecordLabel::buySell(const QString& label, const QString& orderType, const QString& side,
                                 const QString& comment) {
    if (!comment.trimmed().isEmpty())
        return comment.trimmed();
    if (!label.trimmed().isEmpty())
        return label.trimmed();
    const QString s = side.trimmed().toUpper();
    const QString t = orderType.trimmed().toUpper();
    if (s.isEmpty())
        return t;
    if (t.isEmpty())
        return s;
    return s + QStringLiteral(" - ") + t;
}

DealModel DealModel::fromJson(const QJsonObject& map) {
    DealModel d;
    d.id = textOf(map.value(QLatin1String("id"))).trimmed();
    d.username = recordText(map, "username");
    d.parentUsername = recordText(map, "parent_username");
    d.exchangeName = recordText(map, "exchange_name");
    d.symbol = recordText(map, "symbol");
    d.symbolTitle = recordText(map, "symbol_title");
    d.quantity = recordText(map, "quantity");
    d.lots = recordText(map, "lots");
    d.netRealizedPnl = recordText(map, "net_realized_pnl");
    d.entryPrice = recordText(map, "entry_price");
    d.exitPrice = recordText(map, "exit_price");
    d.openedAt = recordText(map, "opened_at");
    d.closedAt = recordText(map, "closed_at");
    d.status = recordText(map, "status");
    d.buySell = recordText(map, "comment");
    return d;
}

bool PositionStreamMessage::isClosed() const {
    return kind == PositionStreamEventKind::closed || position.status.trimmed().toUpper() != u"OPEN";
}

const QStringList& WalletCreditStreamMessage::supportedTxnTypes() {
    static const QStringList kTypes = {QStringLiteral("ADMIN_TRANSFER"),
                                       QStringLiteral("ADMIN_MINT"),
                                       QStringLiteral("CREDIT_TRANSFER"),
                                       QStringLiteral("CLIENT_CREDIT_WITHDRAW"),
                                       QStringLiteral("EQUITY_CREDIT_TRANSFER"),
                                       QStringLiteral("EQUITY_CREDIT_WITHDRAW"),
                                       QStringLiteral("CREDIT"),
                                       QStringLiteral("DEBIT"),
                                       QStringLiteral("TRANSFER")};
    return kTypes;
}

bool WalletCreditStreamMessage::isSupportedTxnType() const {
    return supportedTxnTypes().contains(txnType.trimmed().toUpper());
}

double WalletUpdatedStreamMessage::parseAmount(const QString& text) {
    return realFromText(text).value_or(0.0);
}

double WalletUpdatedStreamMessage::headerRealisedPnlAmount() const {
    double total = releasedPnl.trimmed().isEmpty() ? realizedPnlPeriodAmount() : releasedPnlAmount();
    if (hasEquityRealized())
        total += parseAmount(equityRealizedPnl);
    return total;
}

double WalletUpdatedStreamMessage::headerBrokerageAmount() const {
    double total = brokerage.trimmed().isEmpty() ? brokeragePeriodAmount() : brokerageAmount();
    if (hasEquityBrokerage())
        total += parseAmount(equityBrokerage);
    return total;
}

QString channelName(AccountStreamChannel channel) {
    switch (channel) {
    case AccountStreamChannel::orders:
        return QStringLiteral("orders");
    case AccountStreamChannel::notifications:
        return QStringLiteral("notifications");
    case AccountStreamChannel::announcements:
        return QStringLiteral("announcements");
    case AccountStreamChannel::messages:
        return QStringLiteral("messages");
    }
    return {};
}

MessageEntity AccountStreamFeedItem::toMessageEntity() const {
    return MessageEntity{id, title, body, createdAt, false};
}

MarketWatchNotification AccountStreamFeedItem::toMarketWatchNotification() const {
    return MarketWatchNotification{id,        title,    body,   type.value_or(channelName(channel)),
                                   createdAt, priority, isRead, source};
}

PositionSummary positionSummaryWithWallet(const PositionSummary& summary, const WalletUpdatedStreamMessage& message) {
    PositionSummary out = summary;
    out.totalEquity = message.equity;
    out.totalRealisedPnl = message.releasedPnl.trimmed().isEmpty() ? message.realizedPnlPeriod : message.releasedPnl;
    out.totalMarginUsed = message.usedMargin;
    out.freeMargin = message.freeMargin;
    out.creditBalance = message.creditBalance;
    return out;
}

} // namespace brakenvale
