// The binary trading state holder over fakes: a manual clock and timers, a recording sound sink,
// a fake channel and a scripted repository, so every scenario runs in milliseconds.
#include "features/binary_trading/presentation/binary_trading_bloc.h"
#include "tests/features/binary_trading/binary_trading_fakes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>

using namespace brakenvale;
using namespace brakenvale::binary;
using namespace std::chrono_literals;
using namespace brakenvale::binary::fakes;

namespace {

// Each test gets its own fakes. The bloc is given plain pointers to the channel and the sounds, so
// it must not outlive the fixture; the tests hold it in a local variable for that reason.
class BinaryTradingBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<FakeRepository>();
        // Symbol 3 stands first but is built with false as its last argument; the start-up test
        // expects the fallback to pass it over for 5.
        repository->symbols = {symbolOf(3, "SYM_A", "Alpha", false), symbolOf(5, "GOLD.fx", "Gold.fx"),
                               symbolOf(9, "SILVER", "")};
        // Given against the display order, so that simply taking the first entry would choose the
        // wrong timeframe. The figures are id, seconds, least stake, greatest stake and order.
        repository->timeframes = {timeframeOf(2, 300, 25, 2500, 2), timeframeOf(1, 60, 10, 1000, 1)};
        scheduler = std::make_shared<ManualScheduler>();
    }
    std::unique_ptr<BinaryTradingBloc> makeBloc() {
        BinaryTradingBloc::Dependencies deps;
        deps.getSymbols = std::make_shared<GetBinarySymbols>(repository);
        deps.getTimeframes = std::make_shared<GetBinaryTimeframes>(repository);
        deps.getTrades = std::make_shared<GetBinaryTrades>(repository);
        deps.placeTrade = std::make_shared<PlaceBinaryTrade>(repository);
        // The lambda hands on the task of a member function and is not a coroutine itself, so a
        // running read does not depend on the closure staying alive.
        deps.readWallet = [this]() -> QCoro::Task<Result<BinaryWalletFigures>> { return readWallet(); };
        deps.channel = &channel;
        deps.sounds = &sounds;
        deps.scheduler = scheduler;
        // Asked at call time, so a test can set the profile id after the bloc has started.
        deps.session.profileId = [this] { return profileId; };
        return std::make_unique<BinaryTradingBloc>(std::move(deps));
    }
    QCoro::Task<Result<BinaryWalletFigures>> readWallet() {
        // Tests compare this count before and after a step to see whether a read took place.
        ++walletReads;
        co_return BinaryWalletFigures{walletEquity, walletPnl};
    }
    // Returns a bloc whose catalogue and history have both finished loading. It uses EXPECT
    // because gtest's ASSERT macros need a function that returns void.
    std::unique_ptr<BinaryTradingBloc> started(const char* symbol = "") {
        auto bloc = makeBloc();
        bloc->add(BinaryTradingStarted{QString::fromLatin1(symbol)});
        EXPECT_TRUE(test::waitUntil([&] { return !bloc->state().catalogLoading && !bloc->state().historyLoading; }));
        return bloc;
    }
    // Places nothing by itself: it scripts the reply for the next BinaryTradePlaced event. The
    // symbol id is not filled in, and the entry time comes from the manual clock.
    void placeAs(qint64 id) {
        BinaryTrade trade;
        trade.id = id;
        trade.status = QStringLiteral("OPEN");
        trade.direction = QStringLiteral("UP");
        trade.amount = 10;
        trade.payoutPercent = 85;
        trade.entryPrice = 100;
        trade.entryTime = scheduler->now();
        repository->placeResult = trade;
    }

    std::shared_ptr<FakeRepository> repository;
    std::shared_ptr<ManualScheduler> scheduler;
    FakeChannel channel;
    RecordingSounds sounds;
    std::optional<qint64> profileId;
    int walletReads = 0;
    double walletEquity = 1000;
    double walletPnl = 5;
};

} // namespace

TEST_F(BinaryTradingBlocTest, StartUpChoosesTheSymbol) {
    struct Case {
        const char* initial;
        qint64 expected;
    };
    // The wanted symbol may have other case and outer spaces, lack its ".fx" ending, or be an id
    // given as text. An unknown or empty one falls back to 5.
    const Case cases[] = {{" silver ", 9}, {"gold", 5}, {"9", 9}, {"NOPE", 5}, {"", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        auto bloc = started(c.initial);
        EXPECT_EQ(bloc->state().selectedSymbolId, c.expected);
        EXPECT_EQ(bloc->state().selectedTimeframeId, 1); // the lowest display order
        // The stake starts at the chosen timeframe's minimum.
        EXPECT_EQ(bloc->state().stake, 10);
        EXPECT_EQ(bloc->state().equity, 1000);
    }
}

TEST_F(BinaryTradingBlocTest, FailedCatalogueShowsTheSymbolsMessage) {
    // Both reads fail, so the test shows which of the two messages is kept.
    repository->symbolsFail = true;
    repository->timeframesFail = true;
    auto bloc = started();
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("symbols down"));
    EXPECT_FALSE(bloc->state().catalogLoading);
    // With no timeframe there is no minimum to start from, so the stake stays 0 and placing is
    // blocked.
    EXPECT_EQ(bloc->state().stake, 0);
    EXPECT_FALSE(bloc->state().canPlace());
}

TEST_F(BinaryTradingBlocTest, ACatalogueStillGoingOnAtItsBoundSaysSo) {
    repository->symbolsGoOn = true;
    auto bloc = started();
    // The expected figure is the page bound times the number of symbols the fake holds, three
    // here, so it follows a change to either.
    EXPECT_EQ(bloc->state().errorMessage,
              QStringLiteral("The list holds more than %1 symbols; only those could be read.")
                  .arg(BinaryTradingBloc::kMaxCatalogPages * repository->symbols.size()));
    EXPECT_FALSE(bloc->state().catalogLoading);
}

TEST_F(BinaryTradingBlocTest, StakeStepsAndDurations) {
    struct Case {
        double min;
        double step;
    };
    // The step grows with the minimum stake: 5 goes to 6, 25 to 35, 150 to 250.
    for (const Case& c : {Case{5, 1}, Case{25, 10}, Case{150, 100}}) {
        SCOPED_TRACE(c.min);
        repository->timeframes = {timeframeOf(1, 60, c.min, c.min * 3, 1)};
        auto bloc = started();
        bloc->add(BinaryStakeStepped{1});
        EXPECT_EQ(bloc->state().stake, c.min + c.step);
        // Far more steps than the range holds, to show that the stake stops at the maximum, which
        // is three times the minimum here.
        for (int i = 0; i < 400; ++i)
            bloc->add(BinaryStakeStepped{1});
        EXPECT_EQ(bloc->state().stake, c.min * 3);
        // A typed 0 is raised to the minimum, not refused.
        bloc->add(BinaryStakeSet{0});
        EXPECT_EQ(bloc->state().stake, c.min);
    }
    // The catalogue is read at start-up, so the new timeframes need a new bloc.
    repository->timeframes = {timeframeOf(2, 300, 25, 2500, 2), timeframeOf(1, 60, 10, 1000, 1)};
    auto bloc = started();
    // The ticket keeps the 170 as asked, while the timeframe is the nearest one: 60 is 110 away,
    // 300 is 130 away.
    bloc->add(BinaryTicketDurationSet{170});
    EXPECT_EQ(bloc->state().ticketDurationSeconds, 170);
    EXPECT_EQ(bloc->state().selectedTimeframeId, 1);
    // Beyond the longest timeframe the duration itself is cut, from 900 to 300.
    bloc->add(BinaryTicketDurationSet{900});
    EXPECT_EQ(bloc->state().ticketDurationSeconds, 300);
    EXPECT_EQ(bloc->state().stake, 25); // raised to the new minimum
    // 30 is raised to the shortest timeframe, 60, and one step then adds 10, giving the 70 below.
    bloc->add(BinaryTicketDurationSet{30});
    bloc->add(BinaryTimeframeStepped{1});
    EXPECT_EQ(bloc->state().ticketDurationSeconds, 70);
}

TEST_F(BinaryTradingBlocTest, StreamBeforeThePostReplyListsTheTradeOnce) {
    auto bloc = started("GOLD.fx");
    placeAs(41);
    // Runs before the repository answers, so the stream announces trade 41 while the placement is
    // still waiting for its reply.
    repository->beforeReply = [this] {
        channel.send(
            "binary_trade.created",
            R"({"data":{"id":41,"symbol_id":5,"status":"OPEN","direction":"UP","amount":10,"entry_price":100}})");
    };
    bloc->add(BinaryTradePlaced{QStringLiteral("up")});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().placing && !bloc->state().trades.isEmpty(); }));
    // Delivers whatever is still queued, so that a second copy of the trade would show up before
    // the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(bloc->state().trades.size(), 1);
    EXPECT_EQ(bloc->state().trades.first().id, 41);
    // The stream event and the reply both report the trade, yet it must count as pending once and
    // sound once.
    EXPECT_EQ(bloc->state().sessionPendingForSelectedSymbol(), 1);
    EXPECT_EQ(sounds.played, QStringList{"placed"});
    // The tick keeps running while a trade is open, since the countdown depends on it.
    EXPECT_TRUE(bloc->tickRunning());
}

TEST_F(BinaryTradingBlocTest, SettlementTwiceSoundsAndCountsOnceAndLateOpenIsIgnored) {
    auto bloc = started("GOLD.fx");
    placeAs(41);
    bloc->add(BinaryTradePlaced{QStringLiteral("UP")});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().trades.isEmpty(); }));
    // Live progress names the trade by trade_id, while the created and settled events use id.
    channel.send("binary_trade.live", R"({"data":{"trade_id":41,"mark_price":101}})");
    EXPECT_TRUE(bloc->state().liveByTradeId.contains(41));
    const char* settled = R"({"data":{"id":41,"symbol_id":5,"status":"WIN","profit":8.5,"exit_price":101,
        "settled_at":"2026-01-01T00:00:00Z"}})";
    // The same settlement is sent twice; the sound, the executed count and the result overlay
    // below must each appear once.
    channel.send("binary_trade.settled", settled);
    channel.send("binary_trade.settled", settled);
    EXPECT_EQ(sounds.played, (QStringList{"placed", "profit"}));
    EXPECT_EQ(bloc->state().sessionExecutedForSelectedSymbol(), 1);
    EXPECT_EQ(bloc->state().sessionPendingForSelectedSymbol(), 0);
    // Progress of a settled trade is dropped, so no old mark price stays behind.
    EXPECT_FALSE(bloc->state().liveByTradeId.contains(41));
    EXPECT_EQ(bloc->state().resultOverlays.size(), 1);
    // An OPEN update that arrives late must not undo a final result.
    channel.send("binary_trade.updated", R"({"data":{"id":41,"status":"OPEN"}})");
    EXPECT_TRUE(bloc->state().trades.first().isWin());

    // Taken after the settlement and before the clock moves: the wallet is read again only after a
    // delay, which the 800 ms below completes.
    const int readsBefore = walletReads;
    scheduler->advance(800ms);
    EXPECT_TRUE(test::waitUntil([&] { return walletReads > readsBefore; }));
    // The result overlay goes away on its own timer, which has run out by now, 3.8 s after the
    // settlement.
    scheduler->advance(3s);
    EXPECT_TRUE(bloc->state().resultOverlays.isEmpty());
}

TEST_F(BinaryTradingBlocTest, StreamPnlStaysFreshForThreeSeconds) {
    auto bloc = started();
    WalletUpdatedStreamMessage message;
    // The session has no profile id yet, so a message for any profile is accepted.
    message.profileId = 5;
    message.binaryPnl = QStringLiteral("42");
    Q_EMIT channel.walletUpdated(message);
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().binaryPnl == 42.0; }));
    // The new equity marks the end of the read. Without it the P&L check below could pass before
    // the read had even returned.
    walletEquity = 2000;
    bloc->add(BinaryWalletReadDue{1});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().equity == 2000.0; }));
    // The read brought 5, but the streamed 42 is still fresh and stands, while the equity from the
    // same read is taken.
    EXPECT_EQ(bloc->state().binaryPnl, 42.0);
    // The streamed figure has now aged out, so the next read may replace it with 5.
    scheduler->advance(3s);
    bloc->add(BinaryWalletReadDue{1});
    EXPECT_TRUE(test::waitUntil([&] { return bloc->state().binaryPnl == 5.0; }));
    // Another profile's wallet is ignored once the session has a profile id.
    profileId = 7;
    message.binaryPnl = QStringLiteral("99");
    Q_EMIT channel.walletUpdated(message);
    QCoreApplication::processEvents();
    EXPECT_EQ(bloc->state().binaryPnl, 5.0);
}

TEST_F(BinaryTradingBlocTest, ClosingDuringTheSettledDelayAddsNothingAndUnsubscribes) {
    // All rounds share one scheduler and one channel, so a timer or subscription left by one bloc
    // would show up in a later round.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        channel.unsubscribed.clear();
        auto bloc = started("SILVER");
        placeAs(50 + round);
        // The scripted trade needs the selected symbol, SILVER, which placeAs does not set.
        repository->placeResult.value().symbolId = 9;
        bloc->add(BinaryTradePlaced{QStringLiteral("DOWN")});
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().trades.isEmpty(); }));
        QCoreApplication::processEvents();
        // Held in a variable because constData points into it and must stay valid during the send.
        const QByteArray settled =
            QStringLiteral(R"({"data":{"id":%1,"symbol_id":9,"status":"LOSS","exit_price":101}})")
                .arg(50 + round)
                .toUtf8();
        channel.send("binary_trade.settled", settled.constData());
        const int reads = walletReads;
        // Closes while the delayed wallet read is still waiting, since the manual clock has not
        // moved after the settlement.
        bloc->close();
        EXPECT_EQ(bloc->pendingTimers(), 0);
        EXPECT_EQ(channel.unsubscribed, QStringList{"SILVER"});
        // Goes past both the wallet delay and the overlay time, so a callback left over would fire
        // now.
        scheduler->advance(5s);
        QCoreApplication::processEvents();
        EXPECT_EQ(walletReads, reads);
        EXPECT_TRUE(scheduler->timers.empty());
    }
}

TEST_F(BinaryTradingBlocTest, LoadMoreOnlyWithANextPage) {
    auto bloc = started();
    // The history is loaded without a next page, so the request must end without reaching the
    // repository.
    const int reads = repository->tradeReads;
    bloc->add(BinaryTradesLoadMore{});
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->tradeReads, reads);
}

// The 1 s poll of page 1 while a trade is open refreshes rows, never the paging: the history
// still pages on to page 3 and keeps every row read.
TEST_F(BinaryTradingBlocTest, SilentPollsWhileATradeIsOpenLeaveThePagingAlone) {
    auto tradeOf = [](qint64 id, const char* status) {
        BinaryTrade t;
        t.id = id;
        t.status = QString::fromLatin1(status);
        t.direction = QStringLiteral("UP");
        t.amount = 10;
        return t;
    };
    for (int page = 1; page <= 3; ++page) {
        QList<BinaryTrade> rows;
        // Pages of 20, 20 and 7 rows make the 47 expected at the end.
        for (int i = 0; i < (page < 3 ? 20 : 7); ++i) {
            // Ids fall without a gap or overlap: 1000 to 981, 980 to 961, 960 to 954, so no row is
            // lost or merged by accident.
            const qint64 id = 1000 - (page - 1) * 20 - i;
            // Only the newest trade, 1000, is open; that one keeps the silent poll going.
            rows << tradeOf(id, page == 1 && i == 0 ? "OPEN" : "WIN");
        }
        repository->tradePages[page] = rows;
    }
    auto bloc = started();
    ASSERT_TRUE(bloc->state().hasOpenTrades());
    ASSERT_EQ(bloc->state().trades.size(), 20);
    for (int page = 2; page <= 3; ++page) {
        scheduler->advance(1s); // a silent poll of page 1 between every two pages
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().historyLoading; }));
        // The poll has just read page 1, yet the position must still be the last page loaded by
        // the user.
        EXPECT_EQ(bloc->state().pageNumber, page - 1);
        EXPECT_TRUE(bloc->state().hasNextPage);
        bloc->add(BinaryTradesLoadMore{});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().pageNumber == page; })) << "page " << page;
        // Polls once more after the page arrives; after page 3 this would bring back a next page
        // if the poll touched the paging.
        scheduler->advance(1s);
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().historyLoading; }));
    }
    EXPECT_EQ(bloc->state().trades.size(), 47) << "every page read stays";
    EXPECT_EQ(bloc->state().pageNumber, 3);
    EXPECT_FALSE(bloc->state().hasNextPage);
    // Page 1 is left out because the polls ask for it; what remains are the reads that moved the
    // history forward.
    QList<int> forward;
    for (int asked : repository->tradePagesAsked)
        if (asked != 1)
            forward << asked;
    EXPECT_EQ(forward, QList<int>({2, 3})) << "no page is read twice for the paging";
    // A lower bound, not an exact count: the start-up read and the four one-second steps can each
    // ask for page 1. Without it the test could pass with no poll at all.
    EXPECT_GE(repository->tradePagesAsked.count(1), 4) << "the polls ran";
}
