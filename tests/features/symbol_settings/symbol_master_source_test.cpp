/*
 * Checks the symbol master from HTTP reply to typed result, with a sandbox server answering the
 * requests. Two fixtures sign in and build the same data source over a lookup cache: one serves
 * the symbol list from rows the test sets, the other leaves the sandbox's own store to answer. A
 * test runs a coroutine to its end, then checks both the result and the requests the server
 * captured. Fixture and source share the cache, so its size shows what a lookup stored or a write
 * dropped. A scripted reply must be placed before the call that is to receive it, and gives way to
 * the normal route once used.
 */
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/session/session_hub.h"
#include "features/symbol_settings/data/date_settings_repository_impl.h"
#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"
#include "features/symbol_settings/domain/script_settings_use_cases.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/symbol_settings/symbol_settings_module.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::symbol_settings {
namespace {

// The refusal is compared word for word in two tests: the data source hands it back as the message
// of an unsuccessful result, the use cases as a failure.
const QString kCrossedRollover =
    QStringLiteral("GOLD rolls over into a later contract of GOLD only: SILVER is not one.");

using test::runTask;
using test::waitUntil;

// Serves both as the route the handler is registered on and as the path captured reads are counted
// by, so the two cannot drift apart.
const QString kSymbolsPath = QStringLiteral("/api/v1/admin/symbol");

// The lot size is fixed at 10, so a test that must tell a new record from an old one overwrites
// that key, as the one with 25 does.
QJsonObject symbolRow(qint64 id, const QString& symbol, const QString& exchange, qint64 exchangeId) {
    return QJsonObject{{QStringLiteral("symbol_id"), id},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("exchange_name"), exchange},
                       {QStringLiteral("exchange_id"), exchangeId},
                       {QStringLiteral("lot_size"), 10}};
}

// The symbol master over the sandbox, whose "/admin/symbol" serves `rows` in pages as asked
// (or `pageOf` when a test words the pages itself).
class SymbolMasterSandboxTest : public test::RequestLayerFixture {
protected:
    // The base set-up and the sign-in come first, because the source is built from the fixture's
    // request layer. The cache is kept here as well as given to the source, so that tests can
    // inspect and clear it.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        cache = std::make_shared<SymbolLookupCache>();
        source = std::make_shared<SymbolSettingsDatasourceImpl>(layer().apiType(), layer().api(), cache);
        // The handler holds the fixture and reads rows, pageOf and delayMs when a request arrives.
        // A test can therefore change them between two calls without registering the route again.
        server().addRoute(QStringLiteral("GET"), kSymbolsPath, [this](const sandbox::SandboxRequest& request) {
            // Pages count from 1: with a size of 100, page 2 covers the rows at index 100 to 199.
            const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
            const int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
            // A test's own page function takes precedence over rows. Its reply goes out as it is,
            // so delayMs has no effect on it.
            if (pageOf)
                return pageOf(page, request);
            // A page past the end of rows gives an empty list, not an error, which is what a
            // reader sees when it asks for one page more after an exactly full one.
            QJsonArray records;
            for (qsizetype i = qsizetype(page - 1) * size; i < rows.size() && i < qsizetype(page) * size; ++i)
                records.append(rows.at(i));
            // The total counts all rows, not those on this page. With 100 rows and a size of 100,
            // page 1 says there is no next page, since 100 is not below 100.
            sandbox::SandboxReply reply = sandbox::SandboxReply::ok(
                QJsonObject{{QStringLiteral("records"), records},
                            {QStringLiteral("totalRecordCount"), rows.size()},
                            {QStringLiteral("hasNextPage"), qsizetype(page) * size < rows.size()}});
            // The delay holds the reply open long enough for a test to start a second lookup or
            // clear the cache while the first is still waiting.
            reply.delayMs = delayMs;
            return reply;
        });
    }

    // A task that does not end in time leaves runTask's result empty. That becomes an ordinary
    // failure here, so a hang shows up as "timed out" in the assertion and not as a read of an
    // empty value.
    template <class T>
    Result<T> await(QCoro::Task<Result<T>> task) {
        auto result = runTask(std::move(task));
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }
    // Counts the reads since the last clearCaptured, so a test that checks a later step has to
    // clear first.
    qsizetype symbolReads() { return server().captured(kSymbolsPath).size(); }
    // A symbolId of 0 means that the lookup goes by name; a positive one looks for that id.
    Result<std::optional<SymbolSetting>> find(const QString& exchange, std::optional<qint64> exchangeId,
                                              const QString& symbol, qint64 symbolId = 0) {
        return await(source->findSymbolSetting(exchange, exchangeId, symbol, symbolId));
    }
    // Undefined leaves the total out of the reply altogether. A test can thus tell a missing
    // total, where the records are counted, from a malformed one, which reads as 0.
    static QJsonObject page(const QJsonArray& records, const QJsonValue& total = QJsonValue::Undefined) {
        QJsonObject data{{QStringLiteral("records"), records}};
        if (!total.isUndefined())
            data.insert(QStringLiteral("totalRecordCount"), total);
        return data;
    }
    // The 100 records match the page size the source reads with. One fewer would make a short page
    // and end the scan after it. The ids run from firstId to firstId + 99.
    static QJsonArray fullPageOf(const QString& symbol, qint64 firstId) {
        QJsonArray records;
        for (qint64 i = 0; i < 100; ++i)
            records.append(symbolRow(firstId + i, symbol, QStringLiteral("NSE"), 1));
        return records;
    }
    // Covers a single PUT to symbol 5, so the edit under test must carry symbolId 5 and each
    // further edit needs its own call.
    void useEditReply(const sandbox::SandboxReply& reply) {
        server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/symbol/5"), reply, 1);
    }

    QList<QJsonObject> rows;
    // Called with the page number and the request. While it is empty, the handler cuts its pages
    // from rows.
    std::function<sandbox::SandboxReply(int, const sandbox::SandboxRequest&)> pageOf;
    int delayMs = 0;
    // The same object the source uses: clearing it here acts on the source's next lookup, and its
    // size counts stored misses as well as hits.
    std::shared_ptr<SymbolLookupCache> cache;
    std::shared_ptr<SymbolSettingsDatasourceImpl> source;
};

// With a name but no exchange id, the records are filtered after they arrive, and the comparison
// is exact: "nse" is dropped along with "MCX", leaving one of three.
TEST_F(SymbolMasterSandboxTest, APageKeepsTheNamedExchangeWithoutAnIdAndCountsEveryRecord) {
    rows = {symbolRow(1, QStringLiteral("A"), QStringLiteral("NSE"), 1),
            symbolRow(2, QStringLiteral("B"), QStringLiteral("nse"), 1),
            symbolRow(3, QStringLiteral("C"), QStringLiteral("MCX"), 2)};
    SymbolPageQuery query;
    query.exchange = QStringLiteral("NSE");
    query.search = QStringLiteral(" go ");
    query.includeBanned = true;
    const Result<PagedListResult<SymbolSetting>> named = await(source->fetchSymbolSettingsPage(std::nullopt, 1, query));
    ASSERT_TRUE(named.isOk()) << named.failure().message().toStdString();
    ASSERT_EQ(named.value().items.size(), 1);
    EXPECT_EQ(named.value().items.first().symbolId, 1);
    // The counts are taken before the name filter: three records arrived although one is kept, so
    // paging still follows what the server sent.
    EXPECT_EQ(named.value().itemCount, 3);
    EXPECT_EQ(named.value().totalRecordCount, std::optional<int>(3));
    // The search text goes out trimmed, and with no id to send the exchangeId parameter is left
    // out rather than sent blank.
    const QUrlQuery asked = server().captured(kSymbolsPath).last().query;
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("search")), QStringLiteral("go"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("includeBanned")), QStringLiteral("true"));
    EXPECT_FALSE(asked.hasQueryItem(QStringLiteral("exchangeId")));

    // "all" is no exchange name but the absence of a filter, so all three records stay, with a
    // blank id alongside it.
    query.exchange = QStringLiteral("all");
    EXPECT_EQ(await(source->fetchSymbolSettingsPage(QStringLiteral(" "), 1, query)).value().items.size(), 3);
    // The sandbox handler ignores exchangeId and still serves all three rows. They are all kept,
    // which shows that the name filter is skipped as soon as an id is given.
    query.exchange = QStringLiteral("NSE");
    EXPECT_EQ(await(source->fetchSymbolSettingsPage(QStringLiteral("2"), 1, query)).value().items.size(), 3)
        << "with an id the server's filter is trusted";
    EXPECT_EQ(server().captured(kSymbolsPath).last().query.queryItemValue(QStringLiteral("exchangeId")),
              QStringLiteral("2"));
}

TEST_F(SymbolMasterSandboxTest, PageRepliesAndTheirFailures) {
    // Success and failure are folded into one text, so a single table covers both kinds of
    // outcome.
    struct Case {
        sandbox::SandboxReply reply;
        const char* outcome; // total, or the failure's message
    };
    const QJsonArray two{symbolRow(1, "A", "NSE", 1), symbolRow(2, "B", "NSE", 1)};
    // A total may come as text: " 250 " is trimmed and read as 250, while "abc" gives 0. Without a
    // total the two records are counted, and data that is no object makes an empty page. For the
    // 500 the server's "boom" gives way to a fixed text with the status, whereas a refusal with
    // success false keeps its own message, trimmed. The text "true" does not pass for a true
    // success flag.
    const Case cases[] = {
        {sandbox::SandboxReply::ok(page(two, QStringLiteral(" 250 "))), "250"},
        {sandbox::SandboxReply::ok(page(two, QStringLiteral("abc"))), "0"},
        {sandbox::SandboxReply::ok(page(two)), "2"},
        {sandbox::SandboxReply::ok(QStringLiteral("none")), "0"},
        {sandbox::SandboxReply::error(500, QStringLiteral("boom")), "Failed to fetch symbol settings (500)."},
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), false},
                                                 {QStringLiteral("message"), QStringLiteral(" Not allowed ")}}),
         "Not allowed"},
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), QStringLiteral("true")}}),
         "Symbol settings request failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Scripted for one request right before the call, so each case meets its own reply and not
        // the fixture's route.
        server().script(QStringLiteral("GET"), kSymbolsPath, c.reply, 1);
        const Result<PagedListResult<SymbolSetting>> got =
            await(source->fetchSymbolSettingsPage(std::nullopt, 1, SymbolPageQuery{}));
        // A result without any total would show as -1, which keeps it apart from a total of 0.
        const QString outcome =
            got.isOk() ? QString::number(got.value().totalRecordCount.value_or(-1)) : got.failure().message();
        EXPECT_EQ(outcome, QLatin1String(c.outcome));
    }
}

TEST_F(SymbolMasterSandboxTest, AnExchangesSymbolsAreReadUntilAShortPage) {
    // An exchange id of 0 gives an empty list without asking the server; the result is still a
    // success.
    EXPECT_TRUE(await(source->fetchAllSymbolSettingsForExchange(0, QStringLiteral("NSE"))).value().isEmpty());
    EXPECT_EQ(symbolReads(), 0);

    // Exactly 100 rows fill one page. The handler reports no next page for it, yet a second read
    // follows: the reader goes by the length of the page, not by hasNextPage.
    for (qint64 i = 1; i <= 100; ++i)
        rows.append(symbolRow(i, QStringLiteral("S%1").arg(i), QStringLiteral("NSE"), 1));
    // Another exchange's record stays only when its name matches.
    rows[3] = symbolRow(4, QStringLiteral("X"), QStringLiteral(" nse "), 9);
    // This row matches neither by id nor by name and is dropped, so 100 rows give 99. The row
    // before it also has the foreign id 9 but stays, as its name matches once trimmed and with
    // case ignored.
    rows[4] = symbolRow(5, QStringLiteral("Y"), QStringLiteral("MCX"), 9);
    const Result<QList<SymbolSetting>> all = await(source->fetchAllSymbolSettingsForExchange(1, QStringLiteral("NSE")));
    ASSERT_TRUE(all.isOk());
    EXPECT_EQ(all.value().size(), 99);
    EXPECT_EQ(symbolReads(), 2) << "a full page asks for the next";

    server().clearCaptured();
    // With 99 rows the first page is short and one read is enough. No name is given this time, so
    // both rows with exchange id 9 fall out: 99 - 2 = 97.
    rows.removeLast();
    EXPECT_EQ(await(source->fetchAllSymbolSettingsForExchange(1, QString())).value().size(), 97)
        << "without a name only the id matches";
    EXPECT_EQ(symbolReads(), 1);

    // A server that repeats its full page for ever is read no further than the repeat.
    server().clearCaptured();
    // Nothing is captured because the page helpers are static. Both reads return ids 1 to 100; the
    // second brings nothing new, so reading stops there and no duplicates are added.
    pageOf = [](int, const sandbox::SandboxRequest&) {
        return sandbox::SandboxReply::ok(page(fullPageOf(QStringLiteral("R"), 1)));
    };
    EXPECT_EQ(await(source->fetchAllSymbolSettingsForExchange(1, QString())).value().size(), 100);
    EXPECT_EQ(symbolReads(), 2);
}

TEST_F(SymbolMasterSandboxTest, LookupsAreCachedMissesIncludedAndFallBackToAnotherExchange) {
    // The symbol is trimmed and lowercased and the exchange lowercased before they enter the key,
    // so spellings that differ only in this share one cache entry.
    EXPECT_EQ(SymbolLookupCache::key(QStringLiteral(" Gold "), QStringLiteral("MCX"), 0, 2),
              QStringLiteral("gold|mcx|0|2|100"));
    // RELIANCE is on two exchanges with BSE listed first, so a lookup that took the first matching
    // name would return id 2 even when NSE was asked for.
    rows = {symbolRow(1, QStringLiteral("GOLD"), QStringLiteral("MCX"), 2),
            symbolRow(2, QStringLiteral("RELIANCE"), QStringLiteral("BSE"), 4),
            symbolRow(3, QStringLiteral("reliance"), QStringLiteral("NSE"), 1)};

    struct Case {
        const char* exchange;
        const char* symbol;
        qint64 symbolId;
        qint64 found; // 0: none
    };
    // NSE gets its own row 3 although the BSE row comes earlier. Without an exchange, or with the
    // unknown NYSE, the first row of that name wins, which is 2. With a symbolId the id decides: 3
    // is found under MCX although its row is on NSE, and 42 is found nowhere. SILVER misses by
    // name.
    for (const Case c : {Case{"NSE", "Reliance", 0, 3}, Case{"", "RELIANCE", 0, 2}, Case{"NYSE", "reliance", 0, 2},
                         Case{"MCX", "id:3", 3, 3}, Case{"MCX", "id:42", 42, 0}, Case{"MCX", "SILVER", 0, 0}}) {
        SCOPED_TRACE(std::string(c.exchange) + "/" + c.symbol);
        server().clearCaptured();
        // The second round must give the same answer without a request, also in the cases where
        // nothing was found.
        for (int round = 0; round < 2; ++round) {
            const Result<std::optional<SymbolSetting>> got =
                find(QLatin1String(c.exchange), std::nullopt, QLatin1String(c.symbol), c.symbolId);
            ASSERT_TRUE(got.isOk());
            EXPECT_EQ(got.value() ? got.value()->symbolId : 0, c.found);
        }
        // All three rows fit on one short page, so a complete scan costs a single request, the
        // fallback to another exchange included.
        EXPECT_EQ(symbolReads(), 1) << "the second lookup is answered from the cache";
    }
    // Nothing to look for: none at once, without a request.
    server().clearCaptured();
    // A symbol of spaces with no id leaves nothing to match, so the lookup ends before the cache
    // or the server could matter.
    EXPECT_FALSE(find(QStringLiteral("NSE"), 1, QStringLiteral("  ")).value().has_value());
    EXPECT_EQ(symbolReads(), 0);
}

TEST_F(SymbolMasterSandboxTest, ALookupScansAtMostFiftyPagesAndCachesNoFailure) {
    // The first id moves with the page number: page 1 holds 100 to 199, page 2 holds 200 to 299.
    // With repeated ids the scan could stop at the repeat and would not reach the page limit.
    pageOf = [](int pageNumber, const sandbox::SandboxRequest&) {
        return sandbox::SandboxReply::ok(page(fullPageOf(QStringLiteral("OTHER"), pageNumber * 100)));
    };
    EXPECT_FALSE(find(QStringLiteral("NSE"), 1, QStringLiteral("GOLD")).value().has_value());
    // Fifty full pages make 5,000 records. Reaching the limit counts as not found, not as a
    // failure.
    EXPECT_EQ(symbolReads(), 50);

    server().clearCaptured();
    // The scripted 503 goes before pageOf for this one request. SILVER has a cache key of its own,
    // so the stored miss for GOLD cannot answer in its place.
    server().script(QStringLiteral("GET"), kSymbolsPath, sandbox::SandboxReply::error(503, QStringLiteral("busy")), 1);
    const Result<std::optional<SymbolSetting>> failed = find(QStringLiteral("NSE"), 1, QStringLiteral("SILVER"));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), QStringLiteral("Failed to fetch symbol settings (503)."));
    // Without this the page function would go on hiding the rows set next.
    pageOf = nullptr;
    rows = {symbolRow(8, QStringLiteral("SILVER"), QStringLiteral("NSE"), 1)};
    // Finding id 8 proves that the 503 was not stored as a miss, which would have answered here
    // without a request.
    EXPECT_EQ(find(QStringLiteral("NSE"), 1, QStringLiteral("SILVER")).value()->symbolId, 8)
        << "a failed lookup is tried again";
}

TEST_F(SymbolMasterSandboxTest, ConcurrentIdenticalLookupsShareOneScan) {
    rows = {symbolRow(1, QStringLiteral("GOLD"), QStringLiteral("MCX"), 2)};
    // Keeps the first scan's reply outstanding while the second lookup starts; with an immediate
    // answer the two might not overlap.
    delayMs = 50;
    // A QCoro task begins to run when it is called, not when it is awaited, so both lookups are
    // under way before either result is collected.
    auto first = source->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("GOLD"), 0);
    // Other case and added spaces, but the same key after normalising, which is what lets this
    // lookup join the scan already running.
    auto second = source->findSymbolSetting(QStringLiteral("mcx"), 2, QStringLiteral(" gold "), 0);
    const Result<std::optional<SymbolSetting>> a = await(std::move(first));
    const Result<std::optional<SymbolSetting>> b = await(std::move(second));
    ASSERT_TRUE(a.isOk() && b.isOk());
    EXPECT_EQ(a.value()->symbolId, 1);
    EXPECT_EQ(b.value()->symbolId, 1);
    // One read for two answers: the second lookup took the result of the first one's scan.
    EXPECT_EQ(symbolReads(), 1);
}

// A symbol that was missing stays missing only until a write: created, edited or unbanned, it is
// found at once.
TEST_F(SymbolMasterSandboxTest, ASuccessfulWriteEmptiesTheLookupCache) {
    const QJsonObject saved = symbolRow(5, QStringLiteral("GOLD"), QStringLiteral("MCX"), 2);
    SymbolSetting edit;
    edit.symbolId = 5;
    // An ASSERT inside a run function leaves only that function, so the checks after the call
    // still run and report under the same trace.
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    const Write writes[] = {
        {"edit",
         [&] {
             // The scripted reply returns the saved record, since an edit whose reply holds no
             // data object is reported as a failure and would not count as a successful write.
             useEditReply(sandbox::SandboxReply::ok(saved));
             ASSERT_TRUE(await(source->updateAdminSymbol(edit)).isOk());
         }},
        {"bulk",
         [&] {
             // An empty data object lists no failures and is enough for a bulk write to count as
             // successful.
             server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/symbol/bulk-update"),
                             sandbox::SandboxReply::ok(QJsonObject()), 1);
             ASSERT_TRUE(
                 await(source->bulkUpdateSymbols({QJsonObject{{QStringLiteral("symbol_id"), 5}}}, std::nullopt, 2))
                     .value()
                     .success);
         }},
        {"bans",
         [&] {
             // Lifting a ban can turn a stored miss into a hit, so this write has to empty the
             // cache as much as an edit does.
             server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/script-settings/bans/bulk"),
                             sandbox::SandboxReply::ok(QJsonObject()), 1);
             ASSERT_TRUE(await(source->bulkUpdateScriptBans(std::nullopt, {SymbolWriteBodies::banRow(5, {}, false)}))
                             .value()
                             .success);
         }},
        {"rollover",
         [&] {
             // The reply is scripted, so the mapping can be an empty object: what matters here is
             // the effect of success on the cache, not the content.
             server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/symbol/rollover-mappings/bulk"),
                             sandbox::SandboxReply::ok(QJsonObject()), 1);
             ASSERT_TRUE(await(source->bulkUpdateRolloverMappings({QJsonObject()})).value().success);
         }},
        {"import",
         [&] {
             // An import may create symbols that an earlier lookup stored as missing, hence the
             // created count of 1.
             server().script(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/symbol/import-excel"),
                             sandbox::SandboxReply::ok(QJsonObject{{QStringLiteral("created_count"), 1}}), 1);
             // The file bytes must not be empty, because an import without data is refused before
             // it is sent and would leave the cache alone.
             ASSERT_TRUE(await(source->importSymbolsFromExcel(QStringLiteral("MCX"), QByteArray("x"), QString(),
                                                              QStringLiteral("s.xlsx")))
                             .isOk());
         }},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        // With no rows on the server, the lookup that follows stores a miss.
        rows.clear();
        EXPECT_FALSE(find(QStringLiteral("MCX"), 2, QStringLiteral("GOLD")).value().has_value());
        // The symbol now exists on the server, but the stored miss still answers. Only the write
        // below makes it visible.
        rows = {saved};
        EXPECT_FALSE(find(QStringLiteral("MCX"), 2, QStringLiteral("GOLD")).value().has_value()) << "the miss is kept";
        write.run();
        // Checked before the next lookup, which would put an entry back and hide whether the write
        // had cleared anything.
        EXPECT_EQ(cache->size(), 0);
        const Result<std::optional<SymbolSetting>> found = find(QStringLiteral("MCX"), 2, QStringLiteral("GOLD"));
        ASSERT_TRUE(found.isOk() && found.value().has_value());
        EXPECT_EQ(found.value()->symbolId, 5);
        // The lookup above stored a hit. It has to go, or the next write's first lookup would find
        // GOLD at once and not start from a miss.
        cache->clear();
    }

    // A refused edit leaves the cache as it was.
    EXPECT_TRUE(find(QStringLiteral("MCX"), 2, QStringLiteral("GOLD")).value().has_value());
    // A refusal with status 422 changes nothing on the server, so the entry stored just before
    // remains valid and the size stays 1. The server's own message reaches the caller.
    useEditReply(sandbox::SandboxReply::error(422, QStringLiteral("Lot size too big")));
    const Result<SymbolSetting> refused = await(source->updateAdminSymbol(edit));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), QStringLiteral("Lot size too big"));
    EXPECT_EQ(cache->size(), 1);
}

// A lookup that started before a write and answers after it must not put the old record back.
TEST_F(SymbolMasterSandboxTest, ALookupRunningAcrossAWriteStoresNothing) {
    // The outcome hangs on how a delayed reply and a clear fall together, so the sequence runs
    // twenty times, each from an empty cache.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        cache->clear();
        rows = {symbolRow(5, QStringLiteral("GOLD"), QStringLiteral("MCX"), 2)};
        // Long enough for the clear below to happen while the reply is still on its way.
        delayMs = 30;
        auto before = source->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("GOLD"), 0);
        cache->clear(); // what a successful write does
        // The lookup still gives its caller the record it read; only the storing is dropped,
        // because the cache was cleared after the lookup began.
        const Result<std::optional<SymbolSetting>> old = await(std::move(before));
        ASSERT_TRUE(old.isOk());
        EXPECT_EQ(cache->size(), 0);
        delayMs = 0;
        rows = {symbolRow(5, QStringLiteral("GOLD"), QStringLiteral("MCX"), 2)};
        // The old record had a lot size of 10. Had the late answer been stored, the next lookup
        // would return 10 from the cache and not 25 from the server.
        rows[0].insert(QStringLiteral("lot_size"), 25);
        EXPECT_EQ(find(QStringLiteral("MCX"), 2, QStringLiteral("GOLD")).value()->lotSize, 25);
    }
}

TEST_F(SymbolMasterSandboxTest, EditRepliesAndTheirTexts) {
    SymbolSetting edit;
    edit.symbolId = 5;
    struct Case {
        sandbox::SandboxReply reply;
        const char* outcome;
    };
    // A count sent as 50.0 reads as the whole number 50. Data that is no object means there is no
    // record to return, so even a successful reply fails. The message nested under error is used
    // for the 409; an empty 404 falls back to a fixed text with the status.
    const Case cases[] = {
        {sandbox::SandboxReply::ok(QJsonObject{{QStringLiteral("lot_size"), 50.0}}), "lot 50"},
        {sandbox::SandboxReply::ok(QStringLiteral("x")), "Symbol update returned no data."},
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), false}}), "Symbol update failed."},
        {sandbox::SandboxReply::json(
             QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Locked")}}}},
             409),
         "Locked"},
        {sandbox::SandboxReply::json(QJsonObject(), 404), "Symbol update failed (404)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        useEditReply(c.reply);
        const Result<SymbolSetting> got = await(source->updateAdminSymbol(edit));
        // The "lot " prefix keeps a success apart from a failure text in the one column the table
        // compares.
        EXPECT_EQ(got.isOk() ? QStringLiteral("lot ") + QString::number(got.value().lotSize) : got.failure().message(),
                  QLatin1String(c.outcome));
    }
    // The record's blank size is not sent: the server keeps the tick size it holds.
    EXPECT_FALSE(server()
                     .captured(QStringLiteral("/api/v1/admin/symbol/5"))
                     .first()
                     .json()
                     .contains(QStringLiteral("tick_size")));
}

TEST_F(SymbolMasterSandboxTest, BulkUpdatesReportTheirFailuresAndDatesOnlyRaisesThem) {
    const QString bulkPath = QStringLiteral("/api/v1/admin/symbol/bulk-update");
    // Three failure entries of differing quality: a numeric id becomes the text "12" with a blank
    // reason, the entry without an id is dropped, and the text id "13" keeps its reason.
    server().script(QStringLiteral("PUT"), bulkPath,
                    sandbox::SandboxReply::ok(
                        QJsonObject{{QStringLiteral("failures"),
                                     QJsonArray{QJsonObject{{QStringLiteral("symbol_id"), 12}}, QJsonObject{},
                                                QJsonObject{{QStringLiteral("symbol_id"), QStringLiteral("13")},
                                                            {QStringLiteral("reason"), QStringLiteral("closed")}}}}}),
                    1);
    // Some symbols failing does not make the call a failure. The caller has to look through the
    // failures list, since isOk alone does not say that every symbol was changed.
    const Result<SymbolBulkUpdateResult> partial =
        await(source->bulkUpdateSymbols({QJsonObject{{QStringLiteral("symbol_id"), 12}}}, QStringLiteral("NSE"), 0));
    ASSERT_TRUE(partial.isOk());
    EXPECT_EQ(partial.value().failures,
              (QList<SymbolBulkUpdateFailure>{{QStringLiteral("12"), QString()},
                                              {QStringLiteral("13"), QStringLiteral("closed")}}));
    EXPECT_EQ(partial.value().message, QStringLiteral("OK"));
    EXPECT_EQ(server().captured(bulkPath).last().json().value(QStringLiteral("exchange")), QJsonValue("NSE"));

    // Even an HTTP error comes back as a result with success false and a message, not as a Result
    // failure, so value() can be read here.
    server().script(QStringLiteral("PUT"), bulkPath, sandbox::SandboxReply::json(QJsonObject(), 502), 1);
    const SymbolBulkUpdateResult failed =
        await(source->bulkUpdateSymbols({QJsonObject{{QStringLiteral("symbol_id"), 12}}}, std::nullopt, 3)).value();
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, QStringLiteral("Bulk symbol update failed (502)."));
    // An empty item list gives a result with a blank message, so there is no text for the caller
    // to show.
    EXPECT_TRUE(await(source->bulkUpdateSymbols({}, std::nullopt, 3)).value().message.isEmpty());

    server().clearCaptured();
    // An id is given but no date, then below a date but no id. Each lacks one half of the update
    // and has its own text; neither reaches the server.
    SymbolBulkDates none;
    EXPECT_EQ(await(source->bulkUpdateSymbolDatesOnly(none, 3, {1})).failure().message(),
              QStringLiteral("Set at least one of expiry, launch, close, or cut date."));
    SymbolBulkDates cut;
    cut.cutDate = QDate(2025, 3, 5);
    EXPECT_EQ(await(source->bulkUpdateSymbolDatesOnly(cut, 3, {})).failure().message(),
              QStringLiteral("No symbols selected."));
    EXPECT_TRUE(server().captured(bulkPath).isEmpty());
    // The same kind of partial reply that bulkUpdateSymbols returns as a result is raised as a
    // failure by the dates-only call, with its entries joined as "id: reason" and parted by
    // semicolons.
    server().script(
        QStringLiteral("PUT"), bulkPath,
        sandbox::SandboxReply::ok(QJsonObject{
            {QStringLiteral("failures"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("symbol_id"), 1}, {QStringLiteral("reason"), QStringLiteral("a")}},
                 QJsonObject{{QStringLiteral("symbol_id"), 2}, {QStringLiteral("reason"), QStringLiteral("b")}}}}}),
        1);
    EXPECT_EQ(await(source->bulkUpdateSymbolDatesOnly(cut, 3, {1, 2})).failure().message(),
              QStringLiteral("1: a; 2: b"));
    // The whole body is compared, so the dates left unset must be absent rather than null: a key
    // for them could overwrite what the server holds. Dates travel in ISO form.
    EXPECT_EQ(server().captured(bulkPath).last().json(),
              (QJsonObject{{QStringLiteral("exchange_id"), 3},
                           {QStringLiteral("items"),
                            QJsonArray{QJsonObject{{QStringLiteral("symbol_id"), 1},
                                                   {QStringLiteral("cut_date"), QStringLiteral("2025-03-05")}},
                                       QJsonObject{{QStringLiteral("symbol_id"), 2},
                                                   {QStringLiteral("cut_date"), QStringLiteral("2025-03-05")}}}}}));
}

TEST_F(SymbolMasterSandboxTest, AnImportSendsOneFilePartAndReadsItsCounts) {
    const QString importPath = QStringLiteral("/api/v1/admin/symbol/import-excel");
    // Neither bytes nor a path is given, so there is nothing to read and the import ends before a
    // request.
    EXPECT_EQ(await(source->importSymbolsFromExcel(QStringLiteral("MCX"), {}, QString(), QStringLiteral("a.xlsx")))
                  .failure()
                  .message(),
              QStringLiteral("No file data to upload."));
    // One byte over the cap is enough to be refused, and again nothing is sent.
    EXPECT_EQ(await(source->importSymbolsFromExcel(QStringLiteral("MCX"),
                                                   QByteArray(SymbolSettingsDatasourceImpl::kImportByteCap + 1, 'x'),
                                                   QString(), QStringLiteral("a.xlsx")))
                  .failure()
                  .message(),
              QStringLiteral("The file is larger than 50 MB."));
    EXPECT_TRUE(server().captured(importPath).isEmpty());

    // The folder and its file are removed when this object goes out of scope, so it has to outlive
    // the import that reads the path.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Symbols.XLSX")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK-sheet");
    // Closing writes the buffered bytes to disk; the import opens the file by its path and could
    // otherwise find it empty.
    file.close();
    // The blank message makes the source fall back to its own closing text, and the count 4.0
    // reads as 4.
    server().script(QStringLiteral("POST"), importPath,
                    sandbox::SandboxReply::ok(
                        QJsonObject{{QStringLiteral("created_count"), 3}, {QStringLiteral("updated_count"), 4.0}},
                        QStringLiteral(" ")),
                    1);
    // Bytes and file name are left empty, so both come from the path. The exchange is trimmed
    // before it goes into the query.
    const Result<SymbolExcelImportResult> imported =
        await(source->importSymbolsFromExcel(QStringLiteral(" MCX "), {}, file.fileName(), QString()));
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    EXPECT_EQ(imported.value(), (SymbolExcelImportResult{QStringLiteral("Symbol import finished."), 3, 4}));
    const sandbox::SandboxRequest sent = server().captured(importPath).last();
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("exchange")), QStringLiteral("MCX"));
    // The part keeps the name's upper-case extension, and the content type checked next is still
    // the one for xlsx.
    EXPECT_TRUE(sent.body.contains(R"(name="file"; filename="Symbols.XLSX")"));
    EXPECT_TRUE(sent.body.contains("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_TRUE(sent.body.contains("PK-sheet"));

    struct Case {
        sandbox::SandboxReply reply;
        const char* outcome;
    };
    // Data that is no object counts as an import with nothing created or updated, but an object
    // whose count is the text "3" is a format error. Counts are thus read more strictly than the
    // page total, which may be text.
    const Case cases[] = {
        {sandbox::SandboxReply::ok(QStringLiteral("x")), "0/0"},
        {sandbox::SandboxReply::ok(QJsonObject{{QStringLiteral("created_count"), QStringLiteral("3")}}),
         "Unexpected response format."},
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), false}}), "Import failed."},
        {sandbox::SandboxReply::json(QJsonObject(), 500), "Import failed (500)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // These cases pass the bytes directly and a .csv name: the source sends such a file and
        // leaves judging the type to the server.
        server().script(QStringLiteral("POST"), importPath, c.reply, 1);
        const Result<SymbolExcelImportResult> got = await(
            source->importSymbolsFromExcel(QStringLiteral("MCX"), QByteArray("x"), QString(), QStringLiteral("d.csv")));
        EXPECT_EQ(got.isOk()
                      ? QString::number(got.value().createdCount) + u'/' + QString::number(got.value().updatedCount)
                      : got.failure().message(),
                  QLatin1String(c.outcome));
    }
}

// The engine's registry answers the market watch's lookup with the symbol master, and a
// sign-out forgets what was looked up.
TEST_F(SymbolMasterSandboxTest, TheModuleRegistersTheLookupAndSignOutEmptiesIt) {
    // Mounts the module in a registry of its own. The source and cache it creates are separate
    // from the fixture's members, so those say nothing about this test.
    test::ScopedModules mounted(layer(), {makeSymbolSettingsModule});
    mounted.subscribeSessions();
    ServiceRegistry& sl = mounted.registry;
    SessionHub& hub = mounted.hub;
    ASSERT_TRUE(sl.isRegistered<SymbolSettingsDatasource>());
    // The module's other services must resolve as well, not merely be registered: get builds or
    // fetches each of them.
    EXPECT_TRUE(sl.get<ScriptSettingsUseCases>() && sl.get<DateSettingsRepository>() &&
                sl.get<IndianMarketSessionRemoteDataSource>());
    rows = {symbolRow(1, QStringLiteral("GOLD"), QStringLiteral("MCX"), 2)};
    std::shared_ptr<SymbolSettingsDatasource> lookup = sl.get<SymbolSettingsDatasource>();
    EXPECT_EQ(await(lookup->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("GOLD"), 0)).value()->symbolId,
              1);
    // Read from the registry, as the lookup above filled the registered cache and not the
    // fixture's.
    EXPECT_EQ(sl.get<SymbolLookupCache>()->size(), 1);
    // The lookup is the session's: a sign-out ends its scope (as the session's cache cleaner
    // does last), and the next session looks up afresh.
    ASSERT_TRUE(runTask(hub.runSigningOut(kFirstSessionCache)).has_value());
    // A weak pointer watches the old cache without keeping it alive, which a shared one would do.
    std::weak_ptr<SymbolLookupCache> ended = sl.get<SymbolLookupCache>();
    // This reference has to go before the expiry check, since the data source holds the cache it
    // was built with.
    lookup.reset();
    // The old scope ends before the new one opens, so the next get makes a fresh cache and its
    // size is 0.
    sl.endSessionScope();
    sl.openSessionScope();
    EXPECT_EQ(sl.get<SymbolLookupCache>()->size(), 0);
    // Waits instead of checking once, as the last reference may be released a little after the
    // scope ends.
    EXPECT_TRUE(waitUntil([&] { return ended.expired(); })) << "the ended session's lookup is let go of";
}

// The symbol master against the sandbox's own store (no scripted replies).
class SymbolStoreSandboxTest : public test::RequestLayerFixture {
protected:
    // Unlike the first fixture's set-up this one adds no route, so reads and writes meet the same
    // store and a write shows in the next read.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        cache = std::make_shared<SymbolLookupCache>();
        source = std::make_shared<SymbolSettingsDatasourceImpl>(layer().apiType(), layer().api(), cache);
    }
    template <class T>
    Result<T> await(QCoro::Task<Result<T>> task) {
        auto result = runTask(std::move(task));
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }
    // Posts switches to the sandbox's own test route, such as refusing writes or failing a given
    // page. The assertion makes sure they took hold; without it a later expected failure would be
    // hard to explain.
    void arm(const QJsonObject& controls) {
        ASSERT_EQ(
            runTask(api().postApi(url(QStringLiteral("/api/v1/test/symbol-settings")), QJsonValue(controls)))->status(),
            200);
    }
    // Goes through the cache like any other lookup. After a write it shows the new state only
    // because the write emptied the cache.
    std::optional<SymbolSetting> gold() {
        return await(source->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("GOLD"), 0)).value();
    }

    std::shared_ptr<SymbolLookupCache> cache;
    std::shared_ptr<SymbolSettingsDatasourceImpl> source;
};

TEST_F(SymbolStoreSandboxTest, AnEditedLotSizeIsWhatTheNextLookupFinds) {
    // This lookup also fills the cache with the old size, which is what the check after the edit
    // needs to mean anything.
    std::optional<SymbolSetting> before = gold();
    ASSERT_TRUE(before.has_value());
    // The edit starts from the complete record, so the fields other than the lot size go back with
    // the values they had.
    SymbolSetting edit = *before;
    edit.lotSize = 40;
    const Result<SymbolSetting> saved = await(source->updateAdminSymbol(edit));
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    EXPECT_EQ(saved.value().lotSize, 40);
    // The cached record had the earlier size, so 40 here shows that the edit dropped it and the
    // store was read again.
    EXPECT_EQ(gold()->lotSize, 40);

    // The smallest lot size accepted is 1; 0 is refused with a text of its own.
    edit.lotSize = 0;
    EXPECT_EQ(await(source->updateAdminSymbol(edit)).failure().message(),
              QStringLiteral("Lot size must be at least 1."));
}

TEST_F(SymbolStoreSandboxTest, BansHideASymbolUnlessBannedOnesAreAskedFor) {
    // Taken before the ban, because afterwards the lookup no longer finds the symbol and has no id
    // to give.
    const qint64 id = gold()->symbolId;
    const Result<SymbolBulkUpdateResult> banned =
        await(source->bulkUpdateScriptBans(std::nullopt, {SymbolWriteBodies::banRow(id, QStringLiteral("admin"), true),
                                                          SymbolWriteBodies::banRow(999999, {}, true)}));
    ASSERT_TRUE(banned.isOk());
    EXPECT_TRUE(banned.value().success);
    // The unknown id 999999 is listed as a failure while the ban on GOLD goes through and the
    // result as a whole counts as successful.
    EXPECT_EQ(banned.value().failures.size(), 1);
    EXPECT_FALSE(gold().has_value()) << "a banned symbol is not found";
    SymbolPageQuery query;
    query.search = QStringLiteral("gold");
    // The page read can ask for banned symbols, which the lookup leaves out. This is how a banned
    // symbol remains reachable for lifting the ban.
    query.includeBanned = true;
    const Result<PagedListResult<SymbolSetting>> listed =
        await(source->fetchSymbolSettingsPage(QStringLiteral("2"), 1, query));
    ASSERT_TRUE(listed.isOk());
    ASSERT_FALSE(listed.value().items.isEmpty());
    EXPECT_TRUE(listed.value().items.first().banned);
    // Sent as "admin", stored and returned in upper case.
    EXPECT_EQ(listed.value().items.first().banBy, QStringLiteral("ADMIN"));

    // A MASTER row needs a profile id even when it lifts a ban. Without one the data source
    // reports success false and passes on the server's text; the use cases stop the same mistake
    // before sending.
    const SymbolBulkUpdateResult master =
        await(source->bulkUpdateScriptBans(std::nullopt,
                                           {SymbolWriteBodies::banRow(id, QStringLiteral("MASTER"), false)}))
            .value();
    EXPECT_FALSE(master.success);
    EXPECT_EQ(master.message, QStringLiteral("master_profile_id is required."));
    ASSERT_TRUE(
        await(source->bulkUpdateScriptBans(std::nullopt, {SymbolWriteBodies::banRow(id, {}, false)})).value().success);
    EXPECT_TRUE(gold().has_value()) << "unbanned, it is found at once";
}

TEST_F(SymbolStoreSandboxTest, BulkRolloverImportAndTheControls) {
    SymbolBulkFields fields;
    // Only the status is set, and the same fields serve for a known and an unknown symbol.
    fields.status = QStringLiteral("Close");
    const SymbolBulkUpdateResult bulk =
        await(source->bulkUpdateSymbols(
                  {SymbolWriteBodies::bulkItem(gold()->symbolId, fields), SymbolWriteBodies::bulkItem(424242, fields)},
                  std::nullopt, 2))
            .value();
    // One of the two symbols does not exist, yet the result is successful: the known one is
    // changed and the other is listed with its reason.
    EXPECT_TRUE(bulk.success);
    EXPECT_EQ(bulk.message, QStringLiteral("Successful Executed !"));
    EXPECT_EQ(bulk.failures,
              (QList<SymbolBulkUpdateFailure>{{QStringLiteral("424242"), QStringLiteral("Symbol not found.")}}));
    // Read back through a lookup, so it confirms both the stored status and that the bulk write
    // emptied the cache.
    EXPECT_EQ(gold()->status, QStringLiteral("Close"));

    // A roll-over moves into a later contract of the same underlying: a mapping into another
    // commodity is refused in the server's words.
    const Result<SymbolBulkUpdateResult> crossed = await(source->bulkUpdateRolloverMappings(
        {SymbolWriteBodies::rolloverItem(2, QStringLiteral("GOLD"), QStringLiteral("SILVER"), {})}));
    // At this level a refusal is an ok Result with success false. The same refusal becomes a
    // failure when it comes through the use cases.
    ASSERT_TRUE(crossed.isOk());
    EXPECT_FALSE(crossed.value().success);
    EXPECT_EQ(crossed.value().message, kCrossedRollover);
    // The sandbox reads the workbook: one symbol it names is updated.
    const QByteArray workbook = sandbox::xlsxWorkbookOf(
        {{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")}, {QStringLiteral("GOLD"), QStringLiteral("100")}});
    // The sheet has a heading row and one data row for GOLD, hence the updated count of 1.
    EXPECT_EQ(await(source->importSymbolsFromExcel(QStringLiteral("MCX"), workbook, QString(),
                                                   QStringLiteral("symbols.xlsx")))
                  .value()
                  .updatedCount,
              1);
    // The source itself lets a .csv name through, so the refusal seen here is the store's answer.
    EXPECT_EQ(await(source->importSymbolsFromExcel(QStringLiteral("MCX"), QByteArray("PK"), QString(),
                                                   QStringLiteral("symbols.csv")))
                  .failure()
                  .message(),
              QStringLiteral("Upload an .xlsx or .xls file."));

    // Both switches stay on for the two calls below: writes are refused, and page 2 of a list
    // answers with an error, 503 when no status is named.
    arm(QJsonObject{{QStringLiteral("refuse_writes"), true}, {QStringLiteral("fail_page"), 2}});
    EXPECT_EQ(
        await(source->bulkUpdateSymbols({SymbolWriteBodies::bulkItem(1, fields)}, std::nullopt, 2)).value().message,
        QStringLiteral("The Operations right is required."));
    // Page 1 arrives in full before page 2 fails. The records already read are discarded and the
    // whole read fails, so a caller cannot mistake a partial list for a complete one.
    const Result<QList<SymbolSetting>> failing =
        await(source->fetchAllSymbolSettingsForExchange(1, QStringLiteral("NSE")));
    ASSERT_TRUE(failing.isFailure());
    EXPECT_EQ(failing.failure().message(), QStringLiteral("Failed to fetch symbol settings (503)."));
}

// A master's ban without the signed-in master's profile id would be applied to no one: it is
// refused before anything is sent.
TEST_F(SymbolStoreSandboxTest, AMastersBanWithoutAProfileIdIsRefusedBeforeSending) {
    // The use cases stand on the same source, so what they refuse early can be told from what is
    // sent by looking at the captured requests.
    ScriptSettingsUseCases scripts(source);
    const QString bansPath = QStringLiteral("/api/v1/admin/script-settings/bans/bulk");
    // A stored profile id counts only as a positive whole number: "abc", "0" and "-3" are all
    // turned away.
    for (const char* stored : {"", "abc", "0", "-3"}) {
        SCOPED_TRACE(stored);
        // " master " is recognised despite its spaces and lower case, so the profile id check
        // cannot be passed by by an odd spelling.
        const Result<SymbolBulkUpdateResult> refused =
            await(scripts.bulkUpdateScriptBans({ScriptSettingsUseCases::buildRow(true, 1, QStringLiteral(" master "))},
                                               ScriptSettingsUseCases::masterProfileIdFrom(QLatin1String(stored))));
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.failure().message(), QStringLiteral("Profile id missing; sign in again."));
    }
    EXPECT_TRUE(server().captured(bansPath).isEmpty());

    // The master named is one of the caller's tree (the server refuses any other).
    const Result<SymbolBulkUpdateResult> sent =
        await(scripts.bulkUpdateScriptBans({ScriptSettingsUseCases::buildRow(true, 1, QStringLiteral("MASTER"))},
                                           ScriptSettingsUseCases::masterProfileIdFrom(QStringLiteral(" 3 "))));
    ASSERT_TRUE(sent.isOk());
    EXPECT_TRUE(sent.value().success);
    // The stored text " 3 " is trimmed and goes out as the number 3.
    EXPECT_EQ(server().captured(bansPath).last().json().value(QStringLiteral("master_profile_id")), QJsonValue(3));

    // The other script reads and writes: the ban rows, the roll-over pages, and their failures.
    const Result<PagedListResult<ScriptSetting>> bans = await(scripts.getScriptBans(2, QStringLiteral("GOLD"), 1));
    ASSERT_TRUE(bans.isOk());
    ASSERT_FALSE(bans.value().items.isEmpty());
    // The ban just written comes back from the symbol list, with its upper-case MASTER worded for
    // display.
    EXPECT_EQ(bans.value().items.first().displayBanBy(), QStringLiteral("Master"));
    // The ban pages are read from the symbol list path with 50 records a page, not the 100 used by
    // the full scan.
    EXPECT_EQ(server().captured(kSymbolsPath).last().query.queryItemValue(QStringLiteral("pageSize")),
              QStringLiteral("50"));
    // Here the refusal arrives as a failure carrying the server's text, so callers of the use
    // cases need not check success as well.
    EXPECT_EQ(await(scripts.bulkUpdateRolloverMappings({SymbolWriteBodies::rolloverItem(
                        2, QStringLiteral("GOLD"), QStringLiteral("SILVER"), QStringLiteral("x"))}))
                  .failure()
                  .message(),
              kCrossedRollover);
    // A mapping with a blank first symbol has its own text, different from the one for two symbols
    // that do not belong together.
    EXPECT_EQ(await(scripts.bulkUpdateRolloverMappings(
                        {SymbolWriteBodies::rolloverItem(2, QString(), QStringLiteral("SILVER"), {})}))
                  .failure()
                  .message(),
              QStringLiteral("Both symbols are required."));
    // Reads the mappings back, since the refusal text alone would not show that the store was left
    // unchanged.
    const Result<PagedListResult<RolloverMapping>> mappings = await(scripts.getRolloverMappings(1));
    ASSERT_TRUE(mappings.isOk());
    for (const RolloverMapping& mapping : mappings.value().items)
        EXPECT_NE(mapping.toSymbol, QStringLiteral("SILVER")) << "a refused mapping is not kept";
    // The first page is set to fail this time, and the named status replaces the 503 seen without
    // one.
    arm(QJsonObject{{QStringLiteral("fail_page"), 1}, {QStringLiteral("fail_status"), 500}});
    // This read puts "Exception: " before the source's text, which the bulk writes above do not,
    // so the two kinds of message are not interchangeable.
    EXPECT_EQ(await(scripts.getScriptBans(2, QString(), 1)).failure().message(),
              QStringLiteral("Exception: Failed to fetch symbol settings (500)."));
}

// The exchange of a date update is found wherever it sits in the exchange list, not only among
// the first 50.
TEST_F(SymbolStoreSandboxTest, DateUpdatesFindTheExchangeBeyondTheFirstPage) {
    // Fills the sandbox's exchange list beyond one page, so that an exchange with id 90 exists and
    // lies past the first 50.
    sandbox::setCataloguePagingFill(server(), true);
    DateSettingsRepositoryImpl dates(api(), layer().api(), source);
    SymbolBulkDates cut;
    cut.cutDate = QDate(2025, 3, 5);
    // The name is given in lower case and still resolves. Of the two ids, " 1 " is trimmed and
    // used, while "x" is no number and is dropped without failing the update.
    const Result<bool> updated =
        await(dates.updateDateSettings(QStringLiteral("exch090"), {QStringLiteral(" 1 "), QStringLiteral("x")}, cut));
    ASSERT_TRUE(updated.isOk()) << updated.failure().message().toStdString();
    const sandbox::SandboxRequest sent = server().captured(QStringLiteral("/api/v1/admin/symbol/bulk-update")).last();
    EXPECT_EQ(sent.json().value(QStringLiteral("exchange_id")), QJsonValue(90));
    // One item for two given ids confirms the dropped "x", and only the cut date is in it because
    // no other date was set.
    EXPECT_EQ(sent.json().value(QStringLiteral("items")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("symbol_id"), 1},
                                      {QStringLiteral("cut_date"), QStringLiteral("2025-03-05")}}}));

    struct Case {
        const char* exchange;
        QStringList ids;
        const char* message;
    };
    // An empty selection and one in which no id is usable have different texts. With a valid id,
    // the exchange that cannot be resolved is named in the message.
    const Case cases[] = {
        {"NSE", {}, "Exception: No symbols selected."},
        {"NSE", {QStringLiteral("a"), QStringLiteral(" ")}, "Exception: No valid symbols selected."},
        {"NOWHERE", {QStringLiteral("1")}, "Exception: Could not resolve exchange id for NOWHERE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(await(dates.updateDateSettings(QLatin1String(c.exchange), c.ids, cut)).failure().message(),
                  QLatin1String(c.message));
    }
    // Exchange and id are both good here, so the missing dates are the only reason left to refuse.
    EXPECT_EQ(await(dates.updateDateSettings(QStringLiteral("NSE"), {QStringLiteral("1")}, SymbolBulkDates{}))
                  .failure()
                  .message(),
              QStringLiteral("Exception: Set at least one of expiry, launch, close, or cut date."));

    const Result<PagedListResult<DateSetting>> page =
        await(dates.getDateSettings(QStringLiteral("MCX"), 1, QStringLiteral("gold")));
    ASSERT_TRUE(page.isOk());
    ASSERT_FALSE(page.value().items.isEmpty());
    EXPECT_EQ(page.value().items.first().exchange, QStringLiteral("MCX"));
    // The expected date is worked out from the sandbox's trading day, so the test holds in any
    // month. It is formatted with the day first, unlike the ISO dates sent in updates.
    EXPECT_EQ(page.value().items.first().expiryDate,
              sandbox::catalogueMonthEnd(sandbox::catalogueTradingDay()).toString(QStringLiteral("dd/MM/yyyy")))
        << "a front contract expires at the end of the sandbox's month";
    // The caller gave the name MCX, but the request carries the id 2, so the exchange was resolved
    // before the page was read.
    EXPECT_EQ(server().captured(kSymbolsPath).last().query.queryItemValue(QStringLiteral("exchangeId")),
              QStringLiteral("2"));
}

// The broker token reaches the server and nowhere else: the status shows a flag and the events.
TEST_F(SymbolStoreSandboxTest, TheIndianSessionTakesATokenAndShowsItsHistory) {
    IndianMarketSessionRemoteDataSourceImpl session(api(), layer().api());
    const Result<IndianMarketSessionStatus> before = await(session.fetchStatus());
    ASSERT_TRUE(before.isOk()) << before.failure().message().toStdString();
    // A current session is present even before a token is set; only its flag tells whether there
    // is one.
    ASSERT_TRUE(before.value().current.has_value());
    EXPECT_FALSE(before.value().current->hasAccessToken);
    // Done before the log capture starts. The message shows just the status and no text from the
    // server.
    EXPECT_EQ(await(session.updateSession(QString())).failure().message(),
              QStringLiteral("Failed to update session (422)."));
    test::LogCapture logs(QStringLiteral("API")); // outcomes, bodies and the failed requests' commands
    // Four updates, one more than the three events a status asks for, so the limit on the history
    // can be seen below.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(await(session.updateSession(QStringLiteral("tok-secret-%1").arg(i))).value(),
                  QStringLiteral("Session updated."));
    const Result<IndianMarketSessionStatus> after = await(session.fetchStatus());
    ASSERT_TRUE(after.isOk());
    EXPECT_TRUE(after.value().current->hasAccessToken);
    // At least four events exist by now, and the status returns three of them.
    EXPECT_EQ(after.value().history.size(), 3);
    EXPECT_EQ(after.value().history.first().action, QStringLiteral("TOKEN_UPDATED"));
    EXPECT_TRUE(after.value().history.first().createdAt.has_value());
    const sandbox::SandboxRequest status =
        server().captured(QStringLiteral("/api/v1/admin/indian-market/session/status")).last();
    // The query is compared as one string, so the names, the values and their order all count.
    EXPECT_EQ(status.query.toString(), QStringLiteral("page=1&limit=3"));

    struct Case {
        sandbox::SandboxReply reply;
        const char* outcome;
    };
    // A reply can succeed as a whole while its data says ok false; that is a failure with the
    // trimmed message. A 201 is accepted, and where no message comes the fixed text stands in.
    const Case updates[] = {
        {sandbox::SandboxReply::ok(
             QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("message"), QStringLiteral(" Expired ")}}),
         "Expired"},
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), true},
                                                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("ok"), true}}}},
                                     201),
         "Session updated."},
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), false}}),
         "Failed to update Indian market session."},
        {sandbox::SandboxReply::json(QJsonObject(), 500), "Failed to update session (500)."},
    };
    for (const Case& c : updates) {
        SCOPED_TRACE(c.outcome);
        server().script(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/indian-market/session"), c.reply, 1);
        // This token shares the "tok-secret" prefix, so the log check below also covers updates
        // that failed.
        const Result<QString> got = await(session.updateSession(QStringLiteral("tok-secret-failing")));
        EXPECT_EQ(got.isOk() ? got.value() : got.failure().message(), QLatin1String(c.outcome));
    }
    // With nothing captured the next check would pass for the wrong reason, so the log must first
    // be shown to hold lines.
    EXPECT_FALSE(logs.lines().isEmpty());
    EXPECT_FALSE(logs.containsText(QStringLiteral("tok-secret"))) << "the token is never logged";
    // The envelope says success but brings no data, so there is no status to show and the read
    // fails with the code it got.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/indian-market/session/status"),
                    sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), true}}, 201), 1);
    EXPECT_EQ(await(session.fetchStatus()).failure().message(), QStringLiteral("Failed to load session status (201)."));
}

} // namespace
} // namespace brakenvale::symbol_settings
