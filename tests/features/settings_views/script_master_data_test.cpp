/*
 * Checks the script master's data from a raw server record up to a complete load of many pages.
 * The first tests call plain functions and types: reading a record, writing its cells, sorting,
 * patching rows in place and deciding whether a page has a successor. The later ones run the real
 * repository against a sandbox server whose page function each test can swap, and they count the
 * requests it captured. The last puts blocs on top, to show that a load stops once nobody wants
 * it.
 */
#include "features/settings_views/data/script_master_remote_data_source.h"
#include "features/settings_views/presentation/script_master_bloc.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <QJsonArray>

#include <memory>

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

// Passed in as the moment of reading, so the dates that fall back to it can be compared exactly.
const QDateTime kReadAt(QDate(2026, 3, 4), QTime(10, 30));

TEST(ScriptMasterRecord, readsEachFieldThroughItsKeyChain) {
    struct Case {
        const char* name;
        QJsonObject record;
        std::function<void(const ScriptMaster&)> check;
    };
    // Booleans are strict, and differently so for each field: a number 1 makes a row banned but
    // does not allow trade, and the text "true" does neither. An "allow_trade" that is text does
    // not stop the search, so a true "allowTrade" beside it still counts.
    const Case cases[] = {
        {"ids and trimmed texts",
         {{"symbol_id", 42}, {"exchange_name", " NSE "}, {"symbol_title", " NIFTY JAN "}, {"symbol", "NIFTY"}},
         [](const ScriptMaster& r) {
             // A numeric id becomes text, as 42 becomes "42".
             EXPECT_EQ(r.id, u"42");
             EXPECT_EQ(r.exchange, u"NSE");
             // The title wins over the plain symbol when both are present.
             EXPECT_EQ(r.symbol, u"NIFTY JAN");
         }},
        {"fallback keys",
         {{"id", "7"}, {"exchange", "MCX"}, {"title", "GOLD"}},
         [](const ScriptMaster& r) {
             EXPECT_EQ(r.id, u"7");
             EXPECT_EQ(r.exchange, u"MCX");
             EXPECT_EQ(r.symbol, u"GOLD");
         }},
        {"an empty display symbol falls back to the symbol",
         {{"symbol_title", ""}, {"symbol", " SILVER "}},
         [](const ScriptMaster& r) { EXPECT_EQ(r.symbol, u"SILVER"); }},
        {"a present empty first key does not fall through",
         {{"symbol_id", QJsonValue::Null}, {"id", 5}, {"exchange_name", ""}, {"exchange", "NSE"}},
         [](const ScriptMaster& r) {
             // A null counts as absent, so the id comes from the second key. An empty text counts
             // as present, so the exchange stays empty and "NSE" is not used. The display symbol
             // is different: an empty title does fall back.
             EXPECT_EQ(r.id, u"5");
             EXPECT_EQ(r.exchange, u"");
         }},
        {"nothing at all",
         {},
         [](const ScriptMaster& r) {
             EXPECT_EQ(r.id, u"");
             EXPECT_EQ(r.symbol, u"");
             // An empty record still gives a usable row: the trade attribute defaults to "full",
             // both dates to the moment of reading and the flags to false.
             EXPECT_EQ(r.tradeAttribute, u"full");
             EXPECT_EQ(r.expiryDate, kReadAt);
             EXPECT_EQ(r.updatedAt, kReadAt);
             EXPECT_FALSE(r.allowTrade);
             EXPECT_FALSE(r.banned);
         }},
        {"trade attribute lower-cased",
         {{"trade_attribute", " FULL "}},
         [](const ScriptMaster& r) { EXPECT_EQ(r.tradeAttribute, u"full"); }},
        {"allow trade only as JSON true",
         {{"allow_trade", "true"}, {"allowTrade", true}},
         [](const ScriptMaster& r) { EXPECT_TRUE(r.allowTrade); }},
        {"allow trade text is not true",
         {{"allow_trade", 1}},
         [](const ScriptMaster& r) { EXPECT_FALSE(r.allowTrade); }},
        {"banned 1 by a padded master",
         {{"banned", 1}, {"ban_by", " master "}},
         [](const ScriptMaster& r) {
             EXPECT_TRUE(r.banned);
             // The name is trimmed and compared without regard to case, so " master " counts as
             // the master.
             EXPECT_TRUE(r.isMasterBanned());
         }},
        {"banned as text is not banned",
         {{"banned", "true"}, {"ban_by", "MASTER"}},
         [](const ScriptMaster& r) {
             EXPECT_FALSE(r.banned);
             // Both parts are needed: who set the ban means nothing while the row is not banned.
             EXPECT_FALSE(r.isMasterBanned());
         }},
        {"banned by the administrator is not a master ban",
         {{"banned", true}, {"banBy", "ADMIN"}},
         [](const ScriptMaster& r) {
             EXPECT_TRUE(r.banned);
             EXPECT_FALSE(r.isMasterBanned());
         }},
        {"expiry as written",
         {{"expiry_date", "2026-01-29T00:00:00Z"}},
         [](const ScriptMaster& r) {
             EXPECT_EQ(r.expiryDate.date(), QDate(2026, 1, 29));
             // The cell writes day, month and a two-digit year, so 2026-01-29 becomes "29/01/26".
             EXPECT_EQ(scriptMasterCellText(r, QStringLiteral("expiryDate")), u"29/01/26");
         }},
        {"unreadable expiry is the moment of reading",
         {{"expiryDate", "soon"}},
         [](const ScriptMaster& r) { EXPECT_EQ(r.expiryDate, kReadAt); }},
    };
    // The name goes into the trace because the checks sit in lambdas, where a failure would not
    // tell which case it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(scriptMasterFromAdminRecord(c.record, kReadAt));
    }
}

TEST(ScriptMasterRecord, exportCellsAndSorts) {
    // The three rows differ in letter case as well as in value, so that a sort which ignores case
    // and one which heeds it give different orders.
    ScriptMaster a{.id = "1", .exchange = "nse", .symbol = "beta", .allowTrade = true};
    ScriptMaster b{
        .id = "2", .exchange = "NSE", .symbol = "Alpha", .allowTrade = false, .banned = true, .banBy = "MASTER"};
    ScriptMaster c{.id = "3", .exchange = "MCX", .symbol = "gamma", .allowTrade = true};
    EXPECT_EQ(scriptMasterCellText(a, QStringLiteral("allowTrade")), u"Yes");
    EXPECT_EQ(scriptMasterCellText(b, QStringLiteral("bannedByMaster")), u"Yes");
    EXPECT_EQ(scriptMasterCellText(a, QStringLiteral("bannedByMaster")), u"No");
    // An unknown column gives a dash and not an empty cell.
    EXPECT_EQ(scriptMasterCellText(a, QStringLiteral("other")), u"-");
    auto ids = [](const QList<ScriptMaster>& rows) {
        QStringList out;
        for (const ScriptMaster& r : rows)
            out.append(r.id);
        return out.join(u',');
    };
    const QList<ScriptMaster> rows{a, b, c};
    // The symbol ignores case; the exchange counts it (upper case first by character code).
    EXPECT_EQ(ids(sortScriptMasters(rows, QStringLiteral("symbol"), true)), u"2,1,3");
    // By character code "MCX" comes before "NSE", and "NSE" before "nse", which gives 3,2,1.
    EXPECT_EQ(ids(sortScriptMasters(rows, QStringLiteral("exchange"), true)), u"3,2,1");
    // False sorts before true, so row 2 leads; rows 1 and 3 are equal and keep the order they came
    // in.
    EXPECT_EQ(ids(sortScriptMasters(rows, QStringLiteral("allowTrade"), true)), u"2,1,3");
    // Descending puts the banned row first while the equal rows 1 and 3 still keep their order.
    // Reversing an ascending result, 1,3,2, would give 2,3,1 instead.
    EXPECT_EQ(ids(sortScriptMasters(rows, QStringLiteral("bannedByMaster"), false)), u"2,1,3");
    // A column nobody knows leaves the order alone, in either direction asked.
    EXPECT_EQ(ids(sortScriptMasters(rows, QStringLiteral("unknown"), false)), u"1,2,3");
}

// A ban patch changes its row in both orders where it stands, without copying the lists that
// nothing else holds; a list copied out before keeps the row it had. The positions patched
// since a revision are what a table repaints.
TEST(ScriptMasterRows, aPatchChangesItsRowInPlaceAndNamesItsPosition) {
    QList<ScriptMaster> loaded;
    for (int i = 1; i <= 5; ++i) {
        ScriptMaster row;
        row.id = QString::number(i);
        row.symbol = QStringLiteral("S%1").arg(i);
        loaded.append(row);
    }
    // The reverse order gives each id different positions: "2" stands at index 1 as loaded and at
    // index 3 as shown, so a patch that used one index for both lists would be caught.
    QList<ScriptMaster> shown(loaded.crbegin(), loaded.crend()); // 5 4 3 2 1
    ScriptMasterRows rows(loaded, shown);
    // QList shares its data between copies. Were these two still holding it, the first patch would
    // have to copy the lists and the pointer checks below would fail.
    loaded.clear();
    shown.clear();
    // constData() reads the address without detaching; data() on a shared list could make the very
    // copy this test rules out.
    const ScriptMaster* loadedData = rows.loaded().constData();
    const ScriptMaster* shownData = rows.shown().constData();

    // The change is made on a copy of the row, so the lists stay as they are until patch() is
    // called.
    const ScriptMaster banned = rows.find(QStringLiteral("2"))->copyWith(QStringLiteral("MASTER"), true);
    ASSERT_TRUE(rows.patch(banned));
    EXPECT_EQ(rows.revision(), 1u);
    EXPECT_EQ(rows.loaded().constData(), loadedData) << "patched in place";
    EXPECT_EQ(rows.shown().constData(), shownData) << "patched in place";
    EXPECT_TRUE(rows.loaded().at(1).isMasterBanned());
    EXPECT_TRUE(rows.shown().at(3).isMasterBanned());
    EXPECT_FALSE(rows.patch(banned)) << "the same row again changes nothing";
    // A patch that changes nothing must not raise the revision, or a table would repaint for no
    // reason.
    EXPECT_EQ(rows.revision(), 1u);

    // From here the shown list has a second holder, so the next patch must copy it before writing;
    // the address checks above therefore hold only up to this line.
    const QList<ScriptMaster> exported = rows.shown();
    ASSERT_TRUE(rows.patch(rows.find(QStringLiteral("5"))->copyWith(QStringLiteral("MASTER"), true)));
    EXPECT_FALSE(exported.at(0).isMasterBanned()) << "a copy taken before keeps its rows";
    EXPECT_TRUE(rows.shown().at(0).isMasterBanned());
    ScriptMaster unknown;
    unknown.id = QStringLiteral("9");
    // An id found in no row is refused and adds no revision, which leaves the revision at 2.
    EXPECT_FALSE(rows.patch(unknown));

    // The first patch touched shown position 3 and the second position 0. Since revision 0 that
    // makes both, given in ascending order and not in the order patched; since revision 1 only
    // position 0.
    EXPECT_EQ(rows.shownPatchedSince(0), (QList<int>{0, 3}));
    EXPECT_EQ(rows.shownPatchedSince(1), QList<int>{0});
    EXPECT_EQ(rows.shownPatchedSince(2), QList<int>());
    // No value differs from an empty list: an empty list says that nothing changed, while no value
    // says that the question cannot be answered.
    EXPECT_FALSE(rows.shownPatchedSince(3).has_value()) << "a revision it never had";
}

TEST(ScriptMasterPage, decidesMoreOnTheServersPage) {
    auto body = [](QJsonObject data, bool success = true) { return QJsonObject{{"success", success}, {"data", data}}; };
    // A hundred records are as many as the load asks for per page, so these cases look at full
    // pages.
    QJsonArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(QJsonObject{{"symbol_id", i + 1}});
    struct Case {
        const char* name;
        QJsonValue body;
        int rows;
        bool more;
    };
    // An explicit next-page flag is enough, and otherwise the total is compared with the rows read
    // so far: 150 against 100 means more, 100 against 100 does not. Without either field even a
    // full page is taken as the last.
    const Case cases[] = {
        {"has next page", body({{"records", hundred}, {"hasNextPage", true}}), 100, true},
        {"a full page without paging fields ends", body({{"records", hundred}}), 100, false},
        {"total above what was read", body({{"records", hundred}, {"totalRecordCount", "150"}}), 100, true},
        {"total reached", body({{"records", hundred}, {"totalRecordCount", 100}, {"pageNumber", 1}}), 100, false},
        {"non-object records skipped", body({{"records", QJsonArray{1, "x", QJsonObject{{"id", 1}}}}}), 1, false},
        {"data not an object", QJsonObject{{"success", true}, {"data", QJsonArray{}}}, 0, false},
        // The lowest page number there is: the rows of the pages before it are counted in 64 bits
        // (an int overflowed there); read as it stands, the total is not reached and more follow.
        {"lowest page number", body({{"records", hundred}, {"pageNumber", "-2147483648"}, {"totalRecordCount", 1}}),
         100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<ScriptMasterPageRead> read = readScriptMasterPage(c.body, 1, kReadAt);
        ASSERT_FALSE(read.isFailure());
        // Only records that are objects become rows: of 1, "x" and one object, a single row
        // remains.
        EXPECT_EQ(read.value().rows.size(), c.rows);
        EXPECT_EQ(read.value().hasMore, c.more);
    }
    const Result<ScriptMasterPageRead> refused =
        readScriptMasterPage(QJsonObject{{"success", false}, {"message", "Not allowed"}}, 1, kReadAt);
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), u"Exception: Not allowed");
    // A success of 0 is not true, so the page is refused, and with no message in the body the
    // default text is used.
    const Result<ScriptMasterPageRead> silent = readScriptMasterPage(QJsonObject{{"success", 0}}, 1, kReadAt);
    EXPECT_EQ(silent.failure().message(), u"Exception: Failed to fetch script masters.");
    // A body that is plain text, such as an HTML page, is a failure and not an empty page.
    EXPECT_TRUE(readScriptMasterPage(QJsonValue(QStringLiteral("<html>")), 1, kReadAt).isFailure());
}

const QString kSymbolsRoute = QStringLiteral("/api/v1/admin/symbol");

// The script master's load over the sandbox, whose symbol list answers as the test words it.
class ScriptMasterLoadTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base class comes first, because signing in and the calls to layer() and server()
        // below rely on what it sets up.
        RequestLayerFixture::SetUp();
        signIn();
        ExchangeSymbolFilterReads reads;
        // Knows "mcx" in any letter case, as id 2. For other names it succeeds with no id, which
        // is not the same as a failed lookup.
        reads.exchangeId = [this](QString name) -> QCoro::Task<Result<std::optional<qint64>>> {
            ++resolves;
            co_return name.compare(QLatin1String("mcx"), Qt::CaseInsensitive) == 0 ? std::optional<qint64>(2)
                                                                                   : std::optional<qint64>();
        };
        repository = std::make_unique<ScriptMasterRepositoryImpl>(layer().apiType(), layer().api(), reads, nullptr,
                                                                  [] { return qint64(0); });
        // The handler calls the page member at each request, so a test may replace that function
        // after SetUp and the route follows.
        server().addRoute(QStringLiteral("GET"), kSymbolsRoute, [this](const sandbox::SandboxRequest& request) {
            return page(request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
        });
    }
    Result<QList<ScriptMaster>> load(const QString& exchange, std::optional<QString> search = std::nullopt) {
        auto result = test::runTask(repository->getScriptMastersWithFilters(exchange, std::move(search), {}));
        // A task that does not finish gives no result; turning that into a failure lets the test
        // report it rather than dereference nothing.
        return result ? *result : Result<QList<ScriptMaster>>(ServerFailure(QStringLiteral("timed out")));
    }
    QList<sandbox::SandboxRequest> reads() { return server().captured(kSymbolsRoute); }
    static sandbox::SandboxReply rowsPage(int page, int count, bool hasNext) {
        QJsonArray records;
        // Ids start at the page number times 1000, so rows of different pages never share an id as
        // long as a page has at most 1000 rows.
        for (int i = 0; i < count; ++i)
            records.append(QJsonObject{{"symbol_id", page * 1000 + i}, {"symbol", "S"}});
        return sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", hasNext}});
    }

    // By default three pages of two rows each, the third saying that it is the last.
    std::function<sandbox::SandboxReply(int)> page = [](int p) { return rowsPage(p, 2, p < 3); };
    std::unique_ptr<ScriptMasterRepositoryImpl> repository;
    int resolves = 0;
};

TEST_F(ScriptMasterLoadTest, sendsTheExchangeIdOnlyForAKnownExchange) {
    struct Case {
        const char* exchange;
        const char* exchangeId; // "" for none
    };
    // An empty name and "All" in either spelling mean every exchange. The name " mcx " is trimmed
    // before the lookup, and an unknown "XYZ" still loads, just without an id.
    for (const Case& c : {Case{"", ""}, Case{"All", ""}, Case{"ALL", ""}, Case{" mcx ", "2"}, Case{"XYZ", ""}}) {
        SCOPED_TRACE(c.exchange);
        // Requests pile up over the loop, and first() below must be the first one of this case.
        server().clearCaptured();
        ASSERT_FALSE(load(QLatin1String(c.exchange), QStringLiteral(" gold ")).isFailure());
        ASSERT_FALSE(reads().isEmpty());
        const QUrlQuery query = reads().first().query;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("exchangeId")), QLatin1String(c.exchangeId));
        // queryItemValue() gives an empty text both for a missing item and for an empty one, so
        // the item's presence needs a check of its own.
        EXPECT_EQ(query.hasQueryItem(QStringLiteral("exchangeId")), *c.exchangeId != 0);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("search")), u"gold");
        EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSize")), u"100");
        EXPECT_EQ(query.queryItemValue(QStringLiteral("includeBanned")), u"true") << "banned symbols stay listed";
    }
}

TEST_F(ScriptMasterLoadTest, pageLoopStopsAtTheLastEmptyOrTwoHundredthPage) {
    struct Case {
        const char* name;
        std::function<sandbox::SandboxReply(int)> page;
        qsizetype requests;
        qsizetype rows; // -1: the load fails, saying how many it read
    };
    // Three pages of two rows make 6. An empty page ends the load even if it promises more, so two
    // requests give 2 rows. The endless server gives one row per page, and after 200 requests the
    // load stops.
    const Case cases[] = {
        {"no more after page 3", [](int p) { return rowsPage(p, 2, p < 3); }, 3, 6},
        {"an empty page that says there is more", [](int p) { return rowsPage(p, p == 2 ? 0 : 2, true); }, 2, 2},
        {"a server that never ends", [](int p) { return rowsPage(p, 1, true); }, 200, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearCaptured();
        page = c.page;
        const Result<QList<ScriptMaster>> rows = load(QStringLiteral("All"));
        EXPECT_EQ(reads().size(), c.requests);
        // Reaching the page limit fails the load instead of returning the 200 rows read, so that a
        // cut-off list is not taken for the whole.
        if (c.rows < 0) {
            ASSERT_TRUE(rows.isFailure());
            EXPECT_EQ(rows.failure().message(),
                      QStringLiteral("The list holds more than 200 symbols; only those could be read."));
            continue;
        }
        ASSERT_FALSE(rows.isFailure());
        EXPECT_EQ(rows.value().size(), c.rows);
    }
}

TEST_F(ScriptMasterLoadTest, aFailedPageFailsTheWholeLoadWhateverTheStatus) {
    page = [](int p) {
        // The status is 200, so only the envelope tells of the failure; the two rows already read
        // from page 1 are given up with it.
        if (p == 2)
            return sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"message", "Page refused"}}, 200);
        return rowsPage(p, 2, true);
    };
    const Result<QList<ScriptMaster>> rows = load(QStringLiteral("MCX"));
    ASSERT_TRUE(rows.isFailure());
    EXPECT_EQ(rows.failure().message(), u"Exception: Page refused");
    // A 500 whose body is a success envelope still counts as rows.
    page = [](int p) {
        sandbox::SandboxReply reply = rowsPage(p, 1, false);
        // The envelope decides here too, this time in favour of the rows.
        reply.status = 500;
        return reply;
    };
    const Result<QList<ScriptMaster>> odd = load(QStringLiteral("MCX"));
    ASSERT_FALSE(odd.isFailure());
    EXPECT_EQ(odd.value().size(), 1);
}

TEST_F(ScriptMasterLoadTest, aLoadNoLongerWantedReadsNoFurtherPage) {
    page = [](int p) { return rowsPage(p, 2, p < 4); };
    // Replies now wait until the test moves the clock, which makes it certain that a page is still
    // on its way when the first view is given up.
    server().setManualReplyClock(true);
    // Only the symbol list is delayed, so any other route answers without the clock being moved.
    server().setReplyDelay(
        [](const sandbox::SandboxRequest& request) { return request.path == kSymbolsRoute ? 1000 : 0; });
    // One repository serves both blocs, so ending the first bloc's load must not disturb the
    // second's. The lookups can be left empty because "All" needs no exchange id.
    auto shared = std::make_shared<ScriptMasterRepositoryImpl>(
        layer().apiType(), layer().api(), ExchangeSymbolFilterReads{}, nullptr, [] { return qint64(0); });
    const auto makeBloc = [&] {
        auto bloc = std::make_unique<ScriptMasterBloc>(shared, ScriptMasterBanServices{});
        bloc->add(LoadScriptMastersEvent{});
        EXPECT_TRUE(test::waitUntil([&] { return bloc->loaded() != nullptr; }));
        return bloc;
    };
    const ApplyScriptMasterFiltersEvent view{QStringLiteral("All"), std::nullopt};
    // There are two ways to lose interest in a load: the bloc is destroyed and another one views,
    // or the same bloc views again.
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "viewed again");
        server().clearCaptured();
        std::unique_ptr<ScriptMasterBloc> first = makeBloc();
        first->add(view);
        // The second step may start only once the first page is requested and unanswered; earlier
        // there would be no load to abandon.
        ASSERT_TRUE(test::waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first view";
        std::unique_ptr<ScriptMasterBloc> later;
        if (closed) {
            // Destroys the bloc while its page request is still waiting for a reply.
            first.reset();
            later = makeBloc();
        }
        ScriptMasterBloc& reading = later ? *later : *first;
        reading.add(view);
        // Each page is requested only after the one before it is answered, so the clock has to
        // move on every poll; a single advance would release just the replies held at that time.
        ASSERT_TRUE(test::waitUntil([&] {
            server().advanceReplyClock(1000);
            return reading.loaded() && reading.loaded()->showTable && !reading.loaded()->isLoading;
        }));
        // Four pages of two rows. Rows from the abandoned view would push the total above 8, and
        // an abandoned load that read on would push the requests below above 5.
        EXPECT_EQ(reading.loaded()->totalRecords, 8);
        // The first view's first page and the four pages of the one that stayed.
        EXPECT_EQ(reads().size(), 5);
        // No reply may be left waiting, since that would mean a page was still being read for
        // somebody.
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        // Moves the clock past whatever is held, so that the second pass of the loop does not
        // start with replies from the first.
        server().advanceReplyClock(1000 * (left + 1));
    }
}

} // namespace
} // namespace brakenvale::settings_views
