#include "features/account_stream/data/account_stream_feed_parser.h"
#include "features/account_stream/data/ws_deal_payload_mapper.h"
#include "features/account_stream/data/ws_order_payload_mapper.h"
#include "features/account_stream/data/ws_settings_payload_mapper.h"
#include "features/account_stream/data/ws_wallet_payload_mapper.h"
#include "features/account_stream/domain/orders_stream_message_decoder.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(OrdersStreamDecoder, FramesBecomeEventMapsInOrderAndBadInputGivesNothing) {
    struct Case {
        const char* label;
        QJsonValue raw;
        QStringList names;
    };
    const QJsonArray bytes = [] {
        QJsonArray out;
        for (char c : QByteArray("{\"event\":\"deal.created\"}"))
            out.append(int(uchar(c)));
        return out;
    }();
    const Case cases[] = {
        {"text list with a non-JSON element",
         QString::fromLatin1(R"([{"event":"order.created"},"not json",{"event":"deal.created"}])"),
         {"order.created", "deal.created"}},
        {"nameless envelope", jsonObject(R"({"events":[{"event":"a"},{"event":"b"}]})"), {"a", "b"}},
        {"named map keeps its own events", jsonObject(R"({"event":"outer","events":[{"event":"a"}]})"), {"outer"}},
        {"empty items gives the outer map", jsonObject(R"({"items":[]})"), {""}},
        {"envelope of JSON texts", jsonObject(R"({"events":[{"event":"x"},"{\"event\":\"y\"}"]})"), {"x", "y"}},
        {"a list of byte values is a list of elements, none of them a map", bytes, {}},
        {"invalid text", QString::fromLatin1("{oops"), {}},
        {"a number", QJsonValue(42), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList names;
        for (const QJsonObject& map : decodeOrdersStreamMessages(c.raw))
            names << resolveOrdersStreamEventName(map);
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(resolveOrdersStreamEventName(*decodeOrdersStreamMessage(bytes)), QStringLiteral("deal.created"));
}

TEST(OrdersStreamDecoder, NamesResolveInKeyOrderThenInsideData) {
    EXPECT_EQ(resolveOrdersStreamEventName(jsonObject(R"({"event":"","type":"Order.Created"})")),
              QStringLiteral("order.created"));
    EXPECT_EQ(resolveOrdersStreamEventName(jsonObject(R"({"event":123})")), QStringLiteral("123"));
    EXPECT_EQ(resolveOrdersStreamEventName(jsonObject(R"({"data":{"event":"  PING "}})")), QStringLiteral("ping"));
    EXPECT_EQ(resolveOrdersStreamEventName(jsonObject(R"({"channel":"wallet"})")), QString());
    EXPECT_TRUE(hasAccountFeedChannel(jsonObject(R"({"channel":"Notifications"})")));
    EXPECT_FALSE(hasAccountFeedChannel(jsonObject(R"({"channel":"groups","data":{"x":1}})")));
    EXPECT_TRUE(hasAccountFeedChannel(jsonObject(R"({"data":{"message_setting":{"message_type":"Announcement"}}})")));
    EXPECT_FALSE(isAccountFeedEvent(QStringLiteral("message.subscription.changed")));
    EXPECT_TRUE(isAccountFeedEvent(QStringLiteral("message_settings.updated")));
}

TEST(WsOrderPayloadMapper, EnrichmentByEventName) {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-01-02T03:04:05.000Z"), Qt::ISODateWithMs);
    const QString nowText = now.toString(Qt::ISODateWithMs);
    struct Case {
        const char* payload;
        const char* name;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {R"({"status":"FILLED"})", "order.reversed", "status", "DELETED"},
        {R"({"status":"REJECTED"})", "order.reversed", "status", "REJECTED"},
        {R"({"status":"REJECTED"})", "order.reversed", "deleted_at", nowText},
        {R"({})", "order.deleted", "status", "DELETED"},
        {R"({"canceled_at":"2024-01-01"})", "order.cancelled", "cancelled_at", ""},
        {R"({})", "order.cancelled", "cancelled_at", nowText},
        {R"({})", "order.filled", "executed_at", nowText},
        {R"({})", "order.updated", "executed_at", ""},
        {R"({"limit_price":0,"execution_price":5})", "order.created", "price", "0"},
        {R"({"filled_lots":"2.5"})", "order.created", "lots", "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payload) + " " + c.name + " " + c.key);
        const QJsonObject out = WsOrderPayloadMapper::enrich(jsonObject(c.payload), QString::fromLatin1(c.name), now);
        const QJsonValue value = out.value(QLatin1String(c.key));
        EXPECT_EQ(value.isDouble() ? QString::number(value.toDouble()) : value.toString(), c.expected);
    }
    EXPECT_TRUE(WsOrderPayloadMapper::isCancelledStatus(QStringLiteral(" cancelled ")));
    EXPECT_FALSE(WsOrderPayloadMapper::isCancelledStatus(QStringLiteral("CANCELED")));
    EXPECT_TRUE(WsOrderPayloadMapper::isTerminalStatus(QStringLiteral("CANCELED")));
    EXPECT_TRUE(WsOrderPayloadMapper::isPendingStatus(QStringLiteral("partially_filled")));
    OrderRecord lots;
    lots.lots = QStringLiteral("0");
    lots.filledLots = QStringLiteral("2.5");
    EXPECT_DOUBLE_EQ(resolveOrderLot(lots), 2.5);
    lots.lots = QStringLiteral("abc");
    lots.filledLots.clear();
    EXPECT_DOUBLE_EQ(resolveOrderLot(lots), 0);
}

TEST(WsPositionPayloadMapper, StatusQuantitiesAndNetRow) {
    EXPECT_EQ(WsPositionPayloadMapper::toPositionRecord({}, QStringLiteral("position.deleted")).status,
              QStringLiteral("CLOSED"));
    EXPECT_EQ(WsPositionPayloadMapper::toPositionRecord({}, QStringLiteral("positions.deleted")).status,
              QStringLiteral("OPEN"));
    EXPECT_EQ(WsPositionPayloadMapper::toPositionRecord(jsonObject(R"({"status":" closed "})"),
                                                        QStringLiteral("position.updated"))
                  .status,
              QStringLiteral("CLOSED"));
    const PositionRecord a =
        WsPositionPayloadMapper::toPositionRecord(jsonObject(R"({"net_qty":5})"), QStringLiteral("position.updated"));
    EXPECT_EQ(a.quantity, QStringLiteral("5"));
    EXPECT_EQ(a.netQuantity, QStringLiteral("5"));
    const PositionRecord b = WsPositionPayloadMapper::toPositionRecord(jsonObject(R"({"quantity":3,"net_qty":5})"),
                                                                       QStringLiteral("position.updated"));
    EXPECT_EQ(b.quantity, QStringLiteral("3"));
    EXPECT_EQ(b.netQuantity, QStringLiteral("5"));
    const NetPositionModel row = WsPositionPayloadMapper::toNetPosition(
        jsonObject(R"({"id":9,"client":{"name":"ann"},"lots":"2"})"), QStringLiteral("position.created"));
    EXPECT_EQ(row.userCount, 1);
    EXPECT_EQ(row.days, 1);
    EXPECT_EQ(row.userName, QStringLiteral("ann"));
    EXPECT_DOUBLE_EQ(row.lots, 2);
    EXPECT_EQ(row.status, QStringLiteral("OPEN"));
}

TEST(WsDealPayloadMapper, FindsTheDealAndNormalisesIt) {
    const QString name = QStringLiteral("deal.closed");
    EXPECT_FALSE(
        WsDealPayloadMapper::fromEventMap(jsonObject(R"({"event":"deal.x","data":{"event":"a","type":"b"}})"), name));
    EXPECT_EQ(WsDealPayloadMapper::fromEventMap(jsonObject(R"({"data":[{},{"id":5}]})"), name)->id,
              QStringLiteral("5"));
    EXPECT_EQ(WsDealPayloadMapper::fromEventMap(jsonObject(R"({"payload":"{\"id\":6} "})"), name)->id,
              QStringLiteral("6"));
    EXPECT_EQ(WsDealPayloadMapper::fromEventMap(jsonObject(R"({"data":{"id":3,"deal":{"id":7}}})"), name)->id,
              QStringLiteral("7"));
    EXPECT_EQ(WsDealPayloadMapper::fromEventMap(jsonObject(R"({"data":{"id":"null","deal_id":42}})"), name)->id,
              QStringLiteral("42"));
    EXPECT_EQ(WsDealPayloadMapper::fromEventMap(jsonObject(R"({"data":{"id":1,"status":"  "}})"), name)->status,
              QStringLiteral("Closed"));
    EXPECT_EQ(
        WsDealPayloadMapper::fromEventMap(jsonObject(R"({"data":{"id":1}})"), QStringLiteral("deal.created"))->status,
        QStringLiteral("Open"));
    EXPECT_EQ(
        WsDealPayloadMapper::fromEventMap(jsonObject(R"({"data":{"id":1,"quantity":0,"qty":4}})"), name)->quantity,
        QStringLiteral("0"));
    EXPECT_EQ(DealRecordLabel::buySell({}, QStringLiteral("limit"), QStringLiteral("buy")),
              QStringLiteral("BUY - LIMIT"));
    EXPECT_EQ(DealRecordLabel::buySell({}, QStringLiteral("limit"), {}), QStringLiteral("LIMIT"));
    EXPECT_EQ(DealRecordLabel::buySell(QStringLiteral("x"), {}, {}, QStringLiteral(" note ")), QStringLiteral("note"));
}

TEST(WsRejectionLogPayloadMapper, RowsAndIds) {
    EXPECT_FALSE(WsRejectionLogPayloadMapper::fromEventMap(jsonObject(R"({"data":"text"})"), 1));
    EXPECT_FALSE(WsRejectionLogPayloadMapper::fromEventMap(jsonObject(R"({"data":{"id":0}})"), 1));
    const auto a = WsRejectionLogPayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"id":4,"quantity":"-3","lots":"1","user_id":"8"}})"), 7);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->userRejection.qty, 1);
    EXPECT_EQ(a->profileId, 8);
    EXPECT_EQ(a->sequenceId, 7);
    const auto b = WsRejectionLogPayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"id":4,"quantity":"2.5","reject_reason":"r"}})"), {});
    EXPECT_EQ(b->userRejection.qty, 3);
    EXPECT_EQ(b->rejection.comment, QStringLiteral("r"));
}

TEST(WsWalletCreditPayloadMapper, TransfersTypesAndDirections) {
    const QString updated = QStringLiteral("wallet.updated");
    EXPECT_FALSE(WsWalletCreditPayloadMapper::looksLikeTransfer(
        jsonObject(R"({"data":{"profile_id":1,"credit_balance":5,"equity":2}})")));
    EXPECT_TRUE(WsWalletCreditPayloadMapper::looksLikeTransfer(
        jsonObject(R"({"data":{"credit_balance":5,"transaction_id":"t","to_profile_id":3}})")));
    struct Case {
        const char* event;
        const char* name;
        std::optional<QString> type;
        bool debit;
    };
    const Case cases[] = {
        {R"({"data":{"amount":5,"txn_type":"odd","type":"debit","profile_id":1}})", "wallet", QStringLiteral("DEBIT"),
         true},
        {R"({"data":{"amount":5,"profile_id":1}})", "wallet.credit", QStringLiteral("CREDIT"), false},
        {R"({"data":{"amount":5,"profile_id":1}})", "debit_transferred", QStringLiteral("DEBIT"), true},
        {R"({"data":{"amount":5,"profile_id":1}})", "wallet.other", std::nullopt, false},
        {R"({"data":{"amount":5,"txn_type":"CLIENT_CREDIT_WITHDRAW","entry_side":"CREDIT","profile_id":1}})", "wallet",
         QStringLiteral("CLIENT_CREDIT_WITHDRAW"), false},
        {R"({"data":{"amount":5,"txn_type":"CLIENT_CREDIT_WITHDRAW","profile_id":1}})", "wallet",
         QStringLiteral("CLIENT_CREDIT_WITHDRAW"), true},
        {R"({"data":{"amount":5,"type":"CLIENT_CREDIT_WITHDRAW","profile_id":1}})", "wallet",
         QStringLiteral("CLIENT_CREDIT_WITHDRAW"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const auto m = WsWalletCreditPayloadMapper::fromEventMap(jsonObject(c.event), QString::fromLatin1(c.name), 1);
        ASSERT_EQ(m.has_value(), c.type.has_value());
        if (m) {
            EXPECT_EQ(m->txnType, *c.type);
            EXPECT_EQ(m->isDebit, c.debit);
        }
    }
    const auto own = WsWalletCreditPayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"amount":-250,"profile_id":12}})"), QStringLiteral("wallet.debit"), {});
    EXPECT_EQ(own->fromProfileId, 12);
    EXPECT_EQ(own->toProfileId, 0);
    EXPECT_DOUBLE_EQ(own->amount, 250);
    const auto built = WsWalletCreditPayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"amount":150,"from_profile_id":5,"to_profile_id":9}})"), QStringLiteral("wallet.credit"),
        77);
    EXPECT_EQ(built->transactionId, QStringLiteral("ws-77-5-9-150.00"));
    EXPECT_EQ(WsWalletCreditPayloadMapper::toCreditHistory(*built, 9, QStringLiteral("u"))->id,
              QStringLiteral("ws-77-5-9-150.00-c"));
    EXPECT_EQ(WsWalletCreditPayloadMapper::toCreditHistory(*built, 5, QStringLiteral("u"))->amount, -150);
    EXPECT_FALSE(WsWalletCreditPayloadMapper::toCreditHistory(*built, 4, QStringLiteral("u")));
    EXPECT_EQ(WalletCreditBook::normalize(QStringLiteral(" equity_credit_transfer ")), QStringLiteral("EQUITY"));
    EXPECT_EQ(WalletCreditBook::normalize({}), QStringLiteral("FUTURES"));
    EXPECT_FALSE(WsWalletCreditPayloadMapper::fromEventMap(jsonObject(R"({"data":"{broken"})"),
                                                           QStringLiteral("wallet.credit"), 1));

    WalletUpdatedStreamMessage snap = *WsWalletUpdatedPayloadMapper::fromEventMap(
        jsonObject(
            R"({"data":{"profile_id":"4","credit_balance":"10.00005","reason":"CREDIT_RECEIVED ","realized_pnl_period":"12.5"}})"),
        {});
    EXPECT_FALSE(WsWalletCreditPayloadMapper::fromWalletUpdated(snap, 10));
    EXPECT_DOUBLE_EQ(WsWalletCreditPayloadMapper::fromWalletUpdated(snap, 9.00005)->amount, 1);
    EXPECT_DOUBLE_EQ(snap.headerRealisedPnlAmount(), 12.5);
    EXPECT_EQ(WsWalletUpdatedPayloadMapper::applyToSummary(PositionSummary{QStringLiteral("e")}, snap).totalRealisedPnl,
              QStringLiteral("12.5"));
    EXPECT_FALSE(WsWalletUpdatedPayloadMapper::fromEventMap(jsonObject(R"({"data":{"profile_id":"x"}})"), {}));
    (void)updated;
}

TEST(WsSettingsPayloadMappers, PatchesAndMarketStatus) {
    const auto q = WsScriptQuantityPayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"profile_id":3,"exchanges":[{"exchange_id":2,"groups":[{"group_id":1,"symbols":[
        {"symbol_id":5,"symbol":"A","qty_enabled":true},
        {"symbol_id":6,"symbol":"B","type":"","qty_enabled":true,"lot_enabled":"0"},
        {"symbol_id":7,"symbol":"C","type":"quantity","lot_enabled":2},
        {"symbol_id":0,"symbol":"D"},{"symbol_id":8,"symbol":" "}]}]}]}})"));
    ASSERT_TRUE(q);
    ASSERT_EQ(q->symbols.size(), 3);
    EXPECT_EQ(q->symbols[0].type, QStringLiteral("LOT"));
    EXPECT_EQ(q->symbols[1].type, QStringLiteral("QUANTITY"));
    EXPECT_FALSE(q->symbols[1].lotEnabled);
    EXPECT_TRUE(q->symbols[2].lotEnabled);
    EXPECT_EQ(q->symbols[0].exchangeId, 2);
    EXPECT_TRUE(
        WsScriptQuantityPayloadMapper::fromEventMap(jsonObject(R"({"data":{"profile_id":3}})"))->symbols.isEmpty());
    EXPECT_FALSE(WsScriptQuantityPayloadMapper::fromEventMap(jsonObject(R"({"data":[]})")));
    const auto b = WsBrokeragePayloadMapper::fromEventMap(jsonObject(
        R"({"data":{"profileId":"2","exchanges":[{"exchangeId":"7","brokerage_lot":"x"},{"exchange_id":0}]}})"));
    ASSERT_EQ(b->exchanges.size(), 1);
    EXPECT_EQ(b->exchanges[0].exchangeId, 7);
    EXPECT_FALSE(b->exchanges[0].brokerageLot);
    const auto m = WsMarketStatusPayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"at":"bad","changed":[{"name":"NSE","from":"closed","to":"open"}],
        "open":[{"name":"A","isActive":false,"is_active":true},{"name":"B","isActive":"false"}]}})"));
    EXPECT_FALSE(m->at);
    EXPECT_EQ(m->changed[0].from, QStringLiteral("CLOSED"));
    EXPECT_FALSE(m->open[0].isActive);
    EXPECT_TRUE(m->open[1].isActive);
}

TEST(AccountStreamFeedParser, ChannelsIdsTitlesAndMerge) {
    const QDateTime now(QDate(2025, 1, 1), QTime(10, 0));
    EXPECT_FALSE(parseAccountStreamFeedItem(jsonObject(R"({"data":{"title":"t","message_type":"rules"}})"),
                                            QStringLiteral("message_setting.updated"), now));
    EXPECT_EQ(parseAccountStreamFeedItem(jsonObject(R"({"data":{"title":"t","message_type":"x"}})"),
                                         QStringLiteral("message_setting.updated"), now)
                  ->channel,
              AccountStreamChannel::announcements);
    const auto order = parseAccountStreamFeedItem(
        jsonObject(R"({"data":{"body":"b","order_id":77,"created_at":"2025-01-01T00:00:00Z"}})"),
        QStringLiteral("notification.created"), now);
    EXPECT_EQ(order->id, QStringLiteral("notification-77-2025-01-01T00:00:00Z"));
    const auto titled =
        parseAccountStreamFeedItem(jsonObject(R"({"data":{"name":"Notifications","body":"b","read":"TRUE"}})"),
                                   QStringLiteral("notification.created"), now);
    EXPECT_EQ(titled->title, QStringLiteral("Notification"));
    EXPECT_TRUE(titled->isRead);
    EXPECT_FALSE(parseAccountStreamFeedItem(jsonObject(R"({"data":{"body":"b","read":1}})"),
                                            QStringLiteral("notification.x"), now)
                     ->isRead);
    EXPECT_TRUE(
        parseAccountStreamFeedItem(jsonObject(R"({"data":{"body":"b"}})"), QStringLiteral("notification.x"), now)
            ->id.startsWith(u"notifications-"));

    const QList<MessageEntity> live{{QStringLiteral("A"), {}, {}, QDateTime(QDate(2025, 1, 1), QTime(10, 5))}};
    const QList<MessageEntity> loaded{{QStringLiteral("A"), {}, {}, QDateTime(QDate(2025, 1, 1), QTime(10, 0))},
                                      {QStringLiteral("B"), {}, {}, QDateTime(QDate(2025, 1, 1), QTime(10, 3))}};
    const QList<MessageEntity> merged = mergeAccountStreamFeed<MessageEntity>(
        loaded, [](const MessageEntity& e) { return e.id; }, live, [](const MessageEntity& e) { return e.timestamp; });
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].timestamp.time(), QTime(10, 5));
    EXPECT_EQ(merged[1].id, QStringLiteral("B"));
}

TEST(ViewFilterMatcher, OrderTypeMatrixAndPendingTypes) {
    struct Case {
        const char* filter;
        const char* row;
        bool match;
    };
    const Case types[] = {{"SL-L", "SL-L", true},   {"SL-L", "SLL", true},      {"SL-L", "SL L", true},
                          {"SL-L", "SL_L", true},   {"SL-L", "SL", false},      {"SL", "SL-M", true},
                          {"SL", "SLM", true},      {"SL", "STOPLOSS", true},   {"SL", "STOP LOSS", true},
                          {"SL", "STOP", true},     {"SL", "SL-L", false},      {"LIMIT", "limit", true},
                          {"LIMIT", "SL-L", false}, {"MARKET", "LIMIT", false}, {"all", "x", true}};
    for (const Case& c : types) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.row);
        EXPECT_EQ(ViewFilterMatcher::matchesOrderType(QString::fromLatin1(c.row), QString::fromLatin1(c.filter)),
                  c.match);
    }
    EXPECT_TRUE(ViewFilterMatcher::matchesPendingOrderType(QStringLiteral("Buy SL"), QStringLiteral("Buy SL"), {}));
    EXPECT_TRUE(ViewFilterMatcher::matchesPendingOrderType(QStringLiteral("Buy Limit"), QStringLiteral("Buy SL"),
                                                           QStringLiteral("SL-M")));
    EXPECT_FALSE(ViewFilterMatcher::matchesPendingOrderType(QStringLiteral("Sell SL"), QStringLiteral("Buy SL"), {}));
    EXPECT_TRUE(ViewFilterMatcher::matchesPendingOrderType(QStringLiteral("Buy Limit"), QStringLiteral("buy"),
                                                           QStringLiteral("LIMIT")));
    EXPECT_TRUE(ViewFilterMatcher::matchesPendingOrderType(QStringLiteral("sell"), QStringLiteral("Sell Limit"),
                                                           QStringLiteral("LIMIT")));
    EXPECT_TRUE(ViewFilterMatcher::matchesExchange({}, QStringLiteral("NSE")));
    EXPECT_FALSE(ViewFilterMatcher::matchesClient(QStringLiteral("ann"), QStringLiteral("Ann")));
    EXPECT_TRUE(ViewFilterMatcher::matchesClient(QStringLiteral("ann"), QStringLiteral("Ann"), true));
    EXPECT_TRUE(
        ViewFilterMatcher::matchesSymbol(QStringLiteral("X"), QStringLiteral(" gold "), QStringLiteral("GOLD")));
}

TEST(OrdersStreamFilterMatcher, DateRangeAndIstDays) {
    LiveBookFilter filter;
    filter.endDate = QDateTime(QDate(2025, 3, 5), QTime(0, 0));
    LiveBookRow row;
    row.time = QDateTime(QDate(2025, 3, 5), QTime(23, 59));
    EXPECT_TRUE(OrdersStreamFilterMatcher::matchesTrade(row, filter, false));
    row.time = QDateTime(QDate(2025, 3, 6), QTime(0, 0));
    EXPECT_FALSE(OrdersStreamFilterMatcher::matchesTrade(row, filter, false));
    EXPECT_TRUE(OrdersStreamFilterMatcher::matchesCancelled(row, LiveBookFilter{}));
    const QDate march5(2024, 3, 5);
    EXPECT_EQ(MarketApiDateTime::istDayStartUtc(march5), QDateTime(QDate(2024, 3, 4), QTime(18, 30), Qt::UTC));
    EXPECT_EQ(MarketApiDateTime::istDayEndUtc(march5), QDateTime(march5, QTime(18, 30), Qt::UTC));
    const QDateTime late(QDate(2024, 3, 4), QTime(19, 0), Qt::UTC);
    EXPECT_TRUE(MarketApiDateTime::isOnIstMarketDay(late, march5));
    EXPECT_FALSE(MarketApiDateTime::isOnIstMarketDay(late, QDate(2024, 3, 4)));
    EXPECT_TRUE(MarketApiDateTime::isOnSelectedMarketDay(late, QDate(2024, 3, 4)));
    EXPECT_EQ(MarketApiDateTime::formatQueryParam(QDateTime(march5, QTime(9, 7, 3, 250), Qt::UTC)),
              QStringLiteral("2024-03-05 09:07:03.250000+00"));
}

} // namespace
} // namespace brakenvale
