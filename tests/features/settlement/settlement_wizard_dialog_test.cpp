/*
 * Drives the settlement wizard through real mouse clicks against an in-memory desk that answers
 * from fixed values and a few switches. The fixture builds a window, the desk, a price bloc, a run
 * tracker and a settable clock; each test opens a wizard over them, finds controls by object name,
 * and checks both the bloc's state and the text on screen. Answers arrive through coroutines, so
 * tests wait on a condition before reading a result or taking the next step. Switches on the desk
 * must be set before the press or check that is meant to see them. The last test checks the
 * duration label on its own.
 */
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "features/settlement/presentation/desktop/settlement_wizard_dialog.h"
#include "features/settlement/presentation/desktop/wizard_inline_message.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

template <class T>
T dialogCopy(const T& value) {
    return value;
}

// A server that answers at once: two exchanges, one period, a halt, readiness with both ready
// (or MCX missing two symbols), and runs that go QUEUED → COMPLETED.
class DialogSettlementDesk : public SettlementProgressRepository {
public:
    // Both counters go up as a request arrives, before any wait, so a duplicate request shows up
    // even while the first is still unanswered.
    int runCalls = 0;
    int haltCalls = 0;
    bool mcxMissing = false;
    bool nseUnpriced = false;                            // NSE not ready with nothing listed: no prices at all
    bool completeRuns = true;                            // false: every poll answers RUNNING
    std::optional<Result<SettlementAsyncRun>> nextQueue; // once, then the normal answer
    // The same open period 6 is given as the list and as the current period, so the wizard can
    // settle on a selected period without a click.
    QCoro::Task<Result<QList<SettlementPeriod>>> getSettlementPeriods() override {
        co_return QList<SettlementPeriod>{{6, "2099-01-06", "2099-01-12", "OPEN"}};
    }
    QCoro::Task<Result<SettlementPeriod>> getCurrentSettlementPeriod() override {
        co_return SettlementPeriod{6, "2099-01-06", "2099-01-12", "OPEN"};
    }
    QCoro::Task<Result<QList<SettlementExchangeOption>>> getSettlementExchangeOptions() override {
        co_return QList<SettlementExchangeOption>{{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}};
    }
    QCoro::Task<Result<SettlementHaltResult>> haltSettlementMarkets(HaltSettlementMarketsParams) override {
        ++haltCalls;
        // The wait keeps the halt pending for a while, which leaves room for a second press to
        // arrive before the first has an answer.
        co_await QCoro::sleepFor(milliseconds(100));
        // The two lists differ on purpose: the close message is expected to name 3 and 7, not 1
        // and 2, and the 12 appears there as the cancelled resting orders.
        co_return SettlementHaltResult{6, {1, 2}, {3, 7}, 12, 0};
    }
    QCoro::Task<Result<SettlementBhavcopyReadiness>>
    getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams params) override {
        SettlementBhavcopyReadiness answer;
        answer.exchangeId = params.exchangeId;
        answer.symbolCount = 10;
        // Exchange 1 follows nseUnpriced and any other id follows mcxMissing, so the two rows can
        // fail separately or together.
        answer.ready = params.exchangeId == 1 ? !nseUnpriced : !mcxMissing;
        if (params.exchangeId == 1 && nseUnpriced)
            answer.symbolCount = 0;
        // Only exchange 2 ever lists missing symbols. An unpriced exchange 1 is not ready with
        // zero symbols and an empty list, which is the case where counting the list would give "0
        // missing".
        if (!answer.ready && params.exchangeId == 2)
            answer.missingSymbols = {{2, 11, "GOLD", "no closing price"}, {2, 12, "SILVER", "no closing price"}};
        co_return answer;
    }
    QCoro::Task<Result<SettlementAsyncRun>> startSettlementRunAsync(StartSettlementRunAsyncParams) override {
        ++runCalls;
        co_await QCoro::sleepFor(milliseconds(40));
        // The prepared answer is looked at after the wait and used up by one request. It is copied
        // out before reset, because reset destroys the value held inside the optional. The request
        // still counts in runCalls even when the answer is a failure.
        if (nextQueue) {
            Result<SettlementAsyncRun> once = *nextQueue;
            nextQueue.reset();
            co_return once;
        }
        // A normal start reports only a queued run with no result; the outcome comes from polling
        // getSettlementRunStatus.
        SettlementAsyncRun run;
        run.runId = 41;
        run.settlementPeriodId = 6;
        run.status = SettlementAsyncRunStatus::queued;
        co_return run;
    }
    // With completeRuns true the very first poll reports completion, so no running answer comes in
    // between. The run id is echoed from the caller, which keeps 41 throughout.
    QCoro::Task<Result<SettlementAsyncRun>> getSettlementRunStatus(qint64 runId) override {
        SettlementAsyncRun run;
        run.runId = runId;
        run.settlementPeriodId = 6;
        run.status = completeRuns ? SettlementAsyncRunStatus::completed : SettlementAsyncRunStatus::running;
        run.durationMs = 185000;
        // A running answer leaves the result unset; bills and the new period exist only on a
        // completed run.
        if (!completeRuns)
            co_return run;
        SettlementRunResult result;
        result.settlementPeriodId = 6;
        result.billsIssued = 4;
        result.newSettlementPeriodId = 7;
        result.newPeriodStatus = QStringLiteral("SCHEDULED");
        run.result = result;
        co_return run;
    }
    QCoro::Task<Result<SettlementPeriodOpenResult>> openSettlementPeriod(OpenSettlementPeriodParams) override {
        co_return SettlementPeriodOpenResult{};
    }
    QCoro::Task<Result<QList<SettlementDataRow>>> getSettlementData() override { co_return QList<SettlementDataRow>{}; }
};

// Answers each price file call with an empty success. The price bloc needs a repository to be
// built, and the tests here put nothing in it.
class DialogNoPriceFiles : public BhavCopyRepository {
public:
    QCoro::Task<Result<BhavCopyImportResult>> importBhavCopy(ImportBhavCopyParams) override {
        co_return BhavCopyImportResult{};
    }
    QCoro::Task<Result<BhavCopyUpdateResult>> updateBhavCopy(UpdateBhavCopyParams) override {
        co_return BhavCopyUpdateResult{};
    }
    QCoro::Task<Result<BhavCopyPricesResult>> getBhavCopyPrices(GetBhavCopyPricesParams) override {
        co_return BhavCopyPricesResult{};
    }
    QCoro::Task<Result<QList<BhavCopySampleRow>>> getBhavCopySampleRows() override {
        co_return QList<BhavCopySampleRow>{};
    }
};

class DialogNoFiles : public FilePickerDialog {
public:
    // An empty optional inside a success stands for a picker closed without a choice, as opposed
    // to a failure.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        co_return std::optional<PickedFile>();
    }
};

class SettlementWizardDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow({1400, 1000});
        desk = std::make_shared<DialogSettlementDesk>();
        auto files = std::make_shared<DialogNoPriceFiles>();
        SettlementProgressDeps priceDeps;
        priceDeps.importBhavCopy = std::make_shared<ImportBhavCopyUseCase>(files);
        priceDeps.updateBhavCopy = std::make_shared<UpdateBhavCopyUseCase>(files);
        priceDeps.getPrices = std::make_shared<GetBhavCopyPricesUseCase>(files);
        priceDeps.downloadSample = std::make_shared<DownloadBhavCopySampleUseCase>(files, BhavCopySampleWriter{});
        // The price bloc's use case is given the desk as well, so the bloc has to be released
        // before TearDown can expect the fixture to be the desk's only owner.
        priceDeps.getSettlementData = std::make_shared<GetSettlementDataUseCase>(desk);
        priceDeps.exchangeNames = []() -> QCoro::Task<Result<QStringList>> { co_return QStringList{"NSE", "MCX"}; };
        prices = std::make_shared<SettlementProgressBloc>(std::move(priceDeps));
        // The tracker belongs to the fixture and not to one wizard, so a second open() in the same
        // test can find the run that the first one started.
        tracker = std::make_shared<SettlementRunTracker>();
    }
    // The order matters: dialogs are closed while their window still exists, pending events are
    // handled, and only then is the window destroyed. The test body's own wizard pointers are
    // already gone by this point, so they do not keep the desk alive.
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        QApplication::processEvents();
        window.reset();
        // A closed wizard that was following a run ends at its next poll; its waits hold the desk
        // through their use cases, so only the fixture holding it means every one has ended.
        prices.reset();
        EXPECT_TRUE(test::waitUntil([&] { return desk.use_count() == 1; })) << "a wizard's wait never ended";
    }

    // Shows a new wizard over the shared desk, tracker and clock, and returns once loading is over
    // and a period is selected, so tests can press at once. EXPECT is used because gtest's ASSERT
    // macros cannot be used in a function that returns a value. The short default interval lets a
    // followed run finish quickly.
    std::shared_ptr<SettlementWizardBloc> open(milliseconds pollInterval = milliseconds(10)) {
        SettlementWizardDeps deps = test::wizardDepsOver(desk);
        deps.tracker = tracker;
        // The clock is read through the fixture at each call, so changing now in a test moves the
        // time the wizard sees.
        deps.now = [this] { return now; };
        deps.pollInterval = pollInterval;
        auto wizard = std::make_shared<SettlementWizardBloc>(std::move(deps));
        SettlementWizardDialog::show(window.get(), wizard, prices, picker);
        EXPECT_TRUE(test::waitUntil([&] { return !wizard->state().isLoading && wizard->state().selectedPeriodId; }));
        return wizard;
    }

    // Finds a visible widget by object name, first inside the window and then under every
    // top-level widget, which covers dialogs that are windows of their own. Hidden widgets with
    // the same name are passed over, so null means that nothing of that name is on screen, and
    // tests use it to check absence.
    template <class T = QWidget>
    T* shown(const QString& name) {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible())
                return w;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible())
                    return w;
        return nullptr;
    }
    // A failed ASSERT here leaves only this helper; the calling test records the failure and
    // carries on. Events are processed after the click so that its direct effects are in place
    // when the call returns.
    void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    // Waits for the control to be shown (a step's body is built once its state arrived), then clicks.
    void press(const char* name) {
        // The pointer is set by the condition itself, so the widget clicked is the one found on
        // the last check and not one from an earlier build of the step.
        QWidget* widget = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (widget = shown(QLatin1String(name))) != nullptr; })) << name;
        click(widget);
    }
    // Returns an empty string both for a strip that is not shown and for one without text, so
    // isEmpty() serves as the check that no message is visible.
    QString stripText(const char* name) {
        auto* strip = shown<WizardInlineMessage>(QLatin1String(name));
        return strip ? strip->text() : QString();
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<DialogSettlementDesk> desk;
    std::shared_ptr<SettlementProgressBloc> prices;
    std::shared_ptr<SettlementRunTracker> tracker;
    DialogNoFiles picker;
    // Fixed inside the period that the desk offers, 6 to 12 January. Time stands still unless a
    // test moves it, which makes elapsed times exact.
    QDateTime now = QDateTime(QDate(2099, 1, 8), QTime(12, 0), Qt::UTC);
};

// Walks the whole wizard from the close to Done, checking on the way that Next does nothing until
// the step's work is finished and that repeated presses send one request.
TEST_F(SettlementWizardDialogTest, NextWaitsForTheCloseAndTheRunAndARepeatedPressActsOnce) {
    std::shared_ptr<SettlementWizardBloc> wizard = open();
    EXPECT_EQ(shown(QStringLiteral("wizard_back")), nullptr) << "no Back on the first step";
    press("wizard_next");
    EXPECT_EQ(wizard->state().currentStep, 0) << "Next is inert before the markets are closed";

    press("settlementWizardCloseMarket");
    press("settlementWizardCloseMarket");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().haltResult.has_value(); }));
    // A second press that got through would have made this 2, since the desk counts before it
    // waits.
    EXPECT_EQ(desk->haltCalls, 1);
    EXPECT_EQ(stripText("settlementHaltResult"),
              QStringLiteral("Market closed successfully. Closed exchange ids: 3, 7. Resting orders cancelled: 12."));

    // Each press waits for its step to arrive before the next one, otherwise two presses could
    // fall on the same step. Step 2 lets Next through because the desk reports both exchanges
    // ready by default.
    for (int step = 1; step <= 3; ++step) {
        press("wizard_next");
        ASSERT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == step; }));
    }
    ASSERT_TRUE(shown(QStringLiteral("wizard_back")));
    press("wizard_next");
    EXPECT_EQ(wizard->state().currentStep, 3) << "Next is inert before the run completed";

    // Twenty presses on the button while it shows, as a hurried double click would give.
    QPointer<QWidget> run;
    // A QPointer turns null if the step is rebuilt and the button destroyed, which ends the loop
    // below instead of clicking a deleted widget.
    ASSERT_TRUE(test::waitUntil([&] { return (run = shown(QStringLiteral("settlementRun"))) != nullptr; }));
    for (int round = 0; round < 20 && run; ++round)
        click(run);
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().runResult.has_value(); }));
    EXPECT_EQ(desk->runCalls, 1);
    ASSERT_TRUE(test::waitUntil([&] { return shown(QStringLiteral("settlementRunResult")) != nullptr; }));
    QString bills;
    // The value label is found by its accessible name, not by its position in the card. The
    // expected 4 is the desk's billsIssued.
    for (QLabel* label : shown(QStringLiteral("settlementRunResult"))->findChildren<QLabel*>())
        if (label->accessibleName() == u"Bills Issued")
            bills = label->text();
    EXPECT_EQ(bills, QStringLiteral("4"));

    press("wizard_next");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == 4; }));
    ASSERT_TRUE(test::waitUntil([&] { return shown(QStringLiteral("wizard_done")) != nullptr; }));
    press("wizard_done");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->isClosed(); }));
    // Done must close the dialog as well as the bloc, so both are checked.
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
}

// After a queue request times out, a further press must ask first: Cancel sends nothing and
// confirming sends exactly one more request.
TEST_F(SettlementWizardDialogTest, ATimedOutQueueAsksBeforeRunningAgain) {
    std::shared_ptr<SettlementWizardBloc> wizard = open();
    press("settlementWizardCloseMarket");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().haltResult.has_value(); }));
    for (int step = 1; step <= 3; ++step) {
        press("wizard_next");
        ASSERT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == step; }));
    }
    // Set just before the press so that this run uses it up. This failure ends in
    // runQueueTimedOut, while the refusal in the next test, also a ServerFailure but with other
    // text, ends in runError.
    desk->nextQueue = Result<SettlementAsyncRun>(ServerFailure(QStringLiteral("Request timed out.")));
    press("settlementRun");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().runQueueTimedOut; }));
    EXPECT_EQ(stripText("settlementRunTimedOut"), QString::fromLatin1(kSettlementQueueTimeoutMessage));

    press("settlementRun");
    ASSERT_TRUE(test::waitUntil([&] { return shown<QAbstractButton>(QStringLiteral("dialog_cancel")) != nullptr; }));
    EXPECT_EQ(shown<QAbstractButton>(QStringLiteral("dialog_save"))->text(), QStringLiteral("Run again"));
    EXPECT_EQ(shown<QAbstractButton>(QStringLiteral("dialog_cancel"))->text(), QStringLiteral("Cancel"));
    press("dialog_cancel");
    // The condition is never true, so this is a plain 30 ms pause with a result nobody needs.
    // Absence cannot be waited for, and a stray request would be counted on arrival, before the
    // desk's own 40 ms wait.
    test::waitUntil([] { return false; }, milliseconds(30));
    EXPECT_EQ(desk->runCalls, 1) << "cancelled: nothing sent";

    press("settlementRun");
    ASSERT_TRUE(test::waitUntil([&] { return shown<QAbstractButton>(QStringLiteral("dialog_save")) != nullptr; }));
    press("dialog_save");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().runResult.has_value(); }));
    // One for the request that timed out and one for the confirmed one. The prepared failure was
    // used up by the first, so the second gets the normal queued run.
    EXPECT_EQ(desk->runCalls, 2);
}

// A run the server refuses leaves the Run step as it was before the press, its reason said.
TEST_F(SettlementWizardDialogTest, ARefusedRunLeavesTheRunButtonAsItWas) {
    std::shared_ptr<SettlementWizardBloc> wizard = open();
    press("settlementWizardCloseMarket");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().haltResult.has_value(); }));
    for (int step = 1; step <= 3; ++step) {
        press("wizard_next");
        ASSERT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == step; }));
    }
    desk->nextQueue = Result<SettlementAsyncRun>(ServerFailure(QStringLiteral("Exchange 201 not found.")));
    press("settlementRun");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().runError.has_value(); }));
    EXPECT_EQ(stripText("settlementRunError"), QStringLiteral("Exchange 201 not found."));
    EXPECT_EQ(shown<QAbstractButton>(QStringLiteral("settlementRun"))->text(), QStringLiteral("Run Settlement"));
    // No progress card may remain, since a refused request gave no run to follow.
    EXPECT_EQ(shown(QStringLiteral("settlementRunProgress")), nullptr);
}

// Checks each exchange's row for its status text and for whether it offers the list of missing
// symbols.
TEST_F(SettlementWizardDialogTest, ReadinessRowsSayReadyOrMissingAndListTheMissing) {
    desk->mcxMissing = true;
    std::shared_ptr<SettlementWizardBloc> wizard = open();
    // The events go straight to the bloc and reach step 2 without a market close, so these tests
    // skip the halt. The hold on the first step seen with the Next button does not apply to events
    // added this way.
    wizard->add(WizardNextStepEvent{});
    wizard->add(WizardNextStepEvent{});
    ASSERT_TRUE(test::waitUntil([&] {
        return wizard->state().currentStep == 2 && !wizard->state().isCheckingReadiness &&
               shown(QStringLiteral("settlementReadiness-MCX"));
    }));
    QWidget* nse = shown(QStringLiteral("settlementReadiness-NSE"));
    QWidget* mcx = shown(QStringLiteral("settlementReadiness-MCX"));
    ASSERT_TRUE(nse && mcx);
    ASSERT_TRUE(test::waitUntil([&] {
        return nse->findChild<QLabel*>(QStringLiteral("settlementReadinessStatus"))->text() ==
               QStringLiteral("Ready (10 symbols)");
    }));
    // The count is the length of the desk's missing list, here GOLD and SILVER.
    EXPECT_EQ(mcx->findChild<QLabel*>(QStringLiteral("settlementReadinessStatus"))->text(),
              QStringLiteral("2 missing"));
    // A ready row has nothing to list, so its view control exists but stays hidden.
    EXPECT_FALSE(nse->findChild<QWidget*>(QStringLiteral("settlementReadinessView"))->isVisible());
    click(mcx->findChild<QWidget*>(QStringLiteral("settlementReadinessView")));
    bool listed = false;
    // Every open dialog is searched, so the test does not depend on which one holds the list.
    // SILVER is the second entry, so finding it shows that the list goes past the first symbol.
    ASSERT_TRUE(test::waitUntil([&] {
        for (CommonDialog* dialog : CommonDialog::openDialogs(window.get()))
            for (QLabel* label : dialog->findChildren<QLabel*>())
                listed = listed || label->text() == u"SILVER";
        return listed;
    }));
}

// Next on Sync Symbol stays while an exchange is not ready and says which and why.
TEST_F(SettlementWizardDialogTest, NextStaysOnSyncSymbolAndNamesWhatIsMissing) {
    desk->mcxMissing = true;
    std::shared_ptr<SettlementWizardBloc> wizard = open();
    wizard->add(WizardNextStepEvent{});
    wizard->add(WizardNextStepEvent{});
    ASSERT_TRUE(test::waitUntil([&] {
        return wizard->state().currentStep == 2 && !wizard->state().isCheckingReadiness &&
               shown(QStringLiteral("settlementReadiness-MCX"));
    }));
    press("wizard_next");
    EXPECT_EQ(wizard->state().currentStep, 2);
    ASSERT_TRUE(test::waitUntil([&] { return !stripText("settlementReadinessRefusal").isEmpty(); }));
    EXPECT_EQ(stripText("settlementReadinessRefusal"),
              QStringLiteral("Not ready to settle: MCX has no closing price for GOLD, SILVER."));

    // Not ready with nothing listed reads as what it is, not "0 missing".
    desk->nseUnpriced = true;
    press("settlementRecheckAll");
    // Waiting for the new status text as well as the flag makes sure that the answer on screen
    // comes from this recheck and not from the check before it.
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* nse = shown(QStringLiteral("settlementReadiness-NSE"));
        return !wizard->state().isCheckingReadiness && nse &&
               nse->findChild<QLabel*>(QStringLiteral("settlementReadinessStatus"))->text() == u"No closing prices";
    }));
    // MCX is still missing its symbols here, so both exchanges are not ready. Only the start of
    // the message is compared, which fixes NSE as the first one named.
    press("wizard_next");
    ASSERT_TRUE(test::waitUntil([&] { return !stripText("settlementReadinessRefusal").isEmpty(); }));
    EXPECT_TRUE(
        stripText("settlementReadinessRefusal").startsWith(u"Not ready to settle: NSE has no closing prices loaded;"));
    // With both switches back, the recheck alone must clear the old refusal, before Next is
    // pressed again.
    desk->nseUnpriced = false;
    desk->mcxMissing = false;
    press("settlementRecheckAll");
    ASSERT_TRUE(test::waitUntil([&] { return !wizard->state().isCheckingReadiness; }));
    EXPECT_TRUE(stripText("settlementReadinessRefusal").isEmpty());
    press("wizard_next");
    EXPECT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == 3; }));
}

// The run card counts the run's own time from the press, however long the step was shown before.
TEST_F(SettlementWizardDialogTest, TheRunCardCountsFromTheRunsOwnStart) {
    // The run must stay unfinished, or the progress card would give way to the result.
    desk->completeRuns = false;
    // With an hour between polls, the elapsed line has to advance from the clock and not from the
    // arrival of new answers.
    std::shared_ptr<SettlementWizardBloc> wizard = open(std::chrono::hours(1));
    press("settlementWizardCloseMarket");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().haltResult.has_value(); }));
    for (int step = 1; step <= 3; ++step) {
        press("wizard_next");
        ASSERT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == step; }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return shown(QStringLiteral("settlementRun")) != nullptr; }));
    // These 14 seconds pass on the Run step before the press. A count taken from when the step
    // appeared would begin at 14s, not at the expected 0s.
    now = now.addSecs(14);
    press("settlementRun");
    // Gives an empty string while the card is not there yet, so it can be polled right after the
    // press.
    const auto line = [&] {
        auto* label = shown<QLabel>(QStringLiteral("settlementRunProgressLine"));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(test::waitUntil([&] { return line() == u"Run #41 \u00b7 Elapsed 0s"; })) << line().toStdString();
    // 65 seconds after the press must read as 1m 05s; had the earlier 14 been included, it would
    // read 1m 19s.
    now = now.addSecs(65);
    EXPECT_TRUE(test::waitUntil([&] { return line() == u"Run #41 \u00b7 Elapsed 1m 05s"; })) << line().toStdString();
}

// Closing the dialog ends its bloc but not the server's run, which the shared tracker remembers
// for the next wizard.
TEST_F(SettlementWizardDialogTest, ClosingWhileFollowingEndsTheHolderAndANewWizardResumesTheRun) {
    desk->completeRuns = false;
    std::shared_ptr<SettlementWizardBloc> wizard = open();
    press("settlementWizardCloseMarket");
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().haltResult.has_value(); }));
    for (int step = 1; step <= 3; ++step) {
        press("wizard_next");
        ASSERT_TRUE(test::waitUntil([&] { return wizard->state().currentStep == step; }));
    }
    press("settlementRun");
    // Waits for the run id as well as the running state, so the run has been accepted by the desk
    // before the dialog closes.
    ASSERT_TRUE(test::waitUntil([&] { return wizard->state().isRunning && wizard->state().settlementRunId; }));
    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(test::waitUntil([&] { return wizard->isClosed(); }));
    ASSERT_TRUE(tracker->lastRun().has_value());

    // The next wizard follows the same run at the Run step and refuses a second one.
    std::shared_ptr<SettlementWizardBloc> again = open();
    // The new wizard gets to step 3 with no close and no Next pressed, purely from the tracked
    // run.
    ASSERT_TRUE(test::waitUntil([&] { return again->state().currentStep == 3 && again->state().isRunning; }));
    ASSERT_TRUE(test::waitUntil([&] { return shown(QStringLiteral("settlementRunProgress")) != nullptr; }));
    press("settlementRun");
    test::waitUntil([] { return false; }, milliseconds(30));
    // Still the first wizard's single request: the press on the resumed run sent nothing during
    // the pause.
    EXPECT_EQ(desk->runCalls, 1);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("settlementRunProgressLine"))->text().startsWith(u"Run #41"));
}

// Part seconds are cut off and not rounded, so 59999 ms is 59s. From one minute on, seconds take
// two digits: 185000 ms is 185 s, or 3m 05s. Minutes never turn into hours: 3725 s is 62 times 60
// plus 5, or 62m 05s.
TEST(SettlementRunDuration, LabelTable) {
    const QList<std::pair<qint64, QString>> cases = {{0, "0s"},         {42000, "42s"},     {59999, "59s"},
                                                     {60000, "1m 00s"}, {185000, "3m 05s"}, {3725000, "62m 05s"}};
    for (const auto& [ms, label] : cases)
        EXPECT_EQ(settlementRunDurationLabel(ms), label) << ms;
}

} // namespace
} // namespace brakenvale
