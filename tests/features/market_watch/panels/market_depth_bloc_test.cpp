#include "core/ws_service/ws_frame_reader.h"
#include "features/market_watch/domain/market_spread.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_order_session.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale {
namespace {

using market_watch_test::FakePriceConnection;
using panels_test::settle;

// Frames as the price stream's worker hands them over.
WsFrame streamFrame(const char* text) {
    static WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    return reader.read(QString::fromUtf8(text));
}

class MarketDepthBlocTest : public ::testing::Test {
protected:
    void open(const QString& symbol) {
        bloc.add(OpenMarketDepthEvent{QStringLiteral("MCX"), symbol});
        settle();
    }
    const MarketDepthData& data() const { return *bloc.state().marketDepthData; }

    FakePriceConnection connection;
    MarketDepthBloc bloc{connection};
};

TEST_F(MarketDepthBlocTest, OpenSubscribesAndListensForItsSymbolOnly) {
    open(QStringLiteral(" GOLD "));
    EXPECT_TRUE(bloc.state().isOpen);
    EXPECT_EQ(bloc.state().symbol, QStringLiteral(" GOLD "));
    EXPECT_EQ(connection.tickerSends, (QList<QStringList>{{QStringLiteral("GOLD")}}));
    EXPECT_TRUE(bloc.isListening());
    connection.deliver(streamFrame(R"({"symbol":"SILVER","ltp":5,"depth":{"buy":[{"price":4,"quantity":1}]}})"));
    settle();
    EXPECT_EQ(data(), MarketDepthData{});
    // Lower case with blanks around and inside still matches.
    connection.deliver(streamFrame(R"({"symbol":" g old ","ltp":7,"depth":{"buy":[{"price":6.5,"quantity":3}]}})"));
    settle();
    EXPECT_EQ(data().ltp, 7);
    EXPECT_EQ(data().bidRows, (QList<MarketDepthRow>{{6.5, 3}}));
}

TEST_F(MarketDepthBlocTest, BlankSymbolOpensWithoutListenerOrSubscription) {
    open(QStringLiteral("   "));
    EXPECT_TRUE(bloc.state().isOpen);
    EXPECT_FALSE(bloc.isListening());
    EXPECT_TRUE(connection.tickerSends.isEmpty());
}

TEST_F(MarketDepthBlocTest, EventTickObjectsMergeByTheFieldRules) {
    open(QStringLiteral("GOLD"));
    auto object = [](const char* text) { return WsFrame::fromObject(QJsonDocument::fromJson(text).object()); };
    connection.deliver(object(
        R"({"event":"tick","data":{"symbol":"GOLD","last":10,"volume":12.9,"average_price":9,"tbq":5,"tsq":6,"open":8,"prev_close":0,"close":101.5,"high_24h":11,"low_24h":7,"lower_circuit_limit":1,"upper_circuit_limit":20,"depth":{"bids":[{"p":"99.5","qty":"10"},{"price":1,"quantity":10.0}]},"bids":[{"price":1,"quantity":1}],"asks":[{"price":12,"size":4}]}})"));
    settle();
    EXPECT_EQ(data().ltp, 10);
    EXPECT_EQ(data().volume, 12);
    EXPECT_EQ(data().close, 101.5);
    // The JSON text 10.0 decodes as the whole number 10.
    EXPECT_EQ(data().bidRows, (QList<MarketDepthRow>{{99.5, 10}, {1, 10}}));
    EXPECT_EQ(data().askRows, (QList<MarketDepthRow>{{12, 4}}));
    // Zeros keep the quote fields (tbq included) but drop the last price and volume and empty the book.
    connection.deliver(object(R"({"event":"tick","symbol":"GOLD","data":{"prev_close":100,"tbq":0}})"));
    settle();
    EXPECT_EQ(data().ltp, 0);
    EXPECT_EQ(data().volume, 0);
    EXPECT_EQ(data().close, 100);
    EXPECT_EQ(data().tbq, 5);
    EXPECT_EQ(data().open, 8);
    EXPECT_TRUE(data().bidRows.isEmpty());
    // A tick marked by "type" instead of "event" is not read here.
    connection.deliver(object(R"({"type":"tick","symbol":"GOLD","data":{"last":44}})"));
    settle();
    EXPECT_EQ(data().ltp, 0);
}

TEST_F(MarketDepthBlocTest, TotalsFallBackToTheRowsWhileTheFeedSendsNone) {
    MarketDepthData d;
    d.bidRows = {{1, 3}, {2, 4}};
    d.askRows = {{3, 5}};
    EXPECT_EQ(d.totalBidQty(), 7);
    EXPECT_EQ(d.totalAskQty(), 5);
    d.tbq = 100;
    EXPECT_EQ(d.totalBidQty(), 100);
}

TEST_F(MarketDepthBlocTest, IdenticalFramesEmitOneState) {
    open(QStringLiteral("GOLD"));
    QSignalSpy states(&bloc, &MarketDepthBloc::stateChanged);
    for (int i = 0; i < 2; ++i)
        connection.deliver(streamFrame(R"({"symbol":"GOLD","ltp":3,"depth":{"sell":[{"price":3.5,"quantity":2}]}})"));
    settle();
    EXPECT_EQ(states.count(), 1);
}

TEST_F(MarketDepthBlocTest, ExchangeRelabelsWhileSymbolSwitchEmptiesAndResubscribes) {
    open(QStringLiteral("GOLD"));
    connection.deliver(streamFrame(R"({"symbol":"GOLD","ltp":3})"));
    settle();
    bloc.add(DepthUpdateExchangeEvent{QStringLiteral("NSE")});
    settle();
    EXPECT_EQ(bloc.state().exchange, QStringLiteral("NSE"));
    EXPECT_EQ(data().ltp, 3);
    bloc.add(DepthUpdateSymbolEvent{QStringLiteral("GOLD")});
    settle();
    EXPECT_EQ(data(), MarketDepthData{});
    EXPECT_EQ(connection.tickerSends.size(), 2);
    bloc.add(SyncSymbolMetadataEvent{.lotSize = 0, .open = 5.0, .close = -1.0});
    bloc.add(SyncSymbolMetadataEvent{.lotSize = 25});
    settle();
    EXPECT_EQ(data().lotSize, 25);
    EXPECT_EQ(data().open, 5);
    EXPECT_EQ(data().close, 0);
}

TEST_F(MarketDepthBlocTest, AfterCloseFramesOfTheOldSymbolChangeNothing) {
    open(QStringLiteral("GOLD"));
    bloc.add(CloseMarketDepthEvent{});
    settle();
    EXPECT_FALSE(bloc.isListening());
    connection.deliver(streamFrame(R"({"symbol":"GOLD","ltp":3})"));
    settle();
    EXPECT_EQ(bloc.state(), MarketDepthState{});
    EXPECT_EQ(connection.tickerSends.size(), 1); // no unsubscribe is ever sent
}

// The depth quotes what the market watch shows for the same tick: the ask rows carry the sell
// spread, the bid rows and the day's prices the whole-number rule, so the best rows are the
// watch's bid and ask (Gold at 0.25 % in whole rupees: 71,014.96 marks up to 71,192.4974 and
// shows 71,192; Crude Oil at 2 % to the paisa). A symbol without a spread keeps the feed's prices.
// Under another user's spread (a staff ticket's client: Gold at 0.5 %) the frame shown is priced
// again at once from the feed's rows, and back when the override goes.
TEST_F(MarketDepthBlocTest, TheDepthQuotesThePricesTheMarketWatchShows) {
    const QHash<QString, SpreadParams> spreads{{QStringLiteral("GOLD"), {true, 0.25, true}},
                                               {QStringLiteral("CRUDEOIL"), {true, 2, false}}};
    MarketDepthBloc priced(connection, [&spreads](const QString& symbol) { return spreads.value(symbol.trimmed()); });
    struct Case {
        const char* symbol;
        const char* frame;
        double bestBid;
        double bestAsk;
        double ltp;
    };
    const Case cases[] = {
        {"GOLD",
         R"({"symbol":"GOLD","bid":71000.76,"ask":71014.96,"ltp":71000.76,"depth":{"buy":[{"price":71000.76,"quantity":4}],"sell":[{"price":71014.96,"quantity":6}]}})",
         71'001, 71'192, 71'001},
        {"CRUDEOIL",
         R"({"symbol":"CRUDEOIL","bid":6306.01,"ask":6307.27,"ltp":6306.01,"depth":{"buy":[{"price":6306.01,"quantity":4}],"sell":[{"price":6307.27,"quantity":6}]}})",
         6'306.01, 6'433.42, 6'306.01}, // 6,433.4154 to the paisa, as it fills
        {"SILVER",
         R"({"symbol":"SILVER","bid":88400,"ask":88417.68,"ltp":88400,"depth":{"buy":[{"price":88400,"quantity":4}],"sell":[{"price":88417.68,"quantity":6}]}})",
         88'400, 88'417.68, 88'400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        priced.add(OpenMarketDepthEvent{QStringLiteral("MCX"), symbol});
        settle();
        const WsFrame frame = streamFrame(c.frame);
        connection.deliver(frame);
        settle();
        ASSERT_TRUE(priced.state().marketDepthData.has_value());
        const MarketDepthData& shown = *priced.state().marketDepthData;
        EXPECT_DOUBLE_EQ(quoteFromDepth(shown, true), c.bestBid);
        EXPECT_DOUBLE_EQ(quoteFromDepth(shown, false), c.bestAsk);
        EXPECT_DOUBLE_EQ(shown.ltp, c.ltp);
        EXPECT_EQ(shown.askRows.value(0).quantity, 6);
        // The market watch's own quote of the tick agrees to the last digit.
        ASSERT_TRUE(frame.isTick());
        WsTickData tick;
        tick.bid = frame.tick.bid;
        tick.ask = frame.tick.ask;
        const MarketQuoteTick quote = marketQuoteTickFromWs(tick, spreads.value(symbol), QDateTime());
        EXPECT_DOUBLE_EQ(quote.bid, c.bestBid);
        EXPECT_DOUBLE_EQ(quote.ask, c.bestAsk);
    }
    priced.add(OpenMarketDepthEvent{QStringLiteral("MCX"), QStringLiteral("GOLD")});
    settle();
    connection.deliver(streamFrame(cases[0].frame));
    settle();
    priced.setSpreadOverride(SpreadParams{true, 0.5, true});
    settle();
    EXPECT_DOUBLE_EQ(quoteFromDepth(*priced.state().marketDepthData, false), 71'370); // 71,370.0348
    EXPECT_DOUBLE_EQ(quoteFromDepth(*priced.state().marketDepthData, true), 71'001);
    priced.setSpreadOverride(std::nullopt);
    settle();
    EXPECT_DOUBLE_EQ(quoteFromDepth(*priced.state().marketDepthData, false), 71'192);
}

// The depth over the real market watch as a fresh sign-in leaves it: loading at first, then its
// first rows, read without their spread fields, and no exchange chosen (so no exchange's symbols
// read). Gold's setting (0.25 %, whole rupees) is known from the quote table's first tick on, which
// asked the server for it. From then on the depth prices Gold's frames as the watch prices its
// quote: best bid and ask 71,001 and 71,192 for a feed of 71,000.76 / 71,014.96.
TEST(MarketDepthOverTheMarketWatch, AFreshSessionsDepthQuotesTheWatchsPrice) {
    FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    market_watch_test::FakeSymbolSettings settings;
    SymbolSetting goldSetting;
    goldSetting.symbolId = 1;
    goldSetting.symbol = QStringLiteral("GOLD");
    goldSetting.exchangeName = QStringLiteral("MCX");
    goldSetting.spreadIsActive = true;
    goldSetting.spreadPct = 0.25;
    goldSetting.useFloorCeiling = true;
    settings.answer = Result<std::optional<SymbolSetting>>(std::optional<SymbolSetting>(goldSetting));
    MarketWatchBloc::Options options;
    options.flushInterval = std::chrono::milliseconds(1);
    options.hasActiveAuthSession = [] { return true; };
    auto watch = std::make_shared<MarketWatchBloc>(connection, marketData, &settings, options);
    MarketDepthBloc depth(connection, marketWatchDepthSpread(watch));
    const WsFrame gold = streamFrame(
        R"({"symbol":"GOLD","bid":71000.76,"ask":71014.96,"ltp":71000.76,"depth":{"buy":[{"price":71000.76,"quantity":4}],"sell":[{"price":71014.96,"quantity":6}]}})");
    const auto tick = [&] {
        connection.deliver(gold);
        EXPECT_TRUE(test::waitUntil([&] { return watch->pendingTickCount() == 0 && !watch->flushPending(); }));
        settle();
    };

    watch->add(RestoreMarketWatchStateEvent{MarketWatchState{.status = LoadStatus::loading}});
    depth.add(OpenMarketDepthEvent{QStringLiteral("MCX"), QStringLiteral("GOLD")});
    settle();
    MarketItem row = panels_test::panelRow(QStringLiteral("MCX_GOLD"), QStringLiteral("MCX"), QStringLiteral("GOLD"));
    row.symbolId = 1;
    MarketWatchData first;
    first.items = {row};
    first.filteredItems = first.items;
    watch->add(RestoreMarketWatchStateEvent{loadedMarketWatch(first)});
    connection.connected = true;
    watch->add(StartWebSocketConnectionEvent{false});
    settle();
    tick(); // the quote table asks for Gold's setting
    ASSERT_TRUE(watch->spreadLookup().hasCachedSetting(1));
    tick();
    const MarketWatchData* shown = loadedStateOf(watch->state());
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->selectedExchange.has_value());
    ASSERT_TRUE(shown->exchangeSymbols.isEmpty());
    const MarketQuoteTick quote = shown->liveQuotesBySymbol.value(QStringLiteral("GOLD"));
    EXPECT_DOUBLE_EQ(quote.bid, 71'001);
    EXPECT_DOUBLE_EQ(quote.ask, 71'192);
    ASSERT_TRUE(depth.state().marketDepthData.has_value());
    EXPECT_DOUBLE_EQ(quoteFromDepth(*depth.state().marketDepthData, true), quote.bid);
    EXPECT_DOUBLE_EQ(quoteFromDepth(*depth.state().marketDepthData, false), quote.ask);
}

TEST_F(MarketDepthBlocTest, TheOrderTicketSeesTheSameSession) {
    MarketDepthOrderSession session(bloc);
    QSignalSpy changed(&session, &OrderDepthSession::changed);
    session.open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    settle();
    connection.deliver(streamFrame(
        R"({"symbol":"GOLD","ltp":71250,"depth":{"buy":[{"price":71249,"quantity":4}],"sell":[{"price":71251,"quantity":6}]}})"));
    settle();
    ASSERT_TRUE(session.isOpen());
    ASSERT_TRUE(session.data().has_value());
    EXPECT_EQ(session.data()->bidRows, (QList<OrderDepthRow>{{71249, 4}}));
    EXPECT_EQ(quoteFromDepth(session.data(), false), 71251);
    EXPECT_GE(changed.count(), 2);
    session.close();
    settle();
    EXPECT_FALSE(bloc.state().isOpen);
}

} // namespace
} // namespace brakenvale
