/*
 * Checks the external settings feature at three depths: the readers that turn JSON into records,
 * the repository talking to a local sandbox server, and the bloc that turns events into published
 * states. Repository tests run each coroutine to its end through one helper and then look at both
 * the result and the requests the server captured. Most bloc tests swap in a fake repository whose
 * loads stay open until the test replies, which lets them choose the order in which answers
 * arrive. There the sequence is add an event, reply to the newest pending call, process events,
 * then read the state. One test joins the real bloc, repository and sandbox through a proxy that
 * loses answers.
 */
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/operations/data/external_setting_remote_data_source.h"
#include "features/operations/presentation/external_setting_bloc.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/answer_gate.h"
#include "tests/support/json_text.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/zone_for_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace brakenvale::operations {
namespace {

using test::runTask;

// Drives a task to completion and unwraps it. If it does not finish, the test is marked failed and
// a ServerFailure comes back in place of the value, so T has to be constructible from one, as the
// Result types used here are.
template <class T>
T externalRun(QCoro::Task<T> task) {
    auto done = runTask(std::move(task));
    EXPECT_TRUE(done);
    return done ? *done : T(ServerFailure(QStringLiteral("did not finish")));
}

// These paths serve twice: they select which request a scripted reply answers, and they look up
// what the server captured.
const QString kVpnPath = QStringLiteral("/api/v1/admin/external-settings/vpn-restriction");
const QString kSpotPath = QStringLiteral("/api/v1/admin/external-settings/spot-index");
const QString kLimitsPath = QStringLiteral("/api/v1/admin/external-settings/trade-limits");
const QString kBulkPath = QStringLiteral("/api/v1/admin/external-settings/trade-limits/bulk");

TEST(ExternalSettingRecords, TradeLimitRowsFlagsAndTimesAreReadLeniently) {
    struct RowCase {
        const char* json;
        QString id;
        double limit;
        QString display;
    };
    // A symbol id together with an exchange id makes the row id "12_3", even where the record has
    // its own "id" of 9; without an exchange id the record's own id is used. A numeric string such
    // as "2.5" is read as a number, while null and "abc" give 0. Blank titles are passed over, and
    // symbol_title wins over title.
    const RowCase rows[] = {
        {R"({"id": 9, "symbol_id": 12, "exchange_id": 3, "trade_sl_limit_pct": 2, "symbol": "GOLD"})", "12_3", 2.0,
         "GOLD"},
        {R"({"id": 9, "symbol_id": "12", "trade_sl_limit_pct": "2.5", "symbol": " GOLD ", "title": "  "})", "9", 2.5,
         "GOLD"},
        {R"({"symbol_id": 12, "exchange_id": 3, "trade_sl_limit_pct": null, "symbolTitle": "Gold Mini"})", "12_3", 0,
         "Gold Mini"},
        {R"({"id": "r1", "trade_sl_limit_pct": "abc", "symbol_title": "First", "title": "Second"})", "r1", 0, "First"},
    };
    for (const RowCase& c : rows) {
        const auto row = ExternalSettingBulkOrder::fromExternalTradeLimitRecord(jsonObject(c.json));
        ASSERT_TRUE(row) << c.json;
        EXPECT_EQ(row->id, c.id) << c.json;
        EXPECT_DOUBLE_EQ(row->tradeSlLimit, c.limit) << c.json;
        EXPECT_EQ(row->displaySymbol(), c.display) << c.json;
    }
    // Leniency ends at interval_time: a string there, even "5", rejects the whole record, while a
    // fractional number is cut down, so 5.9 gives 5.
    EXPECT_FALSE(ExternalSettingBulkOrder::fromExternalTradeLimitRecord(jsonObject(R"({"interval_time": "5"})")));
    EXPECT_EQ(
        ExternalSettingBulkOrder::fromExternalTradeLimitRecord(jsonObject(R"({"interval_time": 5.9})"))->intervalTime,
        5);

    struct FlagCase {
        const char* json;
        bool restricted;
    };
    // Text, number and boolean forms all count as set, with "YES" showing that case does not
    // matter for the word. Zero, "no", null and a missing key all read as not restricted.
    for (const FlagCase& c :
         {FlagCase{R"({"master_restricted": "YES"})", true}, FlagCase{R"({"master_restricted": "1"})", true},
          FlagCase{R"({"master_restricted": 1})", true}, FlagCase{R"({"master_restricted": true})", true},
          FlagCase{R"({"master_restricted": 0})", false}, FlagCase{R"({"master_restricted": "no"})", false},
          FlagCase{R"({"master_restricted": null})", false}, FlagCase{R"({})", false}})
        EXPECT_EQ(ExternalSettingVpn::fromVpnRestrictionApi(jsonObject(c.json)).masterRestriction, c.restricted)
            << c.json;

    // On the machine's clock, here India's: a UTC evening is the next India morning.
    {
        // POSIX zone strings count westward, so "IST-5:30" means 5:30 ahead of UTC. 15:04:05Z
        // becomes 20:34:05, shown as 08:34:05 PM, and 20:04:05Z passes midnight to 01:34:05 on the
        // 17th. A time already written with +05:30 keeps its clock reading. The braces end the
        // zone object's life before the checks that follow.
        const test::ZoneForTest india("IST-5:30");
        EXPECT_EQ(externalSettingTimeText(QStringLiteral("2026-12-16T15:04:05Z")), u"16/12/26 | 08:34:05 PM");
        EXPECT_EQ(externalSettingTimeText(QStringLiteral("2026-12-16T09:04:05+05:30")), u"16/12/26 | 09:04:05 AM");
        EXPECT_EQ(externalSettingTimeText(QStringLiteral("2026-12-16T20:04:05Z")), u"17/12/26 | 01:34:05 AM");
    }
    // Text that is not a time is shown as it came rather than blanked, and an empty string stays
    // empty.
    EXPECT_EQ(externalSettingTimeText(QStringLiteral("yesterday")), u"yesterday");
    EXPECT_EQ(externalSettingTimeText(QString()), u"");

    // The id is accepted as the string "4", but a symbol id of 7.5 is not a whole number and falls
    // back to 0. The blank title is ignored, so the chip label is built from the trimmed exchange
    // name and the symbol.
    const SpotIndexEntry entry = SpotIndexEntry::fromApiJson(
        jsonObject(R"({"id": "4", "symbol_id": 7.5, "symbol": "NIFTY", "title": " ", "exchange_name": " NSE "})"));
    EXPECT_EQ(entry.id, 4);
    EXPECT_EQ(entry.symbolId, 0);
    EXPECT_EQ(entry.chipLabel(), u"NSE NIFTY");
}

// Runs the real repository and data source against replies scripted by the test. SetUp leaves
// working VPN and spot-index replies and one exchange option in place, so a test that is about
// trade limits needs to script only those.
class ExternalSettingDataTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base SetUp comes first because signIn() and layer() belong to that fixture, and the
        // data source is built from the layer it prepares.
        RequestLayerFixture::SetUp();
        signIn();
        source = std::make_shared<ExternalSettingRemoteDataSource>(layer().apiType(), layer().api());
        ExternalSettingOptionSources options;
        // The single MCX option stands in for the exchange list and is what the option count of 1
        // in the paging test refers to.
        options.tradeLimitExchanges = []() -> QCoro::Task<Result<QList<ExternalSettingExchangeOption>>> {
            co_return QList<ExternalSettingExchangeOption>{{QStringLiteral("3"), QStringLiteral("MCX")}};
        };
        repository = std::make_unique<ExternalSettingRepositoryImpl>(source, options);
        scriptVpn(200, jsonObject(R"({"success": true, "data": {"master_restricted": 1}})"));
        scriptSpot(200, jsonObject(R"({"success": true, "data": {"symbol_id": 4}})"));
    }
    void scriptVpn(int status, const QJsonObject& body) {
        server().script(QStringLiteral("GET"), kVpnPath, sandbox::SandboxReply::json(body, status));
    }
    void scriptSpot(int status, const QJsonObject& body) {
        server().script(QStringLiteral("GET"), kSpotPath, sandbox::SandboxReply::json(body, status));
    }
    // Scripts one page made of valid records followed by bare integers. The integers fill places
    // in the raw list but cannot become rows, which lets a test tell the raw count from the row
    // count. Symbol ids run from 1 upward, so no two rows share an id.
    void scriptLimits(int records, int nonObjects = 0) {
        QJsonArray list;
        for (int i = 0; i < records; ++i)
            list.append(
                QJsonObject{{"symbol_id", i + 1}, {"exchange_id", 3}, {"symbol", QStringLiteral("S%1").arg(i)}});
        for (int i = 0; i < nonObjects; ++i)
            list.append(i);
        server().script(
            QStringLiteral("GET"), kLimitsPath,
            sandbox::SandboxReply::json(QJsonObject{{"success", true}, {"data", QJsonObject{{"records", list}}}}), 1);
    }

    std::shared_ptr<ExternalSettingRemoteDataSource> source;
    std::unique_ptr<ExternalSettingRepositoryImpl> repository;
};

// An exchange id of only spaces counts as none chosen: the trade-limits endpoint is not called,
// yet the VPN setting, spot index and exchange options are still loaded.
TEST_F(ExternalSettingDataTest, APageHasMoreOnlyWhenItHeldAHundredRawRecords) {
    const auto blank = externalRun(repository->loadExternalSettingData(QStringLiteral("  "), 1));
    ASSERT_FALSE(blank.isFailure()) << blank.failure().message().toStdString();
    EXPECT_TRUE(server().captured(kLimitsPath).isEmpty());
    EXPECT_TRUE(blank.value().data.bulkOrders.isEmpty());
    EXPECT_FALSE(blank.value().hasMore);
    EXPECT_TRUE(blank.value().data.vpnRestriction.masterRestriction);
    EXPECT_TRUE(blank.value().data.spotIndexEntries.isEmpty()); // "data" an object: no selection
    EXPECT_EQ(blank.value().exchangeOptions.size(), 1);

    struct PageCase {
        int records;
        int nonObjects;
        bool hasMore;
    };
    // hasMore depends on the raw list reaching 100, not on how many rows survive. With 97 records
    // and 3 integers only 97 rows are returned, but 97 + 3 = 100, so another page is expected; 99
    // good records mean the end. Counting rows instead would stop paging early whenever a full
    // page held an unusable item.
    for (const PageCase& c : {PageCase{100, 0, true}, PageCase{99, 0, false}, PageCase{97, 3, true}}) {
        scriptLimits(c.records, c.nonObjects);
        const auto page = externalRun(repository->loadExternalSettingData(QStringLiteral(" 3 "), 2));
        ASSERT_FALSE(page.isFailure());
        EXPECT_EQ(page.value().data.bulkOrders.size(), c.records);
        EXPECT_EQ(page.value().hasMore, c.hasMore) << c.records << "+" << c.nonObjects;
        EXPECT_EQ(page.value().page, 2);
    }
    // The exchange was passed as " 3 " and must reach the server trimmed. The page size sent has
    // to stay equal to the 100 that hasMore is judged by.
    const sandbox::SandboxRequest sent = server().captured(kLimitsPath).last();
    EXPECT_EQ(sent.query.queryItemValue("pageNumber"), u"2");
    EXPECT_EQ(sent.query.queryItemValue("pageSize"), u"100");
    EXPECT_EQ(sent.query.queryItemValue("exchangeId"), u"3");
}

TEST_F(ExternalSettingDataTest, EveryRefusalCarriesItsTextAndFailsTheWholeLoad) {
    struct Case {
        int status;
        const char* body;
        QString error;
    };
    // With status 500 the body's message is ignored and the status is quoted. With status 200,
    // success must be the boolean true: the string "true" is refused with the general text, and
    // false with a message shows that message. A list where an object is needed is reported as a
    // format error.
    const Case cases[] = {
        {500, R"({"message": "ignored"})", "Exception: Failed to load VPN restriction (500)."},
        {200, R"({"success": "true"})", "Exception: Failed to load VPN restriction."},
        {200, R"({"success": false, "message": "Not now"})", "Exception: Not now"},
        {200, R"({"success": true, "data": []})", "FormatException: VPN restriction response missing data."},
    };
    for (const Case& c : cases) {
        // Clearing also removes the replies scripted in SetUp, so both the VPN and the spot-index
        // reply have to be scripted again for each case.
        server().clearScripts();
        scriptVpn(c.status, jsonObject(c.body));
        scriptSpot(200, jsonObject(R"({"success": true, "data": []})"));
        const auto load = externalRun(repository->loadExternalSettingData(QString(), 1));
        ASSERT_TRUE(load.isFailure()) << c.body;
        EXPECT_EQ(load.failure().message(), c.error);
    }

    // One record with an unreadable interval_time fails the entire load, unlike the non-object
    // items in the paging test, which are merely left out. The VPN and spot replies are good here,
    // so the failure can come only from the trade limits.
    server().clearScripts();
    scriptVpn(200, jsonObject(R"({"success": true, "data": {}})"));
    scriptSpot(200, jsonObject(R"({"success": true, "data": []})"));
    server().script(QStringLiteral("GET"), kLimitsPath,
                    sandbox::SandboxReply::json(jsonObject(
                        R"({"success": true, "data": {"records": [{"symbol_id": 1, "interval_time": "x"}]}})")),
                    1);
    EXPECT_TRUE(externalRun(repository->loadExternalSettingData(QStringLiteral("3"), 1)).isFailure());
    server().script(QStringLiteral("GET"), kLimitsPath,
                    sandbox::SandboxReply::json(jsonObject(R"({"success": true, "data": []})")));
    EXPECT_EQ(externalRun(repository->loadExternalSettingData(QStringLiteral("3"), 1)).failure().message(),
              u"FormatException: Trade limits response missing data.");
}

// The symbol ids are checked before anything is sent, so one bad row stops the good ones beside it
// as well.
TEST_F(ExternalSettingDataTest, ABulkSaveSendsEveryRowWithOnePercentageOrNothingAtAll) {
    ExternalSettingBulkOrder gold;
    gold.symbolId = QStringLiteral(" 12 ");
    gold.symbol = QStringLiteral("GOLD");
    ExternalSettingBulkOrder silver;
    silver.symbolId = QStringLiteral("7");
    silver.symbol = QStringLiteral("SILVER");
    ExternalSettingBulkOrder broken;
    // "12a" begins with digits but is not a whole number, so it counts as a missing id. The
    // message names the row by its symbol.
    broken.symbolId = QStringLiteral("12a");
    broken.symbol = QStringLiteral("CRUDE");

    const auto refused = externalRun(repository->putTradeLimitRows({gold, broken}, 2.5));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), u"Missing symbol id for CRUDE.");
    // An empty list is an error rather than a save that trivially succeeds, and it sends no
    // request either.
    EXPECT_EQ(externalRun(repository->putTradeLimitRows({}, 2.5)).failure().message(),
              u"Exception: No trade SL/limit rows to update.");
    EXPECT_TRUE(server().captured(kBulkPath).isEmpty());

    server().script(QStringLiteral("PUT"), kBulkPath, sandbox::SandboxReply::json(QJsonObject{{"success", true}}), 1);
    EXPECT_FALSE(externalRun(repository->putTradeLimitRows({silver, gold}, 2.5)).isFailure());
    // Items keep the order the rows were given in, silver before gold. The padded text " 12 " goes
    // out as the number 12, and the one percentage is repeated in each item.
    const QJsonArray items = server().captured(kBulkPath).last().json().value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject(), (QJsonObject{{"symbol_id", 7}, {"trade_sl_limit_pct", 2.5}}));
    EXPECT_EQ(items[1].toObject(), (QJsonObject{{"symbol_id", 12}, {"trade_sl_limit_pct", 2.5}}));
}

// The same real repository as in the scripted fixture, but with no replies scripted and no option
// sources, so the answers come from the sandbox's own data and a save can be read back by a later
// load.
class ExternalSettingSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        source = std::make_shared<ExternalSettingRemoteDataSource>(layer().apiType(), layer().api());
        repository = std::make_unique<ExternalSettingRepositoryImpl>(source, ExternalSettingOptionSources{});
    }
    std::shared_ptr<ExternalSettingRemoteDataSource> source;
    std::unique_ptr<ExternalSettingRepositoryImpl> repository;
};

// The sandbox lists one row per symbol the exchange trades, as its catalogue holds them, paged.
TEST_F(ExternalSettingSandboxTest, TheSandboxListsTheExchangesOwnSymbolsPagedAndKeepsEverySave) {
    const sandbox::CatalogueSymbol* gold = sandbox::catalogueSymbolByName(QStringLiteral("GOLD"));
    ASSERT_NE(gold, nullptr);
    const QString exchangeId = QString::number(gold->exchangeId);
    // The expected rows are collected in catalogue order with symbol and title joined, so the
    // comparison further down checks order and titles as well as presence.
    QStringList listed;
    for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
        if (symbol.exchangeId == gold->exchangeId)
            listed.append(symbol.symbol + u'|' + symbol.title);
    // The two-page checks below need between 101 and 199 symbols: at 100 or fewer there is no
    // second page, and at 200 the second page would be full and report more to come.
    ASSERT_GT(listed.size(), 100) << "more than a page";

    const auto first = externalRun(repository->loadExternalSettingData(exchangeId, 1));
    ASSERT_FALSE(first.isFailure()) << first.failure().message().toStdString();
    EXPECT_EQ(first.value().data.bulkOrders.size(), 100);
    EXPECT_TRUE(first.value().hasMore);
    const auto second = externalRun(repository->loadExternalSettingData(exchangeId, 2));
    EXPECT_EQ(second.value().data.bulkOrders.size(), listed.size() - 100);
    EXPECT_FALSE(second.value().hasMore);
    QStringList shown;
    for (const auto* page : {&first, &second})
        for (const ExternalSettingBulkOrder& row : page->value().data.bulkOrders) {
            shown.append(row.symbol + u'|' + row.displaySymbol());
            EXPECT_EQ(row.exchange, gold->exchange) << row.symbol.toStdString();
            // Looks the row's symbol id up in the catalogue again, so a row that carries another
            // symbol's id is caught even when its text is right.
            EXPECT_EQ(sandbox::catalogueSymbolById(row.symbolId.toLongLong())->symbol, row.symbol) << "its own id";
        }
    EXPECT_EQ(shown, listed);
    EXPECT_EQ(first.value().data.bulkOrders.first().displaySymbol(), gold->title);

    // A row from the second page is saved, then that page is loaded afresh, so the new limit is
    // seen to come from the server. The page's first row, still at 2.5, shows that the save
    // touched only the row it named.
    const ExternalSettingBulkOrder row = second.value().data.bulkOrders.last();
    ASSERT_FALSE(externalRun(repository->putTradeLimitRows({row}, 12.34)).isFailure());
    const auto reread = externalRun(repository->loadExternalSettingData(exchangeId, 2));
    EXPECT_DOUBLE_EQ(reread.value().data.bulkOrders.last().tradeSlLimit, 12.34);
    EXPECT_EQ(reread.value().data.bulkOrders.last().symbol, row.symbol);
    EXPECT_DOUBLE_EQ(reread.value().data.bulkOrders.first().tradeSlLimit, 2.5) << "the others as they were";
    // A save naming a symbol that does not exist is refused whole, in the server's words, and the
    // row beside it keeps its limit.
    ExternalSettingBulkOrder missing = row;
    missing.symbolId = QStringLiteral("987654321");
    // Had the server applied the items one by one, the valid row would now read 50; it still reads
    // 12.34 after the refusal.
    const auto refused = externalRun(repository->putTradeLimitRows({row, missing}, 50));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), QStringLiteral("Exception: Symbol not found."));
    EXPECT_DOUBLE_EQ(
        externalRun(repository->loadExternalSettingData(exchangeId, 2)).value().data.bulkOrders.last().tradeSlLimit,
        12.34);

    // The argument order is client then master, while ExternalSettingVpn is written master then
    // client. So (false, true) comes back as {true, false}; swapping them by mistake would compile
    // without complaint.
    const auto vpn = externalRun(repository->putVpnRestriction(false, true));
    ASSERT_FALSE(vpn.isFailure());
    EXPECT_EQ(vpn.value(), (ExternalSettingVpn{true, false}));
    const qint64 nifty = sandbox::catalogueSymbolByName(QStringLiteral("NIFTY"))->id;
    // A repeated id yields one entry and an unknown id is dropped, so three ids give a single
    // NIFTY. This differs from the trade limits, where an unknown symbol refuses the whole save.
    const auto spot = externalRun(repository->putSpotIndexSelection({nifty, nifty, 987654321}));
    ASSERT_FALSE(spot.isFailure());
    ASSERT_EQ(spot.value().size(), 1);
    EXPECT_EQ(spot.value().first().symbol, u"NIFTY");
    // With an empty exchange id the load still brings the VPN setting and the spot selection,
    // which is enough to confirm that both saves were kept.
    const auto after = externalRun(repository->loadExternalSettingData(QString(), 1));
    EXPECT_EQ(after.value().data.vpnRestriction, (ExternalSettingVpn{true, false}));
    EXPECT_EQ(after.value().data.spotIndexEntries, spot.value());
}

// A save whose answer, and the look-up of its outcome, were lost after the server kept it: pressed
// again on the page it asks under the same key, and the page tells that the earlier press saved
// it, not a save of its own.
TEST_F(ExternalSettingSandboxTest, ASavePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    const qint64 nifty = sandbox::catalogueSymbolByName(QStringLiteral("NIFTY"))->id;
    // Puts NIFTY into the selection, so that the removal pressed later has an entry to remove. It
    // goes to the server directly, since the proxy is not yet in use.
    ASSERT_FALSE(externalRun(repository->putSpotIndexSelection({nifty})).isFailure());
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // From here the client's requests pass through the proxy, which can lose an answer after the
    // server has already acted on the request.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    // The fixture's unique_ptr keeps ownership, so the shared_ptr gets a deleter that does
    // nothing; with the default one the repository would be deleted twice.
    ExternalSettingBloc bloc(std::shared_ptr<ExternalSettingRepository>(repository.get(), [](auto*) {}));
    const QString exchangeId = QString::number(sandbox::catalogueSymbolByName(QStringLiteral("GOLD"))->exchangeId);
    bloc.add(LoadExternalSettingDataEvent{exchangeId, 1});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    // The trade-limit save names rows by id and resolves them against the loaded list, so the id
    // is taken from the state after the load has finished.
    const QString firstRow = bloc.state().data->bulkOrders.first().id;
    bloc.add(UpdateVpnRestrictionEvent{.master = true});
    struct Case {
        // Held by reference, which is fine because the paths are constants at namespace level and
        // outlive the cases.
        const QString& path;
        ExternalSettingBloc::Event press;
        const char* told;
    };
    const Case cases[] = {
        {kVpnPath, SubmitVpnRestrictionEvent{}, "Your earlier press updated this VPN restriction."},
        {kBulkPath, SubmitTradeLimitsUpdateEvent{{firstRow}, 7.5}, "Your earlier press saved this trade SL/limit."},
        {kSpotPath, RemoveSpotIndexEntryEvent{nifty}, "Your earlier press removed this symbol from Spot Index."},
    };
    // One page object covers both presses of a save. The check at the end of the loop expects the
    // two requests to carry the same idempotency key.
    const ActingForm page; // the external settings page the saves are pressed on
    // What the page is told once the press is answered.
    const auto told = [&](const Case& c) {
        // Keeps a copy of the first state that has a success or error message and passes over
        // loading states. Watching starts before the press, so an answer published at once is not
        // missed.
        std::optional<ExternalSettingState> said;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            if (!said && (bloc.state().successMessage || bloc.state().errorMessage))
                said = bloc.state();
        });
        {
            // The scope is closed as soon as the event has been added, so the press is made on the
            // page while the waiting happens outside it.
            const ActingForm::Scope pressed(page);
            bloc.add(c.press);
        }
        EXPECT_TRUE(test::waitUntil([&] { return said.has_value(); }));
        // The lambda refers to local variables, so it must be disconnected before this function
        // returns. If no message came, the blank state returned below fails the caller's text
        // checks.
        QObject::disconnect(watching);
        return said.value_or(ExternalSettingState{});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Starts the count afresh, so that the two requests expected below belong to this case
        // alone.
        server().clearCaptured();
        // The answer to the save is lost, and so are the answers to the look-up that would have
        // settled its outcome. With both gone the client can only report that the outcome is not
        // known.
        proxy.dropAnswers(QStringLiteral("PUT"), c.path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(told(c).errorMessage.value_or(QString()).contains(u"not known"));
        // The second press is allowed to get its answer. It must succeed, and byEarlierPress marks
        // the success as belonging to the first press.
        proxy.clearDrops();
        const ExternalSettingState again = told(c);
        EXPECT_EQ(again.successMessage, QString::fromLatin1(c.told)) << again.errorMessage.value_or("").toStdString();
        EXPECT_TRUE(again.byEarlierPress);
        // Two requests show that the second press did go to the server instead of being answered
        // locally, and the equal keys are what tie it to the first.
        const QList<sandbox::SandboxRequest> sent = server().captured(c.path);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
    // A new save, once settled, is told in the page's own words.
    bloc.add(UpdateVpnRestrictionEvent{.master = false});
    const ExternalSettingState fresh = told(cases[0]);
    EXPECT_EQ(fresh.successMessage, QStringLiteral("VPN restriction updated."));
    EXPECT_FALSE(fresh.byEarlierPress);
    // Called while the proxy and the bloc, both locals of this test, still exist.
    endRequestsInFlight();
}

// Loads wait for the test; the writes answer at once with what is set.
class GatedExternalSettingRepository final : public ExternalSettingRepository {
public:
    // Records the arguments of each load in order, so tests can check both what was asked and that
    // nothing was asked.
    QList<std::pair<QString, int>> loadCalls;
    // One entry per load, oldest first. Tests copy an entry and reply through the copy later,
    // which still answers the same call after newer ones have been added.
    std::deque<test::PendingCall<ExternalSettingLoadResult>> loads;
    QList<QList<qint64>> spotSaves;
    // While unset, a spot save succeeds with an empty list. Once set, the same answer, success or
    // failure, is given to each later save until it is replaced.
    std::optional<Result<QList<SpotIndexEntry>>> spotAnswer;
    QList<QString> symbolCalls;
    std::deque<test::PendingCall<QList<SymbolFilterOption>>> symbolLoads;
    QList<QList<ExternalSettingBulkOrder>> rowSaves;

    // The call is recorded and queued before the coroutine suspends, so loads.back() is the new
    // call as soon as the bloc's add returns.
    QCoro::Task<Result<ExternalSettingLoadResult>> loadExternalSettingData(QString exchangeId, int page) override {
        loadCalls.append({exchangeId, page});
        loads.emplace_back();
        auto waiting = test::answerOf(loads.back());
        co_return co_await waiting;
    }
    QCoro::Task<Result<ExternalSettingVpn>> putVpnRestriction(bool client, bool master) override {
        co_return ExternalSettingVpn{master, client};
    }
    QCoro::Task<Result<QList<SpotIndexEntry>>> putSpotIndexSelection(QList<qint64> symbolIds) override {
        spotSaves.append(symbolIds);
        auto copy = spotAnswer.value_or(Result<QList<SpotIndexEntry>>(QList<SpotIndexEntry>{}));
        co_return copy;
    }
    QCoro::Task<Result<QStringList>> getSpotIndexExchanges() override { co_return QStringList{"NSE", "MCX"}; }
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSpotIndexSymbols(QString exchange) override {
        symbolCalls.append(exchange);
        symbolLoads.emplace_back();
        auto waiting = test::answerOf(symbolLoads.back());
        co_return co_await waiting;
    }
    // The percentage is not recorded, so tests on this fake can check which rows were saved and in
    // what order, but not the value.
    QCoro::Task<Result<Unit>> putTradeLimitRows(QList<ExternalSettingBulkOrder> rows, double) override {
        rowSaves.append(rows);
        co_return Unit{};
    }
};

// Uses one text for both the row id and the symbol id, and names the symbol "S" plus the id unless
// told otherwise, so row 1 appears as "S1".
ExternalSettingBulkOrder externalRow(const QString& id, const QString& symbol = {}) {
    ExternalSettingBulkOrder row;
    row.id = id;
    row.symbolId = id;
    row.symbol = symbol.isEmpty() ? QStringLiteral("S") + id : symbol;
    return row;
}

// hasMore is set by hand and not worked out from the rows, so a page of two rows can claim that
// more follow.
ExternalSettingLoadResult externalPage(QList<ExternalSettingBulkOrder> rows, bool hasMore, int page = 1) {
    ExternalSettingLoadResult result;
    result.data.bulkOrders = std::move(rows);
    result.exchangeOptions = {{QStringLiteral("3"), QStringLiteral("MCX")}};
    result.page = page;
    result.hasMore = hasMore;
    return result;
}

// The entry id is ten times the symbol id, so a save that sent entry ids by mistake would show 40
// where 4 is expected.
SpotIndexEntry externalEntry(qint64 symbolId, const QString& symbol) {
    SpotIndexEntry entry;
    entry.id = symbolId * 10;
    entry.symbolId = symbolId;
    entry.symbol = symbol;
    return entry;
}

class ExternalSettingBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<GatedExternalSettingRepository>();
        bloc = std::make_unique<ExternalSettingBloc>(repository);
        // Connected right after construction, so each change the bloc announces is copied in
        // order. Tests that count states clear the list first.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.push_back(bloc->state()); });
    }
    // The current state, expected loaded with its data and no save's message.
    const ExternalSettingState& loaded() const {
        const ExternalSettingState& state = bloc->state();
        const bool plain = state.status == LoadStatus::loaded && state.data && !state.successMessage;
        EXPECT_TRUE(plain);
        // Stands in when the state is not as expected. Its data is set, so a caller that
        // dereferences it gets an empty record and a failed expectation instead of undefined
        // behaviour.
        static const ExternalSettingState none{.status = LoadStatus::loaded, .data = ExternalSettingData{}};
        return plain ? state : none;
    }
    // Loads exchange "3" with rows 1 and 2 and the given spot-index entries.
    void loadFirstPage(bool hasMore = true, QList<SpotIndexEntry> entries = {}) {
        bloc->add(LoadExternalSettingDataEvent{QStringLiteral("3"), 1});
        ExternalSettingLoadResult page = externalPage({externalRow("1"), externalRow("2")}, hasMore);
        page.data.spotIndexEntries = entries;
        repository->loads.back().reply(page);
        // Gives the resumed load a turn of the event loop, so the bloc has published the page
        // before the test reads its state.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<GatedExternalSettingRepository> repository;
    std::unique_ptr<ExternalSettingBloc> bloc;
    std::vector<ExternalSettingState> states;
};

TEST_F(ExternalSettingBlocTest, ANextPageIsAskedOnlyFromAFullLoadedPageAndMergesById) {
    // Before any load and with no exchange chosen nothing is asked.
    bloc->add(LoadNextTradeLimitsPageEvent{});
    EXPECT_TRUE(repository->loadCalls.isEmpty());
    bloc->add(LoadExternalSettingDataEvent{QString(), 1});
    bloc->add(LoadNextTradeLimitsPageEvent{}); // still loading
    // The load without an exchange still reaches the repository, while the next-page request made
    // during it does not, hence a count of 1.
    EXPECT_EQ(repository->loadCalls.size(), 1);
    // The page claims more rows, which leaves the missing exchange as the reason no next page is
    // asked for.
    repository->loads.back().reply(externalPage({}, true));
    QCoreApplication::processEvents();
    bloc->add(LoadNextTradeLimitsPageEvent{}); // no exchange
    EXPECT_EQ(repository->loadCalls.size(), 1);

    loadFirstPage();
    bloc->add(LoadNextTradeLimitsPageEvent{});
    EXPECT_TRUE(loaded().tradeLimitsPageLoading);
    bloc->add(LoadNextTradeLimitsPageEvent{}); // the next page is on its way
    ASSERT_EQ(repository->loadCalls.size(), 3);
    EXPECT_EQ(repository->loadCalls.last(), std::make_pair(QStringLiteral("3"), 2));
    // Row 2 comes again with a new symbol and row 3 is new. The merge replaces row 2 where it
    // stands and appends row 3, giving S1, TWO, S3 rather than four rows.
    repository->loads.back().reply(externalPage({externalRow("2", "TWO"), externalRow("3")}, false, 2));
    QCoreApplication::processEvents();
    QStringList shown;
    for (const ExternalSettingBulkOrder& row : loaded().data->bulkOrders)
        shown.append(row.id + u':' + row.symbol);
    EXPECT_EQ(shown, (QStringList{"1:S1", "2:TWO", "3:S3"}));
    EXPECT_FALSE(loaded().tradeLimitsPageLoading);
    EXPECT_EQ(loaded().page, 2);
    bloc->add(LoadNextTradeLimitsPageEvent{}); // the last page was not full
    EXPECT_EQ(repository->loadCalls.size(), 3);

    // A failed next page: an error with the rows as they were; no loaded state carries the flag.
    loadFirstPage();
    bloc->add(LoadNextTradeLimitsPageEvent{});
    repository->loads.back().reply(ServerFailure(QStringLiteral("Exception: down")));
    QCoreApplication::processEvents();
    // Loading page 1 again had replaced the three merged rows with two, and those two must survive
    // the failed request.
    const ExternalSettingState& error = bloc->state();
    ASSERT_EQ(error.status, LoadStatus::failure);
    EXPECT_EQ(error.errorMessage, u"Exception: down");
    ASSERT_TRUE(error.data);
    EXPECT_EQ(error.data->bulkOrders.size(), 2);
}

TEST_F(ExternalSettingBlocTest, ALateListOfAnExchangeLeftSinceIsDropped) {
    for (int round = 0; round < 20; ++round) {
        bloc->add(LoadExternalSettingDataEvent{QStringLiteral("3"), 1});
        bloc->add(LoadExternalSettingDataEvent{QStringLiteral("4"), 1});
        // Both handles are counted from the end because the queue keeps growing over the rounds.
        // The newer load, for exchange 4, is answered first, so the answer for exchange 3 arrives
        // when it is no longer wanted.
        const auto first = repository->loads[repository->loads.size() - 2];
        const auto second = repository->loads.back();
        second.reply(externalPage({externalRow("40")}, false));
        QCoreApplication::processEvents();
        first.reply(externalPage({externalRow("30")}, true));
        QCoreApplication::processEvents();
        ASSERT_EQ(loaded().selectedExchangeId, u"4");
        // The late reply differs in its row and in hasMore, so either one leaking into the state
        // would be noticed.
        ASSERT_EQ(loaded().data->bulkOrders.size(), 1);
        ASSERT_EQ(loaded().data->bulkOrders.first().id, u"40") << "round " << round;
        ASSERT_FALSE(loaded().hasMore);
    }
}

TEST_F(ExternalSettingBlocTest, TradeLimitSavesResolveEveryIdAndEndWithTheFirstPageAndTheirMessage) {
    bloc->add(UpdateVpnRestrictionEvent{true, std::nullopt}); // before the first load: kept, nothing published
    EXPECT_TRUE(states.empty());
    loadFirstPage();
    EXPECT_TRUE(loaded().data->vpnRestriction.masterRestriction == false); // the load replaces it

    // Row 9 is not in the loaded list. The save is refused as a whole instead of going ahead with
    // row 1 alone.
    bloc->add(SubmitTradeLimitsUpdateEvent{{"1", "9"}, 2.5});
    ASSERT_EQ(bloc->state().status, LoadStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, u"Could not resolve selected rows. Try reloading the list.");
    EXPECT_TRUE(repository->rowSaves.isEmpty());

    for (bool reloadFails : {false, true}) {
        states.clear();
        // The second round saves from the list the first one reloaded (row 1 only).
        bloc->add(SubmitTradeLimitsUpdateEvent{reloadFails ? QStringList{"1"} : QStringList{"2", "1"}, 2.5});
        ASSERT_EQ(repository->rowSaves.size(), reloadFails ? 2 : 1);
        // The first round picks "2" before "1", yet row 1 is sent first: the rows are gathered by
        // walking the list, not the picks.
        EXPECT_EQ(repository->rowSaves.last().first().id, u"1"); // in row order
        EXPECT_EQ(repository->loadCalls.last(), std::make_pair(QStringLiteral("3"), 1));
        if (reloadFails)
            repository->loads.back().reply(ServerFailure(QStringLiteral("Exception: down")));
        else
            repository->loads.back().reply(externalPage({externalRow("1")}, false));
        QCoreApplication::processEvents();
        // The three states are loading, the outcome of the reload, and the save's message. Loading
        // carries no data. When the reload fails, its failure is published first, and then a
        // loaded state still reports the save with the one row held before.
        ASSERT_EQ(states.size(), 3u);
        EXPECT_EQ(states[0], ExternalSettingState{.status = LoadStatus::loading});
        EXPECT_TRUE((states[1].status == LoadStatus::failure) == reloadFails);
        const ExternalSettingState& success = states[2];
        ASSERT_EQ(success.status, LoadStatus::loaded);
        EXPECT_EQ(success.successMessage, u"Trade SL/Limit saved.");
        ASSERT_TRUE(success.data);
        EXPECT_EQ(success.data->bulkOrders.size(), 1);
        EXPECT_EQ(success.page, 1);
    }
}

TEST_F(ExternalSettingBlocTest, SpotIndexPicksMergeOnceAndAFailedRemovalPutsTheEntryBack) {
    // The loaded selection holds symbol 4 twice and an entry with symbol id 0, to show that a save
    // sends neither the repeat nor the zero.
    loadFirstPage(false, {externalEntry(4, "NIFTY"), externalEntry(0, "BROKEN"), externalEntry(4, "NIFTY")});
    bloc->add(LoadSpotIndexFiltersEvent{});
    EXPECT_EQ(loaded().spotIndexExchanges, (QStringList{"NSE", "MCX"}));

    bloc->add(SpotIndexExchangeChangedEvent{QStringLiteral("NSE")});
    EXPECT_TRUE(loaded().spotIndexFiltersLoading);
    const QList<SymbolFilterOption> options{
        {"NIFTY", "Nifty 50", 4}, {"BANKNIFTY", "Bank Nifty", 5}, {"FINNIFTY", "", 6}, {"NOID", "No id", std::nullopt}};
    repository->symbolLoads.back().reply(options);
    QCoreApplication::processEvents();
    // Picks are matched by label, ignoring case and outer spaces: "Nifty 50" gives 4, both
    // spellings of Bank Nifty give 5, and FINNIFTY, which has no title, is found by its symbol as
    // 6. The option without an id and the blank pick add nothing. Joined to the loaded 4, the ids
    // sent are 4, 5, 6.
    bloc->add(SpotIndexSymbolsChangedEvent{{"Nifty 50", " bank nifty ", "Bank Nifty", "FINNIFTY", "No id", " "}});
    bloc->add(SubmitSpotIndexUpdateEvent{});
    ASSERT_EQ(repository->spotSaves.size(), 1);
    EXPECT_EQ(repository->spotSaves.last(), (QList<qint64>{4, 5, 6}));
    ASSERT_EQ(bloc->state().status, LoadStatus::loaded);
    EXPECT_EQ(bloc->state().successMessage, u"Spot Index selection saved.");

    // A save with nothing pending still sends the current ids.
    repository->spotAnswer = QList<SpotIndexEntry>{externalEntry(4, "NIFTY"), externalEntry(5, "BANKNIFTY")};
    bloc->add(SubmitSpotIndexUpdateEvent{});
    // The list is empty because the previous save was answered with an empty list, and that
    // answer, not the ids sent, became the selection. This save is answered with 4 and 5, so the
    // next one sends those.
    EXPECT_EQ(repository->spotSaves.last(), (QList<qint64>{}));
    bloc->add(SubmitSpotIndexUpdateEvent{});
    EXPECT_EQ(repository->spotSaves.last(), (QList<qint64>{4, 5}));

    repository->spotAnswer = Result<QList<SpotIndexEntry>>(ServerFailure(QStringLiteral("Exception: no")));
    // The event names the symbol id, 5, not the entry id, 50. The reduced list {4} is sent, and
    // when that fails the state holds both entries again.
    bloc->add(RemoveSpotIndexEntryEvent{5});
    EXPECT_EQ(repository->spotSaves.last(), (QList<qint64>{4}));
    const ExternalSettingState& error = bloc->state();
    ASSERT_EQ(error.status, LoadStatus::failure);
    ASSERT_TRUE(error.data);
    EXPECT_EQ(error.data->spotIndexEntries.size(), 2);
}

TEST_F(ExternalSettingBlocTest, ChangingTheSpotIndexExchangeEmptiesThePicksAndOnlyItsOwnSymbolsLand) {
    loadFirstPage(false);
    bloc->add(SpotIndexExchangeChangedEvent{QStringLiteral("NSE")});
    repository->symbolLoads.back().reply(QList<SymbolFilterOption>{{"NIFTY", "", 4}});
    QCoreApplication::processEvents();
    bloc->add(SpotIndexSymbolsChangedEvent{{"NIFTY"}});

    bloc->add(SpotIndexExchangeChangedEvent{QStringLiteral("MCX")});
    // The old picks and options are gone as soon as the exchange changes, before the new symbols
    // arrive, so a NIFTY pick cannot be carried over to MCX.
    EXPECT_TRUE(loaded().pendingSpotIndexSymbols.isEmpty());
    EXPECT_TRUE(loaded().spotIndexSymbolOptions.isEmpty());
    // Kept so that this request can be answered last: switching back to NSE queues another call,
    // which then becomes the newest.
    const auto mcx = repository->symbolLoads.back();
    bloc->add(SpotIndexExchangeChangedEvent{QStringLiteral("NSE")});
    repository->symbolLoads.back().reply(QList<SymbolFilterOption>{{"NIFTY", "", 4}});
    QCoreApplication::processEvents();
    // The MCX symbols arrive after NSE is chosen again and already loaded. GOLD must not replace
    // NIFTY, and the loading flag must stay off.
    mcx.reply(QList<SymbolFilterOption>{{"GOLD", "", 9}});
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded().spotIndexExchange, u"NSE");
    ASSERT_EQ(loaded().spotIndexSymbolOptions.size(), 1);
    EXPECT_EQ(loaded().spotIndexSymbolOptions.first().symbol, u"NIFTY");
    EXPECT_FALSE(loaded().spotIndexFiltersLoading);
}

} // namespace
} // namespace brakenvale::operations
