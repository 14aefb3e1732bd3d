#include "features/market_watch/domain/ws_tick_model.h"

#include "core/socket/price_tick.h"
#include "core/ws_service/ws_frame_reader.h"
#include "features/market_watch/domain/market_json_text.h"
#include "features/market_watch/domain/market_spread.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A frame's values read as the server sent them: decimals in their shortest form (never
// 22000.349999999999), whole numbers and big ids without a fraction, texts untouched.
TEST(WsTickModelReader, ValuesReadAsReceived) {
    struct Case {
        const char* json; // the value of "v"
        const char* text;
    };
    const Case cases[] = {
        {"22000.35", "22000.35"},
        {"100.35", "100.35"},
        {"0.1", "0.1"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"-12.5", "-12.5"},
        {"100", "100"},
        {"0", "0"},
        {"-7", "-7"},
        {"1234567890123", "1234567890123"},
        {"8999999999999999", "8999999999999999"},
        {"1e20", "1e+20"},
        {"\"22000.350\"", "22000.350"},
        {"true", "true"},
        {"null", ""},
        {"[1]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QByteArray frame = QByteArray("{\"v\":") + c.json + "}";
        const QJsonValue value = jsonObject(frame.constData()).value("v");
        EXPECT_EQ(tickValueText(value), QLatin1String(c.text));
        EXPECT_EQ(marketJsonText(value), QLatin1String(c.text));
    }
}

TEST(WsTickModelReader, SymbolFromFrameElseFromData) {
    const auto blank = WsTickModel::fromJson(jsonObject(R"({"symbol":"  ","data":{"symbol":" gold ","last":5}})"));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->symbol, QStringLiteral("gold"));
    const auto outer = WsTickModel::fromJson(jsonObject(R"({"symbol":" SILVER ","data":{"symbol":"gold"}})"));
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->symbol, QStringLiteral("SILVER"));
    const auto notAMap = WsTickModel::fromJson(jsonObject(R"({"symbol":"X","data":[1,2]})"));
    ASSERT_TRUE(notAMap);
    EXPECT_EQ(notAMap->data, WsTickData());
}

TEST(WsTickModelReader, LenientNumbersAndQuantities) {
    const auto tick = WsTickData::fromJson(jsonObject(
        R"({"ask":"101.5","bid":100,"last":"x","high_24h":null,"buy_qty":"7","sell_qty":3.9,"tbq":true,"exchange":"NSE","segment":5})"));
    ASSERT_TRUE(tick);
    EXPECT_DOUBLE_EQ(tick->ask, 101.5);
    EXPECT_DOUBLE_EQ(tick->bid, 100);
    EXPECT_DOUBLE_EQ(tick->last, 0);
    EXPECT_DOUBLE_EQ(tick->high24h, 0);
    EXPECT_EQ(tick->buyQty, 7);
    EXPECT_EQ(tick->sellQty, 3);
    EXPECT_EQ(tick->tbq, 0);
    EXPECT_EQ(tick->exchange, QStringLiteral("NSE"));
    EXPECT_EQ(tick->segment, QStringLiteral("5"));
}

TEST(WsTickModelReader, NetChangePercent) {
    struct Case {
        const char* data;
        double expected;
    };
    const Case cases[] = {
        {R"({"change_pct_24h":1.5,"last":105,"prev_close":100})", 1.5},
        {R"({"change_pct_24h":null,"last":105,"prev_close":100})", 0},
        {R"({"last":105,"prev_close":100})", 5},
        {R"({"last":105,"prev_close":0,"close":100})", 5},
        {R"({"last":105,"prev_close":0,"close":0})", 0},
        {R"({"bid":104,"prev_close":100})", 0}, // no last price: no change (not -100 %)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto tick = WsTickData::fromJson(jsonObject(c.data));
        ASSERT_TRUE(tick);
        EXPECT_DOUBLE_EQ(tick->resolveNetChangePercent(), c.expected);
    }
}

TEST(WsTickModelReader, Timestamps) {
    const QDateTime instant = QDateTime(QDate(2024, 6, 11), QTime(4, 30), QTimeZone::utc());
    const qint64 seconds = instant.toSecsSinceEpoch();
    struct Case {
        QJsonValue value;
        std::optional<QDateTime> expected;
        bool unreadable = false;
    };
    const Case cases[] = {
        {QJsonValue(double(seconds)), instant},
        {QJsonValue(double(seconds) * 1000), instant},
        {QJsonValue(QString::number(seconds * 1000) + QStringLiteral(" ")), instant},
        {QJsonValue(double(seconds) + 0.4), instant},
        {QJsonValue(QStringLiteral("2024-06-11T10:00:00+05:30")), instant},
        {QJsonValue(QStringLiteral("2024-06-11T04:30:00Z")), instant},
        {QJsonValue(QStringLiteral("")), std::nullopt},
        {QJsonValue(QStringLiteral("yesterday")), std::nullopt},
        {QJsonValue(), std::nullopt},
        {QJsonValue(1e300), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        bool unreadable = false;
        const std::optional<QDateTime> read = readTickTimestamp(c.value, &unreadable);
        EXPECT_EQ(unreadable, c.unreadable);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.expected);
            EXPECT_EQ(read->timeSpec(), Qt::UTC);
        }
    }
    EXPECT_FALSE(WsTickModel::fromJson(jsonObject(R"({"symbol":"X","data":{"timestamp":1e300}})")));
}

TEST(WsTickModelReader, DepthFromDepthMapOrData) {
    const auto nested = WsTickData::fromJson(jsonObject(
        R"({"depth":{"buy":[{"p":"101.5","qty":"7"},5,{"price":100,"size":5.5},{"price":99,"q":4}]},"asks":[{"price":102,"quantity":2}]})"));
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->buyDepth.size(), 3);
    EXPECT_EQ(nested->buyDepth[0], (DepthEntry{101.5, 7}));
    EXPECT_EQ(nested->buyDepth[1],
              (DepthEntry{100, 0})); // a real quantity counts 0 (Qt reads a whole 5.0 as the integer 5)
    EXPECT_EQ(nested->buyDepth[2], (DepthEntry{99, 4}));
    ASSERT_EQ(nested->sellDepth.size(), 1);
    EXPECT_EQ(nested->sellDepth[0], (DepthEntry{102, 2}));
    const auto notAList = WsTickData::fromJson(jsonObject(R"({"bids":{"price":1}})"));
    ASSERT_TRUE(notAList);
    EXPECT_TRUE(notAList->buyDepth.isEmpty());
}

TEST(WsTickModelReader, TheTickTest) {
    struct Case {
        const char* frame;
        bool tick;
    };
    const Case cases[] = {
        {R"({"event":"ping"})", false},
        {R"({"event":"pong","symbol":"X","data":{"last":1}})", false},
        {R"({"event":"error","symbol":"X","data":{"last":1}})", false},
        {R"({"event":"unsubscribe_ack","symbol":"X","data":{"last":1}})", false},
        {R"({"event":"tick"})", true},
        {R"({"type":"tick"})", true},
        {R"({"action":"tick"})", true},
        {R"({"symbol":null,"data":{"last":1}})", false},
        {R"({"symbol":"X","data":"last"})", false},
        {R"({"symbol":"X","data":{"bid":1}})", true},
        {R"({"symbol":"X","data":{"volume":1}})", false},
        {R"({"event":"subscription_ack","symbol":"X","data":{"has_cached_tick":false,"last":1}})", false},
        {R"({"event":"subscription_ack","symbol":"X","data":{"has_cached_tick":true,"last":1}})", true},
        {R"({"symbol":"X","data":{"subscribed":true,"has_cached_tick":"true","ask":1}})", false},
        {R"({"symbol":"X","data":{"subscribed":true,"has_cached_tick":true,"ask":1}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(isTickWebSocketMessage(jsonObject(c.frame)), c.tick);
    }
}

TEST(WsTickModelReader, WorkerTickCarriesItsPricesAndQuantities) {
    const WsTickModel model =
        WsTickModel::fromWsTick(WsTick{QStringLiteral("GOLD"), 1, 2, 3, 4, 9, 0.5, 1.5, 2.5, 10, 11, 12, 13});
    EXPECT_EQ(model.symbol, QStringLiteral("GOLD"));
    EXPECT_EQ(model.data.bid, 1);
    EXPECT_EQ(model.data.ask, 2);
    EXPECT_EQ(model.data.last, 3);
    EXPECT_EQ(model.data.resolveNetChangePercent(), 4);
    EXPECT_EQ(model.data.high24h, 9);
    EXPECT_EQ(model.data.low24h, 0.5);
    EXPECT_EQ(model.data.open, 1.5);
    EXPECT_EQ(model.data.close, 2.5);
    EXPECT_EQ(model.data.buyQty, 10);
    EXPECT_EQ(model.data.sellQty, 11);
    EXPECT_EQ(model.data.tbq, 12);
    EXPECT_EQ(model.data.tsq, 13);
    // The worker's tick and the same frame read as JSON give the same quote fields.
    const std::optional<WsTickModel> fromJson = WsTickModel::fromJson(
        QJsonDocument::fromJson(
            R"({"symbol":"GOLD","data":{"bid":1,"ask":2,"last":3,"change_pct_24h":4,"high_24h":9,"low_24h":0.5,"open":1.5,"close":2.5,"buy_qty":10,"sell_qty":11,"tbq":12,"tsq":13}})")
            .object());
    ASSERT_TRUE(fromJson);
    EXPECT_EQ(*fromJson, model);
}

// The frames of the price stream through every way a frame is read: the worker's on-demand
// reader, the general decoder with the market watch's tick test and reader, and the price feed's
// reader of either frame. All take the same frames for ticks and read the same tick; a frame that
// is no tick (an acknowledgement, a heartbeat) is none on every path, and a tick without a change
// percent resolves it from the previous close on every path.
TEST(WsTickModelReader, EveryPathTakesTheSameFramesForTheSameTicks) {
    struct Case {
        const char* name;
        const char* frame;
        bool tick;
        double percent = 0; // the quote's change percent
    };
    const Case cases[] = {
        {"acknowledgement", R"({"symbol":"GOLD","data":{"subscribed":true,"has_cached_tick":false}})", false},
        {"acknowledgement event",
         R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":false,"last":5}})", false},
        {"acknowledgement with its cached tick",
         R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":true,"last":105,"prev_close":100}})",
         true, 5},
        {"subscribed action", R"({"action":"subscribed","symbol":"GOLD"})", false},
        {"heartbeat", R"({"symbol":"GOLD","ts":1718080000})", false},
        {"heartbeat under data", R"({"symbol":"GOLD","data":{"volume":1200}})", false},
        {"ping", R"({"event":"ping"})", false},
        {"book without prices", R"({"symbol":"GOLD","depth":{"buy":[{"price":1,"quantity":2}]}})", false},
        {"flat tick with percent",
         R"({"symbol":"GOLD","bid":104,"ask":106,"ltp":105,"change_percent":-0.25,"prev_close":100})", true, -0.25},
        {"flat tick without percent", R"({"symbol":"GOLD","bid":104,"ask":106,"ltp":105,"prev_close":100})", true, 5},
        {"nested tick without percent", R"({"symbol":"GOLD","data":{"bid":104,"ask":106,"last":105,"prev_close":100}})",
         true, 5},
        {"nested short keys", R"({"s":"GOLD","data":{"bp":104,"ap":106,"c":105,"cp":0.5}})", true, 0.5},
        {"tick type", R"({"type":"tick","symbol":"GOLD","data":{"last":105,"close":100}})", true, 5},
        {"previous close of 0", R"({"symbol":"GOLD","data":{"last":105,"prev_close":0,"close":100}})", true, 5},
        {"partial tick", R"({"symbol":"GOLD","data":{"bid":104}})", true, 0},
        {"partial flat tick", R"({"symbol":"GOLD","ask":106,"close":100})", true, 0}, // no last: no change
        {"tick with its time in seconds", R"({"symbol":"GOLD","data":{"last":105,"close":100,"timestamp":1718080200}})",
         true, 5},
        {"flat tick with its time as text",
         R"({"symbol":"GOLD","ltp":105,"close":100,"timestamp":"2024-06-11T04:30:00Z"})", true, 5},
        {"tick with a time that does not read", R"({"symbol":"GOLD","data":{"last":105,"timestamp":"soon"}})", true, 0},
    };
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.frame);
        const WsFrame fast = reader.read(text);
        const WsFrame decoded = WsFrame::decode(text);
        ASSERT_TRUE(decoded.isObject());
        EXPECT_EQ(fast.isTick(), c.tick);
        EXPECT_EQ(isTickWebSocketMessage(decoded.object), c.tick);
        EXPECT_EQ(PriceTick::fromFrame(fast, now).has_value(), c.tick);
        EXPECT_EQ(PriceTick::fromFrame(fast, now), PriceTick::fromFrame(decoded, now));
        if (!c.tick) {
            EXPECT_EQ(fast, decoded); // stays the object for the connection's own handling
            continue;
        }
        const std::optional<WsTickModel> general = WsTickModel::fromJson(decoded.object);
        ASSERT_TRUE(general);
        const WsTickModel worker = WsTickModel::fromWsTick(fast.tick);
        EXPECT_EQ(worker, *general);
        EXPECT_DOUBLE_EQ(marketQuoteTickFromWs(worker.data, SpreadParams{}, now).changePercent, c.percent);
    }
}

} // namespace
} // namespace brakenvale
