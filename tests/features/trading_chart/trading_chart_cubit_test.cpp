// The chart's state holder with fake sources and waits: the memory hit, the retry ladder, the
// stale load of an older interval, live quotes and their plausibility, history paging and its
// merge, and the write-back and release on close.
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/presentation/trading_chart_layers.h"
#include "tests/features/trading_chart/trading_chart_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::kFakeMinute;
using test::kFakeStart;

// Holds the fakes, the clock and the recorded states that a holder made by make() works with. The
// holder keeps pointers into this object, so tests keep it in a local that is destroyed before the
// fixture.
struct CubitFixture : ::testing::Test {
    test::FakeChartSource source;
    test::FakeResolver resolver;
    test::FakePriceFeed feed;
    test::InstantWaits waits;
    // The cache and the holder read this through lambdas, so a test moves time for both by
    // assigning to it. It must be declared before the cache, whose clock refers to it.
    qint64 now = kFakeStart + 100 * kFakeMinute;
    ChartCandleCache cache{{}, [this] { return now; }};
    QList<TradingChartState> states;
    // Left empty unless a test sets it. make() copies it into the holder, so it has to be set
    // before that call to have an effect.
    std::function<bool()> servicesAlive;

    // Builds a holder but does not load it, so a test can still set up the fakes or start the load
    // and look at the states before it finishes.
    std::unique_ptr<TradingChartCubit> make(const QString& symbol = QStringLiteral("GOLD"),
                                            qint64 timeframe = kFakeMinute) {
        TradingChartCubit::Dependencies deps;
        deps.source = &source;
        deps.resolver = &resolver;
        deps.cache = &cache;
        deps.feed = &feed;
        deps.wait = waits.function();
        deps.nowMs = [this] { return now; };
        deps.servicesAlive = servicesAlive;
        auto cubit = std::make_unique<TradingChartCubit>(std::move(deps), symbol, timeframe);
        // Connected before the holder is handed out, so states from the very first load are
        // recorded. The holder is its own context object, which ends the connection with it, and
        // the raw pointer stays valid when the unique_ptr moves to the caller. Holders made in the
        // same test append to the same list.
        QObject::connect(cubit.get(), &StateHolder::stateChanged, cubit.get(),
                         [this, raw = cubit.get()] { states.append(raw->state()); });
        return cubit;
    }
};

TEST_F(CubitFixture, MemoryHitShowsCandlesWithoutLoading) {
    // The cache gets 50 candles and the source answers with 60, so the size of a shown list tells
    // where it came from.
    test::runTask(cache.put(QStringLiteral("GOLD"), kFakeMinute, test::fakeCandles(50)));
    source.answer = [](const auto&) { return test::fakeCandles(60); };
    // Keeps the fetch from answering, so whatever has been emitted when load() first hands back
    // control can only come from memory.
    source.hold = true;
    auto cubit = make();
    auto loading = cubit->load();
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first().candles.size(), 50) << "shown before any wait";
    for (const TradingChartState& s : states)
        EXPECT_FALSE(s.isLoading);
    // The release must come before the wait for the task, because the held fetch does not finish
    // without it.
    source.release();
    test::runTask(std::move(loading));
    EXPECT_EQ(cubit->state().pipSize, 5);
}

TEST_F(CubitFixture, EmptySourcesAreAskedFourTimesThenTheErrorShows) {
    auto cubit = make();
    // The source's default answer is an empty list, so the load goes through the whole ladder: one
    // fetch, then three more, with waits of 400, 1000 and 2000 ms between them.
    test::runTask(cubit->load());
    EXPECT_EQ(source.calls.size(), 4);
    const QList<std::chrono::milliseconds> ladder{std::chrono::milliseconds(400), std::chrono::milliseconds(1000),
                                                  std::chrono::milliseconds(2000)};
    EXPECT_EQ(waits.asked, ladder);
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("No chart data available"));
    EXPECT_FALSE(cubit->state().isLoading);
    ASSERT_GE(states.size(), 2);
    EXPECT_TRUE(states.first().isLoading);
    // The last state is left out because it is the one allowed to carry the error; while retries
    // remain, a chart should look as if it is still loading.
    for (qsizetype i = 0; i + 1 < states.size(); ++i)
        EXPECT_FALSE(states[i].errorMessage) << "no error before the last fetch";

    // A fetch that answers on the second try stops the ladder.
    source.calls.clear();
    waits.asked.clear();
    // The counter makes the first fetch empty and the second one full, so a single wait is asked
    // for and the two later steps of the ladder are not used.
    int n = 0;
    source.answer = [&n](const test::FakeChartSource::Call&) {
        return ++n >= 2 ? test::fakeCandles(3) : OhlcCandles();
    };
    test::runTask(cubit->load());
    EXPECT_EQ(source.calls.size(), 2);
    EXPECT_EQ(waits.asked.size(), 1);
    EXPECT_FALSE(cubit->state().errorMessage);
}

TEST_F(CubitFixture, DemoSymbolIsNeverRetriedResolvedSubscribedOrCached) {
    auto cubit = make(QStringLiteral("demo"));
    test::runTask(cubit->load());
    // The source is still empty here, which for another symbol would mean four fetches.
    EXPECT_EQ(source.calls.size(), 1);
    EXPECT_EQ(resolver.calls, 0);
    EXPECT_TRUE(feed.held.isEmpty());
    source.answer = [](const auto&) { return test::fakeCandles(5); };
    test::runTask(cubit->load());
    // The position is the oldest candle shown, where another symbol would page. The count stays at
    // the two loads.
    test::runTask(cubit->loadMoreHistory(kFakeStart));
    EXPECT_EQ(source.calls.size(), 2) << "no history paging";
    test::runTask(cubit->close());
    // Five candles were on show when the holder closed, so a missing entry means that the
    // write-back was skipped and not that there was nothing to write.
    EXPECT_FALSE(cache.peekMemory(QStringLiteral("demo"), kFakeMinute));
}

TEST_F(CubitFixture, ATimeframeSwitchDropsTheOlderLoad) {
    source.hold = true;
    source.answer = [](const test::FakeChartSource::Call& call) {
        // The two intervals give lists of different sizes, 10 and 20, so any state can be traced
        // to the load it came from.
        return test::fakeCandles(call.intervalMs == kFakeMinute ? 10 : 20, kFakeStart, call.intervalMs);
    };
    auto cubit = make();
    // Both loads are suspended on the same gate when the interval changes, so one release lets
    // them both finish. The older answer then arrives after the switch and must be discarded,
    // although its fetch succeeded.
    auto first = cubit->load();
    auto second = cubit->setTimeframe(5 * kFakeMinute);
    source.release();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    for (const TradingChartState& s : states)
        EXPECT_NE(s.candles.size(), 10) << "the one-minute answer was never shown";
    EXPECT_EQ(cubit->state().candles.size(), 20);
    EXPECT_EQ(cubit->state().timeframeMs, 5 * kFakeMinute);
}

TEST_F(CubitFixture, LiveQuotesPlausibilityAndSymbolMatch) {
    source.answer = [](const auto&) { return test::fakeCandles(10, kFakeStart, kFakeMinute, 100); };
    // The close works out at 102.5: the tenth candle has index 9, and (9 + 3) % 7 = 5 steps of 0.5
    // above 100. The plausible range is therefore 20.5 to 512.5, with both ends included.
    const double lastClose = test::fakeCandles(10).last().close;
    struct Case {
        double last;
        bool moves;
        const char* what;
    } cases[] = {{lastClose * 5.0001, false, "above five times the close"},
                 {lastClose * 0.1999, false, "below a fifth of the close"},
                 {lastClose * 5, true, "five times is still plausible"},
                 {lastClose * 0.2, true, "a fifth is still plausible"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cubit = make();
        test::runTask(cubit->load());
        const OhlcCandles before = cubit->state().candles;
        cubit->applyLiveQuote(0, 0, c.last);
        // The quote itself is stored even when it is implausible; the check only protects the
        // candles from a price that would distort them.
        EXPECT_EQ(cubit->state().liveLast, c.last);
        EXPECT_EQ(cubit->state().candles != before, c.moves);
    }
    // Bid and ask only: the midpoint closes the candle; through the feed's own tick stream.
    auto cubit = make();
    test::runTask(cubit->load());
    ASSERT_EQ(feed.held.last(), QStringLiteral("GOLD"));
    // The symbol is matched without regard to case or surrounding spaces. The last price is 0, so
    // the close is the midpoint of 102.2 and 101.8.
    Q_EMIT feed.tick(QStringLiteral(" gold "), 102.2, 101.8, 0);
    EXPECT_DOUBLE_EQ(cubit->state().candles.last().close, 102.0);
    EXPECT_EQ(cubit->state().liveBid, 101.8);
    Q_EMIT feed.tick(QStringLiteral("SILVER"), 9, 9, 9);
    EXPECT_DOUBLE_EQ(cubit->state().candles.last().close, 102.0);
    const int emitted = int(states.size());
    // The clock has not moved and the prices are the same as in the earlier tick for this symbol,
    // so neither the quote fields nor the candles differ.
    Q_EMIT feed.tick(QStringLiteral("GOLD"), 102.2, 101.8, 0);
    EXPECT_EQ(states.size(), emitted) << "an unchanged quote emits nothing";
}

// A quote edits the newest candle where the holder keeps it, so its cost does not grow with the
// history; a state someone kept from before still shows the candles it had.
TEST_F(CubitFixture, ALiveQuoteEditsTheHistoryInPlaceAndKeptStatesStayAsTheyWere) {
    source.answer = [](const auto&) { return test::fakeCandles(2'000, kFakeStart, kFakeMinute, 100); };
    auto cubit = make();
    test::runTask(cubit->load());
    states.clear();
    // Qt lists share their storage until one of them is changed. A recorded state would be a
    // second owner and force a copy at the next quote, so the recorded states are cleared and the
    // recording is stopped before the storage is compared.
    QObject::disconnect(cubit.get(), &StateHolder::stateChanged, nullptr, nullptr);
    // One second into the newest candle's minute, so the quote replaces that candle. A later time
    // would append one, which may move the storage for a different reason.
    now = cubit->state().candles.last().timeMs + 1'000;
    const double close = cubit->state().candles.last().close;

    // constData() reads the address without detaching the list, so the check does not itself cause
    // the copy it looks for.
    const OhlcCandle* storage = cubit->state().candles.constData();
    cubit->applyLiveQuote(0, 0, close + 0.25);
    EXPECT_EQ(cubit->state().candles.constData(), storage) << "the history was copied for one quote";
    EXPECT_DOUBLE_EQ(cubit->state().candles.last().close, close + 0.25);

    // This copy shares the list with the holder, so the next quote has to detach before it edits.
    // The kept state stays at +0.25 while the holder goes on to +0.5.
    const TradingChartState kept = cubit->state();
    cubit->applyLiveQuote(0, 0, close + 0.5);
    EXPECT_DOUBLE_EQ(kept.candles.last().close, close + 0.25);
    EXPECT_DOUBLE_EQ(cubit->state().candles.last().close, close + 0.5);
    // One quote raises the revision by exactly one, which lets a view tell whether it is a single
    // edit behind.
    EXPECT_EQ(cubit->state().candlesRevision, kept.candlesRevision + 1);
}

// The engine's candles follow every state by editing the list made for the state before when a
// live quote replaced the newest candle or appended one, and are made anew after anything else
// (a rebase around a far price, older history): always the list a fresh build gives.
TEST_F(CubitFixture, TheEnginesCandlesFollowEachStateAsAFreshBuildWould) {
    source.answer = [](const auto&) { return test::fakeCandles(300, kFakeStart, kFakeMinute, 100); };
    auto cubit = make();
    test::runTask(cubit->load());
    now = cubit->state().candles.last().timeMs + 1'000;
    const qint64 g = kFakeMinute;
    // These play the part of the view: the list drawn last and the revision it was made for. With
    // no revision yet, the first call has nothing to edit and builds the list in full.
    chart::CandleList drawn;
    std::optional<quint64> drawnRevision;
    struct Step {
        const char* what;
        qint64 advanceMs;
        double last;
        std::optional<LiveCandleEdit> edit; // none: a new list
    };
    const double close = cubit->state().candles.last().close;
    // The time steps add up. The clock starts 1 s into the newest minute, and 5 s more stays
    // inside it; a further 60 s lands in the next one, so a candle is appended. The far price is a
    // 50% move within the same minute, so it is the size of the move and not a gap that rebases.
    const Step steps[] = {
        {"a first quote in the newest candle's minute", 0, close + 0.1, LiveCandleEdit::replacedLast},
        {"another", 5'000, close + 0.2, LiveCandleEdit::replacedLast},
        {"the next minute", kFakeMinute, close + 0.3, LiveCandleEdit::appended},
        {"the same minute", 1'000, close - 0.1, LiveCandleEdit::replacedLast},
        {"two minutes on", 2 * kFakeMinute, close, LiveCandleEdit::appended},
        {"a far price rebases the list", 1'000, close * 1.5, std::nullopt},
        {"then a quote again", 1'000, close * 1.5 + 0.1, LiveCandleEdit::replacedLast},
    };
    // Brings the drawn list up to the current state and compares it with a list built from
    // nothing. The result is stored for the next call, so an error in one edit would carry on into
    // later comparisons.
    const auto follow = [&](const char* what) {
        SCOPED_TRACE(what);
        const TradingChartState& s = cubit->state();
        drawn = trading_chart_layers::chartCandlesAfter(s, drawn, drawnRevision, g, now);
        drawnRevision = s.candlesRevision;
        EXPECT_EQ(drawn.toVector(), trading_chart_layers::chartCandlesOf(s.candles, g, now).toVector());
    };
    follow("loaded");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const quint64 before = cubit->state().candlesRevision;
        // The clock moves before the quote, because the holder reads it to choose between
        // replacing the newest candle and appending one.
        now += step.advanceMs;
        cubit->applyLiveQuote(0, 0, step.last);
        const TradingChartState& s = cubit->state();
        EXPECT_EQ(s.candlesRevision, before + 1);
        if (step.edit) {
            ASSERT_TRUE(s.candlesEdit.has_value());
            EXPECT_EQ(s.candlesEdit->kind, *step.edit);
            // The edit names the revision it starts from. A list drawn for any other revision
            // cannot be brought up to date with this one edit and has to be made anew.
            EXPECT_EQ(s.candlesEdit->fromRevision, before);
        } else {
            EXPECT_FALSE(s.candlesEdit.has_value());
        }
        follow(step.what);
    }
    // The forming candle's time moves with no new candles; a state skipped by the view (two
    // quotes, one build) makes the list anew.
    now += 1'000;
    follow("time alone");
    // After these two quotes the state describes only the second edit, which starts from a
    // revision that was never drawn. Applying it to the drawn list would skip the first.
    cubit->applyLiveQuote(0, 0, close * 1.5 + 0.2);
    cubit->applyLiveQuote(0, 0, close * 1.5 + 0.3);
    follow("two quotes, one build");
}

TEST_F(CubitFixture, QuotesDuringALoadAreReplayedOverItsResult) {
    source.hold = true;
    source.answer = [](const auto&) { return test::fakeCandles(10, kFakeStart, kFakeMinute, 100); };
    auto cubit = make();
    auto loading = cubit->load();
    // The quote arrives before there are candles to move, so the holder has to remember it until
    // the fetch answers. The loaded list ends at minute 9 and the clock stands at minute 100, so
    // the replay adds an eleventh candle; 101.25 is too close to 102.5 to rebase.
    cubit->applyLiveQuote(0, 0, 101.25);
    source.release();
    test::runTask(std::move(loading));
    EXPECT_EQ(cubit->state().candles.size(), 11);
    EXPECT_EQ(cubit->state().candles.last().close, 101.25);
}

TEST_F(CubitFixture, HistoryPagingAsksOlderChunksAndMerges) {
    const qint64 day = 86'400'000;
    // A call without a range is the first load and one with a range is a history page, so the same
    // function can serve both.
    source.answer = [](const test::FakeChartSource::Call& call) {
        if (!call.range)
            return test::fakeCandles(100, kFakeStart, 5 * kFakeMinute);
        // Older candles, one overlapping the first shown.
        return test::fakeCandles(11, kFakeStart - 10 * 5 * kFakeMinute, 5 * kFakeMinute, 50);
    };
    auto cubit = make(QStringLiteral("GOLD"), 5 * kFakeMinute);
    test::runTask(cubit->load());
    source.calls.clear();
    // The position is 13 candles after the oldest one, just outside the distance at which paging
    // starts.
    test::runTask(cubit->loadMoreHistory(kFakeStart + 13 * 5 * kFakeMinute));
    EXPECT_TRUE(source.calls.isEmpty()) << "more than 12 candles from the oldest: nothing";
    test::runTask(cubit->loadMoreHistory(kFakeStart));
    ASSERT_EQ(source.calls.size(), 1);
    // The range ends one millisecond before the oldest candle, so it does not ask for that candle
    // again. Its length is one day, the minimum chunk for this interval.
    EXPECT_EQ(source.calls[0].range->toMs, kFakeStart - 1);
    EXPECT_EQ(source.calls[0].range->fromMs, kFakeStart - 1 - day);
    // 100 shown and 11 older candles share one time, which leaves 110. Index 10 is that shared
    // time, where the loaded candle opens at 100 and the older one at 51.5.
    EXPECT_EQ(cubit->state().candles.size(), 110);
    EXPECT_EQ(cubit->state().candles[10].open, test::fakeCandles(1, kFakeStart, 5 * kFakeMinute)[0].open)
        << "a shown candle wins over an older one of the same time";
    EXPECT_TRUE(cubit->state().hasMoreHistory);
    // Far left: a longer chunk, at most 7 days.
    source.calls.clear();
    // The distance to the visible edge is 30 days, so the chunk is cut to the 7-day maximum. The
    // source gives the same page again, which adds nothing new and ends paging.
    test::runTask(cubit->loadMoreHistory(kFakeStart - 30 * day));
    ASSERT_EQ(source.calls.size(), 1);
    EXPECT_EQ(source.calls[0].range->toMs - source.calls[0].range->fromMs, 7 * day);
    EXPECT_FALSE(cubit->state().hasMoreHistory) << "a page of candles already shown ends paging";
    source.calls.clear();
    test::runTask(cubit->loadMoreHistory(kFakeStart - 30 * day));
    EXPECT_TRUE(source.calls.isEmpty());
}

TEST_F(CubitFixture, EmptyHistoryIsTriedSixChunksBack) {
    source.answer = [](const test::FakeChartSource::Call& call) {
        return call.range ? OhlcCandles() : test::fakeCandles(20, kFakeStart);
    };
    auto cubit = make();
    test::runTask(cubit->load());
    source.calls.clear();
    // An empty chunk may be just a gap in trading, so the search goes further back before giving
    // up. Each range checked here ends one millisecond before the previous one begins, and after
    // six empty ones paging is over.
    test::runTask(cubit->loadMoreHistory(kFakeStart));
    EXPECT_EQ(source.calls.size(), 6);
    EXPECT_EQ(source.calls[1].range->toMs, source.calls[0].range->fromMs - 1);
    EXPECT_FALSE(cubit->state().hasMoreHistory);
    EXPECT_FALSE(cubit->state().isLoadingMore);
}

TEST_F(CubitFixture, CloseWritesBackAndReleasesTheQuoteHold) {
    source.answer = [](const auto&) { return test::fakeCandles(30); };
    auto cubit = make();
    test::runTask(cubit->load());
    // Changes the candles after the load, so the cached list can match the shown one only if
    // close() writes the current state and not what was fetched.
    cubit->applyLiveQuote(0, 0, 101.5);
    const OhlcCandles shown = cubit->state().candles;
    test::runTask(cubit->close());
    EXPECT_EQ(cache.peekMemory(QStringLiteral("GOLD"), kFakeMinute), shown) << "live updates included";
    EXPECT_EQ(feed.released, QStringList{QStringLiteral("GOLD")});
    const int emitted = int(states.size());
    cubit->applyLiveQuote(0, 0, 105);
    test::runTask(cubit->load());
    EXPECT_EQ(states.size(), emitted) << "a closed holder emits nothing";
    // Reopened within 30 minutes: the candles show at once.
    states.clear();
    source.hold = true;
    auto reopened = make();
    auto loading = reopened->load();
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first().candles, shown);
    source.release();
    test::runTask(std::move(loading));
}

TEST_F(CubitFixture, AFailedLiveFeedKeepsTheCandlesAndTheNextQuoteClearsIt) {
    // The feed starts disconnected, so a session is started first; the hold on the symbol then
    // fails with this text. The candles were loaded independently of it and must survive the
    // error.
    feed.connected = false;
    feed.error = QStringLiteral("Price connection refused");
    source.answer = [](const auto&) { return test::fakeCandles(5); };
    auto cubit = make();
    test::runTask(cubit->load());
    EXPECT_EQ(feed.sessions, 1) << "the live session starts when the price connection is down";
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Price connection refused"));
    EXPECT_EQ(cubit->state().candles.size(), 5);
    cubit->applyLiveQuote(0, 0, 100.2);
    EXPECT_FALSE(cubit->state().errorMessage);
    // The earlier load had already resolved the pip size, so the failure has a known value to fall
    // back on.
    resolver.fail = true;
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().pipSize, 5) << "a failed resolve keeps the pip size";
}

// The source, cache and feed are a signed-in session's: a chart still open when it ends (a chart
// window until it closes) asks, writes and releases nothing more of them.
TEST_F(CubitFixture, AHolderWhoseSessionEndedUsesNothingOfItsServices) {
    bool alive = true;
    // Set before make(), which copies it. The copy still refers to the local flag, so changing the
    // flag later reaches a holder that is already running.
    servicesAlive = [&alive] { return alive; };
    source.answer = [](const auto&) { return OhlcCandles(); };
    source.hold = true;
    auto cubit = make();
    auto loading = cubit->load();
    // The first fetch is suspended at this point. Its empty answer would normally start the retry
    // ladder, so the check has to be repeated after the wait and not only when the load begins.
    alive = false; // while the first read is out
    source.release();
    test::runTask(std::move(loading));
    EXPECT_EQ(source.calls.size(), 1) << "no retry on the ended session's source";
    EXPECT_TRUE(waits.asked.isEmpty());
    EXPECT_TRUE(feed.held.isEmpty());

    // The same holder works again while the flag is true, which gives it candles and a quote hold.
    // Without them, the checks on close below would pass for lack of anything to write or release.
    alive = true;
    source.hold = false;
    source.answer = [](const auto&) { return test::fakeCandles(30); };
    test::runTask(cubit->load());
    ASSERT_EQ(feed.held, QStringList{QStringLiteral("GOLD")});
    alive = false;
    const qsizetype asked = source.calls.size();
    test::runTask(cubit->load());
    test::runTask(cubit->loadMoreHistory(cubit->state().candles.first().timeMs));
    EXPECT_EQ(source.calls.size(), asked);
    test::runTask(cubit->close());
    EXPECT_FALSE(cache.peekMemory(QStringLiteral("GOLD"), kFakeMinute)) << "nothing written back";
    EXPECT_TRUE(feed.released.isEmpty()) << "nothing released on the ended session's feed";
    // Destroying the holder must not touch the feed either, since the hold was never given back by
    // close().
    cubit.reset();
    EXPECT_TRUE(feed.released.isEmpty());
}

// Pins the smallest and largest history request for one interval of each size, in milliseconds.
// Longer candles need longer ranges, or a page would bring too few of them: one day holds 1,440
// one-minute candles but a single daily one.
TEST(TradingChartCubitChunks, ChunkTable) {
    const qint64 day = 86'400'000;
    struct Case {
        qint64 interval, min, max;
    } cases[] = {{kFakeMinute, day, 7 * day},
                 {15 * kFakeMinute, 3 * day, 30 * day},
                 {3'600'000, 7 * day, 90 * day},
                 {day, 30 * day, 365 * day},
                 {7 * day, 90 * day, 1825 * day}};
    for (const Case& c : cases) {
        EXPECT_EQ(TradingChartCubit::minHistoryChunkFor(c.interval), c.min);
        EXPECT_EQ(TradingChartCubit::maxHistoryChunkFor(c.interval), c.max);
    }
}

} // namespace
} // namespace brakenvale
