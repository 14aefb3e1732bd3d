/*
 * Runs the settlement module's blocs, repositories and one dialog against a sandbox server, from
 * halting the markets to recognizing the books. The tests look at both ends: the state or message
 * shown, and the requests and counters the server kept. Several put a ReplyDroppingProxy in
 * between, so that the server acts but its answer is lost; a second press must then reuse the
 * idempotency key and be told as the earlier press's. The order there is fixed: point the
 * environment at the proxy, drop, press, wait for the unknown outcome, clear the drops, press
 * again.
 */
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/exchange_settings/exchange_settings_module.h"
#include "features/settlement/data/bhav_copy_repository_impl.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/settlement/presentation/desktop/master_sharing_dialogs.h"
#include "features/settlement/presentation/master_sharing_bloc.h"
#include "features/settlement/presentation/operations_accounting_bloc.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"
#include "features/settlement/settlement_module.h"
#include "sandbox/ledger.h"
#include "sandbox/master_sharing_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {
namespace {

using test::waitUntil;

// Signs in and mounts the two modules before each test, and keeps the wizard under test. bloc
// stays empty until openWizard is called; tests of other pages take their own bloc from the
// registry.
class SettlementSandboxTest : public test::ModulesSandboxFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        mountModules({&makeExchangeSettingsModule, &makeSettlementModule});
        sandbox::setSettlementRunPace(server(), 150, 150);
    }
    void TearDown() override {
        // The wizard is built on services from the engine's registry, so it is destroyed before
        // the base fixture takes its parts down.
        bloc.reset();
        ModulesSandboxFixture::TearDown();
    }

    // A day of the open settlement period: the prices loaded for it are the period's.
    QString periodDay() { return sandbox::settlementDeskPeriods(server()).last().start; }
    // Every exchange's closing prices for the period, from the feed.
    void loadPeriodPrices() {
        const auto fed = test::runTask(
            engine.registry().get<BhavCopyRepository>()->updateBhavCopy({QStringLiteral("ALL"), periodDay()}));
        ASSERT_TRUE(fed && fed->isOk());
    }

    // The registry's wizard, with a short poll so the run is seen to end quickly.
    void openWizard() {
        // The dependencies are the registry's own with just the poll interval replaced, which must
        // happen before they are moved into the wizard.
        SettlementWizardDeps deps = settlementWizardDeps(engine.registry());
        deps.pollInterval = std::chrono::milliseconds(50);
        bloc = std::make_unique<SettlementWizardBloc>(std::move(deps));
        bloc->add(LoadSettlementWizardEvent{});
        // Not loading may also be true before the event is handled, so the wait asks for a chosen
        // period too.
        ASSERT_TRUE(waitUntil([this] { return !bloc->state().isLoading && bloc->state().selectedPeriodId; }));
        ASSERT_FALSE(bloc->state().selectedExchangeIds.isEmpty());
    }

    std::unique_ptr<SettlementWizardBloc> bloc;
};

TEST_F(SettlementSandboxTest, HaltRunAndOpenTheNextPeriodWithOneRunForADoublePress) {
    // One client traded on NSE this period: its bill is the run's one bill.
    sandbox::EngineOrderRequest order;
    order.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    order.symbol = QStringLiteral("NIFTY");
    order.lots = 1;
    // The order goes straight into the server's engine, not through the client, and must be in
    // place before the run makes its bills.
    ASSERT_TRUE(sandbox::TradingEngine::of(server())->place(order).ok());
    loadPeriodPrices();
    openWizard();
    const qint64 period = *bloc->state().selectedPeriodId;
    // The second press is added without waiting for the first one's answer, as with a double
    // click; the halt must still end in one list equal to the exchanges chosen.
    bloc->add(HaltSettlementMarketsEvent{});
    bloc->add(HaltSettlementMarketsEvent{});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().haltResult.has_value(); }));
    EXPECT_EQ(bloc->state().haltResult->haltedExchangeIds, bloc->state().selectedExchangeIds);

    // The second Run comes while the first is still unanswered and must not queue again, which the
    // server's count of 1 confirms.
    bloc->add(RunSettlementEvent{});
    bloc->add(RunSettlementEvent{});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().runResult.has_value(); }))
        << bloc->state().runError.value_or("").toStdString();
    EXPECT_EQ(sandbox::settlementRunsQueued(server()), 1);
    EXPECT_EQ(bloc->state().settlementRunStatus, QStringLiteral("COMPLETED"));
    EXPECT_EQ(bloc->state().runResult->settlementPeriodId, period);
    EXPECT_EQ(bloc->state().runResult->billsIssued, 1);

    // The server now names a scheduled period; a fresh wizard offers to open it.
    openWizard();
    ASSERT_TRUE(bloc->state().showOpenMarketInHeader());
    bloc->add(OpenSettlementPeriodEvent{});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().periodOpenResult.has_value(); }));
    EXPECT_EQ(bloc->state().periodOpenResult->status, QStringLiteral("OPEN"));
    EXPECT_FALSE(bloc->state().periodOpenResult->liftedExchangeIds.isEmpty());
    // The result alone does not show that the wizard has read the period again, so the period
    // turning open is awaited by itself.
    ASSERT_TRUE(waitUntil([this] { return bloc->state().currentPeriod && bloc->state().currentPeriod->isOpen(); }));
}

// The answer to Close Market, then to Start Market, and the look-up of its outcome are both lost
// after the server acted: pressed again in the same wizard, it asks under the same key and what it
// shows is told as the earlier press's, not a new action.
TEST_F(SettlementSandboxTest, AStepPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    // One step of the wizard and the ways to look at it. The functions reach bloc through this
    // when they are called, so they follow a wizard that before has replaced. refused gives the
    // error shown, and earlier tells whether the outcome was put down to the former press.
    struct Case {
        const char* path;
        std::function<void()> before; // the wizard's steps up to the press
        std::function<void()> press;
        std::function<bool()> shown;
        std::function<std::optional<QString>()> refused;
        std::function<bool()> earlier;
    };
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // The client is turned to the proxy before the wizard loads, so its requests pass through the
    // point where answers can be dropped.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    loadPeriodPrices();
    openWizard();
    // The order counts: both cases work on the same server, and the period to open is named only
    // after a run. The second case therefore runs the settlement first and then opens a wizard
    // that sees the scheduled period.
    const Case cases[] = {
        {"/api/v1/admin/settlement/halt", [] {}, [this] { bloc->add(HaltSettlementMarketsEvent{}); },
         [this] { return bloc->state().haltResult.has_value(); }, [this] { return bloc->state().haltError; },
         [this] { return bloc->state().haltByEarlierPress; }},
        {"/api/v1/admin/settlement/period-open",
         [this] {
             bloc->add(RunSettlementEvent{});
             ASSERT_TRUE(waitUntil([this] { return bloc->state().runResult.has_value(); }));
             openWizard();
         },
         [this] { bloc->add(OpenSettlementPeriodEvent{}); },
         [this] { return bloc->state().periodOpenResult.has_value(); },
         [this] { return bloc->state().periodOpenError; }, [this] { return bloc->state().periodOpenedByEarlierPress; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Runs before any answer is dropped, so that the preparing requests get theirs.
        c.before();
        // One form spans both presses, which is what ties them to one idempotency key; the next
        // case gets a form of its own.
        ActingForm wizard; // the wizard the step is pressed in
        const auto press = [&] {
            const ActingForm::Scope pressed(wizard);
            c.press();
        };
        const QString path = QLatin1String(c.path);
        // Losing the POST's answer is not enough: an answered look-up would tell the client what
        // became of its request, and the outcome would be known after all.
        proxy.dropAnswers(QStringLiteral("POST"), path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        press();
        // The server has acted but the wizard cannot know it, so it must show an error and no
        // result.
        ASSERT_TRUE(waitUntil([&] { return c.refused().has_value(); }));
        EXPECT_FALSE(c.shown());
        proxy.clearDrops();

        press();
        ASSERT_TRUE(waitUntil([&] { return c.shown(); })) << c.refused().value_or("").toStdString();
        EXPECT_TRUE(c.earlier()) << "told as a new action";
        const QList<sandbox::SandboxRequest> sent = server().captured(path);
        // The proxy loses answers, not requests, so the server has seen both presses. The equal
        // keys mark the second as a repeat of the first.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

// Recognize pressed again on the Accounting page after its answer, and the look-up of its outcome,
// were lost: it asks under the same key, and the page tells that the earlier press recognized the
// books, not a recognition of its own.
TEST_F(SettlementSandboxTest, ARecognizePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    const QString path = QStringLiteral("/api/v1/accounting/settlement-books/recognize");
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    const std::shared_ptr<OperationsAccountingBloc> accounting = engine.registry().get<OperationsAccountingBloc>();
    accounting->add(LoadOperationsAccountingInitialEvent{});
    // Both loads must be over and a period chosen before Recognize is pressed, since the event
    // carries no period and depends on the state.
    ASSERT_TRUE(waitUntil([&] {
        return accounting->state().selectedPeriodId && !accounting->state().isLoadingPeriods &&
               !accounting->state().isLoadingData;
    }));
    const ActingForm page; // the Accounting page Recognize is pressed on
    const auto recognize = [&] {
        const ActingForm::Scope pressed(page);
        accounting->add(SubmitRecognizeSettlementEvent{});
    };
    proxy.dropAnswers(QStringLiteral("POST"), path);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    recognize();
    ASSERT_TRUE(waitUntil([&] { return !accounting->state().isRecognizing && accounting->state().error; }));
    EXPECT_TRUE(accounting->state().error->contains(u"not known")) << accounting->state().error->toStdString();
    proxy.clearDrops();
    recognize();
    ASSERT_TRUE(waitUntil([&] { return accounting->state().recognizeMessage.has_value(); }))
        << accounting->state().error.value_or("").toStdString();
    EXPECT_EQ(accounting->state().recognizeMessage,
              QStringLiteral("Your earlier press recognized these settlement cash books."));
    EXPECT_TRUE(accounting->state().recognizedByEarlierPress);
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    // The answer's reload ends before the holder goes.
    EXPECT_TRUE(waitUntil([&] { return !accounting->state().isLoadingData; }));
}

TEST_F(SettlementSandboxTest, MissingPricesShowInReadinessAndFailTheRun) {
    // Exchange 1 lacks a price for GOLDM, which shows first as not ready and then as the run's
    // failure.
    sandbox::setSettlementMissingSymbols(server(), 1, {QStringLiteral("GOLDM")});
    openWizard();
    bloc->add(WizardNextStepEvent{});
    bloc->add(WizardNextStepEvent{});
    ASSERT_TRUE(waitUntil([this] {
        // value(1) gives a default entry while the exchange has none, so the wait needs a
        // readiness to be present and not just an idle check.
        const SettlementReadinessStatus entry = bloc->state().readinessByExchangeId.value(1);
        return !entry.isChecking && entry.readiness.has_value();
    }));
    EXPECT_FALSE(bloc->state().readinessByExchangeId.value(1).readiness->ready);
    // Run is pressed although the exchange is not ready, so here the failure comes back as the
    // run's own status.
    bloc->add(RunSettlementEvent{});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().settlementRunStatus == QLatin1String("FAILED"); }));
    EXPECT_EQ(bloc->state().runError,
              QStringLiteral("Closing prices are missing.\nMissing symbols: GOLDM (no closing price)"));
}

TEST_F(SettlementSandboxTest, AQueueAnswerTooLateIsAskedForAndItsRunFollowedNotQueuedAgain) {
    sandbox::setSettlementRunAsyncDelay(server(), 6000); // beyond the client's overall time-out
    openWizard();
    bloc->add(RunSettlementEvent{});
    // The server queued the run; the client asks what became of its request and follows that run.
    ASSERT_TRUE(waitUntil([this] { return bloc->state().settlementRunId.has_value(); }, std::chrono::seconds(15)));
    // Once the look-up has named the run, neither a time-out nor an error may be left showing.
    EXPECT_FALSE(bloc->state().runQueueTimedOut);
    EXPECT_FALSE(bloc->state().runError.has_value());
    // Counted here and again after the run ends, so that a second run queued while the first is
    // followed would be caught.
    EXPECT_EQ(sandbox::settlementRunsQueued(server()), 1);
    ASSERT_TRUE(waitUntil([this] { return !bloc->state().isRunning; }, std::chrono::seconds(15)));
    EXPECT_EQ(sandbox::settlementRunsQueued(server()), 1);
}

TEST_F(SettlementSandboxTest, APriceFileNamesItsUnmatchedSymbolsAndMakesTheExchangeReady) {
    // NIFTY has no price on exchange 1, so the exchange stays unready until a file gives one.
    sandbox::setSettlementMissingSymbols(server(), 1, {QStringLiteral("NIFTY")});
    ServiceRegistry& sl = engine.registry();
    std::shared_ptr<BhavCopyRepository> prices = sl.get<BhavCopyRepository>();
    std::shared_ptr<SettlementProgressRepository> runs = sl.get<SettlementProgressRepository>();
    // Asks the server anew at each call; a stored answer would not show the effect of an import.
    const auto readiness = [&] {
        return test::runTask(runs->getSettlementBhavcopyReadiness({1, periodDay()}))->value().ready;
    };
    EXPECT_FALSE(readiness());

    // The exchange comes in single quotes and must still be taken as NSE. Of the two rows,
    // RELIANCE is applied and NOPE matches no symbol, so pricesApplied is 1 and NOPE is listed as
    // unmatched without failing the file.
    ImportBhavCopyParams upload{QStringLiteral("'NSE'"), periodDay(), QStringLiteral("nse.csv"), std::nullopt,
                                QByteArray("symbol,exchange,close,open,high,low,volume\r\n"
                                           "NOPE,NSE,1,1,1,1,1\r\nRELIANCE,NSE,2900.5,1,1,1,1\r\n")};
    const auto first = test::runTask(prices->importBhavCopy(upload));
    ASSERT_TRUE(first && first->isOk()) << first->failure().message().toStdString();
    EXPECT_EQ(first->value().pricesApplied, 1);
    EXPECT_EQ(first->value().unmatched, QStringList{QStringLiteral("NOPE")});
    EXPECT_FALSE(readiness()) << "NIFTY still has no price";

    // This file has no heading row and ends its line with a bare newline; both forms are read.
    upload.fileBytes = QByteArray("NIFTY,NSE,22000,1,1,1,1\n");
    ASSERT_TRUE(test::runTask(prices->importBhavCopy(upload))->isOk());
    EXPECT_TRUE(readiness());

    const auto listed = test::runTask(prices->getBhavCopyPrices({QStringLiteral("NSE"), periodDay()}));
    ASSERT_TRUE(listed && listed->isOk());
    // RELIANCE and NIFTY, one from each file; the unmatched NOPE left no price.
    EXPECT_EQ(listed->value().totalRecordCount, 2);
    EXPECT_FALSE(listed->value().hasNextPage);

    const auto fed = test::runTask(prices->updateBhavCopy({QStringLiteral("ALL"), QStringLiteral("2025-01-06")}));
    ASSERT_TRUE(fed && fed->isOk());
    EXPECT_GE(fed->value().results.size(), 3);
    // The third value asks for page 2, which holds 20 records and still has a page after it.
    const auto second =
        test::runTask(prices->getBhavCopyPrices({QStringLiteral("NSE"), QStringLiteral("2025-01-06"), 2}));
    ASSERT_TRUE(second && second->isOk());
    EXPECT_EQ(second->value().records.size(), 20);
    EXPECT_EQ(second->value().pageNumber, 2);
    EXPECT_TRUE(second->value().hasNextPage);

    const auto sample = test::runTask(prices->getBhavCopySampleRows());
    ASSERT_TRUE(sample && sample->isOk());
    EXPECT_EQ(sample->value().size(), 2);

    // Quotes around nothing count as no exchange. The day is missing too, but the exchange is what
    // the user is told about.
    ImportBhavCopyParams blank{QStringLiteral("''"), QString(), QStringLiteral("x.csv"), std::nullopt, QByteArray("a")};
    EXPECT_EQ(test::runTask(prices->importBhavCopy(blank))->failure().message(),
              QStringLiteral("Please select an exchange."));
}

// A price file's import whose answer, and the look-up of its outcome, were lost after the server
// applied it: Import pressed again on the same page asks under the same key, and the import told
// is the earlier press's; a file chosen afresh is a new import.
TEST_F(SettlementSandboxTest, AnImportPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    std::shared_ptr<SettlementProgressBloc> page = engine.registry().get<SettlementProgressBloc>();
    ActingForm panel; // the import panel Import is pressed on
    // The state that tells the press's result, the first after its import began.
    const auto import = [&] {
        // told is set once, by the first state after the import began that is no longer loading.
        // Without began, a change that came before the import started could be taken for its
        // result.
        bool began = false;
        std::optional<SettlementProgressState> told;
        const QMetaObject::Connection watching = QObject::connect(page.get(), &StateHolder::stateChanged, [&] {
            const SettlementProgressState& s = page->state();
            began = began || s.loadingKind == SettlementProgressLoadingKind::manualImport;
            if (began && !told && s.status != LoadStatus::loading)
                told = s;
        });
        {
            const ActingForm::Scope pressed(panel);
            page->add(ImportFileEvent{QStringLiteral("NSE"), periodDay(), QStringLiteral("nse.csv"), std::nullopt,
                                      QByteArray("RELIANCE,NSE,2900.5,1,1,1,1\n")});
        }
        EXPECT_TRUE(waitUntil([&] { return told.has_value(); }));
        // The watcher refers to began and told on this call's stack, so it must be cut before the
        // function returns.
        QObject::disconnect(watching);
        // If the wait ran out, the present state is returned, so the caller's own checks can still
        // report.
        return told.value_or(page->state());
    };
    const QString path = QStringLiteral("/api/v1/admin/bhavcopy/import");
    proxy.dropAnswers(QStringLiteral("POST"), path);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_EQ(import().status, LoadStatus::failure);
    proxy.clearDrops();

    const SettlementProgressState again = import();
    ASSERT_TRUE(again.importResult.has_value()) << again.errorMessage.value_or("").toStdString();
    EXPECT_TRUE(again.byEarlierPress) << "told as a new import";
    // Marks the form as changed, so the next press is a new action with a new key even though the
    // bytes sent are the same.
    panel.changed(); // another file chosen
    const SettlementProgressState next = import();
    ASSERT_TRUE(next.importResult.has_value());
    EXPECT_FALSE(next.byEarlierPress);
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    EXPECT_NE(sent[2].header(QStringLiteral("idempotency-key")), sent[0].header(QStringLiteral("idempotency-key")));
}

// The task's result; the sandbox answers well within the limit.
template <class T>
T sharingRun(QCoro::Task<T> task) {
    return test::runTask(std::move(task)).value();
}

TEST_F(SettlementSandboxTest, ThirdPartyAssignedThenItsShareChangedAndRangeRefused) {
    ServiceRegistry& sl = engine.registry();
    auto create = sl.get<CreateRootIntroducer>();
    auto assign = sl.get<AssignRootMasterIntroducer>();
    auto update = sl.get<UpdateRootMasterIntroducer>();
    // The name and the username are trimmed on the way, but the password is not altered: its inner
    // space arrives as typed.
    CreateRootIntroducerParams fresh{QStringLiteral(" tpsand "), QStringLiteral("pw 1"), QStringLiteral(" Sand TP ")};
    const Result<RootIntroducer> created = sharingRun((*create)(fresh));
    ASSERT_TRUE(created.isOk()) << created.failure().message().toStdString();
    EXPECT_EQ(created.value().listLabel(), QStringLiteral("Sand TP"));
    EXPECT_TRUE(created.value().isRootIntroducer());
    const QJsonObject sent = server().captured().last().json();
    EXPECT_EQ(sent.value("password").toString(), QStringLiteral("pw 1"));
    EXPECT_EQ(sent.value("username").toString(), QStringLiteral("tpsand"));
    EXPECT_EQ(sharingRun((*create)(fresh)).failure().message(), QStringLiteral("Username already exists."));

    const DecimalAmount share = *DecimalAmount::fromText(u"12.5");
    // Assigning goes out as PUT and changing the share as PATCH; 12.5 is set first and 20 replaces
    // it, which is the share listed at the end.
    const AssignRootMasterIntroducerParams tie{7001, created.value().id, share};
    EXPECT_EQ(sharingRun((*assign)(tie)).value(), QStringLiteral("Root master introducer assigned."));
    EXPECT_EQ(server().captured().last().method, QStringLiteral("PUT"));
    const UpdateRootMasterIntroducerParams change{7001, *DecimalAmount::fromText(u"20")};
    EXPECT_TRUE(sharingRun((*update)(change)).isOk());
    EXPECT_EQ(server().captured().last().method, QStringLiteral("PATCH"));
    EXPECT_EQ(server().captured().last().json(), (QJsonObject{{"share_pct", 20}}));
    // Just over the limit of 100. The refusal must leave the share at 20 and the count of writes
    // at 2.
    const UpdateRootMasterIntroducerParams tooMuch{7001, *DecimalAmount::fromText(u"100.5")};
    EXPECT_EQ(sharingRun((*update)(tooMuch)).failure().message(),
              QStringLiteral("share_pct must be between 0 and 100."));

    const Result<QList<RootIntroducer>> users = sharingRun((*sl.get<GetRootIntroducers>())(NoParams{}));
    ASSERT_TRUE(users.isOk());
    const RootIntroducer& first = users.value().first();
    EXPECT_EQ(first.id, created.value().id);
    ASSERT_EQ(first.introducedMasters.size(), 1);
    EXPECT_EQ(first.introducedMasters.first().rootMasterUsername, QStringLiteral("rootmaster1"));
    EXPECT_EQ(first.introducedMasters.first().sharePct, *DecimalAmount::fromText(u"20"));
    EXPECT_EQ(sandbox::masterSharingWrites(server()), 2);
}

// Assign master's Update over two rows, one answer and the look-up of its outcome lost after the
// server saved it: Update pressed again in the same dialog sends only the rows the first press did
// not get an answer for, the lost one under its first key, and tells the rows the first press saved
// as that press's; none is set a second time.
TEST_F(SettlementSandboxTest, AnAssignmentPressedAgainAfterAnOutcomeNotKnownSendsOnlyWhatWasNotDone) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    // No ActingForm is made by hand in this test: the presses are clicks on the dialog's own
    // button, and the watch is installed before the first dialog opens.
    installActingFormWatch();
    ServiceRegistry& sl = engine.registry();
    const MasterSharingWriters writers{sl.get<AssignRootMasterIntroducer>(), sl.get<UpdateRootMasterIntroducer>(),
                                       sl.get<CreateRootIntroducer>()};
    // Introducer One brought in both root masters.
    ASSERT_TRUE(sharingRun((*writers.assign)({7001, 7100, DecimalAmount::fromInteger(5)})).isOk());
    // first and second follow the order of the rows in the dialog, where 7002 stands above 7001,
    // not the order of the ids.
    const QString first = QStringLiteral("/api/v1/root-masters/7002/introducer");
    const QString second = QStringLiteral("/api/v1/root-masters/7001/introducer");
    struct Case {
        const char* name;
        QString lostPath;
        int writesOnFirst; // what the server saved on the first press
        QString againTold;
        qsizetype firstRowSent; // the first row's requests over both presses
    };
    // Rows are sent one after another, and an unknown outcome ends the press. With the second
    // answer lost, both rows are saved, and the next press repeats just 7001, so 7002 is sent
    // once. With the first lost, 7001 is not reached and one write is made; the next press repeats
    // 7002 and then saves 7001, so 7002 is sent twice in all.
    const Case cases[] = {
        {"the second row's answer lost", second, 2,
         QStringLiteral("Your earlier press saved these master assignments."), 1},
        {"the first row's answer lost", first, 1,
         QStringLiteral("2 master assignments saved. Your earlier press saved the assignment of rootmaster2 (M)."), 2},
    };
    int share = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = test::makeWindow({900, 700});
        // onSaved has to be given before the dialog exists, so it shares a pointer that is filled
        // in after show. The pointer turns null by itself if the dialog is destroyed.
        auto shown = std::make_shared<QPointer<AssignMasterDialog>>();
        std::optional<QString> saved; // the dialog's words when it asked the page to show the saves
        AssignMasterDialog::Fields fields;
        fields.introducerId = QStringLiteral("7100");
        fields.introducerName = QStringLiteral("Introducer One");
        fields.users = {{"7001", "rootmaster1 (M)"}, {"7002", "rootmaster2 (M)"}};
        // Shares of their own each round, so no answer kept from the round before is this one's.
        ++share;
        fields.existingMasters = {{"7002", "rootmaster2 (M)", DecimalAmount::fromInteger(share)},
                                  {"7001", "rootmaster1 (M)", DecimalAmount::fromInteger(share)}};
        fields.onSaved = [shown, &saved] {
            if (*shown)
                saved = (*shown)->lastNotice();
        };
        AssignMasterDialog::show(window.get(), std::move(fields), writers);
        *shown = window->findChild<AssignMasterDialog*>();
        ASSERT_FALSE(shown->isNull());
        auto* update = (*shown)->findChild<QPushButton*>(QStringLiteral("assignMasterUpdate"));
        ASSERT_NE(update, nullptr);
        // Writes add up over the rounds, so each round is measured from here, while the captured
        // requests are cleared to count this round's alone.
        const int before = sandbox::masterSharingWrites(server());
        server().clearCaptured();
        proxy.dropAnswers(QStringLiteral("PATCH"), c.lostPath);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        QTest::mouseClick(update, Qt::LeftButton);
        // The button also reads Update before the click takes effect, so a notice is awaited with
        // it.
        ASSERT_TRUE(waitUntil([&] { return update->text() == u"Update" && !(*shown)->lastNotice().isEmpty(); }));
        EXPECT_TRUE((*shown)->lastNotice().contains(u"not known")) << (*shown)->lastNotice().toStdString();
        EXPECT_EQ(sandbox::masterSharingWrites(server()), before + c.writesOnFirst);
        proxy.clearDrops();

        // The first press may already have called onSaved for a row it saved; clearing this makes
        // the wait end on the second press.
        saved.reset();
        QTest::mouseClick(update, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(*saved, c.againTold);
        // Two rows make two writes, however they fall over the presses: 2 and 0 in the first
        // round, 1 and 1 in the second.
        EXPECT_EQ(sandbox::masterSharingWrites(server()), before + 2) << "a row was set a second time";
        EXPECT_EQ(server().captured(first).size(), c.firstRowSent);
        const QList<sandbox::SandboxRequest> lost = server().captured(c.lostPath);
        ASSERT_EQ(lost.size(), 2);
        EXPECT_EQ(lost[0].header(QStringLiteral("idempotency-key")), lost[1].header(QStringLiteral("idempotency-key")));
        // Closed while saved still exists, since onSaved refers to it.
        CommonDialog::closeAll(window.get());
    }
    endRequestsInFlight();
}

TEST_F(SettlementSandboxTest, BooksAreRecognizedOncePerPeriodAndRootMaster) {
    ServiceRegistry& sl = engine.registry();
    auto recognize = sl.get<RecognizeSettlementBooks>();
    const Result<QList<SettlementPeriod>> periods = sharingRun((*sl.get<GetSettlementPeriodsUseCase>())(NoParams{}));
    ASSERT_TRUE(periods.isOk());
    // Becomes the highest id among the closed periods; 0 means none was found and stops the test
    // below.
    qint64 closed = 0;
    for (const SettlementPeriod& p : periods.value()) {
        if (p.status == u"CLOSED")
            closed = std::max(closed, p.settlementPeriodId);
    }
    ASSERT_GT(closed, 0);
    // The remark is trimmed before it is sent. The 3 names one root master, and a second
    // recognition for the same period and root master is refused.
    const RecognizeSettlementBooksParams one{closed, QStringLiteral(" recognize "), 3};
    EXPECT_EQ(sharingRun((*recognize)(one)).value(), QStringLiteral("Settlement cash books recognized."));
    EXPECT_EQ(server().captured().last().json().value("remark").toString(), QStringLiteral("recognize"));
    EXPECT_EQ(sharingRun((*recognize)(one)).failure().message(),
              QStringLiteral("Settlement books already recognized for this period."));
    // Without a root master the request covers them all, and it still succeeds though one of them
    // is already recognized.
    const RecognizeSettlementBooksParams all{closed, QStringLiteral("all"), std::nullopt};
    EXPECT_TRUE(sharingRun((*recognize)(all)).isOk());
    const RecognizeSettlementBooksParams another{closed, QStringLiteral("again"), 7001};
    EXPECT_FALSE(sharingRun((*recognize)(another)).isOk()) << "a root master outside the administrator's tree";
}

// Every root master's figures, paged as asked, with totals; a filter gives one root master.
TEST_F(SettlementSandboxTest, RootSummariesArePagedWithTheirFiguresAndTotals) {
    // Every root master is the super administrator's to read; the seed's two root masters beside
    // the demo master stand in no administrator's tree.
    signIn(QStringLiteral("superadmin"));
    // The latest closed week was settled with the client's round trip: its bill books to the
    // demo master, its root master.
    const QList<sandbox::SettlementDeskPeriod> periods = sandbox::settlementDeskPeriods(server());
    // The last period is the open one, so size() - 2 is the latest closed. The seed gets one
    // client and so gives one bill.
    const QList<sandbox::LedgerBill> bills =
        sandbox::ledgerSeedSettledPeriod(server(), periods.at(periods.size() - 2).id,
                                         {sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id});
    ASSERT_EQ(bills.size(), 1);
    auto read = engine.registry().get<GetSettlementRootSummaries>();
    // Page 1 with two rows to a page: of three root masters, two are here and one is left for page
    // 2.
    const Result<SettlementRootSummaryPage> first =
        sharingRun((*read)(GetSettlementRootSummariesParams{QString(), std::nullopt, 1, 2}));
    ASSERT_TRUE(first.isOk()) << first.failure().message().toStdString();
    ASSERT_EQ(first.value().rows.size(), 2);
    EXPECT_TRUE(first.value().hasNextPage);
    EXPECT_EQ(first.value().totalRecordCount, 3);
    const SettlementRootSummaryModel& master = first.value().rows.first();
    EXPECT_EQ(master.rootMasterProfileId, 3);
    EXPECT_EQ(master.username, QStringLiteral("master"));
    // Amounts are compared as text with four decimals, so an equal value held with another scale
    // still matches.
    EXPECT_EQ(master.bookAmount.toFixed(4), bills.first().net().toFixed(4));
    // 2500 collected less 1500 paid leaves the balance of 1000.
    EXPECT_EQ(master.collected.toFixed(4), QStringLiteral("2500.0000"));
    EXPECT_EQ(master.paid.toFixed(4), QStringLiteral("1500.0000"));
    EXPECT_EQ(master.currentBalance.toFixed(4), QStringLiteral("1000.0000"));
    EXPECT_EQ(first.value().totals.net.toFixed(4), QStringLiteral("1000.0000"));
    const Result<SettlementRootSummaryPage> second =
        sharingRun((*read)(GetSettlementRootSummariesParams{QString(), std::nullopt, 2, 2}));
    ASSERT_TRUE(second.isOk());
    ASSERT_EQ(second.value().rows.size(), 1);
    EXPECT_FALSE(second.value().hasNextPage);
    EXPECT_EQ(second.value().rows.first().username, QStringLiteral("rootmaster2"));
    // The filter names 7001, so one row comes back although the page has room for 50. It is listed
    // with a book amount of zero, not left out.
    const Result<SettlementRootSummaryPage> one =
        sharingRun((*read)(GetSettlementRootSummariesParams{QString(), 7001, 1, 50}));
    ASSERT_TRUE(one.isOk());
    ASSERT_EQ(one.value().rows.size(), 1);
    EXPECT_EQ(one.value().rows.first().bookAmount.toFixed(4), QStringLiteral("0.0000")) << "nothing settled below it";
}

} // namespace
} // namespace brakenvale
