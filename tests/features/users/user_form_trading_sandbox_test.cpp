// Users created and edited through the trading steps over the sandbox.
#include "tests/features/users/user_form_trading_test_support.h"

#include "core/network/acting_form.h"
#include "core/network/api_root.h"
#include "core/utils/env_file.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brakenvale {
namespace {

// ---- the holder against the sandbox -------------------------------------------------------

class UserFormTradingSandboxTest : public test::RequestLayerFixture {
protected:
    // The base set-up goes first: the sign-in and the request layer used below belong to it. The
    // super administrator stays signed in for the whole test, whichever parent a wizard is opened
    // for.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("superadmin"));
        // The pointer has a deleter that does nothing, because the fixture goes on owning the
        // layer. With an ordinary deleter the last service to let go would delete an object it
        // does not own.
        registry.registerLazySingleton<RequestLayer>(
            [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
        // The braced list deduces one pointer type, so both factories must keep the same
        // signature. The request layer is registered before either module adds its services.
        for (auto make : {&makeUsersModule, &makeTradeSettingsModule}) {
            modules.push_back(make(ModuleMount{engine, registry, nullptr, nullptr, nullptr, hub, nullptr}));
            modules.back()->registerServices(registry);
        }
    }
    // The modules go while the base fixture still has its request layer, which the registry hands
    // out without owning it. The other way round, a module could be torn down over a layer already
    // gone.
    void TearDown() override {
        modules.clear();
        RequestLayerFixture::TearDown();
    }

    // True when no step change and none of the four loads is running. The waits pair it with the
    // value they want, so that a load still on its way cannot change the state under the next
    // event.
    static bool quiet(const UserFormState& s) {
        return !isNavigationBusy(s) && !s.isLoadingExchangeGroups && !s.isLoadingBrokerageTradeSettings &&
               !s.isLoadingBrokerageSymbols && !s.isLoadingExchangeSettingOptions;
    }
    // Next, and the step it reaches; a failure message stops the test.
    static void next(UserFormBloc& bloc, const char* expectedTitle) {
        // The step is noted before the event is added, so a move made at once is still seen as a
        // change.
        const int step = bloc.state().currentStep;
        bloc.add(NextStepEvent{});
        // An error ends the wait as well, so that the check after it prints the wizard's own
        // message instead of a bare timeout.
        ASSERT_TRUE(waitUntil([&] {
            return (bloc.state().currentStep != step && quiet(bloc.state())) || bloc.state().error;
        })) << "stuck on "
            << currentStepTitle(bloc.state()).toStdString();
        ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
        // The title is compared letter for letter, which catches a step skipped, added or renamed.
        // A fatal failure leaves this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too.
        ASSERT_EQ(currentStepTitle(bloc.state()), QLatin1String(expectedTitle));
    }
    // The edit's Save on its last step: what the steps hold is written then.
    static void saveEdit(UserFormBloc& bloc) {
        // Steps count from zero, so totalSteps - 1 is the last one: with eight steps the event
        // carries 7.
        bloc.add(UpdateStepEvent{bloc.state().totalSteps - 1});
        // Where the last step is the summary the Save is a submit; on another last step Next
        // itself saves.
        if (currentStepTitle(bloc.state()) == QLatin1String("Profile Summary"))
            bloc.add(SubmitFormEvent{});
        else
            bloc.add(NextStepEvent{});
        // One Save sends a request for more than one section, so it gets a time limit of its own.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }, std::chrono::seconds(5)))
            << currentStepTitle(bloc.state()).toStdString();
        ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    }
    // Types the fields of the first step that have no default here. The user name is a parameter
    // as it must differ between users, while the other values are shared.
    static void typePersonalDetails(UserFormBloc& bloc, const QString& username) {
        const auto type = [&](const char* field, const QString& text) {
            bloc.add(UpdateFormFieldEvent{QLatin1String(field), text});
        };
        type("name", QStringLiteral("Trading User"));
        type("username", username);
        // The client test signs in later with this same password typed out again, so a change here
        // has to be made there too.
        type("password", QStringLiteral("Pass#123"));
        type("confirmPassword", QStringLiteral("Pass#123"));
        type("mobile", QStringLiteral("9876543210"));
    }
    // Allows exactly the named exchanges, each with its default groups.
    static void allowOnly(UserFormBloc& bloc, const QStringList& names) {
        bloc.add(LoadExchangeAllowDataEvent{false});
        // The rows must be there before they can be ticked, so the events below wait for the list
        // and for its load to end.
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
        // Everything is unticked first because the list comes with ticks of its own. What is
        // ticked afterwards is then the whole selection.
        bloc.add(ToggleAllExchangesEvent{false});
        for (const QString& name : names)
            bloc.add(UpdateExchangeSelectionEvent{name, true});
        // The state holds ids such as "1" and "2" while the caller gives names, so the wait
        // compares counts: two names wait for two ids.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.size() == names.size(); }));
    }
    // Reads a user's sections back from the server, so the tests check what was stored and not
    // what the wizard believes. A failed read gives an empty object: lookups in it yield 0 or
    // empty text, but a check that a key is absent would pass, so such checks stand beside one for
    // a value that must be there.
    QJsonObject sectionsOf(qint64 userId) {
        const std::optional<ApiResponse> read =
            runTask(api().getApi(url(QStringLiteral("/api/v1/users/%1/details").arg(userId))));
        return read ? read->data.toObject().value(u"data").toObject().value(u"sections").toObject() : QJsonObject();
    }
    // Keeps the order of the server's array, and the comparisons rely on it: {2, 1} and {1, 2} are
    // different results. An entry without a numeric id counts as 0.
    static QList<qint64> exchangeIds(const QJsonObject& section) {
        QList<qint64> out;
        for (const QJsonValue& e : section.value(u"exchanges").toArray())
            out.append(e.toObject().value(u"exchange_id").toInteger());
        return out;
    }
    // Opening an edit takes just the kind of user and the profile id, which travels as text in the
    // map. The rest of the form is filled by the load that follows, so callers wait for that load.
    static InitializeFormEvent editStart(const QString& kind, qint64 profileId) {
        InitializeFormEvent start;
        start.isEditMode = true;
        start.userType = kind;
        start.userData = QVariantMap{{QStringLiteral("profile_id"), QString::number(profileId)}};
        return start;
    }
    static QString uniqueName(const char* stem) {
        // The sandbox's users live as long as the process: each run takes a new name.
        static int runs = 0;
        // One counter serves all stems and goes up before use, so a first call with
        // "tradingmaster" gives "tradingmaster1" and a next one with "tradingclient" gives
        // "tradingclient2".
        return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(++runs);
    }

    // A new Master under the administrator, walked to its brokerage step with `allowed` allowed,
    // MCX's exchange settings typed and NSE's trade limit switched off.
    void masterAtBrokerage(UserFormBloc& bloc, const QStringList& allowed) {
        // The values are positional: among them the new user's kind, then the parent, here id 100
        // with the role ADMIN. A field added in the middle of the event would shift them.
        bloc.add(InitializeFormEvent{false, QStringLiteral("Master"), std::nullopt, QStringLiteral("100"), std::nullopt,
                                     QStringLiteral("ADMIN"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                     QStringLiteral("Main"), QStringLiteral("1")});
        // The draft must exist before a step is saved, as the sections are saved under its id, and
        // the quota must be loaded before its two boxes are typed.
        ASSERT_TRUE(
            waitUntil([&] { return bloc.state().draftId && bloc.state().rentalQuota.loaded && quiet(bloc.state()); }));
        bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("2")});
        bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("5")});
        typePersonalDetails(bloc, uniqueName("tradingmaster"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Profit & Loss Sharing Details"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
        // Each caller has MCX in `allowed`, which the exchange settings typed below and
        // applyMcxLot count on.
        ASSERT_NO_FATAL_FAILURE(allowOnly(bloc, allowed));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));
        bloc.add(LoadExchangeSettingOptionsEvent{});
        // The options have to arrive before the row is typed. Next alone does not promise them,
        // since the step asks for them by an event of its own.
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeSettingOptions.isEmpty(); }));
        // This 5 and the 10 below come back from the server as profit_square_off and
        // sl_limit_time_restriction, the names the first test checks.
        bloc.add(UpdateExchangeTableSettingEvent{QStringLiteral("MCX"), QStringLiteral("profitSquareOff"),
                                                 QStringLiteral("5")});
        bloc.add(UpdateExchangeTableSettingEvent{QStringLiteral("MCX"), QStringLiteral("timeRestriction"),
                                                 QStringLiteral("10")});
        ASSERT_NO_FATAL_FAILURE(next(bloc, "High Low Between Trade Limit"));
        // This event takes the exchange's id, not its name as the table events above do: "1" is
        // NSE. With NSE off, the limit section of a Master with both exchanges holds MCX alone, id
        // 2.
        bloc.add(UpdateTradeLimitEvent{QStringLiteral("1"), false});
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Triggers Setting"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Brokerage Setting"));
        // The brokerage rows are loaded by this event and not by reaching the step. Ticks and
        // amounts come after the wait, when there are rows to put them on.
        bloc.add(PrepareBrokerageStepEvent{});
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().brokerageTradeSettings.isEmpty() && quiet(bloc.state()); }));
    }
    // MCX charges per lot, from 20: `lot` applied exchange-wide.
    static void applyMcxLot(UserFormBloc& bloc, const char* lot) {
        // The view, the tick and the Apply go in this order: the amount is applied to rows already
        // ticked, in the view that Apply names again.
        bloc.add(UpdateBrokerageViewModeEvent{QStringLiteral("Lot Wise")});
        bloc.add(UpdateBrokerageEvent{QStringLiteral("MCX"), true});
        // The amounts are positional and the second is the lot amount, saved as brokerage_per_lot.
        // The blank ones are left out of this Apply.
        bloc.add(ApplyBrokerageTableEvent{{}, QLatin1String(lot), {}, {}, {}, {}, QStringLiteral("Lot Wise")});
        ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedBrokerageExchanges.contains(QStringLiteral("MCX")); }));
    }
    // Tells the sandbox's test route which fault to play, such as a page that fails. It returns
    // the HTTP status, or 0 when no reply came, so comparing with 200 covers both ways of failing.
    int tradeControl(QJsonObject body) {
        auto reply = runTask(api().postApi(url(QStringLiteral("/api/v1/test/trade-settings")), QJsonValue(body)));
        return reply ? reply->status() : 0;
    }

    // Members are destroyed from the last to the first, so the engine must stay above the registry
    // reference taken from it and above the modules mounted on it.
    Engine engine;
    SessionHub hub;
    ServiceRegistry& registry = engine.registry();
    std::vector<std::unique_ptr<FeatureModule>> modules;
};

TEST_F(UserFormTradingSandboxTest, AMasterWithFuturesEquityAndASpreadFileIsCreatedAsEntered) {
    // The shared pointer keeps the wizard alive for the whole test; the reference beside it only
    // shortens the calls.
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    // NSE is the equity exchange here, MCX a futures one.
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    // MCX gets its amount here and NSE gets none, because an equity exchange is charged on the
    // next step.
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(bloc, "25"));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Equity Setting"));

    bloc.add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    // At the exchange's floors (30 intraday, 60 carry forward).
    bloc.add(ApplyEquitySettingsEvent{
        EquitySettingValues{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("12"), QStringLiteral("3")}});
    // On a timeout the wizard's own error is printed, which tells an amount refused from an Apply
    // still running.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedEquityExchanges.contains(QStringLiteral("NSE")); }))
        << bloc.state().error.value_or(QString()).toStdString();
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Spread Setting"));

    // The folder and the file in it go when this object does, so it has to outlive the import,
    // which is given only the path.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("nse-spread.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("symbol_id,spread_pct\n501,0.5\n502,1.25\n");
    // Closing writes out what is buffered. The wizard opens the file by its path, so an import
    // begun earlier could find it short or empty.
    file.close();
    // Choosing the file and importing it are separate events joined by the exchange name, and the
    // choice has to come first.
    bloc.add(UpdateSpreadFileEvent{QStringLiteral("NSE"), csv});
    bloc.add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().importedSpreadExchanges.isEmpty() || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Profile Summary"));
    // The preview is there on arrival at the summary. It is asserted first because the next line
    // reads through the optional.
    ASSERT_TRUE(bloc.state().draftPreview);
    EXPECT_TRUE(bloc.state().draftPreview->isValid);

    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // The new user's id comes with the preview after the submit, and both the read-back and the
    // edit below need it.
    ASSERT_TRUE(bloc.state().draftPreview->createdProfileId);
    const QJsonObject sections = sectionsOf(*bloc.state().draftPreview->createdProfileId);

    // NSE is 1 and MCX is 2; the ids are used on the server while the wizard's events mostly use
    // names.
    EXPECT_EQ(exchangeIds(sections.value(u"exchange_allow").toObject()), (QList<qint64>{1, 2}));
    const QJsonArray settings = sections.value(u"exchange_settings").toObject().value(u"exchanges").toArray();
    // The count is asserted before the rows are indexed, since an index past the end of the array
    // is not allowed.
    ASSERT_EQ(settings.size(), 2);
    // The whole object is compared, so a key too many fails as well as a wrong value.
    EXPECT_EQ(
        settings[0].toObject(),
        (QJsonObject{
            {"exchange_id", 1}, {"profit_square_off", 0}, {"sl_limit_time_restriction", 0}, {"is_allowed", true}}))
        << "an untouched row goes with its defaults";
    EXPECT_EQ(settings[1].toObject().value(u"profit_square_off").toInt(), 5);
    EXPECT_EQ(settings[1].toObject().value(u"sl_limit_time_restriction").toInt(), 10);
    // NSE's limit was switched off in masterAtBrokerage, so its row is left out and is not sent as
    // a disabled one.
    EXPECT_EQ(exchangeIds(sections.value(u"high_low_trade_limit").toObject()), QList<qint64>{2});
    const QJsonArray brokerage = sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray();
    // MCX and NSE both have a row here although they were filled in on different steps. Of NSE's
    // four equity values the first two, 30 and 60, are its brokerage; the other two, 12 and 3, go
    // to the trade settings checked further down.
    ASSERT_EQ(brokerage.size(), 2);
    EXPECT_EQ(brokerage[0].toObject().value(u"exchange_id").toInt(), 2);
    EXPECT_EQ(brokerage[0].toObject().value(u"brokerage_type").toString(), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(brokerage[0].toObject().value(u"brokerage_per_lot").toInt(), 25);
    EXPECT_FALSE(brokerage[0].toObject().value(u"symbols").toArray().isEmpty()) << "the Master's symbols ride along";
    EXPECT_EQ(brokerage[1].toObject().value(u"intraday_per_cr").toInt(), 30);
    EXPECT_EQ(brokerage[1].toObject().value(u"carry_forward_per_cr").toInt(), 60);
    const QJsonArray trade = sections.value(u"trade_settings").toObject().value(u"exchanges").toArray();
    // Only the equity exchange has interest to store, so MCX has no row here.
    ASSERT_EQ(trade.size(), 1);
    EXPECT_EQ(trade[0].toObject().value(u"interest_pct_per_annum").toDouble(), 12);
    EXPECT_EQ(trade[0].toObject().value(u"interest_start_day").toInt(), 3);
    // Both rows of the file arrived, symbols 501 and 502.
    EXPECT_EQ(sections.value(u"spread_settings").toObject().value(u"symbols").toArray().size(), 2);

    // The edit of the same Master updates its exchange allow, brokerage and equity.
    const qint64 id = *bloc.state().draftPreview->createdProfileId;
    // A second wizard is taken so that what it shows can come only from the server and not from
    // the state left by the create.
    const std::shared_ptr<UserFormBloc> editHolder = registry.get<UserFormBloc>();
    UserFormBloc& edit = *editHolder;
    edit.add(editStart(QStringLiteral("Master"), id));
    // The load of the user's details is not one of those quiet() looks at, so it is checked by
    // itself.
    ASSERT_TRUE(waitUntil([&] {
        return !edit.state().isLoadingEditDetails && !edit.state().exchangeAllowItems.isEmpty() && quiet(edit.state());
    }));
    EXPECT_EQ(edit.state().selectedExchanges, (TextSet{"1", "2"}));
    // The 5 typed during the create has made the round trip and is text again, filed under the
    // exchange's name.
    EXPECT_EQ(edit.state().exchangeSettingTableData.value("MCX").value("profitSquareOff"), QStringLiteral("5"));
    // The step is found by its title, so a step added before it does no harm. indexOf returns a
    // qsizetype, and the braces refuse to narrow that without the cast.
    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Exchange Allow")))});
    // COMEX has id 3, so the stored list should grow from {1, 2} to {1, 2, 3}, but not until the
    // Save.
    edit.add(UpdateExchangeSelectionEvent{QStringLiteral("COMEX"), true});
    ASSERT_NO_FATAL_FAILURE(next(edit, "Exchange Setting"));
    // Nothing is written before the edit's Save.
    EXPECT_EQ(exchangeIds(sectionsOf(id).value(u"exchange_allow").toObject()), (QList<qint64>{1, 2}));

    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Brokerage Setting")))});
    edit.add(PrepareBrokerageStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return !edit.state().brokerageTradeSettings.isEmpty() && quiet(edit.state()); }));
    // COMEX was allowed meanwhile: it needs its brokerage too. An unticked row loses its
    // brokerage, so MCX takes its new amount after COMEX.
    edit.add(UpdateBrokerageViewModeEvent{QStringLiteral("Both")});
    edit.add(UpdateBrokerageEvent{QStringLiteral("MCX"), false});
    edit.add(UpdateBrokerageEvent{QStringLiteral("COMEX"), true});
    // In the "Both" view the first two amounts are filled at once. COMEX is ticked and MCX is not,
    // so the amounts must land on COMEX alone.
    edit.add(
        ApplyBrokerageTableEvent{QStringLiteral("150"), QStringLiteral("25"), {}, {}, {}, {}, QStringLiteral("Both")});
    ASSERT_TRUE(waitUntil([&] { return edit.state().appliedBrokerageExchanges.contains(QStringLiteral("COMEX")); }));
    // This shows that unticking took MCX's old brokerage away, so the 45 read back at the end can
    // only come from the Apply that follows.
    EXPECT_FALSE(edit.state().appliedBrokerageExchanges.contains(QStringLiteral("MCX")));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(edit, "45"));
    ASSERT_NO_FATAL_FAILURE(next(edit, "Equity Setting"));

    edit.add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    // Only the interest is typed. The blank boxes must leave the stored values alone, which the
    // start day of 3 shows after the Save.
    edit.add(ApplyEquitySettingsEvent{EquitySettingValues{{}, {}, QStringLiteral("14"), {}}});
    // The wait looks at the amount itself: a name in the applied set would not tell the new 14
    // from the 12 saved by the create.
    ASSERT_TRUE(waitUntil([&] {
        return edit.state().equityExchangeData.value(QStringLiteral("NSE")).interestPct == QStringLiteral("14");
    }));
    ASSERT_NO_FATAL_FAILURE(next(edit, "Spread Setting"));
    ASSERT_NO_FATAL_FAILURE(saveEdit(edit));
    EXPECT_EQ(exchangeIds(sectionsOf(id).value(u"exchange_allow").toObject()), (QList<qint64>{1, 2, 3}));
    const QJsonArray editedBrokerage =
        sectionsOf(id).value(u"brokerage_settings").toObject().value(u"exchanges").toArray();
    // Three rows are expected: MCX and COMEX from the brokerage step and NSE from the equity step.
    ASSERT_EQ(editedBrokerage.size(), 3);
    // MCX is looked up by id because its place among the rows is not part of what is tested. If it
    // is missing the object stays empty, and the check for 45 fails on 0.
    QJsonObject mcx;
    for (const QJsonValue& entry : editedBrokerage)
        if (entry.toObject().value(u"exchange_id").toInt() == 2)
            mcx = entry.toObject();
    EXPECT_EQ(mcx.value(u"brokerage_per_lot").toInt(), 45);
    const QJsonArray editedTrade = sectionsOf(id).value(u"trade_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(editedTrade.size(), 1);
    EXPECT_EQ(editedTrade[0].toObject().value(u"interest_pct_per_annum").toDouble(), 14);
    EXPECT_EQ(editedTrade[0].toObject().value(u"interest_start_day").toInt(), 3) << "what was not typed stays";
}

// NSE's spread file naming GOLD, an MCX symbol, is refused by its row; none of its rows reach the
// draft, and the file put right imports its own rows only.
TEST_F(UserFormTradingSandboxTest, ASpreadFileNamingAnotherExchangesSymbolIsRefusedWhole) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(bloc, "25"));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Equity Setting"));
    bloc.add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    bloc.add(ApplyEquitySettingsEvent{
        EquitySettingValues{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("12"), QStringLiteral("3")}});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedEquityExchanges.contains(QStringLiteral("NSE")); }));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Spread Setting"));

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("nse-spread.csv"));
    // Writes the file afresh at the same path, then chooses and imports it. The second content is
    // shorter than the first, so the old one has to be cut off or its bad row would stay at the
    // end.
    const auto importFile = [&](const QByteArray& content) {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        bloc.add(UpdateSpreadFileEvent{QStringLiteral("NSE"), csv});
        bloc.add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
        // Either outcome ends the wait, because the first call expects a refusal and the second an
        // import.
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().importedSpreadExchanges.isEmpty() || bloc.state().error; }));
    };
    ASSERT_NO_FATAL_FAILURE(importFile("symbol_id,spread_pct\n4,0.5\n1,3\n"));
    // Rows are counted from the header: the header is row 1, "4,0.5" is row 2 and "1,3" is row 3,
    // so the message names row 3 for symbol 1.
    EXPECT_EQ(bloc.state().error, QStringLiteral("Symbol 1 in row 3 is not on NSE."));
    // Row 2 was good, yet NSE does not count as imported: one bad row holds back the file.
    EXPECT_TRUE(bloc.state().importedSpreadExchanges.isEmpty());

    ASSERT_NO_FATAL_FAILURE(importFile("symbol_id,spread_pct\n4,0.5\n"));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    EXPECT_EQ(bloc.state().spreadImportSuccessMessage, QStringLiteral("Imported 1 symbol for NSE."));
    ASSERT_TRUE(bloc.state().draftPreview);
    // The section is read from the wizard's own copy of the draft. If the section is missing an
    // empty object stands in, and the count below fails on 0.
    const QJsonArray rows = bloc.state()
                                .draftPreview->sectionPayload(QStringLiteral("spread_settings"))
                                .value_or(QJsonObject())
                                .value(u"symbols")
                                .toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(u"symbol_id").toInt(), 4);
    // The file has no exchange column. The payload's exchange_id is 1 because the file was
    // imported for NSE.
    EXPECT_EQ(rows[0].toObject().value(u"exchange_id").toInt(), 1);
}

// A new user's spread import and its final create, each with its answer, and the look-up of its
// outcome, lost after the server acted: pressed again in the same wizard each asks under the same
// key, and each is told as what the earlier press did.
TEST_F(UserFormTradingSandboxTest, AnImportOrCreatePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(bloc, "25"));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Equity Setting"));
    bloc.add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    bloc.add(ApplyEquitySettingsEvent{
        EquitySettingValues{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("12"), QStringLiteral("3")}});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedEquityExchanges.contains(QStringLiteral("NSE")); }));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Spread Setting"));
    // The proxy stands in front of the same sandbox, so a request can reach the server and take
    // effect while its answer is lost.
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // The address is changed only now, after the steps before it went straight to the server. From
    // here the wizard's requests pass through the proxy.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("nse-spread.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("symbol_id,spread_pct\n501,0.5\n");
    file.close();
    bloc.add(UpdateSpreadFileEvent{QStringLiteral("NSE"), csv});
    // Both the import and the submit have paths under the draft, so the proxy can drop the answer
    // of one and leave the other alone.
    const QString drafts = QStringLiteral("/api/v1/user-create-drafts/") + bloc.state().draftId.value_or(QString());
    // It must outlive both presses of a kind: they share a key because they are made in one form,
    // and a new form for the second press would break that.
    const ActingForm wizard; // the wizard the presses are made in
    // Collects the keys from what the server received, so a press whose answer was dropped still
    // counts. Requests with other methods on the same path are passed over.
    const auto keysOf = [&](const QString& path) {
        QStringList keys;
        for (const sandbox::SandboxRequest& request : server().captured(path))
            if (request.method == u"POST")
                keys.append(request.header(QStringLiteral("idempotency-key")));
        return keys;
    };
    // The form is in scope just while the event is added, as it would be during a real press, and
    // the wait runs outside it. The event is taken by value so that it can be moved in.
    const auto press = [&](UserFormEvent event, const std::function<bool()>& answered) {
        {
            const ActingForm::Scope pressed(wizard);
            bloc.add(std::move(event));
        }
        EXPECT_TRUE(waitUntil(answered, std::chrono::seconds(5)));
    };

    const QString importPath = drafts + QStringLiteral("/sections/spread_settings/import-csv");
    // Answered means that no import is running, whatever came of it. The first press is meant to
    // end in an error, so a wait for success would time out.
    const auto imported = [&] { return !bloc.state().importingSpreadExchange; };
    // The answer to the import is lost, and on the next line so are the answers to the look-up
    // that would settle it. With only the first lost, the wizard could still learn the outcome.
    proxy.dropAnswers(QStringLiteral("POST"), importPath);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    press(ImportSpreadSettingsEvent{QStringLiteral("NSE")}, imported);
    // The message must admit that the outcome is not known: the server did import the file, so
    // calling it a failure would be wrong.
    EXPECT_TRUE(bloc.state().error.value_or(QString()).contains(u"not known"));
    // The drops end before the second press, so that its answer gets through.
    proxy.clearDrops();
    press(ImportSpreadSettingsEvent{QStringLiteral("NSE")}, imported);
    // The text differs from the "Imported 1 symbol for NSE." of an ordinary import, which is how
    // the user learns that the first press had worked.
    EXPECT_EQ(bloc.state().spreadImportSuccessMessage,
              QStringLiteral("Your earlier press imported this spread file for NSE."))
        << bloc.state().error.value_or(QString()).toStdString();
    // Two posts reached the server, and their keys are equal. The count comes first because both
    // are then indexed.
    ASSERT_EQ(keysOf(importPath).size(), 2);
    EXPECT_EQ(keysOf(importPath)[0], keysOf(importPath)[1]);

    ASSERT_NO_FATAL_FAILURE(next(bloc, "Profile Summary"));
    const QString submitPath = drafts + QStringLiteral("/submit");
    const auto submitted = [&] { return !bloc.state().isSubmitting; };
    // The same loss is played on the create, where a second press under a new key would be a
    // second request to create the user.
    proxy.dropAnswers(QStringLiteral("POST"), submitPath);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    press(SubmitFormEvent{}, submitted);
    EXPECT_TRUE(bloc.state().error.value_or(QString()).contains(u"not known"));
    EXPECT_FALSE(bloc.state().isSuccess);
    proxy.clearDrops();
    press(SubmitFormEvent{}, submitted);
    ASSERT_TRUE(bloc.state().isSuccess) << bloc.state().error.value_or(QString()).toStdString();
    // Success alone would also fit a create made by the second press; this flag tells the two
    // apart.
    EXPECT_TRUE(bloc.state().createdByEarlierPress);
    ASSERT_EQ(keysOf(submitPath).size(), 2);
    EXPECT_EQ(keysOf(submitPath)[0], keysOf(submitPath)[1]);
}

TEST_F(UserFormTradingSandboxTest, AClientWithABrokerAndFeesIsCreatedSignsInAndItsEditUpdatesItsSections) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{false, QStringLiteral("Client"), std::nullopt, QStringLiteral("110"), std::nullopt,
                                 QStringLiteral("MASTER"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                 QStringLiteral("Main"), QStringLiteral("1")});
    // A client's wizard also waits for the parent's personal details, which the Master's wizard
    // above does not ask for.
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().draftId && bloc.state().rentalQuota.loaded && bloc.state().parentPersonalDetails &&
               quiet(bloc.state());
    }));
    // The name is kept because the sign-in further down needs it.
    const QString username = uniqueName("tradingclient");
    typePersonalDetails(bloc, username);
    // A client has no profit sharing step and no exchange setting step. Two of its titles are also
    // spelt otherwise than a Master's, "Trigger Settings" and "Brokerage Settings", and next()
    // compares them exactly.
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
    ASSERT_NO_FATAL_FAILURE(allowOnly(bloc, {QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "High Low Between Trade Limit"));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Trigger Settings"));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Brokerage Settings"));
    bloc.add(PrepareBrokerageStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().brokerageTradeSettings.isEmpty() && quiet(bloc.state()); }));
    bloc.add(UpdateBrokerageViewModeEvent{QStringLiteral("Lot Wise")});
    bloc.add(UpdateBrokerageEvent{QStringLiteral("MCX"), true});
    bloc.add(ApplyBrokerageTableEvent{{}, QStringLiteral("30"), {}, {}, {}, {}, QStringLiteral("Lot Wise")});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedBrokerageExchanges.contains(QStringLiteral("MCX")); }));
    // The amount is taken from the wizard after the Apply, so the check below compares the server
    // with what the wizard held and not with the 30 typed.
    const QString lot = bloc.state().brokerageData.value(QStringLiteral("MCX")).symbolWiseBrk;
    // No equity exchange is allowed: no equity step.
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Broker Settings"));

    bloc.add(UpdateFormFieldEvent{QStringLiteral("brokerUserId"), QStringLiteral("102")});
    // Only the lot side of the fee is filled, to match the client's lot-wise brokerage. The
    // per-crore side is blank and must not appear in the saved fees.
    bloc.add(
        UpdateExchangeBrokerFeeValueEvent{QStringLiteral("MCX"), QStringLiteral("Lot Wise"), {}, QStringLiteral("4")});
    bloc.add(ToggleBrokerFeeExchangeSelectionEvent{QStringLiteral("MCX"), true});
    // The fee typed above is only a value in a box until this event applies it to the ticked
    // exchanges.
    bloc.add(AddBrokerFeeEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedBrokerFeeExchanges.contains(QStringLiteral("MCX")); }));
    // This wizard ends on the broker step with no summary after it, so the preview is asked for by
    // its own event before the submit.
    bloc.add(ValidateDraftForPreviewEvent{});
    ASSERT_TRUE(waitUntil([&] { return (bloc.state().draftPreview && quiet(bloc.state())) || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    EXPECT_TRUE(bloc.state().draftPreview->isValid);
    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_TRUE(bloc.state().draftPreview->createdProfileId);
    const qint64 id = *bloc.state().draftPreview->createdProfileId;

    QJsonObject sections = sectionsOf(id);
    EXPECT_EQ(exchangeIds(sections.value(u"exchange_allow").toObject()), QList<qint64>{2});
    const QJsonObject brokerage =
        sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(brokerage.value(u"brokerage_type").toString(), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(brokerage.value(u"brokerage_per_lot").toInteger(), lot.toLongLong());
    // The type and the amount are checked before this, so an empty object from a failed read
    // cannot pass for a row without symbols.
    EXPECT_FALSE(brokerage.contains(u"symbols")) << "a client's exchange-wide brokerage carries no symbols";
    const QJsonObject fees = sections.value(u"client_broker_fees").toObject();
    EXPECT_EQ(fees.value(u"broker_user_id").toInt(), 102);
    const QJsonObject mcxFees = fees.value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(mcxFees.value(u"exchange_id").toInt(), 2);
    EXPECT_FALSE(mcxFees.contains(u"broker_per_cr")) << "a fee only on the side the client pays";

    // A client signs in with its user name alone.
    const QJsonObject login{{"username", username.toUpper()}, {"password", "Pass#123"}, {"server_id", 1}};
    const auto signedIn = runTask(
        api().postApi(apiAt(layer().api(), QStringLiteral("/auth/login")), QJsonValue(login), {}, {true, false, true}));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status(), 200);

    // The edit of the same client updates its exchange allow and brokerage.
    const std::shared_ptr<UserFormBloc> editHolder = registry.get<UserFormBloc>();
    UserFormBloc& edit = *editHolder;
    edit.add(editStart(QStringLiteral("Client"), id));
    ASSERT_TRUE(waitUntil([&] {
        return !edit.state().isLoadingEditDetails && !edit.state().exchangeAllowItems.isEmpty() && quiet(edit.state());
    }));
    EXPECT_EQ(edit.state().selectedExchanges, TextSet{"2"});
    // The broker chosen in the create has come back as text, the form the wizard's fields use.
    EXPECT_EQ(edit.state().brokerUserId, QStringLiteral("102"));
    // Its personal details go back as one payload, not one inside another.
    edit.add(UpdateFormFieldEvent{QStringLiteral("mobile"), QStringLiteral("9123456780")});
    ASSERT_NO_FATAL_FAILURE(next(edit, "Exchange Allow"));
    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Exchange Allow")))});
    // The parent master allows NSE and MCX.
    edit.add(UpdateExchangeSelectionEvent{QStringLiteral("NSE"), true});
    ASSERT_NO_FATAL_FAILURE(next(edit, "High Low Between Trade Limit"));

    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Brokerage Settings")))});
    edit.add(PrepareBrokerageStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return !edit.state().brokerageTradeSettings.isEmpty() && quiet(edit.state()); }));
    edit.add(UpdateBrokerageViewModeEvent{QStringLiteral("Lot Wise")});
    edit.add(UpdateBrokerageEvent{QStringLiteral("MCX"), true});
    edit.add(ApplyBrokerageTableEvent{{}, QStringLiteral("95"), {}, {}, {}, {}, QStringLiteral("Lot Wise")});
    // MCX already has brokerage from the create, so the wait is for the new amount and not for the
    // exchange to appear among the applied ones.
    ASSERT_TRUE(waitUntil(
        [&] { return edit.state().brokerageData.value(QStringLiteral("MCX")).symbolWiseBrk == QStringLiteral("95"); }));
    // NSE is allowed now, so the equity step that the create went without takes its place after
    // the brokerage step.
    ASSERT_NO_FATAL_FAILURE(next(edit, "Equity Setting"));
    // Nothing is written before the edit's Save; then every step is.
    EXPECT_EQ(exchangeIds(sectionsOf(id).value(u"exchange_allow").toObject()), (QList<qint64>{2}));
    ASSERT_NO_FATAL_FAILURE(saveEdit(edit));
    sections = sectionsOf(id);
    const QJsonObject personal = sections.value(u"personal_details").toObject();
    // The absence of "payload" means something only together with the mobile number on the next
    // line, which must be found at the top level.
    EXPECT_FALSE(personal.contains(u"payload"));
    EXPECT_EQ(personal.value(u"mobile_no").toString(), QStringLiteral("9123456780"));
    // The ids come back in the order of ticking: MCX was there from the create and NSE was added
    // after it.
    EXPECT_EQ(exchangeIds(sections.value(u"exchange_allow").toObject()), (QList<qint64>{2, 1}));
    const QJsonArray edited = sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray();
    // NSE is allowed but no equity amounts were applied to it, so MCX is still the only row.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].toObject().value(u"brokerage_per_lot").toInt(), 95);
}

// A client's edit saves whole or not at all, a client without a broker too: its Save writes every
// step it went through, and a refusal on the way says which steps were saved and which not.
TEST_F(UserFormTradingSandboxTest, AClientsEditWithoutABrokerSavesWholeOrSaysWhatWasKept) {
    const qint64 id = 2001; // a seeded client with no broker
    const QString mobile = QStringLiteral("9012345678");
    // Opens the edit, changes the mobile number and passes two steps, ending on the trade limit
    // step. The Save then has at least the personal details and the exchange allow to write.
    const auto editUpToExchangeAllow = [&](UserFormBloc& edit) {
        edit.add(editStart(QStringLiteral("Client"), id));
        ASSERT_TRUE(waitUntil([&] {
            return !edit.state().isLoadingEditDetails && !edit.state().exchangeAllowItems.isEmpty() &&
                   quiet(edit.state());
        }));
        // The case is worth testing only while the seeded client has no broker, which may show as
        // blank or as "0".
        ASSERT_TRUE(edit.state().brokerUserId.trimmed().isEmpty() || edit.state().brokerUserId == u"0");
        edit.add(UpdateFormFieldEvent{QStringLiteral("mobile"), mobile});
        ASSERT_NO_FATAL_FAILURE(next(edit, "Exchange Allow"));
        ASSERT_NO_FATAL_FAILURE(next(edit, "High Low Between Trade Limit"));
    };
    const QString exchangeAllow = QStringLiteral("/api/v1/users/%1/sections/exchange_allow").arg(id);
    {
        // The server refuses the second step: the first is kept, and the message says so.
        const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
        UserFormBloc& edit = *holder;
        ASSERT_NO_FATAL_FAILURE(editUpToExchangeAllow(edit));
        // The refusal is set for one request, so the second block below meets the server's
        // ordinary answer on the same path.
        server().script(QStringLiteral("PATCH"), exchangeAllow,
                        sandbox::SandboxReply::error(422, QStringLiteral("MCX is not allowed for this account.")), 1);
        // These are the moves of saveEdit without its check for an error, because here the error
        // is what is expected.
        edit.add(UpdateStepEvent{edit.state().totalSteps - 1});
        edit.add(NextStepEvent{});
        ASSERT_TRUE(waitUntil([&] { return edit.state().error || edit.state().isSuccess; }));
        // The message starts with the server's own words and then names the steps. Personal
        // Details was written before the refusal and Exchange Allow was the step refused.
        EXPECT_EQ(edit.state().error, QStringLiteral("MCX is not allowed for this account. Saved: Personal "
                                                     "Details. Not saved: Exchange Allow."));
        EXPECT_FALSE(edit.state().isSuccess);
        // The server confirms the message: the first step's write stands and is not taken back.
        EXPECT_EQ(sectionsOf(id).value(u"personal_details").toObject().value(u"mobile_no").toString(), mobile);
    }
    {
        // Without the refusal the Save goes through, no broker asked for.
        const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
        UserFormBloc& edit = *holder;
        ASSERT_NO_FATAL_FAILURE(editUpToExchangeAllow(edit));
        // The refused request of the first block is among those captured, so the test counts how
        // many are added and not the total.
        const qsizetype before = server().captured(exchangeAllow).size();
        ASSERT_NO_FATAL_FAILURE(saveEdit(edit));
        EXPECT_EQ(server().captured(exchangeAllow).size(), before + 1);
    }
}

// A new user takes every default the wizard offers, each step passed with one Next: the amounts
// the brokerage step fills in keep the floors of symbols it does not show, an exchange unticked
// on the allow step is not checked on the brokerage step, and the equity row's amounts shown in
// its boxes are the ones its Apply takes.
TEST_F(UserFormTradingSandboxTest, ANewUserTakesEveryDefaultTheWizardOffersToItsReview) {
    // This comes before a wizard is opened, because the exchanges a wizard lists are loaded from
    // the server; USSTOCKS and NSEEQ are named further down.
    sandbox::setCatalogueWizardExchanges(server(), true);
    // The equity rows ticked and applied with nothing typed.
    const auto applyEquityDefaults = [](UserFormBloc& bloc, const QStringList& names) {
        for (const QString& name : names)
            bloc.add(ToggleEquityExchangeSelectionEvent{name, true});
        // The values are left blank on purpose: Apply has to take the amounts shown in the boxes,
        // not read the blanks as zero or refuse them.
        bloc.add(ApplyEquitySettingsEvent{EquitySettingValues{}});
        // The ticked rows go in one Apply, so the last name stands for them all. The list must not
        // be empty, since last() needs an element.
        ASSERT_TRUE(waitUntil(
            [&] { return bloc.state().appliedEquityExchanges.contains(names.last()) || bloc.state().error; }));
        ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    };
    // Unlike allowOnly this keeps the ticks the wizard offers and takes away one at most; an empty
    // name takes away none.
    const auto allowDefaultsBut = [](UserFormBloc& bloc, const QString& unticked) {
        bloc.add(LoadExchangeAllowDataEvent{false});
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
        // With nothing ticked by default the steps after this would have no exchange to check, and
        // the test would prove nothing.
        ASSERT_FALSE(bloc.state().selectedExchanges.isEmpty());
        if (!unticked.isEmpty())
            bloc.add(UpdateExchangeSelectionEvent{unticked, false});
    };
    // Loads the rows and applies nothing, so the Next that follows depends on the amounts the
    // wizard filled in by itself.
    const auto prepareBrokerage = [](UserFormBloc& bloc) {
        bloc.add(PrepareBrokerageStepEvent{});
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().brokerageTradeSettings.isEmpty() && quiet(bloc.state()); }));
    };
    {
        // The helpers are shared by both halves, so the trace names the half in which a check
        // failed.
        SCOPED_TRACE("a master of the super administrator");
        const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
        UserFormBloc& bloc = *holder;
        bloc.add(InitializeFormEvent{false, QStringLiteral("Master"), std::nullopt, QStringLiteral("1"), std::nullopt,
                                     QStringLiteral("SUPER_ADMIN"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                     QStringLiteral("Main"), QStringLiteral("1")});
        ASSERT_TRUE(
            waitUntil([&] { return bloc.state().draftId && bloc.state().rentalQuota.loaded && quiet(bloc.state()); }));
        bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("2")});
        bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("5")});
        typePersonalDetails(bloc, uniqueName("defaultsmaster"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Profit & Loss Sharing Details"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
        // USSTOCKS is unticked here and given no brokerage later. If the brokerage step still
        // counted it, the Next from that step would stop with an error.
        ASSERT_NO_FATAL_FAILURE(allowDefaultsBut(bloc, QStringLiteral("USSTOCKS")));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "High Low Between Trade Limit"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Triggers Setting"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Brokerage Setting"));
        ASSERT_NO_FATAL_FAILURE(prepareBrokerage(bloc));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Equity Setting"));
        // Both equity rows are ticked, so one Apply with blank boxes has to find defaults for
        // each.
        ASSERT_NO_FATAL_FAILURE(applyEquityDefaults(bloc, {QStringLiteral("NSE"), QStringLiteral("NSEEQ")}));
        // No spread file is chosen, and the step still lets the user go on to the summary.
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Spread Setting"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Profile Summary"));
    }
    {
        SCOPED_TRACE("a client of a master");
        const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
        UserFormBloc& bloc = *holder;
        bloc.add(InitializeFormEvent{false, QStringLiteral("Client"), std::nullopt, QStringLiteral("110"), std::nullopt,
                                     QStringLiteral("MASTER"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                     QStringLiteral("Main"), QStringLiteral("1")});
        ASSERT_TRUE(waitUntil([&] {
            return bloc.state().draftId && bloc.state().rentalQuota.loaded && bloc.state().parentPersonalDetails &&
                   quiet(bloc.state());
        }));
        typePersonalDetails(bloc, uniqueName("defaultsclient"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
        ASSERT_NO_FATAL_FAILURE(allowDefaultsBut(bloc, QString()));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "High Low Between Trade Limit"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Trigger Settings"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Brokerage Settings"));
        ASSERT_NO_FATAL_FAILURE(prepareBrokerage(bloc));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Equity Setting"));
        // The selection holds ids, and "1" is NSE. What a client is offered can depend on its
        // parent, so the row is ticked only if NSE is among the defaults.
        if (bloc.state().selectedExchanges.contains(QStringLiteral("1"))) {
            ASSERT_NO_FATAL_FAILURE(applyEquityDefaults(bloc, {QStringLiteral("NSE")}));
        }
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Broker Settings"));
        // The last step's primary button asks for the review.
        bloc.add(ValidateDraftForPreviewEvent{});
        ASSERT_TRUE(
            waitUntil([&] { return (bloc.state().draftPreview && quiet(bloc.state())) || bloc.state().error; }));
        ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    }
}

TEST_F(UserFormTradingSandboxTest, AFailedSymbolPageStopsAMastersBrokerageSaveWithItsMessage) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(bloc, {QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(bloc, "25"));
    // Page 2 is the one to fail, so page 1 has already been read and there is a partial list that
    // must not be saved.
    ASSERT_EQ(tradeControl(QJsonObject{{"fail_symbol_page", 2}, {"fail_status", 502}}), 200);
    const QString path =
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/brokerage_settings").arg(*bloc.state().draftId);
    const int step = bloc.state().currentStep;
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().error.has_value(); }));
    EXPECT_FALSE(bloc.state().error->isEmpty());
    // The wizard stays on the step, and the next check shows that it is no longer saving, so Next
    // can be pressed again, as the second half does.
    EXPECT_EQ(bloc.state().currentStep, step);
    EXPECT_FALSE(bloc.state().isSavingSection);
    EXPECT_TRUE(server().captured(path).isEmpty()) << "no save with part of the exchange's symbols";

    // Pages that never end are read up to the ceiling, and no save goes on with the part read:
    // the step says how many it could read.
    ASSERT_EQ(tradeControl(QJsonObject{{"endless_symbol_pages", true}}), 200);
    // The first press also read symbol pages. They are cleared so that the count below covers the
    // second press alone.
    server().clearCaptured();
    // The wait below ends on an error, so the one left by the first press has to go first.
    bloc.add(ClearUserFormErrorEvent{});
    bloc.add(NextStepEvent{});
    // The wait is long because the pages are read up to the ceiling before the step gives up. At
    // 100 symbols a page, 5000 symbols are 50 requests.
    ASSERT_TRUE(
        waitUntil([&] { return bloc.state().currentStep != step || bloc.state().error; }, std::chrono::seconds(30)));
    ASSERT_TRUE(bloc.state().error);
    EXPECT_TRUE(bloc.state().error->contains(u"The exchange has more than 5000 symbols"))
        << bloc.state().error->toStdString();
    EXPECT_EQ(bloc.state().currentStep, step);
    qsizetype pages = 0;
    for (const sandbox::SandboxRequest& request : server().captured())
        pages += request.path.contains(u"/symbols") ? 1 : 0;
    // An exact count shows both that the reading stopped at the ceiling and that it did not give
    // up sooner.
    EXPECT_EQ(pages, GetAllTradeSettingsSymbols::kPageCeiling);
    EXPECT_TRUE(server().captured(path).isEmpty());
    // An empty body asks for no fault, so the sandbox is not left serving endless pages.
    ASSERT_EQ(tradeControl(QJsonObject{}), 200);
}

// An exchange's symbols opened on the brokerage step read no further page once the wizard is
// closed or has opened an exchange again.
TEST_F(UserFormTradingSandboxTest, AnExchangesSymbolsNoLongerWantedReadNoFurtherPage) {
    // Both ends of the path are checked, so the other trade settings requests are neither delayed
    // nor held.
    const auto isSymbolPage = [](const sandbox::SandboxRequest& request) {
        return request.path.startsWith(QStringLiteral("/api/v1/admin/trade-settings/exchanges/")) &&
               request.path.endsWith(QStringLiteral("/symbols"));
    };
    // Three full pages of symbols and a short one.
    int pagesAsked = 0;
    server().addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-settings/exchanges/{id}/symbols"),
        [&pagesAsked](const sandbox::SandboxRequest& request) {
            ++pagesAsked;
            const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
            QJsonArray records;
            // A page shorter than kPageSize marks the end. Three pages of 100 and one of 10 make
            // the 310 symbols awaited below. The ids run from 1001 to 1100 on page 1 and from 4001
            // to 4010 on page 4, so none repeat.
            for (int i = 1; i <= (page < 4 ? GetAllTradeSettingsSymbols::kPageSize : 10); ++i)
                records.append(QJsonObject{{"symbol_id", page * 1000 + i}, {"symbol", QStringLiteral("S%1").arg(i)}});
            return sandbox::SandboxReply::ok(QJsonObject{{"records", records}});
        });
    const QString mcx = QStringLiteral("MCX");
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "opened again");
        // The round before leaves the manual clock on and the symbol pages delayed. Walking a
        // wizard through its steps needs replies that come by themselves, so both are put back
        // first.
        server().setManualReplyClock(false);
        server().setReplyDelay([](const sandbox::SandboxRequest&) { return 0; });
        std::shared_ptr<UserFormBloc> first = registry.get<UserFormBloc>();
        ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(*first, {QStringLiteral("NSE"), mcx}));
        std::shared_ptr<UserFormBloc> later;
        // The second wizard is brought to its brokerage step while the clock still runs. Later
        // there would be held replies of the first one in the way.
        if (closed) {
            later = registry.get<UserFormBloc>();
            ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(*later, {QStringLiteral("NSE"), mcx}));
        }
        // From here a symbol page is answered only when the test moves the clock by 1000, which
        // lets it act while a page is on its way.
        server().setManualReplyClock(true);
        server().setReplyDelay(
            [isSymbolPage](const sandbox::SandboxRequest& request) { return isSymbolPage(request) ? 1000 : 0; });
        // Set back to 0 after the walk, so only the pages asked for by the opens below are
        // counted.
        pagesAsked = 0;
        first->add(SelectBrokerageExchangeEvent{mcx});
        // One reply held means that the first page was asked for and not answered, the moment at
        // which the wizard is closed or opens the exchange again.
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first open";
        if (closed)
            first.reset();
        // With the first wizard closed the later one reads. Otherwise the same wizard opens MCX a
        // second time, which has to end its own first read.
        UserFormBloc& reading = later ? *later : *first;
        reading.add(SelectBrokerageExchangeEvent{mcx});
        // The clock moves on within the condition because a page is asked for only after the one
        // before it is answered, so a single step forward would release just one.
        ASSERT_TRUE(waitUntil([&] {
            server().advanceReplyClock(1000);
            return !reading.state().isLoadingBrokerageSymbols &&
                   reading.state().brokerageSymbolOptions.value(mcx).size() == 310;
        }));
        // The first open's first page and the four of the one that stayed.
        EXPECT_EQ(pagesAsked, 5);
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        // A failed expectation does not stop the test, so replies still held are let go here
        // before the next round.
        server().advanceReplyClock(1000 * (left + 1));
    }
}

// The save of a Master's brokerage reads an applied exchange's symbols it has not loaded; a wizard
// closed meanwhile reads no further page of them.
TEST_F(UserFormTradingSandboxTest, ASaveOfAClosedWizardReadsNoFurtherSymbolPage) {
    int pagesAsked = 0;
    server().addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-settings/exchanges/{id}/symbols"),
                      [&pagesAsked](const sandbox::SandboxRequest& request) {
                          ++pagesAsked;
                          const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
                          QJsonArray records;
                          // Every page is full, so a read never meets a short page that would end
                          // it. If it stops, that is because the wizard was closed.
                          for (int i = 1; i <= GetAllTradeSettingsSymbols::kPageSize; ++i)
                              records.append(QJsonObject{{"symbol_id", page * 1000 + i}});
                          return sandbox::SandboxReply::ok(QJsonObject{{"records", records}});
                      });
    std::shared_ptr<UserFormBloc> bloc = registry.get<UserFormBloc>();
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(*bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    // MCX's brokerage is applied without opening its symbols, so the save has to read them itself.
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(*bloc, "25"));
    // The clock is stopped after the walk through the steps, which needed its replies at once.
    // Only symbol pages are held; the request made in the loop below is answered without delay.
    server().setManualReplyClock(true);
    server().setReplyDelay([](const sandbox::SandboxRequest& request) {
        return request.path.endsWith(QStringLiteral("/symbols")) ? 1000 : 0;
    });
    pagesAsked = 0;
    bloc->add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the save's first page";
    // The wizard is dropped while the save's first page is held, so its answer arrives when nobody
    // wants it.
    bloc.reset();
    // Each page let through, then a request of its own over the same server: a read still going on
    // has asked for its next page by the time that one is answered.
    for (int i = 0; i < 5; ++i) {
        // 1000 is the delay set above, so one step forward releases whatever page is held at that
        // moment.
        server().advanceReplyClock(1000);
        ASSERT_TRUE(runTask(api().getApi(url(QStringLiteral("/api/v1/admin/exchanges")))));
    }
    // The one request is the page asked for before the close. A read that went on would have added
    // about one for each turn of the loop.
    EXPECT_EQ(pagesAsked, 1);
    EXPECT_EQ(server().heldReplies(), 0);
}

} // namespace
} // namespace brakenvale
