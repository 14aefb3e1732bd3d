#include "core/ws_service/ws_frame_reader.h"
#include "features/market_watch/presentation/live_quotes_subscription_sync.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "market_watch_fakes.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brakenvale {
namespace {

using market_watch_test::FakeMarketData;
using market_watch_test::FakePriceConnection;
using market_watch_test::FakeSymbolSettings;
using test::waitUntil;

MarketItem blocRow(const char* exchange, const char* symbol, std::optional<qint64> symbolId = std::nullopt) {
    MarketItem row;
    row.id = QString::fromUtf8(symbol);
    row.exchange = QString::fromUtf8(exchange);
    row.symbol = QString::fromUtf8(symbol);
    row.symbolId = symbolId;
    return row;
}

// A tick as a test makes it, or, `numbered`, as the price connection's frame reader hands it
// over (with its symbol's number).
WsFrame blocTick(const char* symbol, double bid, double ask, double last, bool numbered = false) {
    WsTick tick{QString::fromUtf8(symbol), bid, ask, last, 0};
    if (numbered)
        tick.symbolId = wsSymbolId(tick.symbol);
    return WsFrame::fromTick(std::move(tick));
}

WsFrame blocObject(const char* json) {
    return WsFrame::fromObject(QJsonDocument::fromJson(QByteArray(json)).object());
}

class MarketWatchBlocTest : public ::testing::Test {
protected:
    void make(bool chartWindow = false) {
        MarketWatchBloc::Options options;
        options.isChartWindowEngine = chartWindow;
        options.flushInterval = std::chrono::milliseconds(20);
        options.nowMs = [this] { return now; };
        options.hasActiveAuthSession = [this] { return signedIn; };
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, &settings, options);
    }
    void load(MarketWatchData loaded) { bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(std::move(loaded))}); }
    const MarketWatchData* loaded() const { return loadedStateOf(bloc->state()); }
    // One MCX row of GOLD with a spread of its own (2 %), loaded, and the connection started.
    void loadSpreadGoldConnected() {
        MarketWatchData state;
        MarketItem gold = blocRow("MCX", "GOLD");
        gold.spreadIsActive = true;
        gold.spreadPct = 2;
        state.items = {gold};
        state.filteredItems = state.items;
        load(state);
        connection.connected = true;
        bloc->add(StartWebSocketConnectionEvent{false});
    }
    bool flushed() const { return bloc->pendingTickCount() == 0 && !bloc->flushPending(); }
    // With `many`, slots for more symbols than the holder takes numbered ticks in at once for
    // (past them a numbered tick waits as it came, to be resolved before the window is read).
    void subscribeMany(bool many) {
        if (!many)
            return;
        QStringList symbols;
        for (int i = 0; i < 33'000; ++i)
            symbols << QStringLiteral("FILL%1").arg(i);
        bloc->add(SubscribeSymbolsForLiveQuotesEvent{symbols});
    }
    // A row of its own id with an active spread of `pct` percent.
    static MarketItem spreadRow(const char* exchange, const char* symbol, double pct) {
        MarketItem item = blocRow(exchange, symbol);
        item.id = QStringLiteral("%1-%2").arg(QLatin1String(exchange), QLatin1String(symbol));
        item.spreadIsActive = true;
        item.spreadPct = pct;
        return item;
    }
    // MCX's GOLD at 2 % and SILVER at 3 %, loaded and streaming.
    void startWithGoldAndSilverSpreadRows() {
        make();
        MarketWatchData state;
        state.items = {spreadRow("MCX", "GOLD", 2), spreadRow("MCX", "SILVER", 3)};
        state.filteredItems = state.items;
        load(state);
        connection.connected = true;
        bloc->add(StartWebSocketConnectionEvent{false});
    }

    qint64 now = 1'700'000'000'000;
    bool signedIn = true;
    FakePriceConnection connection;
    FakeMarketData marketData;
    FakeSymbolSettings settings;
    std::unique_ptr<MarketWatchBloc> bloc;
};

// Only the latest tick per symbol in a window is converted, one state is emitted per flush, and
// the rows stay as they were loaded; ticks with their symbol's number and ticks without it meet
// in one key (each window numbers another choice of its ticks), with few slots or many.
TEST_F(MarketWatchBlocTest, LatestTickPerWindowAndOneStatePerFlush) {
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many);
        make();
        MarketWatchData shell;
        shell.items = {blocRow("MCX", "GOLD")};
        load(shell);
        subscribeMany(many);
        connection.connected = true;
        bloc->add(StartWebSocketConnectionEvent{false});
        QSignalSpy states(bloc.get(), &StateHolder::stateChanged);
        for (int window = 0; window < 20; ++window) {
            SCOPED_TRACE(window);
            states.clear();
            const auto numbered = [&](int tick) { return ((window >> tick) & 1) == 1; };
            connection.deliver(blocTick("gold", 1, 2, 3, numbered(0)));
            connection.deliver(blocTick(" Gold ", 4, 5, 6, numbered(1)));
            connection.deliver(blocTick("SILVER", 7, 8, 9, numbered(2)));
            connection.deliver(blocTick("GOLD", 10 + window, 11, 12, numbered(3)));
            EXPECT_EQ(bloc->pendingTickCount(), 2);
            ASSERT_TRUE(waitUntil([&] { return flushed(); }));
            EXPECT_EQ(states.count(), 1);
            ASSERT_TRUE(loaded());
            EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).bid, 10 + window);
            EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("SILVER")).last, 9);
            EXPECT_EQ(loaded()->items, shell.items);
        }
    }
}

// A subscription makes its symbols' slots before their first ticks, under the subscription's own
// text: a first tick in that text, numbered, or in another form of the key, numbered or not,
// lands in the symbol's one quote with its row's spread, as it does for a symbol not subscribed.
TEST_F(MarketWatchBlocTest, SubscribedSymbolsTakeTheirFirstTickInAnyFormOfTheirKey) {
    struct Case {
        const char* tick;
        bool numbered;
    };
    for (const Case c : {Case{"Gold", true}, Case{"GOLD", true}, Case{"gold", false}, Case{"GOLD", false}}) {
        for (const bool subscribed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.tick << " numbered " << c.numbered << " subscribed " << subscribed);
            make();
            loadSpreadGoldConnected();
            if (subscribed)
                bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral(" Gold "), QStringLiteral("SILVER")}});
            connection.deliver(blocTick(c.tick, 100, 100, 100, c.numbered));
            connection.deliver(blocTick("SILVER", 50, 50, 50, c.numbered));
            ASSERT_TRUE(waitUntil([&] { return flushed(); }));
            ASSERT_TRUE(loaded());
            const MarketQuoteTick quote = loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD"));
            EXPECT_EQ(quote.last, 100);
            EXPECT_GT(quote.ask, 100) << "the row's spread";
            EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("SILVER")).ask, 50);
            EXPECT_EQ(loaded()->liveQuotesBySymbol.size(), 2);
        }
    }
}

// A subscribed symbol's ticks by its own number and ticks of its key in another form (by text
// alone, or numbered under another text) meet in one waiting tick within a window, whichever
// comes first, the later one winning; and so again in the windows after, with few slots or many.
TEST_F(MarketWatchBlocTest, ASubscribedSymbolsNumberAndAnotherFormOfItsKeyMeetInOneWindow) {
    struct Case {
        const char* other;
        bool otherNumbered;
        bool ownFirst;
        bool many;
    };
    for (const Case c :
         {Case{"gold", false, true, false}, Case{"gold", false, false, false}, Case{"GoLd", true, true, false},
          Case{"GoLD", true, false, false}, Case{"gold", false, true, true}, Case{"gold", false, false, true},
          Case{"GoLd", true, true, true}, Case{"GoLD", true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.other << " numbered " << c.otherNumbered << " own first " << c.ownFirst
                                        << " many " << c.many);
        make();
        loadSpreadGoldConnected();
        subscribeMany(c.many);
        bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("Gold")}});
        for (int window = 0; window < 2; ++window) {
            const WsFrame own = blocTick("Gold", 10 + window, 10, 10, true);
            const WsFrame other = blocTick(c.other, 20 + window, 20, 20, c.otherNumbered);
            connection.deliver(c.ownFirst ? own : other);
            connection.deliver(c.ownFirst ? other : own);
            EXPECT_EQ(bloc->pendingTickCount(), 1);
            ASSERT_TRUE(waitUntil([&] { return flushed(); }));
            ASSERT_TRUE(loaded());
            EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).bid, (c.ownFirst ? 20 : 10) + window);
            EXPECT_EQ(loaded()->liveQuotesBySymbol.size(), 1);
        }
    }
}

// Numbered ticks taken in before a subscription of their symbol, in the same or another form of
// its key, and after it meet in one waiting tick, the latest winning, with the row's spread
// (with few slots or many).
TEST_F(MarketWatchBlocTest, NumberedTicksAroundTheirSymbolsSubscriptionMeetInOneWindow) {
    for (const auto& [before, many] :
         {std::pair{"Gold", false}, std::pair{"gold", false}, std::pair{"Gold", true}, std::pair{"gold", true}}) {
        SCOPED_TRACE(testing::Message() << before << " many " << many);
        make();
        loadSpreadGoldConnected();
        subscribeMany(many);
        connection.deliver(blocTick(before, 10, 10, 10, true));
        connection.deliver(blocTick("SILVER", 5, 5, 5, true));
        bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("Gold")}});
        connection.deliver(blocTick("Gold", 20, 20, 20, true));
        EXPECT_EQ(bloc->pendingTickCount(), 2);
        ASSERT_TRUE(waitUntil([&] { return flushed(); }));
        ASSERT_TRUE(loaded());
        const MarketQuoteTick gold = loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD"));
        EXPECT_EQ(gold.last, 20);
        EXPECT_GT(gold.ask, 20) << "the row's spread";
        EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("SILVER")).last, 5);
        EXPECT_EQ(loaded()->liveQuotesBySymbol.size(), 2);
    }
}

// A flush shares the stored quotes with the state before it and writes only its window's: a
// state kept from before (as a screen keeps the one it drew) still reads its own quotes, and the
// new state holds the window's quotes beside every one it did not touch.
TEST_F(MarketWatchBlocTest, AFlushLeavesTheEarlierStateItsOwnQuotes) {
    make();
    MarketWatchData shell;
    shell.items = {blocRow("MCX", "GOLD")};
    load(shell);
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    for (int i = 0; i < 600; ++i)
        connection.deliver(WsFrame::fromTick(WsTick{QStringLiteral("S%1").arg(i), 1.0 + i, 2.0 + i, 1.5 + i, 0}));
    ASSERT_TRUE(waitUntil([&] { return flushed(); }));
    ASSERT_TRUE(loaded());
    const MarketWatchData before = *loaded();
    ASSERT_EQ(before.liveQuotesBySymbol.size(), 600);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const MarketWatchData previous = *loaded();
        const QString symbol = QStringLiteral("S%1").arg(round * 29 % 600);
        connection.deliver(WsFrame::fromTick(WsTick{symbol, 5000.0 + round, 5001.0 + round, 5000.5 + round, 0}));
        ASSERT_TRUE(waitUntil([&] { return flushed(); }));
        ASSERT_TRUE(loaded());
        EXPECT_EQ(loaded()->liveQuotesBySymbol.value(symbol).bid, 5000.0 + round);
        EXPECT_EQ(loaded()->liveQuotesBySymbol.size(), 600);
        EXPECT_FALSE(previous == *loaded());
        EXPECT_NE(previous.liveQuotesBySymbol.value(symbol).bid, 5000.0 + round);
        EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("S599")),
                  before.liveQuotesBySymbol.value(QStringLiteral("S599")));
    }
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(before.liveQuotesBySymbol.value(QStringLiteral("S%1").arg(i)).bid, 1.0 + i) << i;
}

TEST_F(MarketWatchBlocTest, FlushWithoutLoadedStateInTheMainWindowDropsTicks) {
    make();
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    QSignalSpy states(bloc.get(), &StateHolder::stateChanged);
    connection.deliver(blocTick("GOLD", 1, 2, 3));
    ASSERT_TRUE(waitUntil([&] { return flushed(); }));
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(bloc->state().status, LoadStatus::initial);
}

TEST_F(MarketWatchBlocTest, ChartWindowKeepsTicksInAnEmptyShell) {
    make(true);
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    connection.deliver(blocTick("GOLD", 1, 2, 3));
    ASSERT_TRUE(waitUntil([&] { return flushed(); }));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).ask, 2);
}

TEST_F(MarketWatchBlocTest, PingsAndObjectFrames) {
    make();
    load(MarketWatchData{});
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    connection.deliver(blocObject(R"({"event":"ping"})"));
    ASSERT_EQ(connection.sent.size(), 1);
    EXPECT_EQ(connection.sent[0].value(QStringLiteral("event")).toString(), QStringLiteral("pong"));
    EXPECT_EQ(bloc->lastFrameMs(), now);
    EXPECT_FALSE(bloc->lastTickMs());

    connection.deliver(
        blocObject(R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":false,"last":5}})"));
    EXPECT_EQ(bloc->pendingTickCount(), 0);
    connection.deliver(
        blocObject(R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":true,"last":5}})"));
    EXPECT_EQ(bloc->pendingTickCount(), 1);
    EXPECT_EQ(bloc->lastTickMs(), now);
    connection.deliver(WsFrame::fromText(QStringLiteral("not json")));
    ASSERT_TRUE(waitUntil([&] { return flushed(); }));
    EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).last, 5);
}

// The frames as the price connection's worker hands them over: an acknowledgement or a
// heartbeat that names the symbol leaves its quote as it was, and a tick without a change
// percent shows the change against the previous close, not 0 %.
TEST_F(MarketWatchBlocTest, FramesThatAreNoTicksLeaveTheQuote) {
    make();
    load(MarketWatchData{});
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    auto deliver = [&](const char* text) { connection.deliver(reader.read(QString::fromUtf8(text))); };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        deliver(R"({"symbol":"GOLD","data":{"bid":104,"ask":106,"last":105,"prev_close":100}})");
        ASSERT_TRUE(waitUntil([&] { return flushed(); }));
        const MarketQuoteTick before = loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD"));
        EXPECT_EQ(before.bid, 104);
        EXPECT_DOUBLE_EQ(before.changePercent, 5);
        const std::optional<qint64> tickTime = bloc->lastTickMs();
        now += 1000;
        deliver(R"({"symbol":"GOLD","data":{"subscribed":true,"has_cached_tick":false}})");
        deliver(R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":false}})");
        deliver(R"({"symbol":"GOLD","ts":1718080000})");
        deliver(R"({"symbol":"GOLD","data":{"volume":1}})");
        EXPECT_EQ(bloc->pendingTickCount(), 0);
        EXPECT_EQ(bloc->lastTickMs(), tickTime);
        EXPECT_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")), before);
    }
}

TEST_F(MarketWatchBlocTest, ClosingWithAPendingFlushSendsNoFlush) {
    make();
    load(MarketWatchData{});
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    connection.deliver(blocTick("GOLD", 1, 2, 3));
    ASSERT_TRUE(bloc->flushPending());
    QSignalSpy states(bloc.get(), &StateHolder::stateChanged);
    bloc->close();
    EXPECT_FALSE(bloc->flushPending());
    EXPECT_FALSE(bloc->healthMonitorRunning());
    EXPECT_EQ(connection.disposes, 1);
    connection.deliver(blocTick("GOLD", 1, 2, 3));
    EXPECT_EQ(bloc->pendingTickCount(), 0);
    EXPECT_FALSE(bloc->flushPending());
    EXPECT_EQ(states.count(), 0);
}

TEST_F(MarketWatchBlocTest, ClosingInAChartWindowLeavesTheConnection) {
    make(true);
    bloc->close();
    EXPECT_EQ(connection.disposes, 0);
}

TEST_F(MarketWatchBlocTest, StartNeedsASignedInSessionAndKeepsAFreshConnection) {
    make();
    signedIn = false;
    bloc->add(StartWebSocketConnectionEvent{true});
    EXPECT_EQ(connection.connects, 0);
    EXPECT_FALSE(bloc->healthMonitorRunning());

    signedIn = true;
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}});
    bloc->add(StartWebSocketConnectionEvent{false});
    EXPECT_EQ(connection.connects, 1);
    EXPECT_TRUE(bloc->healthMonitorRunning());
    ASSERT_FALSE(marketData.subscribes.isEmpty());
    EXPECT_EQ(marketData.subscribes.last(), QStringList{QStringLiteral("GOLD")});

    load(MarketWatchData{});
    connection.deliver(blocTick("GOLD", 1, 2, 3));
    now += 10'000;
    bloc->add(StartWebSocketConnectionEvent{true});
    EXPECT_EQ(connection.disconnects, 0); // a tick 10 s ago: the connection stays
    now += 40'000;
    bloc->add(StartWebSocketConnectionEvent{true});
    EXPECT_EQ(connection.disconnects, 1); // 50 s without a tick: reconnect
    EXPECT_EQ(connection.connects, 2);
}

TEST_F(MarketWatchBlocTest, HealthCheckRestartsDeadFramesAndResubscribesStalePrices) {
    make();
    load(MarketWatchData{});
    connection.connected = true;
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}});
    bloc->add(StartWebSocketConnectionEvent{false});
    connection.deliver(blocTick("GOLD", 1, 2, 3));
    now += 50'000;
    connection.deliver(blocObject(R"({"event":"ping"})"));
    bloc->runHealthCheck();
    EXPECT_EQ(connection.tickerSends.size(), 1);
    EXPECT_EQ(connection.disconnects, 0);
    now += 95'000;
    bloc->runHealthCheck();
    EXPECT_EQ(connection.disconnects, 1);
    EXPECT_TRUE(connection.connected);
    EXPECT_EQ(bloc->healthCheckCount(), 2);
    signedIn = false;
    bloc->runHealthCheck();
    EXPECT_EQ(bloc->healthCheckCount(), 2);
}

TEST_F(MarketWatchBlocTest, SubscribeInCatalogueFormWithoutCaseDuplicates) {
    make();
    MarketWatchData state;
    SymbolSetting reliance;
    reliance.symbol = QStringLiteral("RELIANCE");
    state.exchangeSymbols = {reliance};
    load(state);
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{
        {QStringLiteral("reliance"), QStringLiteral("  RELIANCE "), QStringLiteral(" ")}});
    EXPECT_EQ(bloc->activeTickers(), QStringList{QStringLiteral("RELIANCE")});
    ASSERT_EQ(marketData.subscribes.size(), 1);
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("Reliance")}});
    EXPECT_EQ(marketData.subscribes.size(), 1);
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{}});
    EXPECT_EQ(marketData.subscribes.size(), 1);
}

// A symbol that any row shows (All rows, filtered rows, any tab) is never released.
TEST_F(MarketWatchBlocTest, ReleaseNeverDropsASymbolARowShows) {
    make();
    MarketWatchData state;
    state.items = {blocRow("MCX", "GOLD")};
    state.watchlistData.insert(2, {blocRow("NSE", "tcs")});
    load(state);
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{
        {QStringLiteral("GOLD"), QStringLiteral("TCS"), QStringLiteral("abc"), QStringLiteral("INFY")}});
    bloc->add(ReleaseLiveQuotesSymbolsEvent{
        {QStringLiteral("gold"), QStringLiteral("TCS "), QStringLiteral("ABC"), QStringLiteral("unknown")}});
    EXPECT_EQ(bloc->activeTickers(),
              (QStringList{QStringLiteral("GOLD"), QStringLiteral("TCS"), QStringLiteral("INFY")}));
    ASSERT_EQ(marketData.unsubscribes.size(), 1);
    EXPECT_EQ(marketData.unsubscribes[0], QStringList{QStringLiteral("abc")});
    bloc->add(ReleaseLiveQuotesSymbolsEvent{{QStringLiteral("nothing")}});
    EXPECT_EQ(marketData.unsubscribes.size(), 1);
}

// Holders are counted: one holder's release leaves a symbol another still holds.
TEST_F(MarketWatchBlocTest, ReleaseKeepsASymbolAnotherHolderHolds) {
    make();
    load(MarketWatchData{});
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD"), QStringLiteral("gold ")}});
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD"), QStringLiteral("SILVER")}});
    bloc->add(ReleaseLiveQuotesSymbolsEvent{{QStringLiteral("gold"), QStringLiteral("SILVER")}});
    EXPECT_EQ(bloc->activeTickers(), QStringList{QStringLiteral("GOLD")});
    ASSERT_EQ(marketData.unsubscribes.size(), 1);
    EXPECT_EQ(marketData.unsubscribes[0], QStringList{QStringLiteral("SILVER")});
    bloc->add(ReleaseLiveQuotesSymbolsEvent{{QStringLiteral("GOLD")}});
    EXPECT_TRUE(bloc->activeTickers().isEmpty());
    ASSERT_EQ(marketData.unsubscribes.size(), 2);
    EXPECT_EQ(marketData.unsubscribes[1], QStringList{QStringLiteral("GOLD")});
}

TEST_F(MarketWatchBlocTest, ChartWindowSubscribeFirstMakesTheShell) {
    make(true);
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}});
    EXPECT_TRUE(loaded());
    make(false);
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}});
    EXPECT_FALSE(loaded());
    EXPECT_EQ(bloc->activeTickers(), QStringList{QStringLiteral("GOLD")});
}

TEST_F(MarketWatchBlocTest, PrepareShellOnlyWithoutLoadedStateAndNotWhileLoading) {
    make();
    bloc->add(RestoreMarketWatchStateEvent{MarketWatchState{.status = LoadStatus::loading}});
    bloc->add(PrepareLiveQuotesShellEvent{});
    EXPECT_EQ(bloc->state().status, LoadStatus::loading);
    bloc->add(RestoreMarketWatchStateEvent{MarketWatchState{}});
    bloc->add(PrepareLiveQuotesShellEvent{});
    EXPECT_TRUE(loaded());
}

TEST_F(MarketWatchBlocTest, SubscriptionSyncAddsOnlyWhatChanged) {
    make();
    QList<QStringList> subscribed;
    const auto same = LiveQuotesSubscriptionSync::apply(bloc.get(), {QStringLiteral("b"), QStringLiteral(" A")},
                                                        {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(same.symbols, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(bloc->activeTickers().isEmpty());

    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("A"), QStringLiteral("B")}});
    const auto moved = LiveQuotesSubscriptionSync::apply(bloc.get(), {QStringLiteral("B"), QStringLiteral("C")},
                                                         {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(moved.symbols, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(moved.keys, (QSet<QString>{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(bloc->activeTickers(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    ASSERT_EQ(marketData.unsubscribes.size(), 1);
    EXPECT_EQ(marketData.unsubscribes[0], QStringList{QStringLiteral("A")});
}

// A failed setting fetch is not repeated for 15 s, then runs once at the next flush concerning it.
TEST_F(MarketWatchBlocTest, FailedSpreadFetchWaitsFifteenSeconds) {
    make();
    MarketWatchData state;
    state.items = {blocRow("MCX", "GOLD", 42)};
    load(state);
    auto tickAndFlush = [&] {
        connection.deliver(blocTick("GOLD", 1, 2, 3));
        return waitUntil([&] { return flushed(); });
    };
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    ASSERT_TRUE(tickAndFlush());
    EXPECT_EQ(settings.calls, 1);
    now += 10'000;
    ASSERT_TRUE(tickAndFlush());
    EXPECT_EQ(settings.calls, 1);
    now += 6'000;
    SymbolSetting gold;
    gold.symbolId = 42;
    gold.symbol = QStringLiteral("GOLD");
    gold.spreadIsActive = true;
    gold.spreadPct = 2;
    settings.answer = Result<std::optional<SymbolSetting>>(std::optional<SymbolSetting>(gold));
    ASSERT_TRUE(tickAndFlush());
    EXPECT_EQ(settings.calls, 2);
    EXPECT_TRUE(bloc->spreadLookup().hasCachedSetting(42));
    // The setting is used from the next flush on.
    connection.deliver(blocTick("GOLD", 1, 250, 3));
    ASSERT_TRUE(waitUntil([&] { return flushed(); }));
    EXPECT_DOUBLE_EQ(loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).ask, 255);
    EXPECT_EQ(settings.calls, 2);
}

// A session's reset clears the price side, ticks waiting by their number alone among it.
TEST_F(MarketWatchBlocTest, SessionResetClearsThePriceSide) {
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many);
        make();
        load(MarketWatchData{});
        subscribeMany(many);
        bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}});
        bloc->add(StartWebSocketConnectionEvent{false});
        connection.deliver(blocTick("GOLD", 1, 2, 3, many));
        bloc->add(ResetMarketWatchSessionEvent{});
        EXPECT_EQ(bloc->state().status, LoadStatus::initial);
        EXPECT_TRUE(bloc->activeTickers().isEmpty());
        EXPECT_EQ(bloc->pendingTickCount(), 0);
        EXPECT_FALSE(bloc->healthMonitorRunning());
        EXPECT_FALSE(connection.connected);
        connection.deliver(blocTick("GOLD", 1, 2, 3, many));
        EXPECT_EQ(bloc->pendingTickCount(), 0); // no listener any more
    }
}

// The row a tick's spread comes from is remembered between flushes per symbol, but a tick of the
// same symbol from another exchange, or a change of the selected exchange, finds its row anew.
TEST_F(MarketWatchBlocTest, SpreadRowFollowsTheTicksExchangeAcrossFlushes) {
    make();
    MarketWatchData state;
    state.items = {spreadRow("MCX", "GOLD", 2), spreadRow("NSE", "GOLD", 5)};
    state.filteredItems = state.items;
    load(state);
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    auto askFrom = [&](const char* exchange) {
        connection.deliver(blocObject(
            QStringLiteral(R"({"event":"tick","symbol":"GOLD","data":{"bid":100,"ask":100,"last":100%1}})")
                .arg(exchange ? QStringLiteral(R"(,"exchange":"%1")").arg(QLatin1String(exchange)) : QString())
                .toUtf8()
                .constData()));
        EXPECT_TRUE(waitUntil([&] { return flushed(); }));
        return loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).ask;
    };
    const double wide = askFrom("NSE");
    const double narrow = askFrom("MCX");
    EXPECT_GT(wide, narrow);
    EXPECT_GT(narrow, 100);
    EXPECT_DOUBLE_EQ(askFrom("NSE"), wide);
    // Without an exchange on the tick the selected exchange decides.
    MarketWatchData onMcx = *loaded();
    onMcx.selectedExchange = QStringLiteral("MCX");
    load(onMcx);
    EXPECT_DOUBLE_EQ(askFrom(nullptr), narrow);
    MarketWatchData onNse = *loaded();
    onNse.selectedExchange = QStringLiteral("NSE");
    load(onNse);
    EXPECT_DOUBLE_EQ(askFrom(nullptr), wide);
}

// Within one window a symbol's last tick decides its spread row with its own exchange: a later
// tick's exchange replaces an earlier one's, and a later numbered tick, which names none, leaves
// the choice to the selected exchange, whatever the earlier ticks named.
TEST_F(MarketWatchBlocTest, TheWindowsLastTickNamesTheSpreadRowsExchange) {
    make();
    MarketWatchData state;
    state.items = {spreadRow("MCX", "GOLD", 2), spreadRow("NSE", "GOLD", 5)};
    state.filteredItems = state.items;
    state.selectedExchange = QStringLiteral("MCX");
    load(state);
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    const auto deliver = [&](const char* exchange) {
        if (!exchange) {
            connection.deliver(blocTick("GOLD", 100, 100, 100, true));
            return;
        }
        connection.deliver(blocObject(
            QStringLiteral(
                R"({"event":"tick","symbol":"GOLD","data":{"bid":100,"ask":100,"last":100,"exchange":"%1"}})")
                .arg(QLatin1String(exchange))
                .toUtf8()
                .constData()));
    };
    struct Case {
        std::vector<const char*> exchanges; // the window's ticks in turn; null: numbered, none named
        double spreadPct;
    };
    // The first window's numbered tick makes the number known: from then on a numbered tick is
    // taken in by its number alone, without texts of its own.
    const std::vector<Case> cases{
        {{nullptr, "NSE"}, 5}, {{"NSE", "MCX"}, 2},          {{"MCX", "NSE"}, 5},
        {{"NSE", nullptr}, 2}, {{"NSE", nullptr, "NSE"}, 5}, {{nullptr, "NSE", "MCX", nullptr}, 2},
    };
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const Case& c = cases[at];
        SCOPED_TRACE(at);
        for (const char* exchange : c.exchanges)
            deliver(exchange);
        EXPECT_EQ(bloc->pendingTickCount(), 1);
        ASSERT_TRUE(waitUntil([&] { return flushed(); }));
        const MarketQuoteTick quote = loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD"));
        EXPECT_DOUBLE_EQ(quote.spreadPct, c.spreadPct);
        EXPECT_DOUBLE_EQ(quote.bid, 100);
    }
}

// What a symbol's ticks found is kept between flushes only while the rows stand: a new list of
// rows (the same symbol, another spread) is searched again, and a row without a spread of its own
// leaves the tick the spread its stored quote carries.
TEST_F(MarketWatchBlocTest, SpreadFollowsNewRowsAndFallsBackToTheStoredQuote) {
    make();
    loadSpreadGoldConnected();
    auto ask = [&] {
        connection.deliver(blocTick("GOLD", 1, 100, 3));
        EXPECT_TRUE(waitUntil([&] { return flushed(); }));
        return loaded()->liveQuotesBySymbol.value(QStringLiteral("GOLD")).ask;
    };
    EXPECT_DOUBLE_EQ(ask(), 102);
    MarketWatchData wider = *loaded();
    wider.items[0].spreadPct = 5;
    wider.filteredItems = wider.items;
    load(wider);
    EXPECT_DOUBLE_EQ(ask(), 105);
    MarketWatchData bare = *loaded();
    bare.items[0].spreadIsActive = false;
    bare.items[0].spreadPct = 0;
    bare.filteredItems = bare.items;
    load(bare);
    EXPECT_DOUBLE_EQ(ask(), 105) << "the stored quote's spread";
}

// A list that differs from the last one in a few rows (one replaced in place, rows added at its
// end) is patched, not indexed anew: each tick finds the row of its symbol and exchange in the new
// list, a symbol whose row went finds none (and keeps its stored quote's spread), and a symbol
// with a row on each of two exchanges finds the one of its tick's exchange.
TEST_F(MarketWatchBlocTest, SpreadRowsFollowAListPatchedInPlaceAndAtItsEnd) {
    startWithGoldAndSilverSpreadRows();
    auto ask = [&](const char* symbol, const char* exchange) {
        connection.deliver(blocObject(
            QStringLiteral(R"({"event":"tick","symbol":"%1","data":{"bid":100,"ask":100,"last":100,"exchange":"%2"}})")
                .arg(QLatin1String(symbol), QLatin1String(exchange))
                .toUtf8()
                .constData()));
        EXPECT_TRUE(waitUntil([&] { return flushed(); }));
        return loaded()->liveQuotesBySymbol.value(QString::fromUtf8(symbol)).ask;
    };
    EXPECT_DOUBLE_EQ(ask("GOLD", "MCX"), 102);
    EXPECT_DOUBLE_EQ(ask("SILVER", "MCX"), 103);

    MarketWatchData next = *loaded();
    next.items[1] = spreadRow("MCX", "CRUDE", 4);
    next.items.append(spreadRow("NSE", "GOLD", 6));
    next.items.append(spreadRow("MCX", "ZINC", 7));
    next.filteredItems = next.items;
    load(next);
    const struct {
        const char* symbol;
        const char* exchange;
        double ask;
    } cases[] = {
        {"CRUDE", "MCX", 104},  // the row replaced in place
        {"ZINC", "MCX", 107},   // a row added at the end
        {"GOLD", "NSE", 106},   // the symbol's second row, added at the end
        {"GOLD", "MCX", 102},   // its first row, kept
        {"SILVER", "MCX", 103}, // no row any more: the stored quote's spread
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ask(c.symbol, c.exchange), c.ask) << c.symbol << " on " << c.exchange;
}

// Ticks numbered by the frame reader find a symbol of one row by its number; a patched list
// moves those numbers with its rows: a symbol whose row was replaced finds none, a symbol given a
// second row is decided by the selected exchange, a row added at the end is found.
TEST_F(MarketWatchBlocTest, NumberedTicksFollowAPatchedList) {
    startWithGoldAndSilverSpreadRows();
    auto ask = [&](const char* symbol) {
        connection.deliver(blocTick(symbol, 100, 100, 100, true));
        EXPECT_TRUE(waitUntil([&] { return flushed(); }));
        return loaded()->liveQuotesBySymbol.value(QString::fromUtf8(symbol)).ask;
    };
    EXPECT_DOUBLE_EQ(ask("GOLD"), 102);
    EXPECT_DOUBLE_EQ(ask("SILVER"), 103);

    MarketWatchData next = *loaded();
    next.items[1] = spreadRow("MCX", "CRUDE", 4);
    next.items.append(spreadRow("NSE", "GOLD", 6));
    next.items.append(spreadRow("MCX", "ZINC", 7));
    next.filteredItems = next.items;
    next.selectedExchange = QStringLiteral("NSE");
    load(next);
    const struct {
        const char* symbol;
        double ask;
    } cases[] = {
        {"SILVER", 103}, // its row replaced: the stored quote's spread, not the new row's
        {"GOLD", 106},   // two rows now: the selected exchange's
        {"CRUDE", 104},  // the row replaced in place
        {"ZINC", 107},   // a row added at the end
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ask(c.symbol), c.ask) << c.symbol;
}

// A long list of rows is indexed on a worker as it comes: the first ticks after it find their
// rows' spreads all the same, as do the ticks after a row of it is replaced and after the list
// is replaced by another long one.
TEST_F(MarketWatchBlocTest, SpreadRowsOfALongListIndexedOnAWorker) {
    make();
    auto rows = [](int count, const QString& prefix) {
        QList<MarketItem> out;
        for (int i = 0; i < count; ++i) {
            MarketItem item;
            item.id = prefix + QString::number(i);
            item.exchange = QStringLiteral("NSE");
            item.symbol = prefix + QString::number(i);
            item.spreadIsActive = true;
            item.spreadPct = i % 10;
            out.append(item);
        }
        return out;
    };
    MarketWatchData state;
    state.items = rows(6000, QStringLiteral("A"));
    state.filteredItems = state.items;
    load(state);
    connection.connected = true;
    bloc->add(StartWebSocketConnectionEvent{false});
    auto ask = [&](const QString& symbol) {
        connection.deliver(WsFrame::fromTick(WsTick{symbol, 100, 100, 100, 0}));
        EXPECT_TRUE(waitUntil([&] { return flushed(); }));
        return loaded()->liveQuotesBySymbol.value(symbol).ask;
    };
    EXPECT_DOUBLE_EQ(ask(QStringLiteral("A5997")), 107);
    MarketWatchData edited = *loaded();
    edited.items[5998].spreadPct = 0.5;
    edited.filteredItems = edited.items;
    load(edited);
    EXPECT_DOUBLE_EQ(ask(QStringLiteral("A5998")), 100.5);
    MarketWatchData other = *loaded();
    other.items = rows(5000, QStringLiteral("B"));
    other.filteredItems = other.items;
    load(other);
    EXPECT_DOUBLE_EQ(ask(QStringLiteral("B4993")), 103);
    EXPECT_DOUBLE_EQ(ask(QStringLiteral("A5997")), 107) << "no row: the stored quote's spread";
}

} // namespace
} // namespace brakenvale
