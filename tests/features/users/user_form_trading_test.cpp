// The wizard's trading steps: their rules over values, and a real holder with the trading
// handlers over fakes where a fault needs a controlled reply.
#include "features/user_wizard/presentation/user_form_trading_handlers.h"

#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/users/user_form_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

// Builds one catalogue entry. The groups come by value and are moved in, so callers can pass
// braced lists of id, name and default flag. The market defaults to FUTURES; tests that need an
// equity exchange pass EQUITY, and that text decides whether the brokerage or the equity step
// applies.
ExchangeAllowItem tradingItem(const char* id, const char* name, QList<ExchangeAllowGroupOption> groups,
                              const char* market = "FUTURES") {
    return {QLatin1String(id), QLatin1String(name), std::move(groups), QLatin1String(market)};
}

// NSE with groups A (default) and B, MCX with C, BINARY without groups.
QList<ExchangeAllowItem> tradingCatalogue() {
    // C is MCX's single group and carries no default flag, while BINARY has no groups at all. Both
    // are edge cases that later tests lean on: the first load must still give MCX a group, and
    // validation must not ask BINARY for one.
    return {tradingItem("1", "NSE", {{"11", "A", true}, {"12", "B", false}}),
            tradingItem("2", "MCX", {{"21", "C", false}}), tradingItem("9", "BINARY", {})};
}

// Puts the state on a step by its title, so a test does not depend on step numbers. The titles
// differ by kind, for example "Brokerage Setting" for a Master and "Brokerage Settings" for a
// Client, and indexOf gives -1 for a title the kind's list does not hold.
UserFormState tradingState(const QString& kind, const QString& step) {
    UserFormState s;
    s.userType = kind;
    s.stepTitles = UserFormState::getStepTitles(kind);
    s.totalSteps = int(s.stepTitles.size());
    s.currentStep = int(s.stepTitles.indexOf(step));
    s.draftId = QStringLiteral("d1");
    // With the catalogue already in place, a test can name exchanges at once without loading them
    // first. A test of the first load has to clear this list itself.
    s.exchangeAllowItems = tradingCatalogue();
    return s;
}

// A holder with the real trading handlers over the fakes; the trading services are the test's.
struct TradingHarness {
    // Members are destroyed in reverse order, so the fakes, the trading services and the box
    // outlive the holder declared after them. The handlers' lambdas capture the harness and reach
    // into these members, so keep them above bloc.
    UserFormFakes fakes;
    UserFormTradingServices trading;
    QHash<QString, QString> box;
    std::unique_ptr<UserFormBloc> bloc;
    // Read when a save runs, not when the harness is built, so a test may set it after
    // construction and before it sends the event.
    int sectionDelayMs = 0;
    // The last body of each section, keyed by the section name. A second save of the same section
    // replaces the first, so count saves through the fakes' log and not through this map.
    QHash<QString, QJsonObject> sent;

    // `setup` runs before the holder and its services are built, so that it may set the fakes'
    // answers and the trading services.
    explicit TradingHarness(const UserFormState& before, const std::function<void(TradingHarness&)>& setup = {}) {
        // A missing key gives nullopt and not an empty string, which keeps "nothing cached" apart
        // from "empty text cached". The box is looked up at call time, so a test can put an entry
        // in after the holder is built.
        trading.readCache = [this](QString key) -> std::optional<QString> {
            return box.contains(key) ? std::optional<QString>(box.value(key)) : std::nullopt;
        };
        // The arguments come by value because a coroutine keeps its parameters in its own frame; a
        // reference could dangle once the caller has gone on. The co_return is what makes this
        // lambda a coroutine.
        trading.writeCache = [this](QString key, QString value) -> QCoro::Task<> {
            box.insert(key, value);
            co_return;
        };
        // It runs after the two cache functions are set, so a test could replace those as well,
        // and before the fakes build their services, so a service a test removes is already gone
        // when the holder is made.
        if (setup)
            setup(*this);
        // The state under test enters as a restored state, so a test starts in the middle of the
        // wizard without walking the steps before it.
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(before);
        UserFormServices s = fakes.services(slot);
        // Logs the profile it was asked for and answers with the fixed catalogue whatever that
        // profile is. The log line is how the start test knows that the wizard has got as far as
        // this read.
        s.getExchangeAllowOptions = [this](QString profile) -> QCoro::Task<Result<QList<ExchangeAllowItem>>> {
            fakes.log << QStringLiteral("allowOptions(%1)").arg(profile);
            co_return tradingCatalogue();
        };
        // Makes a save function for one section. The name and the body builder are captured by
        // value, since the function outlives this constructor's scope. Captures of a coroutine
        // lambda live in the lambda and not in the coroutine's frame, so the lambda must stay
        // stored in the services while a save is suspended.
        const auto save = [this](const char* name, auto build) {
            return [this, name, build](QString draftId, UserFormState state) -> QCoro::Task<Result<UserCreateDraft>> {
                fakes.log << QStringLiteral("%1(%2)").arg(QLatin1String(name), draftId);
                sent.insert(QLatin1String(name), build(state).toJson());
                // The pause comes after the call is logged and its body recorded. That order lets
                // a test see the body that was sent while the save is still open, and then change
                // the state behind it.
                co_await UserFormFakes::pause(sectionDelayMs);
                // The failure is looked at after the pause and after the recording, so a save that
                // fails still leaves its body in sent. An empty sent map therefore means that no
                // save was tried, not that one failed.
                if (fakes.saveFailure)
                    co_return Failure(*fakes.saveFailure);
                UserCreateDraft draft;
                draft.id = draftId;
                draft.currentStep = QLatin1String(name);
                co_return draft;
            };
        };
        // Each section is paired with the production rule that builds its body, so the recorded
        // JSON is what the real request code makes of the state that the handler passed.
        s.saveUserCreateDraftExchangeAllow = save("exchange_allow", &UserFormExchangeAllowRules::request);
        s.saveUserCreateDraftHighLowTradeLimit =
            save("high_low_trade_limit", &UserFormExchangeAllowRules::tradeLimitRequest);
        s.saveUserCreateDraftBrokerageSettings = save("brokerage_settings", &UserFormBrokerageRequests::brokerage);
        bloc = std::make_unique<UserFormBloc>(std::move(s), std::make_shared<UserFormTradingSteps>(trading));
    }
    const UserFormState& state() const { return bloc->state(); }
    // The predicate is false throughout, so this waits out the full time. It serves tests that
    // expect no change, or several changes in a row, where there is no single condition to wait
    // for. Where a condition exists, waitUntil on it is quicker and steadier.
    void settle(int ms = 30) {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

// ---- rules over values -------------------------------------------------------------------

TEST(UserFormExchangeAllowRulesTest, GroupIdsComeFromTheOptionElseFromAnIntegerNameAndAreSentOnce) {
    // The choices are resolved against NSE, whose groups are 11 for A and 12 for B. A name is
    // compared without case or outer spaces, so "A", "11" and " a " all lead to 11, which is sent
    // once. "7" matches nothing but is an integer, so it passes as an id, while "Z" has no id to
    // send and drops out.
    const ExchangeAllowItem nse = tradingCatalogue().first();
    struct Row {
        const char* name;
        QStringList chosen;
        QStringList ids;
    } rows[] = {
        {"by name, any case", {"a", "B"}, {"11", "12"}},
        {"by id", {"12"}, {"12"}},
        {"an unknown integer name is its own id", {"7"}, {"7"}},
        {"an unknown word is left out", {"Z"}, {}},
        {"two names of one group send it once", {"A", "11", " a "}, {"11"}},
    };
    for (const Row& row : rows) {
        QStringList ids;
        for (const ExchangeAllowGroupPayload& p : UserFormExchangeAllowRules::groupPayloads(nse, row.chosen))
            ids << p.groupId;
        EXPECT_EQ(ids, row.ids) << row.name;
    }
}

// The same state is taken through each answer in turn, so the order of the changes matters:
// nothing selected, then exchanges without groups, then a full Master selection, and at last the
// same selection read as a Client's.
TEST(UserFormExchangeAllowRulesTest, ValidationAndBodyFollowTheKind) {
    UserFormState master = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master), QStringLiteral("Please select at least one exchange."));
    // Exchange 1 has groups in the catalogue but none chosen, which brings the message. Exchange 9
    // is BINARY and has no groups to choose from, so it does not need one.
    master.selectedExchanges = {QStringLiteral("1"), QStringLiteral("9")};
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master),
              QStringLiteral("Please select at least one group for each allowed exchange."));
    master.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master), std::nullopt);
    // The chosen names A and B leave as the numbers 11 and 12. BINARY goes out with an empty
    // groups array and is not left out, so the server still learns that it is allowed.
    EXPECT_EQ(UserFormExchangeAllowRules::request(master).toJson(), QJsonDocument::fromJson(R"({"payload":{"exchanges":[
                  {"exchange_id":1,"is_allowed":true,"groups":[{"group_id":11},{"group_id":12}]},
                  {"exchange_id":9,"is_allowed":true,"groups":[]}]}})")
                                                                        .object());

    // Two groups are fine for a Master and one too many for a Client. The message is the same as
    // for no group at all, so it does not tell the two causes apart.
    UserFormState client = master;
    client.userType = QStringLiteral("Client");
    EXPECT_EQ(UserFormExchangeAllowRules::validate(client),
              QStringLiteral("Please select at least one group for each allowed exchange."))
        << "a client takes one group per exchange";
}

TEST(UserFormExchangeAllowRulesTest, TheCacheEntryRoundTripsAndBadTextRestoresNothing) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    s.selectedExchanges = {QStringLiteral("1")};
    s.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A")});
    const std::optional<UserFormAllowedExchangeSnapshot> read =
        UserFormExchangeCacheCodec::decode(UserFormExchangeCacheCodec::encode(s));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->selectedExchangeIds, s.selectedExchanges);
    EXPECT_EQ(read->exchangeGroups, s.exchangeGroups);
    // The entry keeps the whole catalogue item, group B included, although A alone was chosen. The
    // allowed exchanges can then be restored from the cache without reading the catalogue again.
    EXPECT_EQ(read->allowedItems, QList<ExchangeAllowItem>{tradingCatalogue().first()});
    // The last text is valid JSON but an array, not an object. The decoder has to check the shape
    // as well as the syntax, and answer with nothing in either case.
    for (const char* bad : {"", "  ", "not json", "[1,2]"})
        EXPECT_FALSE(UserFormExchangeCacheCodec::decode(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(UserFormExchangeCacheCodec::key(QStringLiteral("d1")),
              QStringLiteral("create_user_allowed_exchanges_d1"));
}

// Fees typed on some symbols of an exchange, with none on the exchange itself, are sent with
// that exchange; an exchange's own fees go on the side its brokerage is applied on.
TEST(UserFormBrokerFeeRequestTest, FeesOnOnlySomeSymbolsOfAnExchangeAreSent) {
    // Two exchanges reach the request by different ways: MCX through an applied symbol with no fee
    // of its own, and NSE through an applied exchange fee. Dropping either way from the request
    // builder would lose one entry of the expected body.
    UserFormState s = tradingState(QStringLiteral("Client"), QStringLiteral("Broker Settings"));
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    s.brokerUserId = QStringLiteral("4");
    // The brokerage is Lot Wise for MCX and Turnover Wise for NSE. These modes, repeated in the
    // applied sets by view mode below, decide which side of an exchange's own fee may be sent.
    s.brokerageData.insert(QStringLiteral("MCX"), BrokerageData{QStringLiteral("MCX"), QStringLiteral("Lot Wise"),
                                                                QString(), QStringLiteral("30")});
    s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QStringLiteral("Turnover Wise"),
                                                                QStringLiteral("500"), QString()});
    s.appliedBrokerageExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
    s.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Lot Wise"), {QStringLiteral("MCX")});
    s.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Turnover Wise"), {QStringLiteral("NSE")});
    // MCX: fees on symbol 201 only; NSE: an exchange fee.
    s.appliedBrokerFeeSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("201")});
    // MCX is absent from the exchanges with applied fees, and only symbol 201 holds a value. The
    // request must find it through the applied symbols; asking just for applied exchanges would
    // skip it.
    OrderedMap<QString, ClientBrokerFeeValues> mcxSymbols;
    ClientBrokerFeeValues symbolFee;
    symbolFee.brokerLotWise = QStringLiteral("3");
    mcxSymbols.insert(QStringLiteral("201"), symbolFee);
    s.brokerFeeSymbolData.insert(QStringLiteral("MCX"), mcxSymbols);
    s.appliedBrokerFeeExchanges = {QStringLiteral("NSE")};
    ClientBrokerFeeValues exchangeFee;
    exchangeFee.brokeragePct = QStringLiteral("40");
    exchangeFee.brokerLotWise = QStringLiteral("2"); // NSE's brokerage is per crore only
    // Both sides are filled, 40 for turnover and 2 for lot. As NSE's brokerage is by turnover, the
    // body holds broker_per_cr 40 and the 2 is left out, without an error.
    s.brokerFeeExchangeData.insert(QStringLiteral("NSE"), exchangeFee);

    const QJsonObject body = UserFormBrokerageRequests::clientBrokerFees(s).toJson();
    EXPECT_EQ(body, QJsonDocument::fromJson(R"({"payload":{"broker_user_id":4,"exchanges":[
                  {"exchange_id":1,"broker_per_cr":40},
                  {"exchange_id":2,"symbols":[{"symbol_id":201,"broker_per_lot":3}]}]}})")
                        .object())
        << QJsonDocument(body).toJson().toStdString();
}

// Both bounds are inclusive, and outer spaces are ignored, so " 5 " passes. An empty text is not a
// number here; the step's own validation gives it a separate message, tested below.
TEST(UserFormExchangeSettingsRulesTest, MinutesAreWholeFromZeroToSixty) {
    for (const char* ok : {"0", "60", " 5 "})
        EXPECT_TRUE(UserFormExchangeSettingsRules::isValidMinutes(QLatin1String(ok))) << ok;
    for (const char* bad : {"61", "-1", "1.5", "abc", ""})
        EXPECT_FALSE(UserFormExchangeSettingsRules::isValidMinutes(QLatin1String(bad))) << bad;
}

TEST(UserFormExchangeSettingsRulesTest, ValidationNamesTheFirstBadRowAndThePartsMinimum) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // The parent's limits are keyed by exchange id, while the table the person types in is keyed
    // by exchange name. The rules have to join the two through the catalogue. Here NSE's parent
    // asks for at least 5 minutes of profit square off, and MCX's parent asks for 0.
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("1"), {1, 5, 0});
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("2"), {2, 0, 0});
    const auto row = [](const char* profit, const char* time) {
        return TextMap{{"profitSquareOff", QLatin1String(profit)}, {"timeRestriction", QLatin1String(time)}};
    };
    // The rows follow the order of the checks. An empty cell is reported before the range, and the
    // range before the parent's minimum: 61 is out of range, 3 is in range but below 5, and 5
    // equals the minimum and passes, so the time of 1.5 is what fails next.
    struct Row {
        TextMap nse;
        std::optional<QString> message;
    } rows[] = {
        {row("", "1"), QStringLiteral("Enter profit square off and time restriction for each allowed exchange.")},
        {row("61", "1"), QStringLiteral("Profit square off must be between 0 and 60 minutes.")},
        {row("3", "1"), QStringLiteral("Profit square off for NSE must be >= parent (5 min).")},
        {row("5", "1.5"), QStringLiteral("Time restriction must be between 0 and 60 minutes.")},
        {row(" 5 ", "0"), std::nullopt},
    };
    for (const Row& r : rows) {
        s.exchangeSettingTableData.insert(QStringLiteral("NSE"), r.nse);
        // MCX holds 0 and 0, which its parent's limits of 0 allow, so the message can come from
        // the NSE row alone.
        s.exchangeSettingTableData.insert(QStringLiteral("MCX"), row("0", "0"));
        EXPECT_EQ(UserFormExchangeSettingsRules::validate(s), r.message)
            << r.nse.value("profitSquareOff").toStdString();
    }
    // Creating and editing alike, only allowed exchanges are sent, each as allowed.
    EXPECT_EQ(UserFormExchangeSettingsRules::request(s).toJson(), QJsonDocument::fromJson(R"({"payload":{"exchanges":[
                  {"exchange_id":1,"profit_square_off":5,"sl_limit_time_restriction":0,"is_allowed":true},
                  {"exchange_id":2,"profit_square_off":0,"sl_limit_time_restriction":0,"is_allowed":true}]}})")
                                                                      .object());
}

// Each market calls for its own step: an allowed exchange that is not equity brings the brokerage
// step, an allowed equity exchange brings the equity step, and both kinds together bring both. A
// Master allowed equity alone therefore has no brokerage step.
TEST(UserFormExchangeAllowRulesTest, TheBrokerageAndEquityStepsFollowTheAllowedMarkets) {
    struct Row {
        const char* kind;
        QList<ExchangeAllowItem> allowed;
        bool brokerage;
        bool equity;
    } rows[] = {
        {"Master", {tradingItem("2", "MCX", {{"21", "C", true}})}, true, false},
        {"Master", {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")}, false, true},
        {"Client",
         {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY"), tradingItem("2", "MCX", {{"21", "C", true}})},
         true,
         true},
    };
    for (const Row& row : rows) {
        UserFormState s = tradingState(QLatin1String(row.kind), QStringLiteral("Exchange Allow"));
        // The steps follow the confirmed exchanges, so this list is set directly; the exchanges
        // ticked on the form are left empty here.
        s.confirmedAllowedExchanges = row.allowed;
        const UserFormState synced = UserFormExchangeAllowRules::withBrokerageAndEquityStepsSynced(s);
        // Either spelling counts, since the Master's list says "Brokerage Setting" and the
        // Client's "Brokerage Settings".
        const bool brokerage = synced.stepTitles.contains(QStringLiteral("Brokerage Setting")) ||
                               synced.stepTitles.contains(QStringLiteral("Brokerage Settings"));
        EXPECT_EQ(brokerage, row.brokerage) << row.kind << " " << row.allowed.size();
        EXPECT_EQ(synced.stepTitles.contains(QStringLiteral("Equity Setting")), row.equity) << row.kind;
        // Adding or removing titles must keep the count in step with the list, and the current
        // index must still point at the step the person is on. An index left unadjusted would show
        // another step after a change.
        EXPECT_EQ(synced.totalSteps, synced.stepTitles.size());
        EXPECT_EQ(currentStepTitle(synced), QStringLiteral("Exchange Allow"));
    }
}

// ---- the holder over fakes ---------------------------------------------------------------

TEST(UserFormTradingHolderTest, TheFirstLoadSelectsEverySelectableExchangeWithItsDefaultGroups) {
    UserFormState start = tradingState(QStringLiteral("Client"), QStringLiteral("Exchange Allow"));
    // An empty catalogue makes the event below a first load. That load is what selects exchanges
    // by itself.
    start.exchangeAllowItems.clear();
    TradingHarness h(start);
    h.bloc->add(LoadExchangeAllowDataEvent{false});
    ASSERT_TRUE(waitUntil([&] { return !h.state().exchangeAllowItems.isEmpty(); }));
    EXPECT_EQ(h.state().selectedExchanges, (TextSet{"1", "2", "9"}));
    // NSE gets A, its default group, and not B. MCX gets C although C has no default flag, since
    // an allowed exchange needs a group. BINARY has none to give, so it gets no entry at all.
    EXPECT_EQ(h.state().exchangeGroups.value("1"), QStringList{"A"});
    EXPECT_EQ(h.state().exchangeGroups.value("2"), QStringList{"C"});
    EXPECT_FALSE(h.state().exchangeGroups.contains("9"));
    // BINARY, id 9, is allowed but does not appear among the trade limits, so the two sets are
    // close but not equal.
    EXPECT_EQ(h.state().selectedTradeLimits, (TextSet{"1", "2"})) << "trade limits follow the allowed exchanges";
    EXPECT_TRUE(h.box.contains(QStringLiteral("create_user_allowed_exchanges_d1")));
}

// A catalogue that a Master's start cannot read says why in words that outlast the rest of the
// start (its later copies of the state), with no word of the catalogues read whole; a later read
// that ends whole takes them away.
TEST(UserFormTradingHolderTest, AStartsFailedCatalogueReadIsToldUntilAReadEndsWhole) {
    using Fail = std::function<void(UserFormFakes&)>;
    const QList<ExchangeSettingOption> options{{1, QStringLiteral("NSE")}};
    // Each row breaks one read and names the kind of load that must carry the message. The row
    // whose service is missing has no later event, because there is nothing to read again, and it
    // expects the general message in place of the server's words.
    const struct {
        const char* name;
        UserFormLoad load;
        Fail fail;
        std::optional<UserFormEvent> readAgain; // after the server mends
        QString told;
    } cases[] = {
        {"trigger definitions", UserFormLoad::triggerDefinitions,
         [](UserFormFakes& f) { f.triggerDefinitionsFailure = ServerFailure(QStringLiteral("Triggers are resting.")); },
         LoadAdminTriggerDefinitionsEvent{QStringLiteral("MASTER"), true}, QStringLiteral("Triggers are resting.")},
        {"exchange setting options", UserFormLoad::exchangeSettingOptions,
         [](UserFormFakes& f) {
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
            // A working answer is set first and the row's fault after it. In the other order this
            // line would overwrite the fault of the two exchange-setting rows. The options are
            // captured by value, so that the answer does not depend on the test's locals.
            t.fakes.exchangeSettingsAnswer = [options] { return options; };
            c.fail(t.fakes);
        });
        // The harness starts from a blank state here, because the start event itself sets up the
        // wizard. The parent id 7 comes back in the log as allowOptions(7) and parentLimits(7),
        // which shows that the reads were made for the parent.
        InitializeFormEvent start{false, QStringLiteral("Master")};
        start.parentRole = QStringLiteral("MASTER");
        start.parentUserId = QStringLiteral("7");
        h.bloc->add(start);
        ASSERT_TRUE(waitUntil([&] { return h.fakes.log.contains(QStringLiteral("allowOptions(7)")); }))
            << h.fakes.log.join(u' ').toStdString();
        // The catalogue read shows that the start is well under way. The extra wait lets its
        // remaining steps finish, as one of them could replace the state with an older copy and
        // lose the message.
        h.settle();
        EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("parentLimits(7)")));
        // The whole map is compared, so a message for a load that ended well would fail the test
        // just as a missing one would.
        EXPECT_EQ(h.state().loadProblems, (QMap<UserFormLoad, QString>{{c.load, c.told}}));
        if (!c.readAgain)
            continue;
        // All three faults are lifted, whichever row is running, so the second read finds working
        // answers and the map can become empty.
        h.fakes.triggerDefinitionsFailure.reset();
        h.fakes.parentLimitsFailure.reset();
        h.fakes.exchangeSettingsAnswer = [options] { return options; };
        h.bloc->add(*c.readAgain);
        ASSERT_TRUE(waitUntil([&] { return h.state().loadProblems.isEmpty(); }))
            << h.state().loadProblem(c.load).value_or(QString()).toStdString();
    }
}

TEST(UserFormTradingHolderTest, GroupChoicesReplaceAClientsGroupAndKeepAMastersDefaults) {
    // Each row starts with NSE holding A. A Client who is sent A and B ends with B alone, since a
    // client has one group per exchange; an empty choice keeps A. A Master who chooses just B
    // keeps A too, because A is NSE's default group.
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
        // The event names the exchange as the form shows it, NSE, while the state keeps its groups
        // under the id "1". The handler has to translate before it stores anything.
        h.bloc->add(UpdateExchangeGroupEvent{QStringLiteral("NSE"), row.chosen});
        h.settle();
        EXPECT_EQ(h.state().exchangeGroups.value("1"), row.kept)
            << row.kind << " " << row.chosen.join(',').toStdString();
    }
}

TEST(UserFormTradingHolderTest, ExchangesMatchByTheReducedNameWithATrailingS) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    // The catalogue calls the exchange USSTOCKS and the event says USSTOCK. Both must come down to
    // one name, or the tick would be lost without a message. Ticking it also brings its default
    // group U.
    start.exchangeAllowItems.append(tradingItem("5", "USSTOCKS", {{"51", "U", true}}));
    TradingHarness h(start);
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("USSTOCK"), true});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, TextSet{"5"});
    EXPECT_EQ(h.state().exchangeGroups.value("5"), QStringList{"U"});
    // MCX was not selected, so switching it off changes nothing. BINARY, which has no groups, can
    // be ticked by name like any other and joins USSTOCKS in the selection.
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("MCX"), false});
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("BINARY"), true});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, (TextSet{"5", "9"}));
}

TEST(UserFormTradingHolderTest, ABinaryOnlySelectionJumpsToTheTriggerStepAfterItsSave) {
    UserFormState start = tradingState(QStringLiteral("Client"), QStringLiteral("Exchange Allow"));
    start.selectedExchanges = {QStringLiteral("9")};
    TradingHarness h(start);
    h.bloc->add(NextStepEvent{});
    // The wait also ends on an error, so that a failed save shows up at once in the next check and
    // not as a timeout without a reason.
    ASSERT_TRUE(waitUntil([&] { return h.state().currentStep != start.currentStep || h.state().error; }));
    EXPECT_FALSE(h.state().error);
    // The log must hold this one save and no second one. The jump to the trigger step replaces the
    // usual walk, but it does not skip saving the exchanges on the step being left.
    EXPECT_EQ(h.fakes.log.filter("exchange_allow"), QStringList{"exchange_allow(d1)"});
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Trigger Settings"));
    EXPECT_EQ(h.state().stepTitles, UserFormState::binaryOnlyStepTitlesFor(QStringLiteral("Client")));
}

TEST(UserFormTradingHolderTest, TheCacheRestoresTheAllowedExchangesOfItsDraftOnly) {
    // Two states of the same draft: the cached one has MCX selected with group C, the one the
    // holder starts with has nothing selected. Whatever is selected at the end can therefore only
    // have come from the cache.
    UserFormState cached = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    cached.selectedExchanges = {QStringLiteral("2")};
    cached.exchangeGroups.insert(QStringLiteral("2"), {QStringLiteral("C")});
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    TradingHarness h(start);
    // The entry is stored under a key that carries the draft id, which keeps one draft's exchanges
    // from reaching another. It can be put in now because the cache is read when the event is
    // handled.
    h.box.insert(UserFormExchangeCacheCodec::key(QStringLiteral("d1")), UserFormExchangeCacheCodec::encode(cached));
    h.bloc->add(RestoreAllowedExchangesEvent{});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, TextSet{"2"});
    // The confirmed exchanges, which the step list depends on, come back with the selection. The
    // settings table also gets a row for MCX, so the step has something to show.
    ASSERT_EQ(h.state().confirmedAllowedExchanges.size(), 1);
    EXPECT_EQ(h.state().confirmedAllowedExchanges.first().exchangeName, QStringLiteral("MCX"));
    EXPECT_TRUE(h.state().exchangeSettingTableData.contains(QStringLiteral("MCX")));
}

// A Master's NSE with brokerage applied exchange-wide, on the brokerage step.
UserFormState tradingBrokerageState() {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    s.selectedExchanges = {QStringLiteral("1")};
    s.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A")});
    // The catalogue's own rate is 10 and the amount held for the person is 20. The two differ on
    // purpose, so that a body with 20 shows that the typed amount was sent and not the default.
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.brokerageType = QStringLiteral("TURNOVER");
    nse.brokerageTurnover = QStringLiteral("10");
    s.brokerageTradeSettings = {nse};
    s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QStringLiteral("Turnover Wise"),
                                                                QStringLiteral("20"), QStringLiteral("0")});
    // Applied brokerage is held twice, as one set of exchanges and as a set for each view mode. A
    // state with only one of them filled would not look like one the handlers produce, so set
    // both.
    s.appliedBrokerageExchanges = {QStringLiteral("NSE")};
    TextSetMap byMode;
    byMode.insert(QStringLiteral("Turnover Wise"), TextSet{"NSE"});
    s.appliedBrokerageExchangesByViewMode = byMode;
    return s;
}

TEST(UserFormTradingHolderTest, AmountsTypedDuringASlowBrokerageSaveAreKept) {
    UserFormState start = tradingBrokerageState();
    // The symbols are already loaded, so the save waits on the draft alone.
    TradeSetting symbol = start.brokerageTradeSettings.first();
    // A Master's save carries the exchange's symbols. With one symbol already held, no symbol read
    // is needed, and the harness has no service set for such a read in this test.
    symbol.symbolId = 501;
    start.brokerageTradeSymbolSettings.insert(QStringLiteral("NSE"), {symbol});
    TradingHarness h(start);
    h.sectionDelayMs = 150;
    h.bloc->add(NextStepEvent{});
    // Waiting for the saving flag and for the recorded body makes sure that the request was built
    // before the next amount is typed. Otherwise 35 could slip into the state that is being saved
    // and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return h.state().isSavingSection && !h.sent.isEmpty(); }));
    h.bloc->add(
        UpdateExchangeBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("turnover"), QStringLiteral("35")});
    ASSERT_TRUE(waitUntil([&] { return !h.state().isSavingSection; }));
    EXPECT_FALSE(h.state().error) << h.state().error.value_or(QString()).toStdString();
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Equity Setting"));
    // The reply must be merged into the state as it is now. Putting back the copy taken when the
    // save began would lose the 35 typed meanwhile.
    EXPECT_EQ(h.state().brokerageData.value("MCX").turnoverWise, QStringLiteral("35"));
    // The body holds NSE alone, with the 20 from before the typing. MCX is not among the selected
    // exchanges, so its amount stays in the state and is not sent.
    const QJsonArray exchanges =
        h.sent.value("brokerage_settings").value(u"payload").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(exchanges[0].toObject().value(u"brokerage_per_cr").toInt(), 20);
    EXPECT_EQ(exchanges[0].toObject().value(u"symbols").toArray().size(), 1) << "the Master's symbols ride along";
}

TEST(UserFormTradingHolderTest, AFailedSymbolReadStopsAMastersBrokerageSave) {
    TradingHarness h(tradingBrokerageState(), [](TradingHarness& t) {
        // No symbols are held for NSE in this state, so Next has to read them before it can save.
        // The reply is a failure for the whole read, as when one page in the middle cannot be
        // fetched.
        t.trading.getAllTradeSettingsSymbols = [](int) -> QCoro::Task<Result<QList<TradeSetting>>> {
            co_return Failure(ServerFailure(QStringLiteral("Symbols page 3 failed")));
        };
    });
    h.bloc->add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return h.state().error.has_value(); }));
    // The server's words reach the person unchanged, the saving flag is lowered so that Next can
    // be tried again, and the step does not move.
    EXPECT_EQ(*h.state().error, QStringLiteral("Symbols page 3 failed"));
    EXPECT_FALSE(h.state().isSavingSection);
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Brokerage Setting"));
    EXPECT_TRUE(h.sent.isEmpty()) << "nothing is saved with part of an exchange";
}

TEST(UserFormTradingHolderTest, OnlyAnExistingCsvFileIsImported) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("spread.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("symbol_id,spread_pct\n501,0.5\n");
    file.close();
    const QString text = dir.filePath(QStringLiteral("spread.txt"));
    // The copy has the same content and exists on disk, so the extension is the one thing that
    // differs. The rows then part the three causes of refusal: wrong extension, missing file and
    // no path at all.
    QFile::copy(csv, text);
    struct Row {
        QString path;
        bool imported;
    } rows[] = {{csv, true}, {text, false}, {dir.filePath(QStringLiteral("gone.csv")), false}, {QString(), false}};
    for (const Row& row : rows) {
        UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Spread Setting"));
        start.spreadSettingFiles.insert(QStringLiteral("NSE"), row.path);
        // Declared before the harness, so it outlives the holder whose import function writes to
        // it by reference.
        QStringList calls;
        TradingHarness h(start, [&](TradingHarness& t) {
            t.trading.importDraftSpreadCsv = [&](QString draft, QString exchange,
                                                 QString path) -> QCoro::Task<Result<SpreadSettingsImportResult>> {
                calls << QStringLiteral("%1,%2,%3").arg(draft, exchange, path);
                UserCreateDraft saved;
                saved.id = draft;
                co_return SpreadSettingsImportResult{saved, 1};
            };
        });
        UserFormBloc& bloc = *h.bloc;
        bloc.add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
        // One of the two must come: an imported exchange or an error. Waiting for either keeps the
        // refused rows from running into the timeout.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().error || bloc.state().importedSpreadExchanges.size() == 1; }));
        if (row.imported) {
            // The import gets the draft id, the exchange name and the path as it was chosen. A
            // refused file must not reach the service at all, which the other branch checks
            // through the same list.
            EXPECT_EQ(calls, QStringList{QStringLiteral("d1,NSE,") + csv});
            EXPECT_FALSE(bloc.state().error);
            // The message counts what the service reported: one symbol here gives the singular,
            // and two in the edit test below give "symbols".
            EXPECT_EQ(bloc.state().spreadImportSuccessMessage, QStringLiteral("Imported 1 symbol for NSE."));
            EXPECT_TRUE(bloc.state().draftPreview) << "the returned draft is taken over";
        } else {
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
    // While editing there is a stored user, so the import is addressed to profile 77 and uses the
    // user import, not the draft import of the test above.
    start.userData = QVariantMap{{QStringLiteral("profile_id"), QStringLiteral("77")}};
    const SpreadSettingsSymbolPayload before{1, 501, 0.1};
    start.spreadSettingSymbols = {before};
    start.spreadSettingFiles.insert(QStringLiteral("NSE"), csv);
    QStringList imports;
    TradingHarness h(start, [&](TradingHarness& t) {
        // This service returns nothing but a count, so the new rows cannot come from its reply.
        // The handler has to ask for the user's details again to learn them.
        t.trading.importUserSpreadCsv = [&](QString user, QString exchange,
                                            QString path) -> QCoro::Task<Result<qint64>> {
            imports << QStringLiteral("%1,%2,%3").arg(user, exchange, path);
            co_return qint64(2);
        };
        UserDetailsForEdit reread;
        // The details name the sections they hold, and the spread section is listed along with its
        // rows, as the fake must look like a reply that really contains it.
        reread.sectionKeys = {QStringLiteral("spread_settings")};
        reread.details.sections.spreadSettings = {{1, 501, 0.5}, {1, 502, 1.25}};
        t.fakes.editDetails = reread;
    });
    h.bloc->add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
    ASSERT_TRUE(waitUntil([&] { return h.state().error || !h.state().importedSpreadExchanges.isEmpty(); }));
    ASSERT_FALSE(h.state().error) << h.state().error->toStdString();
    EXPECT_EQ(imports, QStringList{QStringLiteral("77,NSE,") + csv});
    EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("editDetails(77)")));
    // Symbol 501 goes from 0.1 to 0.5 and 502 is new. Both show that the held list was replaced by
    // the one read again, and not merely added to.
    const SpreadSettingsSymbolPayload first{1, 501, 0.5}, second{1, 502, 1.25};
    EXPECT_EQ(h.state().spreadSettingSymbols, (QList<SpreadSettingsSymbolPayload>{first, second}));
    EXPECT_EQ(h.state().spreadImportSuccessMessage, QStringLiteral("Imported 2 symbols for NSE."));
}

TEST(UserFormTradingHolderTest, TradeDefaultsAreRaisedToTheParentsFloorAndTypedAmountsAboveItStay) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    start.selectedExchanges = {QStringLiteral("2"), QStringLiteral("1")};
    // The parent charges 25 per lot on MCX and the catalogue's default is 20, so the loaded amount
    // must be raised to 25. NSE has no parent limit; its default is 100 and the typed 130 lies
    // above it, so 130 stays.
    UserDetailsBrokerageSettingConstraint parent;
    parent.exchangeId = 2;
    parent.brokeragePerLot = 25;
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
    ASSERT_TRUE(waitUntil([&] { return h.state().brokerageTradeSettings.size() == 2; }));
    EXPECT_EQ(h.state().brokerageData.value("MCX").symbolWiseBrk, QStringLiteral("25")) << "the parent's floor";
    EXPECT_EQ(h.state().brokerageData.value("MCX").brokerageType, QStringLiteral("Lot Wise"));
    EXPECT_EQ(h.state().brokerageData.value("NSE").turnoverWise, QStringLiteral("130")) << "typed above the floor";
    // The fake returns two rows. That is less than a full page, so the state must not offer to
    // load another one.
    EXPECT_FALSE(h.state().brokerageTradeSettingsHasNextPage) << "a short page is the last";
}

TEST(UserFormTradingHolderTest, EquityValuesFillOnlyWhatIsTypedAndAnEquityOnlyMasterSkipsBrokerage) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    // The catalogue is replaced so that the one allowed exchange is an equity exchange. The trade
    // setting below says EQUITY as well, since the steps and the requests look at the market in
    // both places.
    start.exchangeAllowItems = {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")};
    start.selectedExchanges = {QStringLiteral("1")};
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.marketKind = QStringLiteral("EQUITY");
    start.brokerageTradeSettings = {nse};
    // The four values are intraday, carry forward, interest rate and interest start day, in that
    // order. Only the first is filled, which leaves the others for the merge checked at the end.
    start.equityExchangeData.insert(QStringLiteral("NSE"), EquitySettingValues{QStringLiteral("30"), {}, {}, {}});
    TradingHarness h(start);
    h.bloc->add(NextStepEvent{});
    // Next passes the brokerage step without a save, because a Master with nothing but equity has
    // no brokerage to send from here.
    ASSERT_TRUE(waitUntil([&] { return currentStepTitle(h.state()) == QStringLiteral("Equity Setting"); }));
    EXPECT_TRUE(h.sent.isEmpty()) << "equity brokerage goes with the equity step";

    // The tick has to come before the apply, as the values go to the ticked exchanges.
    h.bloc->add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    // Empty values mean "leave as it is" and do not clear. Applying 40 and 3 over a held 30 gives
    // 30, 40, no interest rate and 3.
    h.bloc->add(ApplyEquitySettingsEvent{EquitySettingValues{{}, QStringLiteral("40"), {}, QStringLiteral("3")}});
    ASSERT_TRUE(waitUntil([&] { return h.state().appliedEquityExchanges.contains(QStringLiteral("NSE")); }));
    EXPECT_EQ(h.state().equityExchangeData.value("NSE"),
              (EquitySettingValues{QStringLiteral("30"), QStringLiteral("40"), {}, QStringLiteral("3")}));
}

TEST(UserFormTradingHolderTest, LoadsTickTheExchangesShowingBrokerageUntilThePersonTicksARow) {
    UserFormState start = tradingBrokerageState();
    start.selectedBrokerageExchanges.clear();
    // The loads answer with the same NSE setting the state already holds, so the second load gives
    // the ticking rule just as much reason to tick NSE as the first one did.
    TradingHarness h(start, [&](TradingHarness& t) { t.fakes.tradeSettings = start.brokerageTradeSettings; });
    h.bloc->add(LoadBrokerageTradeDefaultsEvent{});
    ASSERT_TRUE(waitUntil([&] { return h.state().selectedBrokerageExchanges.contains(QStringLiteral("NSE")); }));
    // From here on the choice is the person's. The second load must respect the untick, although
    // NSE still shows brokerage in the loaded data.
    h.bloc->add(UpdateBrokerageEvent{QStringLiteral("NSE"), false});
    h.bloc->add(LoadBrokerageTradeDefaultsEvent{});
    h.settle();
    // Two reads in the log prove that the second load really ran. Without this check an empty
    // selection could simply mean that the load had not happened yet.
    EXPECT_EQ(h.fakes.log.filter("tradeSettings").size(), 2);
    EXPECT_TRUE(h.state().selectedBrokerageExchanges.isEmpty()) << "the person's choice stays";

    EXPECT_FALSE(h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE")))
        << "a master's unticked row loses its brokerage";

    // Its status toggle gives the applied brokerage back, and takes it away.
    h.bloc->add(ToggleBrokerageStatusEvent{QStringLiteral("NSE"), {}});
    ASSERT_TRUE(waitUntil([&] { return h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE")); }));
    h.bloc->add(ToggleBrokerageStatusEvent{QStringLiteral("NSE"), {}});
    ASSERT_TRUE(waitUntil([&] { return !h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE")); }));
}

// Opening the brokerage step moves the view mode to one the parent allows, and, creating, the
// listed exchanges the person has not touched come applied with the loaded amounts.
TEST(UserFormTradingHolderTest, OpeningTheBrokerageStepTakesAModeTheParentAllowsAndAppliesUntouchedRows) {
    // NSE supports both modes, with 10 by turnover and 4 by lot. What changes the view mode in the
    // rows below is therefore the parent or the kind of user, and not a limit of the exchange.
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.brokerageType = QStringLiteral("BOTH");
    nse.brokerageTurnover = QStringLiteral("10");
    nse.brokerageLot = QStringLiteral("4");
    // This parent deals by lot alone, at 6. Under it a Turnover Wise mode must become Lot Wise,
    // and the loaded lot amount of 4 must be raised to 6.
    UserDetailsBrokerageSettingConstraint lotParent;
    lotParent.exchangeId = 1;
    lotParent.brokerageType = QStringLiteral("LOT");
    lotParent.brokeragePerLot = 6;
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
        start.brokerageViewMode = QString::fromLatin1(row.mode);
        if (row.lotOnlyParent)
            start.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), lotParent);
        TradingHarness h(start, [&](TradingHarness& t) { t.fakes.tradeSettings = {nse}; });
        h.bloc->add(PrepareBrokerageStepEvent{});
        ASSERT_TRUE(waitUntil([&] { return !h.state().brokerageTradeSettings.isEmpty(); }));
        // The loaded settings are just the first sign of progress. Choosing the mode, ticking and
        // applying may follow in later states, so the holder gets time to finish before the
        // checks.
        h.settle();
        EXPECT_EQ(h.state().brokerageViewMode, QString::fromLatin1(row.expected));
        EXPECT_TRUE(h.state().selectedBrokerageExchanges.contains(QStringLiteral("NSE")));
        EXPECT_TRUE(h.state().appliedBrokerageExchanges.contains(QStringLiteral("NSE"))) << "an untouched row";
        if (row.lotOnlyParent) {
            EXPECT_EQ(h.state().brokerageData.value("NSE").symbolWiseBrk, QStringLiteral("6")) << "the parent's floor";
        }
    }
}

// Creating, the exchanges the person has not touched get brokerage: under the current mode
// when they support it, else under their own, with "0" for unset amounts; one the person took
// away is not applied again; editing, nothing is applied by itself.
TEST(UserFormTradingRulesTest, UntouchedExchangesAreAppliedOnce) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // NSE deals by turnover and MCX by lot, so no single-sided mode fits both. Each has to end up
    // under the mode it supports, whichever mode the step is showing.
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.brokerageType = QStringLiteral("TURNOVER");
    TradeSetting mcx;
    mcx.exchange = QStringLiteral("MCX");
    mcx.exchangeId = 2;
    mcx.brokerageType = QStringLiteral("LOT");
    s.brokerageTradeSettings = {nse, mcx};
    s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QString(), "10", QString()});
    s.brokerageData.insert(QStringLiteral("MCX"),
                           BrokerageData{QStringLiteral("MCX"), QString(), QString(), QString()});
    // An empty set means that the person has touched nothing yet. The call below both reads and
    // fills it: MCX is marked once it is applied, so a later pass with the same set leaves it
    // alone.
    BrokerageTouchedSet touched;
    const UserFormState applied = BrokerageAutoApplySelection::withUntouchedBrokerageApplied(s, touched);
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Turnover Wise")), TextSet{"NSE"});
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Lot Wise")), TextSet{"MCX"});
    EXPECT_EQ(applied.brokerageData.value("NSE").turnoverWise, QStringLiteral("10"));
    EXPECT_EQ(applied.brokerageData.value("MCX").symbolWiseBrk, QStringLiteral("0")) << "an unset amount";
    EXPECT_TRUE(touched.isTouched(QStringLiteral("MCX")));

    // The mark is written in lower case and still covers MCX, so names are compared without case.
    // NSE carries no mark and is applied as before.
    BrokerageTouchedSet removed;
    removed.mark(QStringLiteral("mcx"));
    const UserFormState again = BrokerageAutoApplySelection::withUntouchedBrokerageApplied(s, removed);
    EXPECT_FALSE(again.appliedBrokerageExchanges.contains(QStringLiteral("MCX")));
    EXPECT_TRUE(again.appliedBrokerageExchanges.contains(QStringLiteral("NSE")));

    // In edit mode the state must come back equal in all its fields. What the stored user has is
    // the truth there, and an automatic apply would change it without being asked.
    UserFormState edit = s;
    edit.isEditMode = true;
    BrokerageTouchedSet none;
    EXPECT_EQ(BrokerageAutoApplySelection::withUntouchedBrokerageApplied(edit, none), edit);

    // B is the one exchange that supports the current mode, so it goes under Turnover Wise. The
    // others fall back to their own mode: A and D form the Lot Wise group, and C has none, so it
    // is left out. Within a group the order of the input is kept.
    const QList<BrokerageArrivalApplyGroup> groups = BrokerageAutoApplySelection::arrivalGroups(
        QStringLiteral("Turnover Wise"),
        [](const QString& e) { return e == u"C" ? QString() : QStringLiteral("Lot Wise"); }, {"A", "B", "C", "D"},
        [](const QString& e) { return e == u"B"; });
    EXPECT_EQ(groups, (QList<BrokerageArrivalApplyGroup>{{QStringLiteral("Turnover Wise"), {"B"}},
                                                         {QStringLiteral("Lot Wise"), {"A", "D"}}}));
}

// A saved draft's brokerage section is laid back on the state: a Master's single-mode exchange
// leaves the other mode, BOTH joins every mode, symbols and equity values come back, and maps
// naming no known exchange are passed over.
TEST(UserFormTradingRulesTest, ADraftsBrokerageIsAppliedBack) {
    UserFormState master = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    master.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // MCX starts with both amounts and a place under Turnover Wise, while the draft says it is by
    // lot. Applying the draft has to remove that place and empty the turnover amount, not just add
    // the lot side.
    master.brokerageData.insert(QStringLiteral("MCX"), BrokerageData{QStringLiteral("MCX"), QStringLiteral("Both"),
                                                                     QStringLiteral("7"), QStringLiteral("8")});
    master.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Turnover Wise"), TextSet{"MCX"});
    master.equityExchangeData.insert(QStringLiteral("NSE"), EquitySettingValues{QStringLiteral("3"), {}, {}, {}});
    UserCreateDraft draft;
    // The first section holds good and bad entries side by side. Ids 0, "x" and 77 match no
    // exchange of the catalogue and are skipped, without stopping the good ones. The second
    // section adds interest values to the same equity data.
    draft.sections = {{QStringLiteral("s1"), QStringLiteral("brokerage_settings"),
                       QJsonDocument::fromJson(R"({"exchanges":[
             {"exchange_id":2,"brokerage_type":"LOT","brokerage_per_lot":25,"brokerage_per_cr":9,
              "symbols":[{"symbol_id":201,"brokerage_per_lot":30.0}]},
             {"exchange_id":1,"brokerage_type":"BOTH","brokerage_per_cr":12.5,"brokerage_per_lot":4,
              "intraday_per_cr":5.0,"carry_forward_per_cr":6},
             {"exchange_id":0,"brokerage_type":"LOT"},{"exchange_id":"x"},{"exchange_id":77}]})")
                           .object(),
                       true},
                      {QStringLiteral("s2"), QStringLiteral("trade_settings"),
                       QJsonDocument::fromJson(R"({"exchanges":[{"exchange_id":1,"interest_pct_per_annum":7.456,
             "interest_start_day":3.0}]})")
                           .object(),
                       true}};
    const UserFormState out = UserFormTradingSteps::withDraftBrokerage(master, draft);
    // The draft gives MCX a turnover amount of 9 as well, but its type is LOT, so 25 per lot is
    // kept and the 9 is ignored. The old 7 and 8 are gone too.
    EXPECT_EQ(out.brokerageData.value("MCX"),
              (BrokerageData{QStringLiteral("MCX"), QStringLiteral("Lot Wise"), QString(), QStringLiteral("25")}));
    EXPECT_EQ(out.brokerageData.value("NSE"),
              (BrokerageData{QStringLiteral("NSE"), QStringLiteral("Both"), QStringLiteral("12.5"), "4"}));
    // NSE is BOTH and joins all three sets. MCX is found under Lot Wise alone, which shows that
    // its earlier Turnover Wise entry was taken out.
    EXPECT_EQ(out.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Turnover Wise")), TextSet{"NSE"});
    EXPECT_EQ(out.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Lot Wise")), (TextSet{"MCX", "NSE"}));
    EXPECT_EQ(out.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Both")), TextSet{"NSE"});
    EXPECT_EQ(out.appliedBrokerageExchanges, (TextSet{"MCX", "NSE"}));
    // Numbers come back as the text a person would type: 30.0 in the draft becomes "30". The
    // symbol is also marked as applied, so the next save sends it again.
    EXPECT_EQ(out.symbolLotBrokerageData.value("MCX").value("201"), QStringLiteral("30"));
    EXPECT_EQ(out.appliedBrokerageSymbols.value("MCX"), TextSet{"201"});
    // Intraday was already 3 and stays, although the draft says 5. Carry forward takes the 6, the
    // rate 7.456 is rounded to 7.46, and the start day 3.0 becomes "3".
    EXPECT_EQ(out.equityExchangeData.value("NSE"),
              (EquitySettingValues{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("7.46"), "3"}))
        << "a filled value stays";
    EXPECT_TRUE(out.appliedEquityExchanges.contains(QStringLiteral("NSE")));

    // A draft without sections must leave the state exactly as it was, applied sets included.
    UserCreateDraft empty;
    EXPECT_EQ(UserFormTradingSteps::withDraftBrokerage(master, empty), master);
}

// The margins a draft holds for an equity exchange go back with its trade settings as they
// were, whatever their type; without them the catalogue's margins of its type are sent, and a
// symbol's margin type seeds nothing.
TEST(UserFormTradingRulesTest, SavedMarginsGoBackWithTheEquitySave) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Equity Setting"));
    s.exchangeAllowItems = {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")};
    s.selectedExchanges = {QStringLiteral("1")};
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.marketKind = QStringLiteral("EQUITY");
    // The catalogue holds a percentage of 20 and an amount of 900, and its type picks the
    // percentage. Having both filled lets the last checks show that the amount is held back.
    nse.marginType = QStringLiteral("Percentage Wise");
    nse.intMarginPercentage = QStringLiteral("20");
    nse.intMarginAmt = QStringLiteral("900");
    s.brokerageTradeSettings = {nse};
    // Wraps the text as the one trade settings section of a draft. There is no brokerage section,
    // so what reaches the state comes from the trade settings alone.
    const auto tradeDraft = [](const char* json) {
        UserCreateDraft draft;
        draft.sections = {
            {QStringLiteral("s2"), QStringLiteral("trade_settings"), QJsonDocument::fromJson(json).object(), true}};
        return draft;
    };
    // Builds the real request and takes out its exchanges. If the body had another shape, the
    // chain of conversions would give an empty array and the size check below would catch it.
    const auto sent = [](const UserFormState& state) {
        return UserFormBrokerageRequests::equityTradeSettings(state)
            .toJson()
            .value(u"payload")
            .toObject()
            .value(u"exchanges")
            .toArray();
    };

    // The draft's margins are in mixed forms: the type in lower case with spaces, one amount as a
    // number, one as text and one null. The interest rate of 9 also makes NSE count as applied,
    // without which the request would not include it.
    const UserFormState seeded = UserFormTradingSteps::withDraftBrokerage(
        s, tradeDraft(R"({"exchanges":[{"exchange_id":1,"margin_type":" amount ","margin_amt":500,
            "cf_margin_amt":"250.5","margin_pct":null,"interest_pct_per_annum":9}]})"));
    ASSERT_TRUE(seeded.appliedEquityExchanges.contains(QStringLiteral("NSE")));
    ASSERT_EQ(sent(seeded).size(), 1);
    const QJsonObject withSeed = sent(seeded).at(0).toObject();
    // The type is trimmed and put in capitals, and the text "250.5" is sent as a number. The
    // catalogue's percentage of 20 must not be mixed in, so margin_pct may be absent or null but
    // may not hold a value.
    EXPECT_EQ(withSeed.value(u"margin_type").toString(), QStringLiteral("AMOUNT"));
    EXPECT_EQ(withSeed.value(u"margin_amt").toDouble(), 500);
    EXPECT_EQ(withSeed.value(u"cf_margin_amt").toDouble(), 250.5);
    EXPECT_FALSE(withSeed.contains(u"margin_pct") && !withSeed.value(u"margin_pct").isNull())
        << QJsonDocument(withSeed).toJson().toStdString();

    // Here the exchange itself has interest and no margins, and only its symbol 5 names a margin
    // type. Taking that type for the exchange would send AMOUNT where the catalogue says
    // percentage.
    const UserFormState unseeded = UserFormTradingSteps::withDraftBrokerage(
        s, tradeDraft(R"({"exchanges":[{"exchange_id":1,"interest_pct_per_annum":9,
            "symbols":[{"symbol_id":5,"margin_type":"AMOUNT","interest_start_day":2}]}]})"));
    EXPECT_TRUE(unseeded.equityTradeMarginSeed.isEmpty()) << "a symbol's margins seed nothing";
    const QJsonObject catalogue = sent(unseeded).at(0).toObject();
    // "Percentage Wise" in the catalogue is sent as PERCENTAGE, with the 20 that belongs to it.
    // The 900 is left out because it belongs to the other type.
    EXPECT_EQ(catalogue.value(u"margin_type").toString(), QStringLiteral("PERCENTAGE"));
    EXPECT_EQ(catalogue.value(u"margin_pct").toDouble(), 20);
    EXPECT_TRUE(catalogue.value(u"margin_amt").isUndefined() || catalogue.value(u"margin_amt").isNull())
        << "a percentage type sends no amount";
}

// The trading kinds' rows of the event table, on the real trading handlers: each event on a
// small state changes exactly the fields named, and events outside their step's conditions
// change nothing.
TEST(UserFormTradingHolderTest, EachTradingEventChangesExactlyItsFields) {
    UserFormState base = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    base.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // Takes the state by value, changes the copy and returns it, so base stays the same for the
    // rows that follow.
    const auto with = [](UserFormState s, const std::function<void(UserFormState&)>& change) {
        change(s);
        return s;
    };
    // An empty text stands for a side that is not filled, so fee("", "4") is a lot fee alone and
    // fee("2", "") a turnover fee alone.
    const auto fee = [](const char* turnover, const char* lot) {
        ClientBrokerFeeValues v;
        v.brokeragePct = QLatin1String(turnover);
        v.brokerLotWise = QLatin1String(lot);
        return v;
    };
    // Fills the four places where a fee can be held: values and applied marks, for the exchange
    // and for its symbols. The removal row must find them all empty afterwards.
    const auto withFees = [&](UserFormState& s) {
        s.brokerFeeExchangeData.insert(QStringLiteral("MCX"), fee("", "4"));
        OrderedMap<QString, ClientBrokerFeeValues> symbols;
        symbols.insert(QStringLiteral("7"), fee("2", ""));
        s.brokerFeeSymbolData.insert(QStringLiteral("MCX"), symbols);
        s.appliedBrokerFeeExchanges = {QStringLiteral("MCX")};
        s.appliedBrokerFeeSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("7")});
    };
    // The change describes the expected outcome as an edit of the state before the event. An empty
    // change says that the event must have no effect.
    struct Row {
        const char* name;
        UserFormState before;
        UserFormEvent event;
        std::function<void(UserFormState&)> change;
    };
    const Row rows[] = {
        {"a trade limit ticked", base, UpdateTradeLimitEvent{QStringLiteral(" 1 "), true},
         [](UserFormState& s) { s.selectedTradeLimits = {QStringLiteral("1")}; }},
        {"every trade limit", base, ToggleAllTradeLimitsEvent{true},
         [](UserFormState& s) {
             s.selectedTradeLimits = {QStringLiteral("1"), QStringLiteral("2")};
         }},
        {"an exchange-setting cell", base,
         UpdateExchangeTableSettingEvent{QStringLiteral("MCX"), QStringLiteral("profitSquareOff"), QStringLiteral("5")},
         [](UserFormState& s) {
             // The row is read, given the new cell and stored again, so that the cells the person
             // did not type in remain part of the expected state.
             TextMap row = s.exchangeSettingTableData.value(QStringLiteral("MCX"));
             row.insert(QStringLiteral("profitSquareOff"), QStringLiteral("5"));
             s.exchangeSettingTableData.insert(QStringLiteral("MCX"), row);
         }},
        {"an exchange-setting row ticked", base, ToggleExchangeSettingRowEvent{QStringLiteral("MCX"), true},
         [](UserFormState& s) { s.selectedExchangeSettingRows = {QStringLiteral("MCX")}; }},
        {"a brokerage row ticked applies nothing", base, UpdateBrokerageEvent{QStringLiteral("MCX"), true},
         [](UserFormState& s) { s.selectedBrokerageExchanges = {QStringLiteral("MCX")}; }},
        {"a brokerage symbol ticked", base, UpdateSymbolBrokerageEvent{QStringLiteral("7"), true},
         [](UserFormState& s) { s.selectedBrokerageSymbols = {QStringLiteral("7")}; }},
        {"the symbol detail closed",
         with(base,
              [](UserFormState& s) {
                  s.selectedBrokerageExchange = QStringLiteral("MCX");
                  s.selectedBrokerageSymbols = {QStringLiteral("7")};
              }),
         CloseBrokerageExchangeDetailEvent{},
         [](UserFormState& s) {
             s.selectedBrokerageExchange.reset();
             s.selectedBrokerageSymbols.clear();
         }},
        {"an exchange's lot amount", base,
         UpdateExchangeBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("lot"), QStringLiteral("25")},
         [](UserFormState& s) {
             // A lot amount typed on an exchange without data creates the whole entry: the
             // turnover side becomes "0" and the brokerage type stays empty until brokerage is
             // applied.
             s.brokerageData.insert(QStringLiteral("MCX"), BrokerageData{QStringLiteral("MCX"), QString(),
                                                                         QStringLiteral("0"), QStringLiteral("25")});
         }},
        {"a symbol's turnover amount", base,
         UpdateSymbolBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("7"), QStringLiteral("turnover"),
                                         QStringLiteral("9")},
         [](UserFormState& s) {
             s.symbolBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("7"), QStringLiteral("9")}});
         }},
        {"an equity exchange ticked", base, ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true},
         [](UserFormState& s) { s.selectedEquityExchanges = {QStringLiteral("NSE")}; }},
        {"an equity symbol ticked", base, ToggleEquitySymbolSelectionEvent{QStringLiteral("s1"), true},
         [](UserFormState& s) { s.selectedEquitySymbols = {QStringLiteral("s1")}; }},
        {"every equity row of an open exchange",
         with(base, [](UserFormState& s) { s.selectedEquityExchange = QStringLiteral("NSE"); }),
         ToggleAllEquityRowsEvent{true, {QStringLiteral("s1"), QStringLiteral("s2")}},
         [](UserFormState& s) {
             s.selectedEquitySymbols = {QStringLiteral("s1"), QStringLiteral("s2")};
         }},
        {"applied equity taken away",
         with(base, [](UserFormState& s) { s.appliedEquityExchanges = {QStringLiteral("NSE")}; }),
         RemoveAppliedEquityEvent{QStringLiteral("NSE"), std::nullopt},
         [](UserFormState& s) { s.appliedEquityExchanges.clear(); }},
        {"a new spread file is not imported yet",
         with(base, [](UserFormState& s) { s.importedSpreadExchanges = {QStringLiteral("MCX")}; }),
         UpdateSpreadFileEvent{QStringLiteral("MCX"), QStringLiteral("/tmp/mcx.csv")},
         [](UserFormState& s) {
             s.spreadSettingFiles.insert(QStringLiteral("MCX"), QStringLiteral("/tmp/mcx.csv"));
             // Choosing another file takes away the imported mark, since what was imported came
             // from the file before. Keeping it would let the new file pass as already imported.
             s.importedSpreadExchanges.clear();
         }},
        {"a spread file of an exchange not allowed", base,
         UpdateSpreadFileEvent{QStringLiteral("COMEX"), QStringLiteral("/tmp/comex.csv")}, [](UserFormState&) {}},
        {"an exchange's lot fee", base,
         UpdateExchangeBrokerFeeValueEvent{QStringLiteral("MCX"), QStringLiteral("Lot Wise"), std::nullopt,
                                           QStringLiteral("4")},
         [&](UserFormState& s) {
             s.brokerFeeExchangeData.insert(QStringLiteral("MCX"), fee("", "4"));
             s.brokerFeeViewModeByExchange.insert(QStringLiteral("MCX"), QStringLiteral("Lot Wise"));
         }},
        {"a symbol's turnover fee", base,
         UpdateSymbolBrokerFeeValueEvent{QStringLiteral("MCX"), QStringLiteral("7"), QString(), QStringLiteral("2"),
                                         std::nullopt},
         [&](UserFormState& s) {
             OrderedMap<QString, ClientBrokerFeeValues> symbols;
             symbols.insert(QStringLiteral("7"), fee("2", ""));
             s.brokerFeeSymbolData.insert(QStringLiteral("MCX"), symbols);
         }},
        {"a fee exchange ticked", base, ToggleBrokerFeeExchangeSelectionEvent{QStringLiteral("MCX"), true},
         [](UserFormState& s) { s.selectedBrokerFeeExchanges = {QStringLiteral("MCX")}; }},
        {"every fee exchange", base,
         ToggleAllBrokerFeeExchangeSelectionEvent{true, {QStringLiteral("MCX"), QStringLiteral("NSE")}},
         [](UserFormState& s) {
             s.selectedBrokerFeeExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
         }},
        {"a fee symbol ticked", base, ToggleBrokerFeeSymbolSelectionEvent{QStringLiteral("7"), true},
         [](UserFormState& s) { s.selectedBrokerFeeSymbols = {QStringLiteral("7")}; }},
        {"every fee symbol", base, ToggleAllBrokerFeeSymbolSelectionEvent{true, {"7", "8"}},
         [](UserFormState& s) {
             s.selectedBrokerFeeSymbols = {QStringLiteral("7"), QStringLiteral("8")};
         }},
        {"the ticked exchanges take their fees",
         with(base,
              [&](UserFormState& s) {
                  // Both exchanges are ticked but only MCX has a fee typed. The apply must pass
                  // over NSE, so a tick alone does not make an exchange one with fees.
                  s.selectedBrokerFeeExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
                  s.brokerFeeExchangeData.insert(QStringLiteral("MCX"), fee("", "4"));
              }),
         AddBrokerFeeEvent{}, [](UserFormState& s) { s.appliedBrokerFeeExchanges = {QStringLiteral("MCX")}; }},
        {"an exchange's fees removed", with(base, withFees), RemoveBrokerFeeEvent{QStringLiteral("mcx"), QString()},
         [](UserFormState& s) {
             s.brokerFeeExchangeData = {};
             s.brokerFeeSymbolData = {};
             s.appliedBrokerFeeExchanges.clear();
             s.appliedBrokerFeeSymbols = {};
         }},
        {"the fee symbol list closed",
         with(base, [](UserFormState& s) { s.selectedBrokerFeeExchange = QStringLiteral("MCX"); }),
         CloseBrokerFeeSymbolListEvent{}, [](UserFormState& s) { s.selectedBrokerFeeExchange.reset(); }},
        {"the fee view mode needs nothing", base, UpdateBrokerFeeViewModeEvent{}, [](UserFormState&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TradingHarness h(row.before);
        h.bloc->add(row.event);
        // A fixed wait, because some rows expect no change and there is nothing to wait for. A
        // change that comes later than this would be missed, so handlers with slow replies need a
        // test of their own.
        h.settle();
        UserFormState expected = row.before;
        row.change(expected);
        // Comparing the whole state catches side effects that a check of single fields would miss,
        // and the list of differences names the fields in the failure text.
        EXPECT_EQ(userFormStateDifferences(h.state(), expected), QStringList())
            << h.state().error.value_or(QString()).toStdString();
    }
}

// ---- the holder against the sandbox -------------------------------------------------------

class UserFormTradingSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, because the sign-in and the request layer used below
        // belong to it.
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("superadmin"));
        // The fixture owns the request layer, so the shared pointer handed to the registry has a
        // deleter that does nothing. An ordinary one would delete the layer a second time.
        registry.registerLazySingleton<RequestLayer>(
            [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
        // Both modules are needed, as the holder with its trading steps draws on services of users
        // and of trade settings. The kept pointers hold the modules alive for as long as the test
        // uses their services.
        for (auto make : {&makeUsersModule, &makeTradeSettingsModule}) {
            modules.push_back(make(ModuleMount{engine, registry, nullptr, nullptr, nullptr, hub, nullptr}));
            modules.back()->registerServices(registry);
        }
    }
    void TearDown() override {
        // The modules go before the base fixture is taken down, because their services still point
        // at its request layer.
        modules.clear();
        RequestLayerFixture::TearDown();
    }

    // True when no navigation, save or load that a next step depends on is running. Reading the
    // state or sending Next before this could meet half-loaded data.
    static bool quiet(const UserFormState& s) {
        return !isNavigationBusy(s) && !s.isLoadingExchangeGroups && !s.isLoadingBrokerageTradeSettings &&
               !s.isLoadingBrokerageSymbols && !s.isLoadingExchangeSettingOptions;
    }
    // Next, and the step it reaches; a failure message stops the test.
    static void next(UserFormBloc& bloc, const char* expectedTitle) {
        // The step is noted before the event is sent; read afterwards it might already be the new
        // one, and the wait would then never see a change.
        const int step = bloc.state().currentStep;
        bloc.add(NextStepEvent{});
        ASSERT_TRUE(waitUntil([&] {
            return (bloc.state().currentStep != step && quiet(bloc.state())) || bloc.state().error;
        })) << "stuck on "
            << currentStepTitle(bloc.state()).toStdString();
        // The error is checked before the title, so a refused step fails with the message the
        // person would see and not with an unexpected title.
        ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
        ASSERT_EQ(currentStepTitle(bloc.state()), QLatin1String(expectedTitle));
    }
    static void typePersonalDetails(UserFormBloc& bloc, const QString& username) {
        const auto type = [&](const char* field, const QString& text) {
            bloc.add(UpdateFormFieldEvent{QLatin1String(field), text});
        };
        // Fills what the personal details step asks for, with the password typed twice because the
        // two fields must agree. The user name comes from the caller, who has to supply one that
        // is not taken.
        type("name", QStringLiteral("Trading User"));
        type("username", username);
        type("password", QStringLiteral("Pass#123"));
        type("confirmPassword", QStringLiteral("Pass#123"));
        type("mobile", QStringLiteral("9876543210"));
    }
    // Allows exactly the named exchanges, each with its default groups.
    static void allowOnly(UserFormBloc& bloc, const QStringList& names) {
        bloc.add(LoadExchangeAllowDataEvent{false});
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
        // The first load ticks exchanges by itself, so everything is switched off before the named
        // ones are ticked. The last wait compares sizes only: a name the catalogue does not know
        // would show up here as a timeout.
        bloc.add(ToggleAllExchangesEvent{false});
        for (const QString& name : names)
            bloc.add(UpdateExchangeSelectionEvent{name, true});
        ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.size() == names.size(); }));
    }
    QJsonObject sectionsOf(qint64 userId) {
        // Reads the stored user back from the server, so the checks look at what was saved and not
        // at the holder's own state. A failed read gives an empty object, which makes the
        // comparisons after it fail without a crash.
        const std::optional<ApiResponse> read =
            runTask(api().getApi(url(QStringLiteral("/api/v1/users/%1/details").arg(userId))));
        return read ? read->data.toObject().value(u"data").toObject().value(u"sections").toObject() : QJsonObject();
    }
    // Keeps the order in which the server lists the exchanges, so comparisons with this list check
    // the order too. A client's edit below expects 2 before 1.
    static QList<qint64> exchangeIds(const QJsonObject& section) {
        QList<qint64> out;
        for (const QJsonValue& e : section.value(u"exchanges").toArray())
            out.append(e.toObject().value(u"exchange_id").toInteger());
        return out;
    }
    static InitializeFormEvent editStart(const QString& kind, qint64 profileId) {
        InitializeFormEvent start;
        // The edit needs just the kind and the profile id; the holder loads the rest of the user
        // itself, which the tests wait for through isLoadingEditDetails.
        start.isEditMode = true;
        start.userType = kind;
        start.userData = QVariantMap{{QStringLiteral("profile_id"), QString::number(profileId)}};
        return start;
    }
    static QString uniqueName(const char* stem) {
        // The sandbox's users live as long as the process: each run takes a new name.
        static int runs = 0;
        return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(++runs);
    }

    // A new Master under the administrator, walked to its brokerage step with `allowed` allowed,
    // MCX's exchange settings typed and NSE's trade limit switched off.
    void masterAtBrokerage(UserFormBloc& bloc, const QStringList& allowed) {
        // Starts the wizard as an administrator with the profile 100 as the parent. The steps that
        // follow need a draft id to save under and the rental quota to validate against, so both
        // are waited for.
        bloc.add(InitializeFormEvent{false, QStringLiteral("Master"), std::nullopt, QStringLiteral("100"), std::nullopt,
                                     QStringLiteral("ADMIN"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                     QStringLiteral("Main"), QStringLiteral("1")});
        ASSERT_TRUE(
            waitUntil([&] { return bloc.state().draftId && bloc.state().rentalQuota.loaded && quiet(bloc.state()); }));
        bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("2")});
        bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("5")});
        typePersonalDetails(bloc, uniqueName("tradingmaster"));
        // A fatal check inside a helper leaves just that helper. The wrapper makes this function
        // stop as well, so that the walk does not go on from the wrong step; callers of this
        // function wrap it for the same reason.
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Profit & Loss Sharing Details"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
        ASSERT_NO_FATAL_FAILURE(allowOnly(bloc, allowed));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));
        bloc.add(LoadExchangeSettingOptionsEvent{});
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeSettingOptions.isEmpty(); }));
        // Only MCX's cells are typed. If NSE is allowed as well, its row stays untouched on
        // purpose, and the creation test checks that it is sent with its defaults.
        bloc.add(UpdateExchangeTableSettingEvent{QStringLiteral("MCX"), QStringLiteral("profitSquareOff"),
                                                 QStringLiteral("5")});
        bloc.add(UpdateExchangeTableSettingEvent{QStringLiteral("MCX"), QStringLiteral("timeRestriction"),
                                                 QStringLiteral("10")});
        ASSERT_NO_FATAL_FAILURE(next(bloc, "High Low Between Trade Limit"));
        // Switching NSE off here leaves its allowance alone. The trade limit section can therefore
        // differ from the allowed exchanges, which the creation test checks.
        bloc.add(UpdateTradeLimitEvent{QStringLiteral("1"), false});
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Triggers Setting"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Brokerage Setting"));
        // This is what loads the trade settings and brings the step into a usable state; reaching
        // the step with Next alone is not enough for the tests that go on from here.
        bloc.add(PrepareBrokerageStepEvent{});
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().brokerageTradeSettings.isEmpty() && quiet(bloc.state()); }));
    }
    // MCX charges per lot, from 20: `lot` applied exchange-wide.
    static void applyMcxLot(UserFormBloc& bloc, const char* lot) {
        // The order matters: the mode decides which side is filled, the tick names the row, and
        // the apply gives the amount to the ticked rows. The wait looks only for MCX among the
        // applied exchanges, so it says nothing if MCX was applied beforehand.
        bloc.add(UpdateBrokerageViewModeEvent{QStringLiteral("Lot Wise")});
        bloc.add(UpdateBrokerageEvent{QStringLiteral("MCX"), true});
        bloc.add(ApplyBrokerageTableEvent{{}, QLatin1String(lot), {}, {}, {}, {}, QStringLiteral("Lot Wise")});
        ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedBrokerageExchanges.contains(QStringLiteral("MCX")); }));
    }
    int tradeControl(QJsonObject body) {
        // Steers the sandbox's trade settings through a control request, for example to make a
        // page fail. A missing reply gives 0, which cannot be mistaken for the expected 200.
        auto reply = runTask(api().postApi(url(QStringLiteral("/api/v1/test/trade-settings")), QJsonValue(body)));
        return reply ? reply->status() : 0;
    }

    Engine engine;
    SessionHub hub;
    // A reference into the engine, so the engine has to be declared above it. The modules come
    // last and are thus destroyed first, before the registry and hub they were mounted with.
    ServiceRegistry& registry = engine.registry();
    std::vector<std::unique_ptr<FeatureModule>> modules;
};

TEST_F(UserFormTradingSandboxTest, AMasterWithFuturesEquityAndASpreadFileIsCreatedAsEntered) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    // NSE is the equity exchange here, MCX a futures one.
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(bloc, "25"));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Equity Setting"));

    bloc.add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    // At the exchange's floors (30 intraday, 60 carry forward).
    bloc.add(ApplyEquitySettingsEvent{
        EquitySettingValues{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("12"), QStringLiteral("3")}});
    // The error text is printed on a timeout, because amounts below the exchange's floors would be
    // refused and NSE would then not appear among the applied ones.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedEquityExchanges.contains(QStringLiteral("NSE")); }))
        << bloc.state().error.value_or(QString()).toStdString();
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Spread Setting"));

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("nse-spread.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("symbol_id,spread_pct\n501,0.5\n502,1.25\n");
    file.close();
    // The file has to be chosen before the import, which takes the path from the state and not
    // from its event.
    bloc.add(UpdateSpreadFileEvent{QStringLiteral("NSE"), csv});
    bloc.add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().importedSpreadExchanges.isEmpty() || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Profile Summary"));
    // The summary step is only useful with the preview the server returned. Its isValid flag says
    // that the draft is complete enough to be submitted.
    ASSERT_TRUE(bloc.state().draftPreview);
    EXPECT_TRUE(bloc.state().draftPreview->isValid);

    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_TRUE(bloc.state().draftPreview->createdProfileId);
    const QJsonObject sections = sectionsOf(*bloc.state().draftPreview->createdProfileId);

    EXPECT_EQ(exchangeIds(sections.value(u"exchange_allow").toObject()), (QList<qint64>{1, 2}));
    const QJsonArray settings = sections.value(u"exchange_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(settings.size(), 2);
    EXPECT_EQ(
        settings[0].toObject(),
        (QJsonObject{
            {"exchange_id", 1}, {"profit_square_off", 0}, {"sl_limit_time_restriction", 0}, {"is_allowed", true}}))
        << "an untouched row goes with its defaults";
    EXPECT_EQ(settings[1].toObject().value(u"profit_square_off").toInt(), 5);
    EXPECT_EQ(settings[1].toObject().value(u"sl_limit_time_restriction").toInt(), 10);
    // NSE is allowed but had its trade limit switched off on the way, so MCX, id 2, is the one
    // left.
    EXPECT_EQ(exchangeIds(sections.value(u"high_low_trade_limit").toObject()), QList<qint64>{2});
    const QJsonArray brokerage = sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray();
    // One section, filled by two steps: MCX came from the brokerage step and NSE from the equity
    // step. The second save must add to the first and not replace it.
    ASSERT_EQ(brokerage.size(), 2);
    EXPECT_EQ(brokerage[0].toObject().value(u"exchange_id").toInt(), 2);
    EXPECT_EQ(brokerage[0].toObject().value(u"brokerage_type").toString(), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(brokerage[0].toObject().value(u"brokerage_per_lot").toInt(), 25);
    EXPECT_FALSE(brokerage[0].toObject().value(u"symbols").toArray().isEmpty()) << "the Master's symbols ride along";
    EXPECT_EQ(brokerage[1].toObject().value(u"intraday_per_cr").toInt(), 30);
    EXPECT_EQ(brokerage[1].toObject().value(u"carry_forward_per_cr").toInt(), 60);
    const QJsonArray trade = sections.value(u"trade_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(trade.size(), 1);
    EXPECT_EQ(trade[0].toObject().value(u"interest_pct_per_annum").toDouble(), 12);
    EXPECT_EQ(trade[0].toObject().value(u"interest_start_day").toInt(), 3);
    // One entry for each of the two data lines of the CSV file; the heading line is not counted.
    EXPECT_EQ(sections.value(u"spread_settings").toObject().value(u"symbols").toArray().size(), 2);

    // The edit of the same Master updates its exchange allow, brokerage and equity.
    const qint64 id = *bloc.state().draftPreview->createdProfileId;
    const std::shared_ptr<UserFormBloc> editHolder = registry.get<UserFormBloc>();
    UserFormBloc& edit = *editHolder;
    edit.add(editStart(QStringLiteral("Master"), id));
    // More than the loading flag is needed: it could be down before the load has begun, so the
    // catalogue must also have arrived and the holder must be quiet.
    ASSERT_TRUE(waitUntil([&] {
        return !edit.state().isLoadingEditDetails && !edit.state().exchangeAllowItems.isEmpty() && quiet(edit.state());
    }));
    EXPECT_EQ(edit.state().selectedExchanges, (TextSet{"1", "2"}));
    EXPECT_EQ(edit.state().exchangeSettingTableData.value("MCX").value("profitSquareOff"), QStringLiteral("5"));
    // Steps are reached by looking up the title, since their numbers shift when the brokerage and
    // equity steps come and go.
    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Exchange Allow")))});
    edit.add(UpdateExchangeSelectionEvent{QStringLiteral("COMEX"), true});
    ASSERT_NO_FATAL_FAILURE(next(edit, "Exchange Setting"));
    // The save goes to the stored user straight away, without a submit at the end, so the server
    // already shows COMEX, id 3, next to the two earlier exchanges.
    EXPECT_EQ(exchangeIds(sectionsOf(id).value(u"exchange_allow").toObject()), (QList<qint64>{1, 2, 3}));

    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Brokerage Setting")))});
    edit.add(PrepareBrokerageStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return !edit.state().brokerageTradeSettings.isEmpty() && quiet(edit.state()); }));
    // COMEX was allowed meanwhile: it needs its brokerage too. An unticked row loses its
    // brokerage, so MCX takes its new amount after COMEX.
    edit.add(UpdateBrokerageViewModeEvent{QStringLiteral("Both")});
    // MCX is unticked so that the apply below reaches COMEX alone. It also takes MCX out of the
    // applied set, which makes the wait inside applyMcxLot meaningful when MCX is applied again
    // with 45.
    edit.add(UpdateBrokerageEvent{QStringLiteral("MCX"), false});
    edit.add(UpdateBrokerageEvent{QStringLiteral("COMEX"), true});
    edit.add(
        ApplyBrokerageTableEvent{QStringLiteral("150"), QStringLiteral("25"), {}, {}, {}, {}, QStringLiteral("Both")});
    ASSERT_TRUE(waitUntil([&] { return edit.state().appliedBrokerageExchanges.contains(QStringLiteral("COMEX")); }));
    EXPECT_FALSE(edit.state().appliedBrokerageExchanges.contains(QStringLiteral("MCX")));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(edit, "45"));
    ASSERT_NO_FATAL_FAILURE(next(edit, "Equity Setting"));
    const QJsonArray editedBrokerage =
        sectionsOf(id).value(u"brokerage_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(editedBrokerage.size(), 3);
    QJsonObject mcx;
    // MCX is looked up by its id, because after the edit its place among the three exchanges is
    // not something to rely on.
    for (const QJsonValue& entry : editedBrokerage)
        if (entry.toObject().value(u"exchange_id").toInt() == 2)
            mcx = entry.toObject();
    EXPECT_EQ(mcx.value(u"brokerage_per_lot").toInt(), 45);

    edit.add(ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true});
    edit.add(ApplyEquitySettingsEvent{EquitySettingValues{{}, {}, QStringLiteral("14"), {}}});
    // NSE counts as applied since the user was created, so waiting for that would end at once. The
    // new interest rate is the sign that this apply has been handled.
    ASSERT_TRUE(waitUntil([&] {
        return edit.state().equityExchangeData.value(QStringLiteral("NSE")).interestPct == QStringLiteral("14");
    }));
    ASSERT_NO_FATAL_FAILURE(next(edit, "Spread Setting"));
    const QJsonArray editedTrade = sectionsOf(id).value(u"trade_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(editedTrade.size(), 1);
    EXPECT_EQ(editedTrade[0].toObject().value(u"interest_pct_per_annum").toDouble(), 14);
    EXPECT_EQ(editedTrade[0].toObject().value(u"interest_start_day").toInt(), 3) << "what was not typed stays";
}

TEST_F(UserFormTradingSandboxTest, AClientWithABrokerAndFeesIsCreatedSignsInAndItsEditUpdatesItsSections) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{false, QStringLiteral("Client"), std::nullopt, QStringLiteral("110"), std::nullopt,
                                 QStringLiteral("MASTER"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                 QStringLiteral("Main"), QStringLiteral("1")});
    // A client's start also loads the parent's personal details, so they are part of the wait
    // here, unlike for the Master above.
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().draftId && bloc.state().rentalQuota.loaded && bloc.state().parentPersonalDetails &&
               quiet(bloc.state());
    }));
    const QString username = uniqueName("tradingclient");
    typePersonalDetails(bloc, username);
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
    // The amount is taken from the state and not assumed to be the typed 30, since a floor may
    // raise it. What matters is that the server stores what the form showed.
    const QString lot = bloc.state().brokerageData.value(QStringLiteral("MCX")).symbolWiseBrk;
    // No equity exchange is allowed: no equity step.
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Broker Settings"));

    bloc.add(UpdateFormFieldEvent{QStringLiteral("brokerUserId"), QStringLiteral("102")});
    // The fee is typed on the lot side, matching the brokerage applied to MCX. Typing alone does
    // not apply it: the row must be ticked, and the add event then takes over the ticked rows.
    bloc.add(
        UpdateExchangeBrokerFeeValueEvent{QStringLiteral("MCX"), QStringLiteral("Lot Wise"), {}, QStringLiteral("4")});
    bloc.add(ToggleBrokerFeeExchangeSelectionEvent{QStringLiteral("MCX"), true});
    bloc.add(AddBrokerFeeEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().appliedBrokerFeeExchanges.contains(QStringLiteral("MCX")); }));
    // Asks for the preview directly in place of pressing Next. The submit afterwards works on the
    // draft this check has found valid.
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
    EXPECT_FALSE(brokerage.contains(u"symbols")) << "a client's exchange-wide brokerage carries no symbols";
    const QJsonObject fees = sections.value(u"client_broker_fees").toObject();
    EXPECT_EQ(fees.value(u"broker_user_id").toInt(), 102);
    const QJsonObject mcxFees = fees.value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(mcxFees.value(u"exchange_id").toInt(), 2);
    EXPECT_FALSE(mcxFees.contains(u"broker_per_cr")) << "a fee only on the side the client pays";

    // A client signs in with its user name alone.
    const QJsonObject login{{"username", username.toUpper()}, {"password", "Pass#123"}, {"server_id", 1}};
    // The user name is sent in capitals although it was entered in small letters, so this also
    // checks that sign-in does not depend on the case of the name.
    const auto signedIn = runTask(
        api().postApi(layer().api().at(QStringLiteral("/auth/login")), QJsonValue(login), {}, {true, false, true}));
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
    EXPECT_EQ(edit.state().brokerUserId, QStringLiteral("102"));
    // Its personal details go back as one payload, not one inside another.
    edit.add(UpdateFormFieldEvent{QStringLiteral("mobile"), QStringLiteral("9123456780")});
    ASSERT_NO_FATAL_FAILURE(next(edit, "Exchange Allow"));
    // Had the body been wrapped twice, the stored section would contain a field named payload with
    // the real values inside. Both checks are needed: that field must be absent and the new number
    // must be in its place.
    const QJsonObject personal = sectionsOf(id).value(u"personal_details").toObject();
    EXPECT_FALSE(personal.contains(u"payload"));
    EXPECT_EQ(personal.value(u"mobile_no").toString(), QStringLiteral("9123456780"));
    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Exchange Allow")))});
    // The parent master allows NSE and MCX.
    edit.add(UpdateExchangeSelectionEvent{QStringLiteral("NSE"), true});
    ASSERT_NO_FATAL_FAILURE(next(edit, "High Low Between Trade Limit"));
    sections = sectionsOf(id);
    // MCX was there first and NSE was ticked later, so the ids come back as 2 and then 1.
    EXPECT_EQ(exchangeIds(sections.value(u"exchange_allow").toObject()), (QList<qint64>{2, 1}));

    edit.add(UpdateStepEvent{int(edit.state().stepTitles.indexOf(QStringLiteral("Brokerage Settings")))});
    edit.add(PrepareBrokerageStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return !edit.state().brokerageTradeSettings.isEmpty() && quiet(edit.state()); }));
    edit.add(UpdateBrokerageViewModeEvent{QStringLiteral("Lot Wise")});
    edit.add(UpdateBrokerageEvent{QStringLiteral("MCX"), true});
    edit.add(ApplyBrokerageTableEvent{{}, QStringLiteral("95"), {}, {}, {}, {}, QStringLiteral("Lot Wise")});
    // MCX already counts as applied from the stored user, so the wait is for the amount of 95 and
    // not for the applied mark.
    ASSERT_TRUE(waitUntil(
        [&] { return edit.state().brokerageData.value(QStringLiteral("MCX")).symbolWiseBrk == QStringLiteral("95"); }));
    // Allowing the equity exchange NSE has brought the equity step into the edit. When the client
    // was created with MCX alone, the walk went straight from brokerage to the broker step.
    ASSERT_NO_FATAL_FAILURE(next(edit, "Equity Setting"));
    sections = sectionsOf(id);
    const QJsonArray edited = sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray();
    // Only MCX is stored so far. NSE's values belong to the equity step, which has been reached
    // but not saved.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].toObject().value(u"brokerage_per_lot").toInt(), 95);
}

TEST_F(UserFormTradingSandboxTest, AFailedSymbolPageStopsAMastersBrokerageSaveWithItsMessage) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtBrokerage(bloc, {QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(applyMcxLot(bloc, "25"));
    // The first page of symbols is served and the second fails, so the holder has part of the list
    // in hand when the error comes. That part must not be taken for the whole.
    ASSERT_EQ(tradeControl(QJsonObject{{"fail_symbol_page", 2}, {"fail_status", 502}}), 200);
    const QString path =
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/brokerage_settings").arg(*bloc.state().draftId);
    const int step = bloc.state().currentStep;
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().error.has_value(); }));
    EXPECT_FALSE(bloc.state().error->isEmpty());
    EXPECT_EQ(bloc.state().currentStep, step);
    EXPECT_FALSE(bloc.state().isSavingSection);
    // The path is that of the draft's brokerage section. No request to it means that the save was
    // held back by the client, and not sent and then refused.
    EXPECT_TRUE(server().captured(path).isEmpty()) << "no save with part of the exchange's symbols";

    // Pages that never end are read up to the ceiling, and no save goes on with the part read:
    // the step says how many it could read.
    ASSERT_EQ(tradeControl(QJsonObject{{"endless_symbol_pages", true}}), 200);
    // The symbol requests of the first attempt are dropped, so the count below covers the endless
    // read alone.
    server().clearCaptured();
    // The old error has to be cleared first, since the wait below ends on any error and would
    // otherwise be satisfied before the second attempt had begun.
    bloc.add(ClearUserFormErrorEvent{});
    bloc.add(NextStepEvent{});
    // The longer limit allows for all the page requests up to the ceiling, which are made one
    // after another before the step can answer.
    ASSERT_TRUE(
        waitUntil([&] { return bloc.state().currentStep != step || bloc.state().error; }, std::chrono::seconds(30)));
    ASSERT_TRUE(bloc.state().error);
    EXPECT_TRUE(bloc.state().error->contains(u"The exchange has more than 5000 symbols"))
        << bloc.state().error->toStdString();
    EXPECT_EQ(bloc.state().currentStep, step);
    // Counting the requests shows that reading stopped exactly at the ceiling: not earlier, which
    // would cut off large exchanges, and not later.
    qsizetype pages = 0;
    for (const sandbox::SandboxRequest& request : server().captured())
        pages += request.path.contains(u"/symbols") ? 1 : 0;
    EXPECT_EQ(pages, GetAllTradeSettingsSymbols::kPageCeiling);
    EXPECT_TRUE(server().captured(path).isEmpty());
    // An empty body ends the test's control of the sandbox, whose data lives as long as the
    // process and is shared with the tests that run afterwards.
    ASSERT_EQ(tradeControl(QJsonObject{}), 200);
}

} // namespace
} // namespace brakenvale
