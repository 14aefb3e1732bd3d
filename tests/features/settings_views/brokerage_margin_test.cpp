/*
 * Tests the brokerage and margin settings in layers, from JSON replies up to the state the pages
 * show, with fakes in place of the server. The reply readers and trade-setting operations build
 * settings structs, the data source chooses between a user's reply and an administrator's paged
 * trade settings, and the two blocs turn a repository's settings into dialog rows. Stream patches
 * are checked both as plain functions and through the brokerage bloc. Blocs answer events
 * asynchronously, so those tests wait on a state condition after adding an event, and the fakes
 * count calls to show what was cached. The last tests cover the margin calculator's arithmetic and
 * the exchange choices, which need no fakes.
 */
#include "features/settings_views/data/brokerage_margin_remote_data_source.h"
#include "features/settings_views/domain/margin_calculator.h"
#include "features/settings_views/presentation/brokerage_bloc.h"
#include "features/settings_views/presentation/trade_margin_bloc.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <tuple>

namespace brakenvale::settings_views {
namespace {

using trade_settings::TradeSetting;

// Shared by the reply readers and the fake data source, so the ids matter: 1 and 2 have names
// here, and a test that needs an unknown exchange uses another id, such as 7.
const QHash<qint64, QString> kNames{{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}};

// The reply mixes the forms a value may come in. "42" and " 4 " read as numbers, while "abc"
// leaves the lot empty instead of 0. "TRUE" and 1 switch a flag on, but "yes" reads as false. The
// stray 5 and "x" in the arrays are dropped without failing the read, which leaves two symbols and
// two exchanges.
TEST(BrokerageSettingsReply, ReadsLenientlyAndNamesExchangesFromTheMap) {
    const Result<BrokerageSettings> read =
        readBrokerageSettingsReply(jsonObject(R"({"success":true,"data":{"profile_id":"42","exchanges":[
            {"exchange_id":7,"brokerage_lot":"12.5","brokerage_pct_enabled":"TRUE","symbols":[
                {"symbol_id":3,"brokerage_lot":"abc","brokerage_turnover":" 4 ","brokerage_amt_enabled":1},
                {"symbol_id":4,"symbol":"REL","title":"Reliance","brokerage_pct_enabled":"yes"}, 5]},
            {"exchange_id":2,"brokerage_amt_enabled":0}, "x"]}})"),
                                   kNames);
    // ASSERT leaves the test on a failed read, so value() below is reached only with settings to
    // return.
    ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
    const BrokerageSettings& s = read.value();
    EXPECT_EQ(s.profileId, 42);
    ASSERT_EQ(s.exchanges.size(), 2);
    // Neither exchange carries a name in the reply. Id 7 is not in kNames and falls back to
    // "Exchange 7", while id 2 is found there as MCX.
    EXPECT_EQ(s.exchanges[0].name, u"Exchange 7");
    EXPECT_EQ(s.exchanges[0].brokerageLot, 12.5);
    EXPECT_EQ(s.exchanges[0].percentageEnabled, true);
    EXPECT_EQ(s.exchanges[1].name, u"MCX");
    ASSERT_EQ(s.exchanges[0].symbols.size(), 2);
    EXPECT_EQ(s.exchanges[0].symbols[0].brokerageLot, std::nullopt);
    EXPECT_EQ(s.exchanges[0].symbols[0].brokerageTurnover, 4);
    EXPECT_EQ(s.exchanges[0].symbols[0].amountEnabled, true);
    EXPECT_EQ(s.exchanges[0].symbols[1].percentageEnabled, false);
    EXPECT_EQ(s.exchangeNames(), (QStringList{QStringLiteral("Exchange 7"), QStringLiteral("MCX")}));

    // A symbol without its own lot shows the exchange's; neither gives 0. Sorted by display name.
    const QList<Brokerage> rows = buildBrokeragesFromApiExchange(s.exchanges[0], QString());
    ASSERT_EQ(rows.size(), 2);
    // Symbol 3 has neither symbol nor title, so its display name is empty and sorts first. Its lot
    // "abc" was read as none, which is why it shows the exchange's 12.5.
    EXPECT_EQ(rows[0].displayName(), u"");
    EXPECT_EQ(rows[0].brokerageLot, 12.5);
    EXPECT_EQ(rows[1].displayName(), u"Reliance");
    // The search text is trimmed and ignores case, so " rel " finds the one row of REL. Text of
    // blanks alone counts as no search and keeps both rows.
    EXPECT_EQ(buildBrokeragesFromApiExchange(s.exchanges[0], QStringLiteral(" rel ")).size(), 1);
    EXPECT_EQ(buildBrokeragesFromApiExchange(s.exchanges[0], QStringLiteral("  ")).size(), 2);
}

// Pairs a reply body with the exact text of its failure. An array where the data object belongs is
// a missing payload, and the server's own message is trimmed and wins over the general one. The
// string "true" is not accepted as success, so the last body fails although it has a data object.
TEST(BrokerageSettingsReply, FailuresReadAsTheUserSeesThem) {
    struct Case {
        const char* body;
        const char* message;
    };
    for (const Case& c : {Case{R"({"success":true,"data":[]})", "Brokerage settings response is missing payload."},
                          Case{R"({"success":false,"message":" Not yours "})", "Not yours"},
                          Case{R"({"error":"timeout"})", "Failed to fetch brokerage settings."},
                          Case{R"({"success":"true","data":{}})", "Failed to fetch brokerage settings."}}) {
        const Result<BrokerageSettings> read = readBrokerageSettingsReply(jsonObject(c.body), kNames);
        ASSERT_TRUE(read.isFailure()) << c.body;
        EXPECT_EQ(read.failure().message(), QLatin1String(c.message)) << c.body;
    }
    // A reply that is not a JSON object at all must also come back as a failure value.
    EXPECT_TRUE(readBrokerageSettingsReply(QJsonValue(QStringLiteral("text")), kNames).isFailure());
}

// An exchange id of 0 counts as missing, and the name is then looked up in kNames, trimmed and
// without regard to case: " mcx " gives id 2. "abc" matches nothing and keeps 0. Unreadable
// margins differ from the brokerage lot: "x" reads as 0, and null leaves the amount empty.
TEST(MarginSettingsReply, ReadsTitlesRatesAndFillsMissingIdsByName) {
    const Result<MarginSettings> read = readMarginSettingsReply(
        jsonObject(R"({"success":true,"data":{"account_leverage":"2","profile_id":5,"exchanges":[
            {"exchange_id":0,"exchange_name":" mcx ","margin_amt":"12.5","margin_pct":"x","symbols":[
                {"symbol_id":9,"symbol":"GOLD","symbol_title":"Gold","margin_amt":"x","margin_pct_enabled":1}]},
            {"exchange_name":"abc","margin_amt":null}]}})"),
        kNames);
    ASSERT_TRUE(read.isOk());
    const MarginSettings& s = read.value();
    EXPECT_EQ(s.accountLeverage, 2);
    ASSERT_EQ(s.exchanges.size(), 2);
    EXPECT_EQ(s.exchanges[0].exchangeId, 2) << "the visible exchange of that name";
    EXPECT_EQ(s.exchanges[0].marginAmt, 12.5);
    EXPECT_EQ(s.exchanges[0].marginPct, 0);
    EXPECT_EQ(s.exchanges[1].exchangeId, 0);
    EXPECT_EQ(s.exchanges[1].marginAmt, std::nullopt);
    EXPECT_EQ(s.exchanges[0].symbols[0].title, u"Gold");
    EXPECT_EQ(s.exchanges[0].symbols[0].marginAmt, 0);
    // The exchange itself sends no flags. Its symbol GOLD has margin_pct_enabled 1, which is
    // enough for the percentage column, and nothing in the reply enables the amount column.
    EXPECT_TRUE(resolveMarginPctEnabled(s.exchanges[0])) << "a symbol enables the column";
    EXPECT_FALSE(resolveMarginAmtEnabled(s.exchanges[0]));
    // As in the brokerage reply, success must be the JSON boolean. The string "true" fails the
    // read, and the message sent along becomes the failure text.
    const Result<MarginSettings> failed =
        readMarginSettingsReply(jsonObject(R"({"success":"true","message":"nope"})"), kNames);
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), u"nope");
}

// Builds a trade setting for an exchange, or for a symbol when symbolId is given, and takes the id
// text from whichever applies. The exchange name is NSE whatever the id, so a test that expects
// MCX for exchange 2 proves that the name came from the names map and not from the row.
TradeSetting bmtSetting(int exchangeId, std::optional<int> symbolId, std::optional<QString> type,
                        QString marginType = {}) {
    TradeSetting s;
    s.exchangeId = exchangeId;
    s.symbolId = symbolId;
    s.id = symbolId ? QString::number(*symbolId) : QString::number(exchangeId);
    s.exchange = QStringLiteral("NSE");
    s.brokerageType = std::move(type);
    s.marginType = std::move(marginType);
    return s;
}

TEST(BrokerageMarginOperations, TypesSetTheFlagsAsTheTradeSettingsSay) {
    struct Case {
        std::optional<QString> type;
        bool lot;
        bool turnover;
    };
    // The type is trimmed and compared without case, so " both " sets both flags. LOT sets the
    // amount flag alone, T/O the percentage flag alone, and a setting without a type is treated
    // like T/O.
    for (const Case& c : {Case{QStringLiteral(" both "), true, true}, Case{QStringLiteral("T/O"), false, true},
                          Case{std::nullopt, false, true}, Case{QStringLiteral("LOT"), true, false}}) {
        const BrokerageSettingsExchange e = brokerage_operations::exchangeFromTradeSetting(bmtSetting(1, {}, c.type));
        EXPECT_EQ(e.amountEnabled, c.lot) << c.type.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(e.percentageEnabled, c.turnover) << c.type.value_or(QStringLiteral("none")).toStdString();
    }
    // Without the exchange's own setting the flags come from its symbols.
    TradeSetting noName = bmtSetting(1, std::nullopt, QStringLiteral("LOT"));
    // bmtSetting would give this row the exchange's id "1", since it has no symbol id. A distinct
    // 17 shows that the symbol's text falls back to the row's own id.
    noName.id = QStringLiteral("17");
    noName.brokerageLot = QStringLiteral("-");
    // The null pointer stands for an exchange with no setting of its own, and its name is empty
    // too. The result is then named "-" and has no lot, while the amount flag comes from the LOT
    // row in the list.
    const BrokerageSettingsExchange e = brokerage_operations::exchangeWithSymbols(1, QString(), nullptr, {noName});
    EXPECT_EQ(e.name, u"-");
    EXPECT_EQ(e.amountEnabled, true);
    EXPECT_EQ(e.percentageEnabled, false);
    EXPECT_EQ(e.brokerageLot, std::nullopt);
    ASSERT_EQ(e.symbols.size(), 1);
    EXPECT_EQ(e.symbols[0].symbol, u"17");
    EXPECT_EQ(e.symbols[0].title, u"");

    // Margin types follow the same pattern with other labels: an empty label means percentage,
    // just as a missing brokerage type means turnover.
    for (const auto& [label, amount, percent] :
         {std::tuple{QStringLiteral("Both"), true, true}, std::tuple{QString(), false, true},
          std::tuple{QStringLiteral("Amount Wise"), true, false}}) {
        const MarginSettingsExchange m = margin_operations::exchangeFromTradeSetting(bmtSetting(1, {}, {}, label));
        EXPECT_EQ(m.amountEnabled, amount) << label.toStdString();
        EXPECT_EQ(m.percentEnabled, percent) << label.toStdString();
    }
}

TEST(BrokerageStreamPatch, PatchesRatesAndFlagsOnceAndMatchesProfiles) {
    BrokerageSettings settings;
    settings.profileId = 42;
    settings.exchanges = {
        BrokerageSettingsExchange{
            .exchangeId = 1, .name = QStringLiteral("NSE"), .brokerageLot = 5, .brokerageTurnover = 7},
        BrokerageSettingsExchange{.exchangeId = 3, .name = QStringLiteral("MCX")}};
    // Carries one flag and no rates, so the lot of 5 must survive. The amount flag, which the
    // patch does not mention, must read false afterwards.
    const BrokerageStreamExchangePatch flagsOnly{.exchangeId = 1, .brokeragePctEnabled = true};
    const std::optional<BrokerageSettings> patched = brokerage_stream::patchSettings({flagsOnly}, settings);
    ASSERT_TRUE(patched);
    EXPECT_EQ(patched->exchanges[0].brokerageLot, 5) << "a patch without rates keeps them";
    EXPECT_EQ(patched->exchanges[0].percentageEnabled, true);
    EXPECT_EQ(patched->exchanges[0].amountEnabled, false);
    EXPECT_EQ(patched->exchanges[1], settings.exchanges[1]);
    // An empty optional means that nothing changed. Applying the patch to its own result gives
    // that, and so does a patch for exchange 9, which the settings do not hold.
    EXPECT_FALSE(brokerage_stream::patchSettings({flagsOnly}, *patched)) << "the same message twice changes nothing";
    EXPECT_FALSE(brokerage_stream::patchSettings({BrokerageStreamExchangePatch{.exchangeId = 9}}, settings));

    // The profile in a message may come as text, which is trimmed, or as a number in the third
    // argument when the text is empty. With neither there is no match. Profile 0 does not match
    // even the text "0", since zero counts as no profile.
    EXPECT_TRUE(brokerage_stream::profileMatches(42, QStringLiteral(" 42 ")));
    EXPECT_FALSE(brokerage_stream::profileMatches(42, QString()));
    EXPECT_TRUE(brokerage_stream::profileMatches(42, QString(), 42));
    EXPECT_FALSE(brokerage_stream::profileMatches(0, QStringLiteral("0")));
}

// ---- The data source over fakes ----------------------------------------------------------------

struct BmtSources {
    bool admin = false;
    std::optional<qint64> chosen;
    // Exchange id, then profile id, in call order. Brokerage and margin requests both land here.
    QList<QPair<std::optional<qint64>, std::optional<qint64>>> userCalls;
    // The smallest reply used for both kinds of settings: success, a data object and one exchange
    // with nothing but its id.
    QJsonValue body = jsonObject(R"({"success":true,"data":{"profile_id":5,"exchanges":[{"exchange_id":1}]}})");
    int exchangePages = 0;
    int symbolPages = 0;
    QList<TradeSetting> exchangeSettings;
    QList<TradeSetting> symbols;
    bool symbolsGoOn = false; // every symbols page says another follows

    // These helpers are coroutines that take their arguments by value, because parameters are kept
    // in the coroutine frame. A reference to a caller's local, such as the rows built in make(),
    // could dangle once the lambda has returned.
    static QCoro::Task<QJsonValue> give(QJsonValue value) { co_return value; }
    static QCoro::Task<Result<QList<TradeSetting>>> page(QList<TradeSetting> rows) { co_return rows; }
    static QCoro::Task<Result<PagedListResult<TradeSetting>>> symbolPage(PagedListResult<TradeSetting> page) {
        co_return page;
    }
    static QCoro::Task<Result<QHash<qint64, QString>>> names() { co_return kNames; }

    // The lambdas capture this and read the fields when they are called. A test can therefore
    // change admin, chosen or the lists after building the data source, but the fake must outlive
    // that source and stay where it is.
    BrokerageMarginSources make() {
        BrokerageMarginSources s;
        s.isAdmin = [this] { return admin; };
        s.chosenProfileId = [this] { return chosen; };
        s.brokerageBody = [this](std::optional<qint64> e, std::optional<qint64> p) {
            userCalls.append({e, p});
            return give(body);
        };
        // A copy of the lambda still points at the same fake, so margin requests append to the
        // same userCalls and get the same body.
        s.marginBody = s.brokerageBody;
        s.exchangeNames = [] { return names(); };
        // Page 1 is full with 100 rows of exchange 8, and later pages return exchangeSettings. A
        // short list there ends the reading at page 2, while 100 rows make every page look full
        // and drive the reading to its bound.
        s.exchangeSettingsPage = [this](int number) {
            ++exchangePages;
            // A full page of 100, then what the test holds.
            QList<TradeSetting> rows = number == 1 ? QList<TradeSetting>(100, bmtSetting(8, {}, {})) : exchangeSettings;
            return page(rows);
        };
        // Both arguments are ignored, so any exchange and any page gets the same symbols. The end
        // of this list is told by hasNextPage, not by a short page as with the exchange settings.
        s.symbolSettingsPage = [this](int, int) {
            ++symbolPages;
            PagedListResult<TradeSetting> out;
            out.items = symbols;
            out.hasNextPage = symbolsGoOn;
            return symbolPage(out);
        };
        return s;
    }
};

// Three calls show how ids pass through. With nothing chosen both are empty, with exchange 5 and
// profile 42 both are sent, and zeros for both are sent as empty, since 0 means none. The page
// count of 0 confirms that a user's request does not touch the trade settings.
TEST(BrokerageMarginDataSource, UsersAskTheirOwnSettingsWithTheChosenProfile) {
    BmtSources fake;
    BrokerageMarginRemoteDataSourceImpl source(fake.make());
    ASSERT_TRUE(test::runTask(source.getBrokerageSettings(std::nullopt))->isOk());
    fake.chosen = 42;
    ASSERT_TRUE(test::runTask(source.getBrokerageSettings(5))->isOk());
    fake.chosen = 0;
    ASSERT_TRUE(test::runTask(source.getMarginSettings(0))->isOk());
    ASSERT_EQ(fake.userCalls.size(), 3);
    EXPECT_EQ(fake.userCalls[0], (QPair<std::optional<qint64>, std::optional<qint64>>{}));
    EXPECT_EQ(fake.userCalls[1], (QPair<std::optional<qint64>, std::optional<qint64>>{5, 42}));
    EXPECT_EQ(fake.userCalls[2], (QPair<std::optional<qint64>, std::optional<qint64>>{}));
    EXPECT_EQ(fake.exchangePages, 0);
}

TEST(BrokerageMarginDataSource, AdministratorsReadTradeSettingsAndTheMarginCacheEndsWithTheSession) {
    BmtSources fake;
    fake.admin = true;
    fake.exchangeSettings = {bmtSetting(2, {}, QStringLiteral("BOTH"), QStringLiteral("Both"))};
    fake.symbols = {bmtSetting(2, 11, {}), bmtSetting(2, 12, QStringLiteral("LOT"))};
    BrokerageMarginRemoteDataSourceImpl source(fake.make());

    const std::optional<Result<BrokerageSettings>> all = test::runTask(source.getBrokerageSettings(std::nullopt));
    ASSERT_TRUE(all && all->isOk());
    // The 100 rows of page 1 share exchange id 8 and are still counted one by one, so they are not
    // merged by id. The single row of page 2 makes 101.
    EXPECT_EQ(all->value().exchanges.size(), 101) << "a full page asks for the next";
    EXPECT_EQ(fake.exchangePages, 2);
    const std::optional<Result<BrokerageSettings>> one = test::runTask(source.getBrokerageSettings(2));
    ASSERT_TRUE(one && one->isOk());
    ASSERT_EQ(one->value().exchanges.size(), 1);
    // The row for exchange 2 says NSE, so MCX can only come from the names map.
    EXPECT_EQ(one->value().exchanges[0].name, u"MCX");
    EXPECT_EQ(one->value().exchanges[0].symbols.size(), 2);
    EXPECT_EQ(fake.exchangePages, 4) << "the brokerage reads the exchange settings on every call";
    EXPECT_TRUE(fake.userCalls.isEmpty());

    // Counting restarts here so that the figures below belong to the margin reads alone: 2 pages
    // for the first call, none for the second, and 2 more after the cache is cleared, which makes
    // 4.
    fake.exchangePages = 0;
    ASSERT_TRUE(test::runTask(source.getMarginSettings(std::nullopt))->isOk());
    const std::optional<Result<MarginSettings>> margin = test::runTask(source.getMarginSettings(2));
    ASSERT_TRUE(margin && margin->isOk());
    EXPECT_TRUE(margin->value().exchanges[0].amountEnabled);
    EXPECT_EQ(fake.exchangePages, 2) << "the margins keep the exchange settings";
    EXPECT_TRUE(source.holdsExchangeTradeSettings());
    source.clearSessionCache();
    EXPECT_FALSE(source.holdsExchangeTradeSettings());
    ASSERT_TRUE(test::runTask(source.getMarginSettings(std::nullopt))->isOk());
    EXPECT_EQ(fake.exchangePages, 4) << "read again after a sign-out";
}

// Trade settings still going on at the bound of pages fail the read, saying how many it read.
TEST(BrokerageMarginDataSource, SettingsStillGoingOnAtTheBoundSaySo) {
    BmtSources fake;
    fake.admin = true;
    // With 100 rows on every page no page is short, so only the bound stops the reading. The 20000
    // in the message is 200 pages of 100.
    fake.exchangeSettings = QList<TradeSetting>(100, bmtSetting(2, {}, {}));
    BrokerageMarginRemoteDataSourceImpl source(fake.make());
    const std::optional<Result<BrokerageSettings>> all = test::runTask(source.getBrokerageSettings(std::nullopt));
    ASSERT_TRUE(all && all->isFailure());
    EXPECT_EQ(all->failure().message(),
              QStringLiteral("The list holds more than 20000 trade settings; only those could be read."));
    EXPECT_EQ(fake.exchangePages, BrokerageMarginRemoteDataSourceImpl::kPageCeiling);

    // The short list lets the exchange settings end at page 2 again, so this part fails on the
    // symbols alone. Two symbols a page over 200 pages give the 400 in the message.
    fake.exchangeSettings = {bmtSetting(2, {}, QStringLiteral("BOTH"), QStringLiteral("Both"))};
    fake.symbols = {bmtSetting(2, 11, {}), bmtSetting(2, 12, QStringLiteral("LOT"))};
    fake.symbolsGoOn = true;
    const std::optional<Result<BrokerageSettings>> one = test::runTask(source.getBrokerageSettings(2));
    ASSERT_TRUE(one && one->isFailure());
    EXPECT_EQ(one->failure().message(),
              QStringLiteral("The exchange has more than 400 symbols; only those could be read."));
    EXPECT_EQ(fake.symbolPages, BrokerageMarginRemoteDataSourceImpl::kPageCeiling);
}

// ---- The state holders ------------------------------------------------------------------------

class BmtRepository final : public BrokerageMarginRepository {
public:
    // Answers a request without an exchange id. Requests with one look in byExchange, and an id
    // that was not put there gets the failure "none", so an unexpected request does not pass for a
    // success.
    BrokerageSettings all;
    QHash<qint64, Result<BrokerageSettings>> byExchange;
    MarginSettings margins;
    QHash<qint64, Result<MarginSettings>> marginsByExchange;
    // Counts both kinds of margin request, to show which views needed the repository.
    int marginReads = 0;

    QCoro::Task<Result<BrokerageSettings>> getBrokerageSettings(std::optional<qint64> exchangeId) override {
        Result<BrokerageSettings> copy = exchangeId
                                             ? byExchange.value(*exchangeId, ServerFailure(QStringLiteral("none")))
                                             : Result<BrokerageSettings>(all);
        co_return copy;
    }
    QCoro::Task<Result<MarginSettings>> getMarginSettings(std::optional<qint64> exchangeId) override {
        ++marginReads;
        Result<MarginSettings> copy = exchangeId
                                          ? marginsByExchange.value(*exchangeId, ServerFailure(QStringLiteral("none")))
                                          : Result<MarginSettings>(margins);
        co_return copy;
    }
    // Knows only the exact name NSE. Any other name resolves to nothing, which the LSE view below
    // relies on for its message.
    QCoro::Task<std::optional<qint64>> resolveExchangeId(QString name) override {
        co_return name == u"NSE" ? std::optional<qint64>(1) : std::nullopt;
    }
    QCoro::Task<Result<QStringList>> filterExchanges() override { co_return QStringList{QStringLiteral("NSE")}; }
    void clearSessionCache() override {}
};

// Each exchange made here has a lot of 10, the value to expect on a row whose symbol has no lot of
// its own.
BrokerageSettingsExchange bmtExchange(qint64 id, const char* name, QList<BrokerageSettingsSymbol> symbols = {}) {
    return {.exchangeId = id, .name = QLatin1String(name), .brokerageLot = 10, .symbols = std::move(symbols)};
}

// A holder's state, which the test expects loaded (a page's rows are read only then).
template <typename State>
const State& loadedState(const State& state) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(state.status, LoadStatus::loaded);
    return state;
}

TEST(BrokerageBlocTest, AViewShowsRowsAndLivePatchesReachOnlyTheShownExchangesRows) {
    auto repository = std::make_shared<BmtRepository>();
    repository->all.profileId = 42;
    repository->all.exchanges = {bmtExchange(1, "NSE"), bmtExchange(2, "MCX")};
    BrokerageSettings nse;
    nse.profileId = 42;
    nse.exchanges = {
        bmtExchange(1, "NSE",
                    {BrokerageSettingsSymbol{.symbolId = 7, .symbol = QStringLiteral("B")},
                     BrokerageSettingsSymbol{.symbolId = 8, .symbol = QStringLiteral("A"), .brokerageLot = 3}})};
    nse.exchanges[0].amountEnabled = true;
    repository->byExchange.insert(1, nse);
    // The feed is left empty, and the test adds the live messages itself as events.
    BrokerageBloc::MessageFeed none;
    BrokerageBloc bloc(repository, none);
    bloc.add(LoadBrokerageSettings{});
    // Waits for the filter names as well as the loaded status, so that the view below starts from
    // a state that has both.
    ASSERT_TRUE(test::waitUntil([&] {
        const BrokerageState& s = bloc.state();
        return s.status == LoadStatus::loaded && !s.filterExchanges.isEmpty();
    }));
    bloc.add(ViewBrokerages{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return loadedState(bloc.state()).showDialog; }));
    // A copy, not a reference, since the bloc's state moves on with the next events and the rows
    // are compared with these later.
    const BrokerageState viewed = loadedState(bloc.state());
    ASSERT_EQ(viewed.brokerages.size(), 2);
    // The symbols were given as B, then A, and the rows come out sorted. A keeps its own lot of 3,
    // while B has none and shows the exchange's 10.
    EXPECT_EQ(viewed.brokerages[0].symbol, u"A");
    EXPECT_EQ(viewed.brokerages[1].brokerageLot, 10);
    EXPECT_TRUE(viewed.brokerageAmtEnabled);

    // Another exchange: the settings change, the rows stay.
    bloc.add(BrokerageUpdatedFromStreamEvent{{42, {BrokerageStreamExchangePatch{.exchangeId = 2, .brokerageLot = 1}}}});
    ASSERT_TRUE(test::waitUntil([&] { return loadedState(bloc.state()).settings.exchanges[1].brokerageLot == 1; }));
    EXPECT_EQ(loadedState(bloc.state()).brokerages, viewed.brokerages);
    // The shown exchange: rows rebuilt from its symbols, a symbol's own lot kept.
    bloc.add(BrokerageUpdatedFromStreamEvent{
        {42, {BrokerageStreamExchangePatch{.exchangeId = 1, .brokerageLot = 55, .brokeragePctEnabled = true}}}});
    // Row 1 is B, which follows the exchange's lot from 10 to 55. Row 0 is A and stays at 3.
    ASSERT_TRUE(test::waitUntil([&] { return loadedState(bloc.state()).brokerages[1].brokerageLot == 55; }));
    const BrokerageState live = loadedState(bloc.state());
    EXPECT_EQ(live.brokerages[0].brokerageLot, 3);
    EXPECT_TRUE(live.brokeragePctEnabled);
    // The amount flag was true when the view opened. A patch that sends only the percentage flag
    // switches the amount flag off, so the two do not add up across messages.
    EXPECT_FALSE(live.brokerageAmtEnabled);
    // Another profile's message changes nothing.
    bloc.add(BrokerageUpdatedFromStreamEvent{{7, {BrokerageStreamExchangePatch{.exchangeId = 1, .brokerageLot = 1}}}});
    // No change is expected, so there is no condition to wait for. The pending events are run once
    // and the rows compared with the copy.
    QCoreApplication::processEvents();
    EXPECT_EQ(loadedState(bloc.state()).brokerages, live.brokerages);

    bloc.add(ViewBrokerages{QStringLiteral("LSE"), std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return loadedState(bloc.state()).viewMessage.has_value(); }));
    EXPECT_EQ(*loadedState(bloc.state()).viewMessage, u"Exchange not found");
    // A view that fails also clears the rows, so those of NSE do not stay under the message.
    EXPECT_TRUE(loadedState(bloc.state()).brokerages.isEmpty());
}

TEST(TradeMarginBlocTest, SymbolsInTheSettingsNeedNoRequestAndAnExchangeWithoutThemIsAsked) {
    auto repository = std::make_shared<BmtRepository>();
    MarginSettingsExchange withSymbols{.exchangeId = 1, .exchangeName = QStringLiteral("NSE")};
    withSymbols.symbols = {
        MarginSettingsSymbol{.symbolId = 3, .symbol = QStringLiteral("X"), .marginPct = 10, .amountEnabled = true}};
    // NSE comes with its symbol, MCX without any. That difference decides whether a view can be
    // filled from the loaded settings or must ask for the exchange.
    repository->margins.exchanges = {withSymbols,
                                     MarginSettingsExchange{.exchangeId = 2, .exchangeName = QStringLiteral("MCX")}};
    MarginSettings mcx;
    mcx.exchanges = {MarginSettingsExchange{.exchangeId = 2,
                                            .exchangeName = QStringLiteral("MCX"),
                                            .percentEnabled = true,
                                            .symbols = {MarginSettingsSymbol{.symbolId = 4}}}};
    repository->marginsByExchange.insert(2, mcx);
    TradeMarginBloc bloc(repository);
    bloc.add(LoadTradeMargins{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    // The name is matched without regard to case. The read count stays at 1, the one made by
    // LoadTradeMargins.
    bloc.add(ViewTradeMargins{QStringLiteral("nse"), std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return loadedState(bloc.state()).showDialog; }));
    EXPECT_EQ(repository->marginReads, 1);
    // The exchange has no flags set, so the amount column is enabled by its symbol alone.
    EXPECT_TRUE(loadedState(bloc.state()).marginAmtEnabled);
    EXPECT_FALSE(loadedState(bloc.state()).marginPctEnabled);
    bloc.add(UpdateTradeMarginFilters{});
    bloc.add(ViewTradeMargins{QStringLiteral("MCX"), std::nullopt});
    // The NSE view also had an open dialog and one row, so the wait names symbol 4 to be sure that
    // the MCX rows have arrived. The repository's resolver does not know MCX, so its id 2 has to
    // come from the loaded settings.
    ASSERT_TRUE(test::waitUntil([&] {
        const TradeMarginState& s = loadedState(bloc.state());
        return s.showDialog && s.tradeMargins.size() == 1 && s.tradeMargins[0].symbolId == 4;
    }));
    EXPECT_EQ(repository->marginReads, 2);
    // The loaded MCX had no percentage flag. It is set only in the answer for that exchange, so
    // the view takes its columns from the newer answer.
    EXPECT_TRUE(loadedState(bloc.state()).marginPctEnabled);
    bloc.add(ResetTradeMarginFilters{});
    ASSERT_TRUE(test::waitUntil([&] { return loadedState(bloc.state()).tradeMargins.isEmpty(); }));
    EXPECT_EQ(loadedState(bloc.state()).selectedExchange, std::nullopt);
}

TEST(MarginCalculatorTotals, WorkedExamples) {
    struct Case {
        double price;
        qint64 quantity;
        double percent;
        double expected;
    };
    // The total is price times quantity times percent over 100: 101.5 * 3 is 304.5, and 10 percent
    // of that is 30.45. A price of zero or below gives 0 instead of a negative margin.
    for (const Case& c : {Case{101.5, 3, 10, 30.45}, Case{100, 3, 10, 30}, Case{2500.5, 10, 20, 5001},
                          Case{0, 3, 10, 0}, Case{-1, 3, 10, 0}})
        EXPECT_NEAR(percentageWiseMarginTotal(c.price, c.quantity, c.percent), c.expected, 1e-9) << c.price;
    EXPECT_EQ(amountWiseMarginTotal(1500, 2.5), 3750);
    EXPECT_EQ(amountWiseMarginTotal(0, 2.5), 0);
}

} // namespace
} // namespace brakenvale::settings_views

namespace brakenvale::settings_views {
namespace {

// The lot and quantity steps of the calculator's worked examples, one press after another.
TEST(MarginCalculatorSteps, WorkedExamplesOfLotSizes25And10) {
    // quantity30 stands for entering a quantity of 30, and the other two for the buttons that step
    // the lots.
    enum class Press { quantity30, lotUp, lotDown };
    struct Step {
        Press press;
        double lots;
        qint64 quantity;
    };
    struct Case {
        qint64 lotSize;
        TradeLotQuantityValues start;
        QList<Step> steps;
    };
    const TradeLotQuantity size25(25);
    // With lot size 25, a quantity of 30 is 30 / 25 = 1.2 lots. Up goes to the next whole lot, so
    // 1.2 becomes 2 and 0.4 becomes 1. Down drops the fraction and one lot more, so 2.5 becomes 1,
    // not 2. From exactly one lot, down goes to a quantity of 1, which is 0.04 lots of 25, and
    // below one lot it takes off a single unit, 5 to 4. With lot size 1, a quantity of 1 stays.
    const QList<Case> cases{
        {25,
         size25.initialOrderValues(),
         {{Press::quantity30, 1.2, 30}, {Press::lotUp, 2, 50}, {Press::lotDown, 1, 25}, {Press::lotDown, 0.04, 1}}},
        {10, {0.5, 5}, {{Press::lotDown, 0.4, 4}, {Press::lotUp, 1, 10}}},
        {10, {2.5, 25}, {{Press::lotDown, 1, 10}}},
        {10, {2.5, 25}, {{Press::lotUp, 3, 30}}},
        {1, {1, 1}, {{Press::lotDown, 1, 1}, {Press::lotUp, 2, 2}}},
    };
    for (const Case& c : cases) {
        const TradeLotQuantity converter(c.lotSize);
        TradeLotQuantityValues at = c.start;
        if (c.lotSize == 25) {
            EXPECT_EQ(at.quantity, 25);
            EXPECT_EQ(at.lot, 1);
        }
        // Each press starts from the result of the one before, so the order of the steps matters.
        // The step down returns an optional, and an empty one leaves the values as they were.
        for (const Step& step : c.steps) {
            if (step.press == Press::quantity30)
                at = converter.fromQuantity(30);
            else if (step.press == Press::lotUp)
                at = marginCalculatorLotUp(converter, at.lot);
            else
                at = marginCalculatorLotDown(converter, at.quantity, at.lot).value_or(at);
            EXPECT_NEAR(at.lot, step.lots, 1e-9) << "lot size " << c.lotSize;
            EXPECT_EQ(at.quantity, step.quantity) << "lot size " << c.lotSize;
        }
    }
    // Whole numbers are shown without decimals, and zero is shown as a dash.
    EXPECT_EQ(formatMarginCalculatorValue(30.45), u"30.45");
    EXPECT_EQ(formatMarginCalculatorValue(5001), u"5001");
    EXPECT_EQ(formatMarginCalculatorValue(0), u"-");
}

// The pages' exchange choices: the filter scope's in its order, the settings' until it comes, and
// every exchange the settings add (one traded outside the scope) with the list then sorted.
TEST(SettingsViewExchangeChoices, TheScopeFirstAndTheSettingsExchangesTooSortedWhenTheyAdd) {
    const QStringList settings{QStringLiteral("MCX"), QStringLiteral("NSE")};
    struct Case {
        QStringList filter;
        QStringList expected;
    };
    // An empty filter gives the settings' list. With NSE alone the settings add MCX, so the list
    // is sorted and MCX comes first. In the last case "mcx" already covers MCX despite its case,
    // so nothing is added and the filter keeps its order and spelling, with COMEX last.
    const Case cases[] = {
        {{}, settings},
        {{QStringLiteral("NSE")}, {QStringLiteral("MCX"), QStringLiteral("NSE")}},
        {{QStringLiteral("NSE"), QStringLiteral("mcx"), QStringLiteral("COMEX")},
         {QStringLiteral("NSE"), QStringLiteral("mcx"), QStringLiteral("COMEX")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.join(u',').toStdString());
        EXPECT_EQ(settingsViewExchangeChoices(c.filter, settings), c.expected);
    }
}

} // namespace
} // namespace brakenvale::settings_views
