// The trade row projected from order records given as JSON fixtures, and its serialised form.
#include "features/account_stream/data/ws_order_payload_mapper.h"
#include "features/orders/domain/order_record_model.h"
#include "features/trades/domain/trade.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// Goes through the same JSON reading as a record from the server, so the rows below test that
// reading together with the mapping.
OrderRecord tradeRecordFixture(const char* json) {
    return OrderRecordModel::fromJson(jsonObject(json));
}

// Passed in as the time of the mapping, so a result that falls back to "now" can be compared
// exactly.
const QDateTime kTradeMappingNow = QDateTime(QDate(2025, 4, 2), QTime(9, 15), Qt::UTC);

} // namespace

TEST(TradeRowMapper, PricesFallBackInOrder) {
    // A price of "0" counts as missing. The traded price is the execution price, then for an SL
    // order its stop price, then the order's price; an average price of 100.25 does not replace a
    // price of 101. The reference price takes the raw price 100.5 before the price 101, and the
    // placement price 250 only when the others are zero.
    struct Case {
        const char* json;
        double trigger;
        double reference;
    } cases[] = {
        {R"({"order_type":"LIMIT","execution_price":"0","price":"101.5"})", 101.5, 101.5},
        {R"({"order_type":"SL","stop_price":"99","price":"100"})", 99, 99},
        {R"({"order_type":"SL","stop_price":"0","price":"100"})", 100, 100},
        {R"({"average_price":"100.25","price":"101"})", 101, 101},
        {R"({"execution_price":"0","price":"0","raw_price":"0","placement_market_price":"250"})", 0, 250},
        {R"({"execution_price":"102","price":"101","raw_price":"100.5"})", 102, 100.5},
    };
    for (const Case& c : cases) {
        const TradeModel t = OrderToTradeMapper::fromOrderRecord(tradeRecordFixture(c.json), kTradeMappingNow);
        EXPECT_DOUBLE_EQ(t.tradedPrice, c.trigger) << c.json;
        EXPECT_DOUBLE_EQ(t.rPrice, c.reference) << c.json;
    }
}

// A market fill has no price of its own: the live message and a read of the same record give
// one R. PRICE, the fill price; an order's own price and a placement price still come first.
TEST(TradeRowMapper, AMarketFillReadsOneReferencePriceLiveAndOnReload) {
    struct Case {
        const char* json;
        double reference;
    } cases[] = {
        {R"({"id":7,"order_type":"MARKET","side":"BUY","status":"FILLED","price":"","execution_price":"71010",
             "average_price":"71010","placement_market_price":""})",
         71010},
        {R"({"id":8,"order_type":"MARKET","side":"SELL","status":"FILLED","execution_price":"70990"})", 70990},
        {R"({"id":9,"order_type":"MARKET","status":"FILLED","price":"","execution_price":"71010",
             "placement_market_price":"71000"})",
         71000},
        {R"({"id":10,"order_type":"LIMIT","status":"FILLED","price":"70500","execution_price":"70490"})", 70500},
    };
    for (const Case& c : cases) {
        // One payload goes through both readers, so a difference between the two rows can come
        // only from how they read it.
        const QJsonObject payload = jsonObject(c.json);
        const TradeModel reloaded =
            OrderToTradeMapper::fromOrderRecord(OrderRecordModel::fromJson(payload), kTradeMappingNow);
        const TradeModel live = OrderToTradeMapper::fromOrderRecord(
            WsOrderPayloadMapper::fromWsPayload(payload, QStringLiteral("order.filled")), kTradeMappingNow);
        EXPECT_DOUBLE_EQ(reloaded.rPrice, c.reference) << c.json;
        EXPECT_DOUBLE_EQ(live.rPrice, c.reference) << c.json;
    }
}

TEST(TradeRowMapper, SidesLabelsQuantitiesAndBrokerage) {
    // The sign comes from the side and the size from the number: a BUY of "-5" is 5, a SELL of "5"
    // is -5. The side is compared as written, so " BUY" with its space counts as not BUY, though
    // the label is trimmed. A given label beats the one joined from side and type. Brokerage is
    // the total, then the fee, then the rate of 40, which an equity row does not use.
    struct Case {
        const char* json;
        double qty;
        const char* label;
        double brokerage;
    } cases[] = {
        {R"({"side":"BUY","order_type":"market","quantity":"-5"})", 5, "BUY - MARKET", 0},
        {R"({"side":"SELL","quantity":"5","brokerage_total":"12.5","fee":"3"})", -5, "SELL", 12.5},
        {R"({"side":" BUY","quantity":"5","fee":"3"})", -5, "BUY", 3},
        {R"({"side":"","order_type":"LIMIT","quantity":"abc"})", 0, "LIMIT", 0},
        {R"({"side":"BUY","bs_label":" Buy Limit ","quantity":"2","brokerage_intraday_per_cr":"40"})", 2, "Buy Limit",
         40},
        {R"({"side":"BUY","quantity":"2","market_kind":"equity","brokerage_intraday_per_cr":"40"})", 2, "BUY", 0},
    };
    for (const Case& c : cases) {
        const TradeModel t = OrderToTradeMapper::fromOrderRecord(tradeRecordFixture(c.json), kTradeMappingNow);
        EXPECT_DOUBLE_EQ(t.qty, c.qty) << c.json;
        EXPECT_EQ(t.buySell, QString::fromUtf8(c.label)) << c.json;
        EXPECT_DOUBLE_EQ(t.brokerage, c.brokerage) << c.json;
    }
}

TEST(TradeRowMapper, TimesTextsAndOptionalValues) {
    // Each odd value has its own fallback: a blank symbol takes the trimmed title, while the title
    // itself keeps its spaces; lots of "0" give way to the filled 2; a blank device id becomes no
    // value at all.
    const TradeModel filled = OrderToTradeMapper::fromOrderRecord(
        tradeRecordFixture(R"({"id":41,"status":"FILLED","created_at":"not a time","symbol":" ",
            "symbol_title":" GOLD APR ","username":" ravi ","lots":"0","filled_lots":"2",
            "device_id":"  ","city":" Pune ","market_kind":" equity "})"),
        kTradeMappingNow);
    EXPECT_EQ(filled.id, "41");
    EXPECT_EQ(filled.orderDateTime, kTradeMappingNow) << "an unreadable creation time is the mapping time";
    EXPECT_EQ(filled.executionDateTime, kTradeMappingNow) << "a filled order is executed when ordered";
    EXPECT_EQ(filled.symbol, "GOLD APR");
    EXPECT_EQ(filled.symbolTitle, " GOLD APR ");
    EXPECT_EQ(filled.userName, "ravi");
    EXPECT_DOUBLE_EQ(filled.lot, 2);
    EXPECT_EQ(filled.deviceId, std::nullopt);
    EXPECT_EQ(filled.city, QStringLiteral("Pune"));
    EXPECT_TRUE(filled.isEquity());

    const TradeModel pending = OrderToTradeMapper::fromOrderRecord(
        tradeRecordFixture(R"({"status":"PENDING","created_at":"2025-04-01T10:00:00Z"})"), kTradeMappingNow);
    EXPECT_EQ(pending.orderDateTime, QDateTime(QDate(2025, 4, 1), QTime(10, 0), Qt::UTC));
    // Only a filled order takes its order time as its execution time; a pending one has none.
    EXPECT_EQ(pending.executionDateTime, std::nullopt);

    const QJsonObject json = TradeModel::fromEntity(pending).toJson();
    // Adding or removing a field of the serialised row has to change this number too.
    EXPECT_EQ(json.keys().size(), 21);
    // A missing key would read as undefined, not null, so these two checks also show that values
    // not set are still written.
    EXPECT_TRUE(json.value("executionDateTime").isNull());
    EXPECT_TRUE(json.value("deviceId").isNull());
    EXPECT_FALSE(json.contains("marketKind"));
    // Machine-local time without a zone suffix: run under two TZ settings.
    const QString written = json.value("orderDateTime").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(written)
                    .hasMatch())
        << written.toStdString();
    // A text without a zone is read as local time, so the comparison is with the local form. On a
    // machine two hours ahead of UTC, 10:00Z is written as 12:00:00.000.
    EXPECT_EQ(QDateTime::fromString(written, Qt::ISODateWithMs), pending.orderDateTime.toLocalTime());
}
