// The wizard's trading steps: their rules over values, and a real holder with the trading
// handlers over fakes where a fault needs a controlled reply.
#include "features/users/presentation/user_form_trading_handlers.h"

#include "tests/features/users/user_form_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

ExchangeAllowItem tradingItem(const char* id, const char* name, QList<ExchangeAllowGroupOption> groups,
                              const char* market = "FUTURES") {
    return {QLatin1String(id), QLatin1String(name), std::move(groups), QLatin1String(market)};
}

// NSE with groups A (default) and B, MCX with C, BINARY without groups.
QList<ExchangeAllowItem> tradingCatalogue() {
    return {tradingItem("1", "NSE", {{"11", "A", true}, {"12", "B", false}}),
            tradingItem("2", "MCX", {{"21", "C", false}}), tradingItem("9", "BINARY", {})};
}

UserFormState tradingState(const QString& kind, const QString& step) {
    UserFormState s;
    s.userType = kind;
    s.stepTitles = UserFormState::getStepTitles(kind);
    s.totalSteps = int(s.stepTitles.size());
    s.currentStep = int(s.stepTitles.indexOf(step));
    s.draftId = QStringLiteral("d1");
    s.exchangeAllowItems = tradingCatalogue();
    return s;
}

// A holder with the real trading handlers over the fakes; the trading services are the test's.
struct TradingHarness {
    UserFormFakes fakes;
    UserFormTradingServices trading;
    QHash<QString, QString> box;
    std::unique_ptr<UserFormBloc> bloc;
    int sectionDelayMs = 0;
    QHash<QString, QJsonObject> sent;

    // `setup` runs before the holder is built, so that it may set the trading services.
    explicit TradingHarness(const UserFormState& before, const std::function<void(TradingHarness&)>& setup = {}) {
        trading.readCache = [this](QString key) -> std::optional<QString> {
            return box.contains(key) ? std::optional<QString>(box.value(key)) : std::nullopt;
        };
        trading.writeCache = [this](QString key, QString value) -> QCoro::Task<> {
            box.insert(key, value);
            co_return;
        };
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(before);
        UserFormServices s = fakes.services(slot);
        s.getExchangeAllowOptions = [this](QString profile) -> QCoro::Task<Result<QList<ExchangeAllowItem>>> {
            fakes.log << QStringLiteral("allowOptions(%1)").arg(profile);
            co_return tradingCatalogue();
        };
        const auto save = [this](const char* name, auto build) {
            return [this, name, build](QString draftId, UserFormState state) -> QCoro::Task<Result<UserCreateDraft>> {
                fakes.log << QStringLiteral("%1(%2)").arg(QLatin1String(name), draftId);
                sent.insert(QLatin1String(name), build(state).toJson());
                co_await UserFormFakes::pause(sectionDelayMs);
                if (fakes.saveFailure)
                    co_return Failure(*fakes.saveFailure);
                co_return UserCreateDraft{draftId, {}, {}, QLatin1String(name)};
            };
        };
        s.saveUserCreateDraftExchangeAllow = save("exchange_allow", &UserFormExchangeAllowRules::request);
        s.saveUserCreateDraftHighLowTradeLimit =
            save("high_low_trade_limit", &UserFormExchangeAllowRules::tradeLimitRequest);
        s.saveUserCreateDraftBrokerageSettings = save("brokerage_settings", &UserFormBrokerageRequests::brokerage);
        if (setup)
            setup(*this);
        bloc = std::make_unique<UserFormBloc>(std::move(s), std::make_shared<UserFormTradingSteps>(trading));
    }
    const UserFormState& state() const { return bloc->state(); }
    void settle(int ms = 30) {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

// ---- rules over values -------------------------------------------------------------------

TEST(UserFormExchangeAllowRulesTest, GroupIdsComeFromTheOptionElseFromAnIntegerNameAndAreSentOnce) {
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

TEST(UserFormExchangeAllowRulesTest, ValidationAndBodyFollowTheKind) {
    UserFormState master = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master), QStringLiteral("Please select at least one exchange."));
    master.selectedExchanges = {QStringLiteral("1"), QStringLiteral("9")};
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master),
              QStringLiteral("Please select at least one group for each allowed exchange."));
    master.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master), std::nullopt);
    EXPECT_EQ(UserFormExchangeAllowRules::request(master).toJson(), QJsonDocument::fromJson(R"({"payload":{"exchanges":[
                  {"exchange_id":1,"is_allowed":true,"groups":[{"group_id":11},{"group_id":12}]},
                  {"exchange_id":9,"is_allowed":true,"groups":[]}]}})")
                                                                        .object());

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
    EXPECT_EQ(read->allowedItems, QList<ExchangeAllowItem>{tradingCatalogue().first()});
    for (const char* bad : {"", "  ", "not json", "[1,2]"})
        EXPECT_FALSE(UserFormExchangeCacheCodec::decode(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(UserFormExchangeCacheCodec::key(QStringLiteral("d1")),
              QStringLiteral("create_user_allowed_exchanges_d1"));
}

TEST(UserFormExchangeSettingsRulesTest, MinutesAreWholeFromZeroToSixty) {
    for (const char* ok : {"0", "60", " 5 "})
        EXPECT_TRUE(UserFormExchangeSettingsRules::isValidMinutes(QLatin1String(ok))) << ok;
    for (const char* bad : {"61", "-1", "1.5", "abc", ""})
        EXPECT_FALSE(UserFormExchangeSettingsRules::isValidMinutes(QLatin1String(bad))) << bad;
}

// ---- the holder over fakes ---------------------------------------------------------------

TEST(UserFormTradingHolderTest, TheFirstLoadSelectsEverySelectableExchangeWithItsDefaultGroups) {
    UserFormState start = tradingState(QStringLiteral("Client"), QStringLiteral("Exchange Allow"));
    start.exchangeAllowItems.clear();
    TradingHarness h(start);
    h.bloc->add(LoadExchangeAllowDataEvent{false});
    ASSERT_TRUE(waitUntil([&] { return !h.state().exchangeAllowItems.isEmpty(); }));
    EXPECT_EQ(h.state().selectedExchanges, (TextSet{"1", "2", "9"}));
    EXPECT_EQ(h.state().exchangeGroups.value("1"), QStringList{"A"});
    EXPECT_EQ(h.state().exchangeGroups.value("2"), QStringList{"C"});
    EXPECT_FALSE(h.state().exchangeGroups.contains("9"));
    EXPECT_EQ(h.state().selectedTradeLimits, (TextSet{"1", "2"})) << "trade limits follow the allowed exchanges";
    EXPECT_TRUE(h.box.contains(QStringLiteral("create_user_allowed_exchanges_d1")));
}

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
        h.bloc->add(UpdateExchangeGroupEvent{QStringLiteral("NSE"), row.chosen});
        h.settle();
        EXPECT_EQ(h.state().exchangeGroups.value("1"), row.kept)
            << row.kind << " " << row.chosen.join(',').toStdString();
    }
}

TEST(UserFormTradingHolderTest, ExchangesMatchByTheReducedNameWithATrailingS) {
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    start.exchangeAllowItems.append(tradingItem("5", "USSTOCKS", {{"51", "U", true}}));
    TradingHarness h(start);
    h.bloc->add(UpdateExchangeSelectionEvent{QStringLiteral("USSTOCK"), true});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, TextSet{"5"});
    EXPECT_EQ(h.state().exchangeGroups.value("5"), QStringList{"U"});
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
    ASSERT_TRUE(waitUntil([&] { return h.state().currentStep != start.currentStep || h.state().error; }));
    EXPECT_FALSE(h.state().error);
    EXPECT_EQ(h.fakes.log.filter("exchange_allow"), QStringList{"exchange_allow(d1)"});
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Trigger Settings"));
    EXPECT_EQ(h.state().stepTitles, UserFormState::binaryOnlyStepTitlesFor(QStringLiteral("Client")));
}

TEST(UserFormTradingHolderTest, TheCacheRestoresTheAllowedExchangesOfItsDraftOnly) {
    UserFormState cached = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    cached.selectedExchanges = {QStringLiteral("2")};
    cached.exchangeGroups.insert(QStringLiteral("2"), {QStringLiteral("C")});
    UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    TradingHarness h(start);
    h.box.insert(UserFormExchangeCacheCodec::key(QStringLiteral("d1")), UserFormExchangeCacheCodec::encode(cached));
    h.bloc->add(RestoreAllowedExchangesEvent{});
    h.settle();
    EXPECT_EQ(h.state().selectedExchanges, TextSet{"2"});
    ASSERT_EQ(h.state().confirmedAllowedExchanges.size(), 1);
    EXPECT_EQ(h.state().confirmedAllowedExchanges.first().exchangeName, QStringLiteral("MCX"));
    EXPECT_TRUE(h.state().exchangeSettingTableData.contains(QStringLiteral("MCX")));
}

// A Master's NSE with brokerage applied exchange-wide, on the brokerage step.
UserFormState tradingBrokerageState() {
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
    TextSetMap byMode;
    byMode.insert(QStringLiteral("Turnover Wise"), TextSet{"NSE"});
    s.appliedBrokerageExchangesByViewMode = byMode;
    return s;
}

TEST(UserFormTradingHolderTest, AmountsTypedDuringASlowBrokerageSaveAreKept) {
    UserFormState start = tradingBrokerageState();
    // The symbols are already loaded, so the save waits on the draft alone.
    TradeSetting symbol = start.brokerageTradeSettings.first();
    symbol.symbolId = 501;
    start.brokerageTradeSymbolSettings.insert(QStringLiteral("NSE"), {symbol});
    TradingHarness h(start);
    h.sectionDelayMs = 150;
    h.bloc->add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return h.state().isSavingSection && !h.sent.isEmpty(); }));
    h.bloc->add(
        UpdateExchangeBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("turnover"), QStringLiteral("35")});
    ASSERT_TRUE(waitUntil([&] { return !h.state().isSavingSection; }));
    EXPECT_FALSE(h.state().error) << h.state().error.value_or(QString()).toStdString();
    EXPECT_EQ(currentStepTitle(h.state()), QStringLiteral("Equity Setting"));
    EXPECT_EQ(h.state().brokerageData.value("MCX").turnoverWise, QStringLiteral("35"));
    const QJsonArray exchanges =
        h.sent.value("brokerage_settings").value(u"payload").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(exchanges[0].toObject().value(u"brokerage_per_cr").toInt(), 20);
    EXPECT_EQ(exchanges[0].toObject().value(u"symbols").toArray().size(), 1) << "the Master's symbols ride along";
}

TEST(UserFormTradingHolderTest, AFailedSymbolReadStopsAMastersBrokerageSave) {
    TradingHarness h(tradingBrokerageState(), [](TradingHarness& t) {
        t.trading.getAllTradeSettingsSymbols = [](int) -> QCoro::Task<Result<QList<TradeSetting>>> {
            co_return Failure(ServerFailure(QStringLiteral("Symbols page 3 failed")));
        };
    });
    h.bloc->add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return h.state().error.has_value(); }));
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
    QFile::copy(csv, text);
    struct Row {
        QString path;
        bool imported;
    } rows[] = {{csv, true}, {text, false}, {dir.filePath(QStringLiteral("gone.csv")), false}, {QString(), false}};
    for (const Row& row : rows) {
        UserFormState start = tradingState(QStringLiteral("Master"), QStringLiteral("Spread Setting"));
        start.spreadSettingFiles.insert(QStringLiteral("NSE"), row.path);
        QStringList calls;
        TradingHarness h(start, [&](TradingHarness& t) {
            t.trading.importDraftSpreadCsv = [&](QString draft, QString exchange,
                                                 QString path) -> QCoro::Task<Result<SpreadSettingsImportResult>> {
                calls << QStringLiteral("%1,%2,%3").arg(draft, exchange, path);
                co_return SpreadSettingsImportResult{UserCreateDraft{draft}, 1};
            };
        });
        UserFormBloc& bloc = *h.bloc;
        bloc.add(ImportSpreadSettingsEvent{QStringLiteral("NSE")});
        ASSERT_TRUE(waitUntil([&] { return bloc.state().error || bloc.state().importedSpreadExchanges.size() == 1; }));
        if (row.imported) {
            EXPECT_EQ(calls, QStringList{QStringLiteral("d1,NSE,") + csv});
            EXPECT_FALSE(bloc.state().error);
        } else {
            EXPECT_TRUE(calls.isEmpty()) << row.path.toStdString();
            EXPECT_EQ(bloc.state().error, QStringLiteral("Please select a CSV file before importing."));
        }
    }
}

} // namespace
} // namespace brakenvale
