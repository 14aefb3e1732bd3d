/*
 * Drives the settlement wizard bloc by events over a scripted repository, then checks both the
 * state it reaches and the calls that arrived at the repository. A test sets the answers first,
 * adds events, and waits on a condition while the event loop runs, since halts, runs, polls, opens
 * and readiness checks answer through timers. Wizards built in one test share the fixture's
 * repository and run tracker, so a run queued by one is visible to the next until the test swaps
 * the tracker. The clock, the day and the polling interval come from the fixture, which lets hours
 * of following pass without real waiting.
 */
#include "core/network/api_type.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

// QCoro moves out of a non-const lvalue handed to co_return; the fake's answers must stay set.
template <class T>
T wizardCopy(const T& value) {
    return value;
}

// Answers as set by the test, each after its own delay, and counts what was asked.
class WizardFakeRepository : public SettlementProgressRepository {
public:
    Result<QList<SettlementPeriod>> periods = QList<SettlementPeriod>{};
    // Fails by default, so the tests that leave it alone also show that a load succeeds without a
    // current period.
    Result<SettlementPeriod> current = ServerFailure(QStringLiteral("no current period"));
    Result<QList<SettlementExchangeOption>> options =
        QList<SettlementExchangeOption>{{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}};
    Result<SettlementHaltResult> halt = SettlementHaltResult{6, {1, 2}, {1, 2}, 3, 0};
    // Chosen by exchange id and evaluated per request, so replies to one "check all" can arrive in
    // a different order from the requests.
    std::function<milliseconds(qint64)> readinessDelay = [](qint64) { return milliseconds(0); };
    // Days whose readiness answers wait until the test lets them go.
    QSet<QString> heldDays;
    // Exchanges answered not ready, with the missing symbols listed (none: no prices at all).
    QHash<qint64, QStringList> notReady;
    // Counts finished answers, while readinessAsked grows when the request arrives. The gap
    // between the two is what is still in flight.
    int readinessAnswered = 0;
    Result<SettlementAsyncRun> queued = SettlementAsyncRun{};
    // Shared by halt, run and open. A value above zero keeps the first call unanswered while a
    // test presses again or closes the wizard.
    milliseconds writeDelay{0};
    std::deque<Result<SettlementAsyncRun>> polls; // the last one repeats
    Result<SettlementPeriodOpenResult> opened = SettlementPeriodOpenResult{};

    int haltCalls = 0, runCalls = 0, pollCalls = 0, openCalls = 0;
    QList<GetSettlementBhavcopyReadinessParams> readinessAsked;
    QList<StartSettlementRunAsyncParams> runsAsked;
    QList<qint64> opensAsked;

    QCoro::Task<Result<QList<SettlementPeriod>>> getSettlementPeriods() override { co_return wizardCopy(periods); }
    QCoro::Task<Result<SettlementPeriod>> getCurrentSettlementPeriod() override { co_return wizardCopy(current); }
    QCoro::Task<Result<QList<SettlementExchangeOption>>> getSettlementExchangeOptions() override {
        co_return wizardCopy(options);
    }
    QCoro::Task<Result<SettlementHaltResult>> haltSettlementMarkets(HaltSettlementMarketsParams) override {
        // Counted before the wait, so a second halt sent while the first is unanswered would show
        // up in the count.
        ++haltCalls;
        co_await QCoro::sleepFor(writeDelay);
        co_return wizardCopy(halt);
    }
    QCoro::Task<Result<SettlementBhavcopyReadiness>>
    getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams params) override {
        // Recorded before any delay, so a test can see that a check has been sent while its answer
        // is still held.
        readinessAsked.append(params);
        const milliseconds delay = readinessDelay(params.exchangeId);
        co_await QCoro::sleepFor(delay);
        // The set is read again after each millisecond, so removing a day from heldDays releases
        // the waiting answers for that day, whichever exchange they belong to.
        while (heldDays.contains(params.date))
            co_await QCoro::sleepFor(milliseconds(1));
        ++readinessAnswered;
        SettlementBhavcopyReadiness answer;
        answer.exchangeId = params.exchangeId;
        answer.settlementPeriodStart = params.date;
        // The key alone decides: an exchange mapped to an empty list is not ready and lists no
        // symbols. The map is read after the waits, so a change made while a check is held affects
        // its answer.
        answer.ready = !notReady.contains(params.exchangeId);
        for (const QString& symbol : notReady.value(params.exchangeId))
            answer.missingSymbols.append({params.exchangeId, 0, symbol, QStringLiteral("no closing price")});
        co_return wizardCopy(answer);
    }
    QCoro::Task<Result<SettlementAsyncRun>> startSettlementRunAsync(StartSettlementRunAsyncParams params) override {
        // Counted and recorded ahead of the delay, which lets a test close the wizard at a moment
        // when the run is requested but not yet answered.
        ++runCalls;
        runsAsked.append(params);
        co_await QCoro::sleepFor(writeDelay);
        co_return wizardCopy(queued);
    }
    QCoro::Task<Result<SettlementAsyncRun>> getSettlementRunStatus(qint64) override {
        ++pollCalls;
        // Gives the event loop a turn on each poll. The fixture sets the poll interval to zero, so
        // following a run must still let the test's own wait proceed.
        co_await QCoro::sleepFor(milliseconds(0));
        // Copied out before the pop below, which would otherwise destroy the element being
        // returned.
        Result<SettlementAsyncRun> answer =
            polls.empty() ? Result<SettlementAsyncRun>(SettlementAsyncRun{}) : polls.front();
        // With {running, completed}, the first poll returns running and drops it, and later polls
        // keep returning completed. A single entry therefore describes a run that stays in that
        // state until the test replaces the queue.
        if (polls.size() > 1)
            polls.pop_front();
        co_return wizardCopy(answer);
    }
    QCoro::Task<Result<SettlementPeriodOpenResult>> openSettlementPeriod(OpenSettlementPeriodParams params) override {
        ++openCalls;
        opensAsked.append(params.settlementPeriodId);
        co_await QCoro::sleepFor(writeDelay);
        co_return wizardCopy(opened);
    }
    QCoro::Task<Result<QList<SettlementDataRow>>> getSettlementData() override { co_return QList<SettlementDataRow>{}; }
};

// Period 6 is the one the fixture's wizard selects by default, so the run belongs to the period on
// screen.
SettlementAsyncRun wizardRun(qint64 id, SettlementAsyncRunStatus status) {
    SettlementAsyncRun run;
    run.runId = id;
    run.settlementPeriodId = 6;
    run.status = status;
    return run;
}

SettlementAsyncRun wizardCompleted(qint64 id) {
    SettlementAsyncRun run = wizardRun(id, SettlementAsyncRunStatus::completed);
    SettlementRunResult result;
    result.settlementPeriodId = 6;
    result.newSettlementPeriodId = 8;
    result.billsIssued = 4;
    // The payload is what separates this run from a bare completed status, which the wizard
    // reports as an error.
    run.result = result;
    return run;
}

// Owns what must outlive a single wizard: the fake, the tracker and the clock. Tests change these
// members either before building a wizard or while one is running, and the two do not have the
// same effect.
class SettlementWizardBlocTest : public ::testing::Test {
protected:
    // One period of each kind around the fixed day 2025-01-10: 5 is closed and past, 6 is open and
    // contains the day, 7 is open but has not begun.
    void SetUp() override {
        repo = std::make_shared<WizardFakeRepository>();
        repo->periods = QList<SettlementPeriod>{{5, "2024-12-30", "2025-01-05", "CLOSED"},
                                                {6, "2025-01-06", "2025-01-12", "OPEN"},
                                                {7, "2025-01-13", "2025-01-19", "OPEN"}};
    }
    // A wizard closed while it follows a run still waits for its next poll. Every wait holds the
    // fake through its use cases: once only the fixture holds it, all of them have ended.
    void TearDown() override {
        EXPECT_TRUE(test::waitUntil([&] { return repo.use_count() == 1; })) << "a wizard's wait never ended";
    }

    // The tracker and followLimit are taken when the wizard is built, so a later change reaches
    // just the wizards built afterwards.
    std::unique_ptr<SettlementWizardBloc> makeBloc() {
        SettlementWizardDeps deps = test::wizardDepsOver(repo);
        deps.tracker = tracker;
        // Reads the fixture's member on each call, so moving now forward also affects a wizard
        // that is already following a run.
        deps.now = [this] { return now; };
        // Separate from now, which stands at 2025-01-08: the day drives trade dates and price
        // days, the clock drives start times and the follow limit.
        deps.today = [] { return QDateTime(QDate(2025, 1, 10), QTime(0, 0)); };
        deps.pollInterval = milliseconds(0);
        deps.followLimit = followLimit;
        return std::make_unique<SettlementWizardBloc>(std::move(deps));
    }

    // Waits for the exchange list as well as for isLoading to be false, because a wizard that has
    // not begun loading is not loading either. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<SettlementWizardBloc> loadedBloc() {
        auto bloc = makeBloc();
        bloc->add(LoadSettlementWizardEvent{});
        EXPECT_TRUE(
            test::waitUntil([&] { return !bloc->state().isLoading && !bloc->state().exchangeOptions.isEmpty(); }));
        return bloc;
    }

    // The condition is never true, so this simply runs the event loop for 20 ms. Tests call it
    // before checking that something did not happen, where there is no state change to wait for.
    static void settle() {
        test::waitUntil([] { return false; }, milliseconds(20));
    }

    std::shared_ptr<WizardFakeRepository> repo;
    std::shared_ptr<SettlementRunTracker> tracker = std::make_shared<SettlementRunTracker>();
    QDateTime now = QDateTime(QDate(2025, 1, 8), QTime(12, 0), Qt::UTC);
    milliseconds followLimit = std::chrono::hours(2);
};

TEST_F(SettlementWizardBlocTest, LoadChoosesTheFirstOpenPeriodAndEveryExchange) {
    auto bloc = loadedBloc();
    const SettlementWizardState& s = bloc->state();
    EXPECT_EQ(s.selectedPeriodId, 6);
    EXPECT_EQ(s.selectedExchangeIds, (QList<qint64>{1, 2}));
    // Start times are wall clock readings at +05:30 stored with a UTC label. 00:01 on the 13th,
    // the day after period 6 ends, therefore means 18:31 UTC on the 12th.
    EXPECT_EQ(s.nextPeriodStart, QDateTime(QDate(2025, 1, 13), QTime(0, 1), Qt::UTC));
    EXPECT_FALSE(s.currentPeriod.has_value()); // a failed current period is no error
    EXPECT_FALSE(s.loadError.has_value());

    repo->periods = QList<SettlementPeriod>{};
    auto empty = loadedBloc();
    ASSERT_TRUE(
        test::waitUntil([&] { return !empty->state().isLoading && !empty->state().exchangeOptions.isEmpty(); }));
    EXPECT_FALSE(empty->state().selectedPeriodId.has_value());
    // With no period to follow, the start is the Monday after now. Wednesday the 8th leads to
    // Monday the 13th at 00:00 UTC, which reads 05:30 in the wizard's wall time.
    EXPECT_EQ(empty->state().nextPeriodStart, QDateTime(QDate(2025, 1, 13), QTime(5, 30), Qt::UTC));

    // The first wizard loads a second time here, so it has lists to lose when the exchanges fail.
    repo->options = ServerFailure(QStringLiteral("Exchanges unavailable"));
    bloc->add(LoadSettlementWizardEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().loadError.has_value(); }));
    EXPECT_EQ(*bloc->state().loadError, QStringLiteral("Exchanges unavailable"));
    EXPECT_EQ(bloc->state().exchangeOptions.size(), 2); // the earlier lists stay
}

TEST_F(SettlementWizardBlocTest, HaltChecksItsInputsAndKeepsTheLastResult) {
    auto bloc = loadedBloc();
    bloc->add(ToggleAllWizardExchangesEvent{false});
    bloc->add(HaltSettlementMarketsEvent{});
    // The refusal makes no call, so the test gives a wrong call time to arrive before counting.
    settle();
    EXPECT_EQ(bloc->state().haltError, QStringLiteral("Please select at least one exchange."));
    EXPECT_EQ(repo->haltCalls, 0);

    // Both were unchosen above, so each toggle chooses one again and the halt has exchanges to
    // send.
    bloc->add(ToggleWizardExchangeEvent{2});
    bloc->add(ToggleWizardExchangeEvent{1});
    bloc->add(HaltSettlementMarketsEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().haltResult.has_value(); }));
    EXPECT_EQ(repo->haltCalls, 1);

    repo->halt = ServerFailure(QString());
    bloc->add(HaltSettlementMarketsEvent{});
    // The refusal from the first press must be gone by now. If the successful halt had left it,
    // this wait would end at once and the text check below would fail.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().haltError.has_value(); }));
    EXPECT_EQ(*bloc->state().haltError, QStringLiteral("Failed to halt markets."));
    EXPECT_TRUE(bloc->state().haltResult.has_value());
}

TEST_F(SettlementWizardBlocTest, MovingToSyncResetsDatesAndChecksEveryChosenExchange) {
    auto bloc = loadedBloc();
    // Exchange 3 is not offered. Its date is planted so that the exact map comparison below proves
    // that entering the sync step rebuilds the dates instead of adding to them.
    bloc->add(SetExchangeReadinessDateEvent{3, QDateTime(QDate(2025, 1, 2), QTime(9, 0))});
    // Two presses lead from step 0 to step 2, where the readiness checks start without a further
    // event.
    bloc->add(WizardNextStepEvent{});
    bloc->add(WizardNextStepEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().currentStep == 2 && !bloc->state().isCheckingReadiness; }));
    const QDateTime trade(QDate(2025, 1, 10), QTime(0, 0));
    EXPECT_EQ(bloc->state().readinessDateByExchangeId, (QMap<qint64, QDateTime>{{1, trade}, {2, trade}}));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& entries = bloc->state().readinessByExchangeId;
        return entries.value(1).readiness && entries.value(2).readiness;
    }));

    // Taken after the automatic checks have answered, so the one extra request can be put down to
    // the date change.
    const int before = repo->readinessAsked.size();
    // The time of day is dropped: 15:00 on the 9th is asked for as "2025-01-09".
    bloc->add(SetExchangeReadinessDateEvent{2, QDateTime(QDate(2025, 1, 9), QTime(15, 0))});
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& entry = bloc->state().readinessByExchangeId.value(2);
        return entry.readiness && entry.readiness->settlementPeriodStart == QLatin1String("2025-01-09");
    }));
    ASSERT_EQ(repo->readinessAsked.size(), before + 1);
    EXPECT_EQ(repo->readinessAsked.last().exchangeId, 2);
}

TEST_F(SettlementWizardBlocTest, ReadinessRepliesInAnyOrderLoseNoEntry) {
    repo->options = QList<SettlementExchangeOption>{{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}};
    // Gives each reply 0, 1 or 2 ms, so replies overlap and land in changing order.
    repo->readinessDelay = [](qint64) { return milliseconds(QRandomGenerator::global()->bounded(3)); };
    auto bloc = loadedBloc();
    // A lost entry would depend on how the replies interleave, so one pass proves little and the
    // check is repeated on the same wizard.
    for (int round = 0; round < 200; ++round) {
        bloc->add(CheckAllSettlementReadinessEvent{});
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& entries = bloc->state().readinessByExchangeId;
            return !bloc->state().isCheckingReadiness && entries.size() == 5 &&
                   std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.readiness.has_value(); });
        })) << "round "
            << round;
    }
}

// A slow "check all" for the old day and a re-check of one exchange for a new day overlap; the
// old answer lands last and must not replace the newer one.
TEST_F(SettlementWizardBlocTest, TheNewestReadinessCheckOfAnExchangeWins) {
    const QString oldDay = QStringLiteral("2025-01-10"), newDay = QStringLiteral("2025-01-09");
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        auto bloc = loadedBloc();
        // Both days are held before anything is asked, so the test alone decides which answer
        // lands first.
        repo->heldDays = {oldDay, newDay};
        // The fake is shared by the rounds and its counter keeps growing, so each round compares
        // against its own starting value.
        const int answeredBefore = repo->readinessAnswered;
        bloc->add(CheckAllSettlementReadinessEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().isCheckingReadiness; }));
        bloc->add(SetExchangeReadinessDateEvent{2, QDateTime(QDate(2025, 1, 9), QTime(15, 0))});
        ASSERT_TRUE(test::waitUntil([&] { return repo->readinessAsked.last().date == newDay; }));

        repo->heldDays.remove(newDay);
        // The new day's answer must have left the fake before the old day is released. Without
        // this wait the order under test would be left to chance.
        ASSERT_TRUE(test::waitUntil([&] { return repo->readinessAnswered == answeredBefore + 1; }));
        repo->heldDays.remove(oldDay);
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isCheckingReadiness; }));
        // Three answers: exchanges 1 and 2 from the "check all" and exchange 2 again for the new
        // day. The stale one did arrive, so it was ignored and not merely missing.
        EXPECT_EQ(repo->readinessAnswered, answeredBefore + 3);

        const auto& entries = bloc->state().readinessByExchangeId;
        ASSERT_TRUE(entries.value(2).readiness.has_value());
        EXPECT_EQ(entries.value(2).readiness->settlementPeriodStart, newDay) << "the older answer overwrote the newer";
        ASSERT_TRUE(entries.value(1).readiness.has_value());
        // Exchange 1 was not asked again, so its old-day answer is still its newest and must be
        // kept.
        EXPECT_EQ(entries.value(1).readiness->settlementPeriodStart, oldDay);
    }
}

TEST_F(SettlementWizardBlocTest, RunNeedsAFutureStartAndEndsByTheRunsOutcome) {
    auto bloc = loadedBloc();
    // 17:30 less 5:30 is 12:00 UTC, equal to the fixture's now. The start must be strictly later,
    // so equality is refused.
    bloc->add(SetNextPeriodStartEvent{QDateTime(QDate(2025, 1, 8), QTime(17, 30), Qt::UTC)}); // 12:00 UTC exactly
    bloc->add(RunSettlementEvent{});
    settle();
    EXPECT_EQ(repo->runCalls, 0);
    EXPECT_EQ(bloc->state().runError,
              QStringLiteral("next_period_start (2025-01-08T12:00:00Z) must be after settlement period closed_at. "
                             "Pick a time after settle finishes, or use next Monday."));
    // Another choice of exchanges is not the one refused: the refusal goes with it.
    ASSERT_FALSE(bloc->state().exchangeOptions.isEmpty());
    bloc->add(ToggleWizardExchangeEvent{bloc->state().exchangeOptions.first().exchangeId});
    settle();
    EXPECT_FALSE(bloc->state().runError.has_value());

    SettlementAsyncRun failed = wizardRun(11, SettlementAsyncRunStatus::failed);
    failed.missingSymbols = {{1, 3, "GOLD", "no price"}, {1, 4, "SILVER", "no price"}};
    SettlementAsyncRun empty = wizardRun(12, SettlementAsyncRunStatus::completed);
    // The state expected once the run ends: the error text, if there is one, and whether a result
    // is present.
    struct Case {
        SettlementAsyncRun ending;
        std::optional<QString> error;
        bool result;
    };
    for (const Case& c :
         {Case{wizardCompleted(10), std::nullopt, true},
          Case{failed, QStringLiteral("Settlement failed.\nMissing symbols: GOLD (no price), SILVER (no price)"),
               false},
          Case{empty, QStringLiteral("Settlement completed but result payload was empty."), false}}) {
        // Each case opens a new wizard on the same tracker. The run of the case before has ended,
        // so it must not keep this one from queuing.
        auto run = loadedBloc();
        repo->queued = wizardRun(c.ending.runId, SettlementAsyncRunStatus::queued);
        // Running and then unknown come before the ending, which shows that an unrecognised status
        // does not stop the following.
        repo->polls = {wizardRun(c.ending.runId, SettlementAsyncRunStatus::running),
                       wizardRun(c.ending.runId, SettlementAsyncRunStatus::unknown), c.ending};
        run->add(RunSettlementEvent{});
        // isRunning is also false before the run begins, so the wait further requires a status
        // that is neither blank nor one of the three in-between ones.
        ASSERT_TRUE(test::waitUntil([&] {
            return !run->state().isRunning && !run->state().settlementRunStatus.isEmpty() &&
                   run->state().settlementRunStatus != QLatin1String("QUEUED") &&
                   run->state().settlementRunStatus != QLatin1String("RUNNING") &&
                   run->state().settlementRunStatus != QLatin1String("UNKNOWN");
        }));
        EXPECT_EQ(run->state().runError, c.error);
        EXPECT_EQ(run->state().runResult.has_value(), c.result);
        EXPECT_EQ(run->state().settlementRunId, c.ending.runId);
    }
    const StartSettlementRunAsyncParams& sent = repo->runsAsked.last();
    EXPECT_EQ(sent.settlementPeriodId, 6);
    // The default start of 00:01 on the 13th, converted from wall time by taking off 5:30.
    EXPECT_EQ(sent.nextPeriodStart, QStringLiteral("2025-01-12T18:31:00Z"));
    EXPECT_EQ(sent.exchangeCloseDates.first(), (SettlementExchangeCloseDate{1, QStringLiteral("2025-01-10")}));
}

TEST_F(SettlementWizardBlocTest, RepeatedPressesActOnce) {
    // Keeps each first request unanswered while the second press is handled, which is when a
    // double call could slip through.
    repo->writeDelay = milliseconds(5);
    repo->queued = wizardRun(21, SettlementAsyncRunStatus::queued);
    // The run never ends, so the later press falls while it is being followed.
    repo->polls = {wizardRun(21, SettlementAsyncRunStatus::running)};
    for (int round = 0; round < 200; ++round) {
        auto bloc = loadedBloc();
        // The counters run on through the 200 rounds, so each round checks differences.
        const int runsBefore = repo->runCalls, haltsBefore = repo->haltCalls, opensBefore = repo->openCalls;
        bloc->add(HaltSettlementMarketsEvent{});
        bloc->add(HaltSettlementMarketsEvent{});
        bloc->add(OpenSettlementPeriodEvent{});
        bloc->add(OpenSettlementPeriodEvent{});
        bloc->add(RunSettlementEvent{});
        bloc->add(RunSettlementEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().settlementRunId.has_value(); }));
        bloc->add(RunSettlementEvent{}); // while followed
        settle();
        ASSERT_EQ(repo->runCalls - runsBefore, 1) << "round " << round;
        ASSERT_EQ(repo->haltCalls - haltsBefore, 1) << "round " << round;
        ASSERT_EQ(repo->openCalls - opensBefore, 1) << "round " << round;
        // Run 21 is still running as far as the old tracker knows. The next round's wizard would
        // resume it and queue nothing, and the count of one would fail.
        tracker = std::make_shared<SettlementRunTracker>();
    }
}

// A press that reaches the wizard after its run settled the period (a hurried double click whose
// second half lands once the result is in) queues nothing.
TEST_F(SettlementWizardBlocTest, ARunThatSettledThePeriodIsNotQueuedAgain) {
    // The queue request itself answers with a completed run and its result, so the wizard can
    // finish without a poll.
    repo->queued = wizardCompleted(41);
    auto bloc = loadedBloc();
    const int before = repo->runCalls;
    bloc->add(RunSettlementEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().runResult.has_value(); }));
    bloc->add(RunSettlementEvent{});
    // Even a press with the flag set, which gets past a queue time-out in other tests, must not
    // settle the period twice.
    bloc->add(RunSettlementEvent{true});
    settle();
    EXPECT_EQ(repo->runCalls, before + 1);
    EXPECT_FALSE(bloc->state().isRunning);
}

TEST_F(SettlementWizardBlocTest, AQueueTimeOutAsksBeforeQueuingAgain) {
    auto bloc = loadedBloc();
    // With each of these failures the server may have accepted the run, so the wizard reports a
    // time-out to be confirmed, not an error.
    for (const char* message : {"Request timed out. Check your connection and try again.", "Bad gateway (524)",
                                ApiType::kOutcomeUnknownMessage.data()}) {
        repo->queued = ServerFailure(QString::fromLatin1(message));
        const int before = repo->runCalls;
        // From the second message on, the flag is also the confirmation that lets a new request go
        // out despite the time-out left by the message before.
        bloc->add(RunSettlementEvent{true});
        ASSERT_TRUE(test::waitUntil([&] { return repo->runCalls == before + 1 && !bloc->state().isRunning; }));
        settle();
        const SettlementWizardState& s = bloc->state();
        EXPECT_TRUE(s.runQueueTimedOut) << message;
        EXPECT_FALSE(s.runError.has_value()) << message;
        // The status stays QUEUED without a run id: the run may exist, but there is nothing to
        // poll.
        EXPECT_EQ(s.settlementRunStatus, QStringLiteral("QUEUED"));
        EXPECT_FALSE(s.settlementRunId.has_value());
        bloc->add(RunSettlementEvent{}); // not confirmed: nothing is sent
        settle();
        EXPECT_EQ(repo->runCalls, before + 1) << message;
    }
    // The confirmed retry gets an id this time, so the wizard can follow the run and drop the
    // time-out mark.
    repo->queued = wizardRun(31, SettlementAsyncRunStatus::queued);
    repo->polls = {wizardCompleted(31)};
    bloc->add(RunSettlementEvent{true});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().runResult.has_value(); }));
    EXPECT_FALSE(bloc->state().runQueueTimedOut);
}

TEST_F(SettlementWizardBlocTest, PollFailuresRetryOnlyTransientTrouble) {
    repo->queued = wizardRun(41, SettlementAsyncRunStatus::queued);
    struct Case {
        const char* message;
        bool retried;
    };
    for (const Case& c : {Case{"Could not connect to the server. Please check your network.", true},
                          Case{"Request timed out. Check your connection and try again.", true},
                          Case{"Secure connection could not be established.", false},
                          Case{"Failed to fetch settlement run (500).", false}}) {
        auto bloc = loadedBloc();
        // The first poll fails and the next would complete. A wizard that retries reaches the
        // result by itself, and one that stops leaves the completed answer for the later "check
        // again".
        repo->polls = {ServerFailure(QString::fromLatin1(c.message)), wizardCompleted(41)};
        bloc->add(RunSettlementEvent{});
        // Waiting for the run id as well keeps this from ending before the run has been queued.
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isRunning && bloc->state().settlementRunId; }));
        settle();
        EXPECT_EQ(bloc->state().runResult.has_value(), c.retried) << c.message;
        EXPECT_EQ(bloc->state().runFollowStopped, !c.retried) << c.message;
        if (c.retried)
            continue;
        EXPECT_EQ(bloc->state().runError, QString::fromLatin1(c.message));
        const int runs = repo->runCalls;
        bloc->add(RunSettlementEvent{true}); // the run's fate is unknown: never a new one
        settle();
        EXPECT_EQ(repo->runCalls, runs);
        bloc->add(CheckSettlementRunAgainEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().runResult.has_value(); })) << c.message;
        tracker = std::make_shared<SettlementRunTracker>();
    }
}

TEST_F(SettlementWizardBlocTest, FollowingStopsAfterItsLimit) {
    // Must be set before the wizard is built, since the limit is handed over at that point.
    followLimit = std::chrono::minutes(1);
    repo->queued = wizardRun(51, SettlementAsyncRunStatus::queued);
    repo->polls = {ServerFailure(QStringLiteral("network is unreachable"))};
    auto bloc = loadedBloc();
    bloc->add(RunSettlementEvent{});
    // Several failed polls with the clock standing still show that the error is retried and that
    // time alone ends the following.
    ASSERT_TRUE(test::waitUntil([&] { return repo->pollCalls >= 3; }));
    // 61 seconds is just past the one-minute limit. The running wizard sees the change at its next
    // look at the clock.
    now = now.addSecs(61);
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().runFollowStopped; }));
    EXPECT_FALSE(bloc->state().isRunning);
    EXPECT_EQ(bloc->state().runError, QStringLiteral("network is unreachable"));
}

TEST_F(SettlementWizardBlocTest, ANewWizardResumesTheRunningSettlement) {
    repo->queued = wizardRun(61, SettlementAsyncRunStatus::queued);
    repo->polls = {wizardRun(61, SettlementAsyncRunStatus::running)};
    {
        auto first = loadedBloc();
        first->add(RunSettlementEvent{});
        // RUNNING comes from a poll's answer, so the wizard is known to be following when it is
        // closed.
        ASSERT_TRUE(test::waitUntil([&] { return first->state().settlementRunStatus == QLatin1String("RUNNING"); }));
    } // closed while following, a poll perhaps in flight
    settle();
    auto second = loadedBloc();
    // Loading goes straight to the run's step, with no Next pressed and no readiness check needed.
    EXPECT_EQ(second->state().currentStep, 3);
    EXPECT_TRUE(second->state().isRunning);
    EXPECT_EQ(second->state().settlementRunId, 61);
    second->add(RunSettlementEvent{true});
    settle();
    EXPECT_EQ(repo->runCalls, 1);
    // Replaces the repeating answer while the second wizard is polling, so its next poll finds the
    // run completed.
    repo->polls = {wizardCompleted(61)};
    ASSERT_TRUE(test::waitUntil([&] { return second->state().runResult.has_value(); }));
    ASSERT_TRUE(tracker->lastRun().has_value());
    // The tracker must learn of the ending too, or a later wizard would resume a finished run.
    EXPECT_TRUE(tracker->lastRun()->ended);
}

TEST_F(SettlementWizardBlocTest, AWizardClosedWhileQueuingStillLeavesItsRunToTheNext) {
    repo->queued = wizardRun(62, SettlementAsyncRunStatus::queued);
    repo->polls = {wizardRun(62, SettlementAsyncRunStatus::running)};
    // Long enough for the wizard to be destroyed while its queue request is unanswered.
    repo->writeDelay = milliseconds(30);
    {
        auto first = loadedBloc();
        first->add(RunSettlementEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return repo->runCalls == 1; }));
    } // closed before the queue's answer arrived
    // The wizard is already gone, so the id can reach the tracker just through the queuing work
    // that outlives it.
    ASSERT_TRUE(test::waitUntil([&] { return tracker->lastRun().has_value(); }, milliseconds(500)));
    auto second = loadedBloc();
    EXPECT_EQ(second->state().currentStep, 3);
    EXPECT_TRUE(second->state().isRunning);
    EXPECT_EQ(second->state().settlementRunId, 62);
    second->add(RunSettlementEvent{});
    settle();
    EXPECT_EQ(repo->runCalls, 1) << "a second run is refused while the first is followed";
}

TEST_F(SettlementWizardBlocTest, OpenPrefersTheScheduledCurrentPeriod) {
    // Period 9 is not in the loaded list, where 6 would be selected. Seeing 9 opened proves that
    // the scheduled current period takes precedence.
    repo->current = SettlementPeriod{9, "2025-01-13", "2025-01-19", "SCHEDULED"};
    auto bloc = loadedBloc();
    EXPECT_TRUE(bloc->state().showOpenMarketInHeader());
    bloc->add(OpenSettlementPeriodEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().periodOpenResult.has_value(); }));
    EXPECT_EQ(repo->opensAsked, (QList<qint64>{9}));
    EXPECT_FALSE(bloc->state().showOpenMarketInHeader());

    repo->periods = QList<SettlementPeriod>{};
    repo->current = ServerFailure(QStringLiteral("none"));
    auto nothing = loadedBloc();
    ASSERT_TRUE(
        test::waitUntil([&] { return !nothing->state().isLoading && !nothing->state().exchangeOptions.isEmpty(); }));
    nothing->add(OpenSettlementPeriodEvent{});
    settle();
    EXPECT_EQ(nothing->state().periodOpenError, QStringLiteral("Missing settlement period to open."));
    // Still the one call made by the first wizard: with neither a current nor a selected period,
    // nothing is sent.
    EXPECT_EQ(repo->openCalls, 1);
}

// A wizard opened while the period's exchanges are halted (an earlier one was closed after Close
// Market) starts from that halt: the halted exchanges it lists are chosen and Next may go on; a
// halt made in this wizard is its own again.
TEST_F(SettlementWizardBlocTest, AnOpeningWizardStartsFromTheHaltInForce) {
    repo->periods = QList<SettlementPeriod>{SettlementPeriod{6, "2025-01-06", "2025-01-12", "OPEN"}};
    SettlementPeriod current{6, "2025-01-06", "2025-01-12", "OPEN"};
    current.haltedExchangeIds = {2, 99}; // 99 is no exchange the wizard lists
    repo->current = current;
    auto bloc = loadedBloc();
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoading && !bloc->state().exchangeOptions.isEmpty(); }));
    const SettlementWizardState& s = bloc->state();
    EXPECT_EQ(s.currentStep, 0);
    EXPECT_EQ(s.selectedExchangeIds, (QList<qint64>{2}));
    ASSERT_TRUE(s.haltResult.has_value());
    // 99 is filtered out of the halt result as well as out of the selection.
    EXPECT_EQ(s.haltResult->haltedExchangeIds, (QList<qint64>{2}));
    EXPECT_TRUE(s.haltFoundOnOpen);
    EXPECT_EQ(repo->haltCalls, 0) << "nothing is halted again";
    bloc->add(HaltSettlementMarketsEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return repo->haltCalls == 1 && !bloc->state().isHalting; }));
    EXPECT_FALSE(bloc->state().haltFoundOnOpen);

    current.haltedExchangeIds.clear();
    // The fake holds its own copy, so clearing the local list has no effect until it is assigned
    // again.
    repo->current = current;
    auto unhalted = loadedBloc();
    ASSERT_TRUE(
        test::waitUntil([&] { return !unhalted->state().isLoading && !unhalted->state().exchangeOptions.isEmpty(); }));
    EXPECT_FALSE(unhalted->state().haltResult.has_value()) << "Close Market is still to be pressed";
}

TEST_F(SettlementWizardBlocTest, StepsStayInRange) {
    auto bloc = loadedBloc();
    bloc->add(WizardPreviousStepEvent{});
    // Read without a wait: step events change the state before add returns. Later tests rely on
    // this too.
    EXPECT_EQ(bloc->state().currentStep, 0);
    bloc->add(WizardNextStepEvent{});
    bloc->add(WizardNextStepEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().currentStep == 2 && !bloc->state().isCheckingReadiness; }));
    // Four presses from step 2 would reach 6, but the last step is 4. The fake reports each
    // exchange ready by default, so the readiness gate does not interfere.
    for (int i = 0; i < 4; ++i)
        bloc->add(WizardNextStepEvent{});
    settle();
    EXPECT_EQ(bloc->state().currentStep, 4);
}

// A run of an exchange that is not ready fails on the server: Next stays on Sync Symbol, naming
// each exchange's shortfall, until a check finds every chosen one ready.
TEST_F(SettlementWizardBlocTest, SyncSymbolMovesOnOnlyOnceEveryChosenExchangeIsReady) {
    repo->options = QList<SettlementExchangeOption>{{1, "NSE"}, {2, "MCX"}, {3, "COMEX"}};
    // Covers both shortfalls: exchange 1 has no prices at all and exchange 2 lacks four symbols.
    // Exchange 3 stays ready, so there is something to move on with.
    repo->notReady = {{1, {}}, {2, {"GOLD", "SILVER", "COPPER", "ZINC"}}};
    auto bloc = loadedBloc();
    bloc->add(WizardNextStepEvent{});
    bloc->add(WizardNextStepEvent{});
    bloc->add(WizardNextStepEvent{}); // while the checks run
    EXPECT_EQ(bloc->state().currentStep, 2);
    EXPECT_TRUE(bloc->state().readinessRefusal.value_or(QString()).contains(u"NSE is still being checked"));
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isCheckingReadiness; }));
    EXPECT_FALSE(bloc->state().readinessRefusal) << "the checks' answers replace the refusal";

    bloc->add(WizardNextStepEvent{});
    EXPECT_EQ(bloc->state().currentStep, 2);
    // At most three symbols are named. Of the four missing for MCX, ZINC becomes "and 1 more".
    EXPECT_EQ(bloc->state().readinessRefusal,
              QStringLiteral("Not ready to settle: NSE has no closing prices loaded; MCX has no closing price for "
                             "GOLD, SILVER, COPPER and 1 more."));

    // Unchoosing the exchanges that are not ready lets the rest move on.
    bloc->add(ToggleWizardExchangeEvent{1});
    bloc->add(ToggleWizardExchangeEvent{2});
    bloc->add(WizardNextStepEvent{});
    EXPECT_EQ(bloc->state().currentStep, 3);
    EXPECT_FALSE(bloc->state().readinessRefusal);
    bloc->add(WizardPreviousStepEvent{});
    bloc->add(ToggleWizardExchangeEvent{1});
    // The server side is ready now, but the wizard still holds the earlier answer for exchange 1.
    // Choosing the exchange again does not refresh it, so Next is refused until a check is asked
    // for.
    repo->notReady.clear();
    bloc->add(WizardNextStepEvent{});
    EXPECT_EQ(bloc->state().currentStep, 2) << "NSE was never checked again";
    EXPECT_TRUE(bloc->state().readinessRefusal.value_or(QString()).contains(u"NSE has no closing prices loaded"));
    bloc->add(RecheckSettlementExchangeReadinessEvent{1});
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<SettlementBhavcopyReadiness> nse = bloc->state().readinessByExchangeId.value(1).readiness;
        return nse && nse->ready;
    }));
    bloc->add(WizardNextStepEvent{});
    EXPECT_EQ(bloc->state().currentStep, 3);
}

// Prices close the chosen period: a file may be dated up to its last day even when that lies
// ahead, and a period not yet begun starts the trade date on its first day.
TEST_F(SettlementWizardBlocTest, PriceDaysFollowTheChosenPeriod) {
    auto bloc = loadedBloc(); // today is 2025-01-10, inside the open period 6
    EXPECT_EQ(bloc->state().bhavcopyTradeDate, QDateTime(QDate(2025, 1, 10), QTime(0, 0)));
    // The last price day is the later of today and the period's end: the 12th lies after the 10th,
    // so the 12th holds.
    EXPECT_EQ(bloc->state().lastPriceDay, QDate(2025, 1, 12));
    bloc->add(SelectSettlementPeriodEvent{7});
    // Period 7 begins on the 13th, after today, so the trade date moves up to that first day.
    EXPECT_EQ(bloc->state().bhavcopyTradeDate, QDateTime(QDate(2025, 1, 13), QTime(0, 0)));
    EXPECT_EQ(bloc->state().lastPriceDay, QDate(2025, 1, 19));
    bloc->add(SelectSettlementPeriodEvent{5});
    EXPECT_EQ(bloc->state().lastPriceDay, QDate(2025, 1, 10)) << "a past period: today stays the last day";
}

} // namespace
} // namespace brakenvale
