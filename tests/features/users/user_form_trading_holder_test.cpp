// The trading steps' holder: catalogue reads, group choices, the brokerage save and imports.
#include "tests/features/users/user_form_trading_test_support.h"

#include "core/network/acting_form.h"

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

// ---- the holder over fakes ---------------------------------------------------------------

TEST(UserFormTradingHolderTest, TheFirstLoadSelectsEverySelectableExchangeWithItsDefaultGroups) {
    UserFormState start = tradingState(QStringLiteral("Client"), QStringLiteral("Exchange Allow"));
    // The list is emptied so that a non-empty one, which the wait below looks for, can only come
    // from the load.
    start.exchangeAllowItems.clear();
    TradingHarness h(start);
    h.bloc->add(LoadExchangeAllowDataEvent{false});
    ASSERT_TRUE(waitUntil([&] { return !h.state().exchangeAllowItems.isEmpty(); }));
    EXPECT_EQ(h.state().selectedExchanges, (TextSet{"1", "2", "9"}));
    EXPECT_EQ(h.state().exchangeGroups.value("1"), QStringList{"A"});
    EXPECT_EQ(h.state().exchangeGroups.value("2"), QStringList{"C"});
    // Exchange 9 is selected but gets no entry in the group map, so code reading the groups of a
    // selected exchange must cope with a missing key.
    EXPECT_FALSE(h.state().exchangeGroups.contains("9"));
    // The selection is {1, 2, 9} but the limits are {1, 2}: exchange 9 is left out here as well.
    EXPECT_EQ(h.state().selectedTradeLimits, (TextSet{"1", "2"})) << "trade limits follow the allowed exchanges";
    // The load also writes the choice to the cache, under a key that ends with the draft's id.
    EXPECT_TRUE(h.box.contains(QStringLiteral("create_user_allowed_exchanges_d1")));
}

// A catalogue that a Master's start cannot read says why in words that outlast the rest of the
// start (its later copies of the state), with no word of the catalogues read whole; a later read
// that ends whole takes them away.
TEST(UserFormTradingHolderTest, AStartsFailedCatalogueReadIsToldUntilAReadEndsWhole) {
    using Fail = std::function<void(UserFormFakes&)>;
    // The good answer for the exchange settings, used both as the default of a start and as the
    // mended answer for the second read.
    const QList<ExchangeSettingOption> options{{1, QStringLiteral("NSE")}};
    const struct {
        const char* name;
        UserFormLoad load;
        Fail fail;
        // Empty when the case has no second read; the loop then stops after checking the message.
        std::optional<UserFormEvent> readAgain; // after the server mends
        QString told;
    } cases[] = {
        {"trigger definitions", UserFormLoad::triggerDefinitions,
         [](UserFormFakes& f) { f.triggerDefinitionsFailure = ServerFailure(QStringLiteral("Triggers are resting.")); },
         LoadAdminTriggerDefinitionsEvent{QStringLiteral("MASTER"), true}, QStringLiteral("Triggers are resting.")},
        {"exchange setting options", UserFormLoad::exchangeSettingOptions,
         [](UserFormFakes& f) {
             // The fake holds a callable, so this one answers with a failure, while the next case
             // sets it to null and expects the general message instead of a server's words.
             f.exchangeSettingsAnswer = [] { return ServerFailure(QStringLiteral("Settings are resting.")); };
         },
         LoadExchangeSettingOptionsEvent{}, QStringLiteral("Settings are resting.")},
        {"no exchange settings to read", UserFormLoad::exchangeSettingOptions,
         [](UserFormFakes& f) { f.exchangeSettingsAnswer = nullptr; }, std::nullopt,
         QStringLiteral("Failed to Load exchange settings.")},
        {"parent limits", UserFormLoad::parentLimits,
         [](UserFormFakes& f) { f.parentLimitsFailure = ServerFailure(QStringLiteral("Limits are resting.")); },
         LoadParentConstraintsEvent{}, QStringLiteral("Limits are resting.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TradingHarness h(UserFormState{}, [&](TradingHarness& t) {
            // The good answer must be set before c.fail runs. In the other order it would
            // overwrite the failure of the two exchange setting cases, and their start would have
            // nothing to report.
            t.fakes.exchangeSettingsAnswer = [options] { return options; };
            c.fail(t.fakes);
        });
        InitializeFormEvent start{false, QStringLiteral("Master")};
        start.parentRole = QStringLiteral("MASTER");
        // The parent's id shows up in the log entries below, allowOptions(7) and parentLimits(7),
        // which proves that the reads were made for the parent.
        start.parentUserId = QStringLiteral("7");
        h.bloc->add(start);
        ASSERT_TRUE(waitUntil([&] { return h.fakes.log.contains(QStringLiteral("allowOptions(7)")); }))
            << h.fakes.log.join(u' ').toStdString();
        // One logged read does not mean that the start is over. The pause lets the remaining reads
        // and state copies land, so the check below sees what survives them.
        h.settle();
        EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("parentLimits(7)")));
        // The whole map is compared, so a problem reported for a read that succeeded fails the
        // test just as a missing one does.
        EXPECT_EQ(h.state().loadProblems, (QMap<UserFormLoad, QString>{{c.load, c.told}}));
        if (!c.readAgain)
            continue;
        // The failures are lifted whichever case is running, but a single event follows. The
        // problem must therefore go away through that one read and not through a new start.
        h.fakes.triggerDefinitionsFailure.reset();
        h.fakes.parentLimitsFailure.reset();
        h.fakes.exchangeSettingsAnswer = [options] { return options; };
        h.bloc->add(*c.readAgain);
        ASSERT_TRUE(waitUntil([&] { return h.state().loadProblems.isEmpty(); }))
            << h.state().loadProblem(c.load).value_or(QString()).toStdString();
    }
}

// Exchange 1 starts with group A. A Client holds one group, so choosing {A, B} leaves the newcomer
// B, and choosing nothing leaves A. A Master's default stays whatever is chosen, so choosing {B}
// gives {A, B}.
TEST(UserFormTradingHolderTest, GroupChoicesReplaceAClientsGroupAndKeepAMastersDefaults) {
    struct Row {
        const char* kind;
        QStringList chosen;
        QStringList kept;
    } rows[] = {
        {"Client", {"A", "B"}, {"B"}},
        {"Client", {}, {"A"}}, // an allowed exchange is never left without a group
        {"Master", {"B"}, {"A", "B"}},
    };
    for (const Row& row : rows) {
        UserFormState start = tradingState(QLatin1String(row.kind), QStringLiteral("Exchange Allow"));
        start.selectedExchanges = {QStringLiteral("1")};
        start.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A")});
        TradingHarness h(start);
        // The event names the exchange, NSE, while the state keeps groups by exchange id, here 1.
        // The holder has to translate between the two.
        h.bloc->add(UpdateExchangeGroupEvent{QStringLiteral("NSE"), row.chosen});
        h.settle();
        EXPECT_EQ(h.state().exchangeGroups.value("1"), row.kept)
            << row.kind << " " << row.chosen.join(',').toStdString();
    }
}

// The catalogue says USSTOCKS and the event says USSTOCK; the holder must still find exchange 5
// and select it with its group U. A plain comparison of the names would leave the selection empty.
TEST(UserFormTradingHolderTest, ExchangesMatchByTheReducedNameWithATrailingS) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    start.exchangeAllowItems.append(tradingItem("5", "USSTOCKS", {{"51", "U", true}}));
    TradingHarness h(start);
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("USSTOCK"), true});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, TextSet{"5"});
    EXPECT_EQ(h.state().exchangeGroups.value("5"), QStringList{"U"});
    // Deselecting MCX, which was not selected, must change nothing, and selecting BINARY adds id
    // 9. Both events are added without a wait between them, so the second must build on the state
    // the first one left, with 5 still in it.
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("MCX"), false});
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("BINARY"), true});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, (TextSet{"5", "9"}));
}

// With exchange 9 alone selected, the save swaps the step titles for the shorter binary-only list.
// The step must then be found by its title in the new list, as an index from the old list could
// point to a different step.
TEST(UserFormTradingHolderTest, ABinaryOnlySelectionJumpsToTheTriggerStepAfterItsSave) {
    UserFormState start = tradingState(QStringLiteral("Client"), QStringLiteral("Exchange Allow"));
    start.selectedExchanges = {QStringLiteral("9")};
    TradingHarness h(start);
    h.bloc->add(NextStepEvent{});
    // The wait also ends on an error, so a failed save shows up at the next check instead of as a
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return h.state().currentStep != start.currentStep || h.state().error; }));
    EXPECT_FALSE(h.state().error);
    // The section is saved exactly once, for draft d1, before the jump.
    EXPECT_EQ(h.fakes.log.filter("exchange_allow"), QStringList{"exchange_allow(d1)"});
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Trigger Settings"));
    EXPECT_EQ(h.state().stepTitles, UserFormState::binaryOnlyStepTitlesFor(QStringLiteral("Client")));
}

TEST(UserFormTradingHolderTest, TheCacheRestoresTheAllowedExchangesOfItsDraftOnly) {
    // This state is never given to the harness. It only supplies what gets encoded into the cache
    // entry, so a selection of exchange 2 later on must have come from the cache.
    UserFormState cached = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    cached.selectedExchanges = {QStringLiteral("2")};
    cached.exchangeGroups.insert(QStringLiteral("2"), {QStringLiteral("C")});
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    TradingHarness h(start);
    // The entry is filed under the id of draft d1 and must be in the box before the restore event
    // is added, because the restore reads it from there.
    h.box.insert(UserFormExchangeCacheCodec::key(QStringLiteral("d1")), UserFormExchangeCacheCodec::encode(cached));
    h.bloc->add(RestoreAllowedExchangesEvent{});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, TextSet{"2"});
    // Restoring goes beyond the selection: id 2 is resolved to its name MCX in the confirmed list,
    // and the exchange setting table gets an MCX entry too.
    ASSERT_EQ(h.state().confirmedAllowedExchanges.size(), 1);
    EXPECT_EQ(h.state().confirmedAllowedExchanges.first().exchangeName, QStringLiteral("MCX"));
    EXPECT_TRUE(h.state().exchangeSettingTableData.contains(QStringLiteral("MCX")));
}

// A Master's NSE with brokerage applied exchange-wide, on the brokerage step.
UserFormState tradingBrokerageState() {
    // The trade setting carries 10 and the row carries 20. The two differ on purpose, so a test
    // can tell whether a save sent the row's amount or the loaded default.
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    s.selectedExchanges = {QStringLiteral("1")};
    s.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A")});
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.brokerageType = QStringLiteral("TURNOVER");
    nse.brokerageTurnover = QStringLiteral("10");
    s.brokerageTradeSettings = {nse};
    s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QStringLiteral("Turnover Wise"),
                                                                QStringLiteral("20"), QStringLiteral("0")});
    s.appliedBrokerageExchanges = {QStringLiteral("NSE")};
    // The applied exchanges are held twice, as one set and split by view mode. A state built by
    // hand has to fill both in agreement.
    TextSetMap byMode;
    byMode.insert(QStringLiteral("Turnover Wise"), TextSet{"NSE"});
    s.appliedBrokerageExchangesByViewMode = byMode;
    return s;
}

// NSE's trade settings as an equity exchange, with its brokerage per crore.
TradeSetting equityNse() {
    // The amounts 30 and 60 act as floors: the equity test below expects them to be saved for a
    // row that nobody touched.
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.marketKind = QStringLiteral("EQUITY");
    nse.intradayBrokerageTurnover = QStringLiteral("30");
    nse.cfBrokerageTurnover = QStringLiteral("60");
    return nse;
}

// A Master on the equity step with NSE, an equity exchange, allowed.
UserFormState equityMasterState() {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Equity Setting"));
    // This replaces the whole catalogue, so NSE is the one exchange on offer and no other market
    // kind can influence the step.
    s.exchangeAllowItems = {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")};
    s.selectedExchanges = {QStringLiteral("1")};
    return s;
}

// A save takes time, and the state it writes at its end must not be built from a copy taken at its
// start. Otherwise the amount typed in between would vanish.
TEST(UserFormTradingHolderTest, AmountsTypedDuringASlowBrokerageSaveAreKept) {
    UserFormState start = tradingBrokerageState();
    // The symbols are already loaded, so the save waits on the draft alone.
    TradeSetting symbol = start.brokerageTradeSettings.first();
    // The symbol is a copy of the exchange's own setting; the symbol id is what sets it apart.
    symbol.symbolId = 501;
    start.brokerageTradeSymbolSettings.insert(QStringLiteral("NSE"), {symbol});
    TradingHarness h(start);
    // The delay holds the section save open long enough for an event to arrive in the middle of
    // it.
    h.sectionDelayMs = 150;
    h.bloc->add(NextStepEvent{});
    // Both parts matter: the saving flag shows that the save is running, and the recorded request
    // shows that its payload is already fixed before the new amount is typed.
    ASSERT_TRUE(waitUntil([&] { return h.state().isSavingSection && !h.sent.isEmpty(); }));
    h.bloc->add(
        UpdateExchangeBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("turnover"), QStringLiteral("35")});
    // The flag falls when the save ends, whether it worked or not, so the error is checked right
    // after.
    ASSERT_TRUE(waitUntil([&] { return !h.state().isSavingSection; }));
    EXPECT_FALSE(h.state().error) << h.state().error.value_or(QString()).toStdString();
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Equity Setting"));
    // MCX is not part of the save at all; its typed 35 has to live through the state changes that
    // end the save and move to the next step.
    EXPECT_EQ(h.state().brokerageData.value("MCX").turnoverWise, QStringLiteral("35"));
    const QJsonArray exchanges =
        h.sent.value("brokerage_settings").value(u"payload").toObject().value(u"exchanges").toArray();
    // NSE is the single exchange sent, with 20 from its row. Neither the default of 10 nor the
    // late 35 may appear in the payload.
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(exchanges[0].toObject().value(u"brokerage_per_cr").toInt(), 20);
    EXPECT_EQ(exchanges[0].toObject().value(u"symbols").toArray().size(), 1) << "the Master's symbols ride along";
}

// The symbols are not in the state here, so Next has to read them before it can save. When that
// read fails, the save must be given up, the step kept and the reader's message shown unchanged.
TEST(UserFormTradingHolderTest, AFailedSymbolReadStopsAMastersBrokerageSave) {
    TradingHarness h(tradingBrokerageState(), [](TradingHarness& t) {
        t.trading.getAllTradeSettingsSymbols = [](int,
                                                  std::function<bool()>) -> QCoro::Task<Result<QList<TradeSetting>>> {
            co_return Failure(ServerFailure(QStringLiteral("Symbols page 3 failed")));
        };
    });
    h.bloc->add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return h.state().error.has_value(); }));
    EXPECT_EQ(*h.state().error, QStringLiteral("Symbols page 3 failed"));
    // The saving flag must be released on this path too, or the form would stay busy with no save
    // under way.
    EXPECT_FALSE(h.state().isSavingSection);
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Brokerage Setting"));
    EXPECT_TRUE(h.sent.isEmpty()) << "nothing is saved with part of an exchange";
}

// A step that reads, or saves one section, before it writes the next sends each of them as a press
// of the form its Next was pressed in: a press again there after an outcome not known asks again
// under the first keys.
TEST(UserFormTradingHolderTest, EverySectionAStepWritesAfterAWaitIsAPressOfItsForm) {
    const TradeSetting nse = equityNse();
    UserFormState equity = equityMasterState();
    // With an interest, equity writes its trade settings after its brokerage.
    equity.equityExchangeData.insert(
        QStringLiteral("NSE"),
        EquitySettingValues{QStringLiteral("35"), QStringLiteral("70"), QStringLiteral("12"), QStringLiteral("3")});
    equity.appliedEquityExchanges.insert(QStringLiteral("NSE"));
    const struct {
        const char* name;
        UserFormState start;
        QStringList sections; // in the order they are written
    } cases[] = {
        {"a Master's brokerage, after its symbols are read", tradingBrokerageState(), {"brokerage_settings"}},
        {"equity's trade settings, after its brokerage", equity, {"brokerage_settings", "trade_settings"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TradingHarness h(c.start, [&](TradingHarness& t) {
            t.trading.getAllTradeSettingsSymbols =
                [](int, std::function<bool()>) -> QCoro::Task<Result<QList<TradeSetting>>> {
                // The pause makes the read really suspend. An answer that came at once could let
                // the save run inside the original press, and the case would prove nothing.
                co_await UserFormFakes::pause(5);
                TradeSetting symbol;
                symbol.exchange = QStringLiteral("NSE");
                symbol.exchangeId = 1;
                symbol.symbolId = 501;
                co_return QList<TradeSetting>{symbol};
            };
            // The same row is returned whatever page is asked for.
            t.fakes.tradeSettingsPage = [nse](int) -> Result<QList<TradeSetting>> { return QList<TradeSetting>{nse}; };
        });
        // A delay on the section save makes equity's second section go out after a wait as well.
        h.sectionDelayMs = 5;
        const QString title = currentStepTitle(h.state());
        ActingForm pressedIn;
        {
            // The scope covers just the add call and is gone before the delayed sections are
            // written. They can only belong to this form if the holder carried it along from the
            // press.
            const ActingForm::Scope pressed(pressedIn);
            h.bloc->add(NextStepEvent{});
        }
        // Leaving the step means that the last section has been written, so the recorded forms can
        // be compared from here on.
        ASSERT_TRUE(waitUntil([&] { return h.state().error.has_value() || currentStepTitle(h.state()) != title; }));
        ASSERT_FALSE(h.state().error) << h.state().error->toStdString();
        for (const QString& section : c.sections) {
            SCOPED_TRACE(section.toStdString());
            ASSERT_TRUE(h.sentFrom.contains(section));
            // Locking both handles compares identity: the section must have been sent from this
            // very form, not from another one that looks the same.
            EXPECT_EQ(h.sentFrom.value(section).lock(), pressedIn.weak().lock());
        }
    }
}

// Four paths are tried: a real CSV file, the same content named .txt, a .csv name with no file
// behind it, and an empty path. Only the first may reach the importer.
TEST(UserFormTradingHolderTest, OnlyAnExistingCsvFileIsImported) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("spread.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("symbol_id,spread_pct\n501,0.5\n");
    // Closing writes the buffered text to disk; the copy made below would otherwise risk being
    // empty.
    file.close();
    const QString text = dir.filePath(QStringLiteral("spread.txt"));
    // The content is identical, so the extension is the one thing that can get this file refused.
    QFile::copy(csv, text);
    struct Row {
        QString path;
        bool imported;
    } rows[] = {{csv, true}, {text, false}, {dir.filePath(QStringLiteral("gone.csv")), false}, {QString(), false}};
    for (const Row& row : rows) {
        UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Spread Setting"));
        start.spreadSettingFiles.insert(QStringLiteral("NSE"), row.path);
        // Declared before the harness because the fake importer appends to it by reference and
        // must not outlive it.
        QStringList calls;
        TradingHarness h(start, [&](TradingHarness& t) {
            t.trading.importDraftSpreadCsv = [&](QString draft, QString exchange,
                                                 QString path) -> QCoro::Task<Result<SpreadSettingsImportResult>> {
                calls << QStringLiteral("%1,%2,%3").arg(draft, exchange, path);
                UserCreateDraft saved;
                saved.id = draft;
                // The count of 1 returned here is what the success message repeats, with "symbol"
                // in the singular. The edit import below returns 2 and gets the plural.
                co_return SpreadSettingsImportResult{saved, 1};
            };
        });
        UserFormBloc& bloc = *h.bloc;
        bloc.add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
        // An import that works and one that is refused end differently, so the wait accepts either
        // and the branches below tell them apart.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().error || bloc.state().importedSpreadExchanges.size() == 1; }));
        if (row.imported) {
            EXPECT_EQ(calls, QStringList{QStringLiteral("d1,NSE,") + csv});
            EXPECT_FALSE(bloc.state().error);
            EXPECT_EQ(bloc.state().spreadImportSuccessMessage, QStringLiteral("Imported 1 symbol for NSE."));
            EXPECT_TRUE(bloc.state().draftPreview) << "the returned draft is taken over";
        } else {
            // The refusal has to come before the call: a bad path must not reach the importer even
            // once.
            EXPECT_TRUE(calls.isEmpty()) << row.path.toStdString();
            EXPECT_EQ(bloc.state().error, QStringLiteral("Please select a CSV file before importing."));
        }
    }
}

// Editing a Master, an import goes to the Master's spread settings, and Next writes the Master's
// rows back as its spread section: the rows are read again after the import, or the rows held
// since the wizard opened would overwrite what was just imported.
TEST(UserFormTradingHolderTest, AnEditImportReadsTheMastersSpreadRowsAgain) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("spread.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("symbol_id,spread_pct\n501,0.5\n502,1.25\n");
    file.close();
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Spread Setting"));
    start.isEditMode = true;
    // In edit mode the import goes by this profile id instead of a draft id, which is why 77 is
    // expected both in the import call and in the read that follows.
    start.userData = QVariantMap{{QStringLiteral("profile_id"), QStringLiteral("77")}};
    const SpreadSettingsSymbolPayload before{1, 501, 0.1};
    // The row held since the start has 0.1 for symbol 501. After the import it must read 0.5, and
    // a row for 502 must have joined it.
    start.spreadSettingSymbols = {before};
    start.spreadSettingFiles.insert(QStringLiteral("NSE"), csv);
    QStringList imports;
    TradingHarness h(start, [&](TradingHarness& t) {
        t.trading.importUserSpreadCsv = [&](QString user, QString exchange,
                                            QString path) -> QCoro::Task<Result<qint64>> {
            imports << QStringLiteral("%1,%2,%3").arg(user, exchange, path);
            co_return qint64(2);
        };
        UserDetailsForEdit reread;
        reread.sectionKeys = {QStringLiteral("spread_settings")};
        reread.details.sections.spreadSettings = {{1, 501, 0.5}, {1, 502, 1.25}};
        // The fake serves the rows as they stand after the import. They reach the state only if
        // the holder asks for the details again, since the importer itself returns nothing but a
        // count.
        t.fakes.editDetails = reread;
    });
    h.bloc->add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
    ASSERT_TRUE(waitUntil([&] { return h.state().error || !h.state().importedSpreadExchanges.isEmpty(); }));
    ASSERT_FALSE(h.state().error) << h.state().error->toStdString();
    EXPECT_EQ(imports, QStringList{QStringLiteral("77,NSE,") + csv});
    EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("editDetails(77)")));
    const SpreadSettingsSymbolPayload first{1, 501, 0.5}, second{1, 502, 1.25};
    // The full list is compared in order, so an old 0.1 row left beside the new ones would be
    // caught.
    EXPECT_EQ(h.state().spreadSettingSymbols, (QList<SpreadSettingsSymbolPayload>{first, second}));
    EXPECT_EQ(h.state().spreadImportSuccessMessage, QStringLiteral("Imported 2 symbols for NSE."));
}

// The loaded MCX default is 20 per lot and the parent's is 25, so the row shows 25. NSE loads 100
// per turnover, but the row already holds 130, which is higher and therefore stays.
TEST(UserFormTradingHolderTest, TradeDefaultsAreRaisedToTheParentsFloorAndTypedAmountsAboveItStay) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    start.selectedExchanges = {QStringLiteral("2"), QStringLiteral("1")};
    UserDetailsBrokerageSettingConstraint parent;
    parent.exchangeId = 2;
    parent.brokeragePerLot = 25;
    // The parent's constraints are keyed by the exchange id as text, matching the ids in
    // selectedExchanges, and not by the name that keys brokerageData.
    start.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), parent);
    start.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QString(),
                                                                    QStringLiteral("130"), QStringLiteral("0")});
    TradingHarness h(start, [](TradingHarness& t) {
        TradeSetting mcx;
        mcx.exchange = QStringLiteral("MCX");
        mcx.exchangeId = 2;
        mcx.brokerageType = QStringLiteral("LOT");
        mcx.brokerageLot = QStringLiteral("20");
        TradeSetting nse;
        nse.exchange = QStringLiteral("NSE");
        nse.exchangeId = 1;
        nse.brokerageType = QStringLiteral("TURNOVER");
        nse.brokerageTurnover = QStringLiteral("100");
        t.fakes.tradeSettings = {mcx, nse};
    });
    h.bloc->add(LoadBrokerageTradeDefaultsEvent{});
    // Both settings must have arrived before the rows are checked, since the loaded amounts are
    // what the floors are compared with.
    ASSERT_TRUE(waitUntil([&] { return h.state().brokerageTradeSettings.size() == 2; }));
    EXPECT_EQ(h.state().brokerageData.value("MCX").symbolWiseBrk, QStringLiteral("25")) << "the parent's floor";
    EXPECT_EQ(h.state().brokerageData.value("MCX").brokerageType, QStringLiteral("Lot Wise"));
    EXPECT_EQ(h.state().brokerageData.value("NSE").turnoverWise, QStringLiteral("130")) << "typed above the floor";
    EXPECT_FALSE(h.state().brokerageTradeSettingsHasNextPage) << "a short page is the last";
}

// With nothing but an equity exchange allowed, the brokerage step has nothing to save, so Next
// moves on without a request. The second half checks that applying values merges them into the
// row.
TEST(UserFormTradingHolderTest, EquityValuesFillOnlyWhatIsTypedAndAnEquityOnlyMasterSkipsBrokerage) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    start.exchangeAllowItems = {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")};
    start.selectedExchanges = {QStringLiteral("1")};
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.marketKind = QStringLiteral("EQUITY");
    start.brokerageTradeSettings = {nse};
    // Only the first value is filled in beforehand, so the merge below has something that it must
    // not wipe out.
    start.equityExchangeData.insert(QStringLiteral("NSE"), EquitySettingValues{QStringLiteral("30"), {}, {}, {}});
    TradingHarness h(start);
    h.bloc->add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return currentStepTitle(h.state()) == QStringLiteral("Equity Setting"); }));
    EXPECT_TRUE(h.sent.isEmpty()) << "equity brokerage goes with the equity step";

    // Ticking comes first, because the apply event names no exchange and has to work on the ticked
    // ones.
    h.bloc->add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    h.bloc->add(ApplyEquitySettingsEvent{EquitySettingValues{{}, QStringLiteral("40"), {}, QStringLiteral("3")}});
    ASSERT_TRUE(waitUntil([&] { return h.state().appliedEquityExchanges.contains(QStringLiteral("NSE")); }));
    // Blank values leave the row alone: {30, -, -, -} with {-, 40, -, 3} applied gives {30, 40, -,
    // 3}, and the third stays blank because neither side set it.
    EXPECT_EQ(h.state().equityExchangeData.value("NSE"),
              (EquitySettingValues{QStringLiteral("30"), QStringLiteral("40"), {}, QStringLiteral("3")}));
}

// Which allowed exchange trades equity comes from the trade settings: a Next pressed before they
// came reads them first and acts on what came, and a read that fails keeps the step and says why.
// A row left as it came goes with the floors it shows, as Apply would take it; only values typed
// into a row and not applied are refused.
TEST(UserFormTradingHolderTest, AnEquityNextBeforeTheTradeSettingsCameWaitsForThem) {
    const TradeSetting nse = equityNse();
    struct Case {
        const char* name;
        std::optional<EquitySettingValues> rowValues;
        bool applied;
        std::optional<Failure> readFailure;
        std::optional<QString> error; // none: the step is left
        // Cases that expect an error leave this at zeros, which the checks do not read, as nothing
        // is sent there.
        std::pair<int, int> saved;    // intraday and carry forward per crore, when left
    };
    const QList<Case> cases{
        {"left as it came", std::nullopt, false, std::nullopt, std::nullopt, {30, 60}},
        {"typed, not applied",
         EquitySettingValues{QStringLiteral("45"), {}, {}, {}},
         false,
         std::nullopt,
         QStringLiteral("You allowed NSE but did not apply equity settings. Please select it and press Apply."),
         {}},
        {"read failed",
         EquitySettingValues{QStringLiteral("35"), QStringLiteral("70"), {}, {}},
         true,
         Failure(ServerFailure(QStringLiteral("Trade settings are being updated."))),
         QStringLiteral("Trade settings are being updated."),
         {}},
        {"applied",
         EquitySettingValues{QStringLiteral("35"), QStringLiteral("70"), {}, {}},
         true,
         std::nullopt,
         std::nullopt,
         {35, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState start = equityMasterState();
        // Left out for the untouched case, so that the row has no entry at all, which differs from
        // an entry with blank values.
        if (c.rowValues)
            start.equityExchangeData.insert(QStringLiteral("NSE"), *c.rowValues);
        if (c.applied)
            start.appliedEquityExchanges.insert(QStringLiteral("NSE"));
        TradingHarness h(start);
        // The settings are answered here because the start state does not fill them in; Next has
        // to ask for them before it can judge the row.
        h.fakes.tradeSettingsPage = [&](int) -> Result<QList<TradeSetting>> {
            if (c.readFailure)
                return *c.readFailure;
            return QList<TradeSetting>{nse};
        };
        h.bloc->add(NextStepEvent{});
        // Next ends either with an error on the same step or on another step, and the wait accepts
        // both.
        ASSERT_TRUE(waitUntil([&] {
            return h.state().error.has_value() || currentStepTitle(h.state()) != QStringLiteral("Equity Setting");
        }));
        // The first page must have been asked for in every case, including the refused one: the
        // refusal has to rest on loaded settings.
        EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("tradeSettings(1)"))) << h.fakes.log.join(u' ').toStdString();
        EXPECT_EQ(h.state().error, c.error);
        // Navigation must be free again after success and after failure, otherwise a second press
        // of Next would be blocked.
        EXPECT_FALSE(isNavigationBusy(h.state()));
        if (c.error) {
            EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Equity Setting"));
            EXPECT_TRUE(h.sent.isEmpty()) << "nothing is saved";
        } else {
            const QJsonArray exchanges =
                h.sent.value("brokerage_settings").value(u"payload").toObject().value(u"exchanges").toArray();
            ASSERT_EQ(exchanges.size(), 1);
            const QJsonObject saved = exchanges[0].toObject();
            EXPECT_EQ(saved.value(u"exchange_id").toInt(), 1);
            // An untouched row saves the loaded 30 and 60, while the applied row saves its own 35
            // and 70.
            EXPECT_EQ(saved.value(u"intraday_per_cr").toInteger(), c.saved.first);
            EXPECT_EQ(saved.value(u"carry_forward_per_cr").toInteger(), c.saved.second);
            // In the untouched case the exchange was not applied at the start, so Next itself must
            // have marked it as such.
            EXPECT_TRUE(h.state().appliedEquityExchanges.contains(QStringLiteral("NSE")));
        }
    }
}

// A load may tick rows as long as the person has not chosen. After an untick, a further load of
// the same data must leave the row alone, so the holder has to remember that a choice was made.
TEST(UserFormTradingHolderTest, LoadsTickTheExchangesShowingBrokerageUntilThePersonTicksARow) {
    UserFormState start = tradingBrokerageState();
    // Cleared so that the tick awaited below can only come from the load.
    start.selectedBrokerageExchanges.clear();
    TradingHarness h(start, [&](TradingHarness& t) { t.fakes.tradeSettings = start.brokerageTradeSettings; });
    h.bloc->add(LoadBrokerageTradeDefaultsEvent{});
    ASSERT_TRUE(waitUntil([&] { return h.state().selectedBrokerageExchanges.contains(QStringLiteral("NSE")); }));
    h.bloc->add(UpdateBrokerageEvent{QStringLiteral("NSE"), false});
    h.bloc->add(LoadBrokerageTradeDefaultsEvent{});
    h.settle();
    // Two reads in the log prove that the second load really ran. Without this check, the empty
    // selection could simply mean that the load was skipped.
    EXPECT_EQ(h.fakes.log.filter("tradeSettings").size(), 2);
    EXPECT_TRUE(h.state().selectedBrokerageExchanges.isEmpty()) << "the person's choice stays";

    EXPECT_FALSE(h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE")))
        << "a master's unticked row loses its brokerage";

    // Its status toggle gives the applied brokerage back, and takes it away.
    h.bloc->add(ToggleBrokerageStatusEvent{QStringLiteral("NSE"), {}});
    ASSERT_TRUE(waitUntil([&] { return h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE")); }));
    // The event is the same as the one before it, so what it does depends on the current status:
    // it applied the brokerage then and removes it now.
    h.bloc->add(ToggleBrokerageStatusEvent{QStringLiteral("NSE"), {}});
    ASSERT_TRUE(waitUntil([&] { return !h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE")); }));
}

// Opening the brokerage step moves the view mode to one the parent allows, and, creating, the
// listed exchanges the person has not touched come applied with the loaded amounts.
TEST(UserFormTradingHolderTest, OpeningTheBrokerageStepTakesAModeTheParentAllowsAndAppliesUntouchedRows) {
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    // The exchange itself supports both ways of charging, with 10 by turnover and 4 per lot, so
    // the parent and the kind of user are what narrow the mode in the rows below.
    nse.brokerageType = QStringLiteral("BOTH");
    nse.brokerageTurnover = QStringLiteral("10");
    nse.brokerageLot = QStringLiteral("4");
    UserDetailsBrokerageSettingConstraint lotParent;
    lotParent.exchangeId = 1;
    lotParent.brokerageType = QStringLiteral("LOT");
    // Set above the exchange's own 4 per lot, so that raising to the parent's floor gives a
    // visible 6.
    lotParent.brokeragePerLot = 6;
    // The expected mode depends on three things: the mode held before, whether the user is a
    // Master or a Client, and whether the parent charges by lot alone. For example, Both stays for
    // a Master but turns into Turnover Wise for a Client.
    struct Row {
        const char* name;
        const char* kind;
        const char* mode;
        bool lotOnlyParent;
        const char* expected;
    } rows[] = {
        {"a master under a lot-wise parent", "Master", "Turnover Wise", true, "Lot Wise"},
        {"a master's mode the parent allows", "Master", "Both", false, "Both"},
        {"a symbol-wise mode of an older draft", "Master", "Symbol Wise", false, "Turnover Wise"},
        {"a client is never in Both", "Client", "Both", false, "Turnover Wise"},
        {"a client under a lot-wise parent", "Client", "Turnover Wise", true, "Lot Wise"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState start = tradingState(QString::fromLatin1(row.kind), QStringLiteral("Brokerage Setting"));
        start.selectedExchanges = {QStringLiteral("1")};
        // The mode is set before the step opens, as a draft could bring it, and may be one that is
        // no longer allowed.
        start.brokerageViewMode = QString::fromLatin1(row.mode);
        if (row.lotOnlyParent)
            start.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), lotParent);
        TradingHarness h(start, [&](TradingHarness& t) { t.fakes.tradeSettings = {nse}; });
        h.bloc->add(PrepareBrokerageStepEvent{});
        ASSERT_TRUE(waitUntil([&] { return !h.state().brokerageTradeSettings.isEmpty(); }));
        // The settings arriving is just the first visible effect; the pause lets the mode and the
        // applied rows settle before they are read.
        h.settle();
        EXPECT_EQ(h.state().brokerageViewMode, QString::fromLatin1(row.expected));
        EXPECT_TRUE(h.state().selectedBrokerageExchanges.contains(QStringLiteral("NSE")));
        // No event ticked or applied NSE in this test, so both marks come from opening the step.
        EXPECT_TRUE(h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE"))) << "an untouched row";
        if (row.lotOnlyParent) {
            EXPECT_EQ(h.state().brokerageData.value("NSE").symbolWiseBrk, QStringLiteral("6")) << "the parent's floor";
        }
    }
}

} // namespace
} // namespace brakenvale
