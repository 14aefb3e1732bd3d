/*
 * Checks the watchlist code from its pure helpers up to the server and the local store. The plain
 * tests feed values straight into functions, while the two fixtures send calls through a signed-in
 * request layer to a sandbox server, which answers from its own records unless a test has scripted
 * a reply. Results are judged both by what the caller gets back and by the requests the server
 * captured, so captures are cleared before a count that matters. Calls are mostly run to their end
 * one by one with runTask; work that goes on after a call returns is polled with waitUntil.
 */
#include "core/security/memory_secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_repository_impl.h"
#include "features/market_watch/domain/market_item_json.h"
#include "features/market_watch/domain/watchlist_id_utils.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace std::chrono_literals;
using sandbox::SandboxReply;
using sandbox::SandboxRequest;
using test::runTask;

TEST(WatchlistIdUtils, IdsAndNames) {
    using namespace watchlist_id_utils;
    struct IdCase {
        std::optional<QString> id;
        bool server;
        bool clientOnly;
    };
    // The two predicates are not opposites: "0", "-3" and "abc" are neither server ids nor
    // client-only ids. An absent or empty id counts as client-only, as do the temp_, desktop_ and
    // mobile_ prefixes.
    const IdCase ids[] = {{QStringLiteral("17"), true, false},
                          {QStringLiteral("0"), false, false},
                          {QStringLiteral("-3"), false, false},
                          {QStringLiteral("temp_12"), false, true},
                          {QStringLiteral("abc"), false, false},
                          {std::nullopt, false, true},
                          {QString(), false, true},
                          {QStringLiteral("desktop_42"), false, true},
                          {QStringLiteral("mobile_1"), false, true}};
    for (const IdCase& c : ids) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(isServerWatchlistId(c.id), c.server);
        // This check takes a plain string, so the absent id goes in as an empty one and tests the
        // same input as the empty case above it.
        EXPECT_EQ(isClientOnlyWatchlistId(c.id.value_or(QString())), c.clientOnly);
    }
    struct NameCase {
        QStringList names;
        QString next;
    };
    // The next name takes the lowest free number from 1 up, whatever the other numbers are:
    // "Watchlist 3" alone still leaves 1. Case, outer blanks and the blank before the number are
    // ignored, so " WATCHLIST1 " and "watchlist 2" occupy 1 and 2, "watchlist0" occupies nothing
    // that counts, and the result is watchlist3.
    const NameCase next[] = {
        {{}, QStringLiteral("watchlist1")},
        {{QStringLiteral("Watchlist 1")}, QStringLiteral("watchlist2")},
        {{QStringLiteral("watchlist2")}, QStringLiteral("watchlist1")},
        {{QStringLiteral("Favorites"), QStringLiteral("Watchlist 3")}, QStringLiteral("watchlist1")},
        {{QStringLiteral(" WATCHLIST1 "), QStringLiteral("watchlist 2"), QStringLiteral("watchlist0")},
         QStringLiteral("watchlist3")}};
    for (const NameCase& c : next)
        EXPECT_EQ(nextWatchlistName(c.names), c.next) << c.names.join(u',').toStdString();
    // Favorites and All do not count towards the limit, which leaves Swing as the one custom list
    // and room for another.
    EXPECT_TRUE(
        canCreateCustomWatchlist({QStringLiteral("Favorites"), QStringLiteral("All"), QStringLiteral("Swing")}));
    // A numbered name counts like a freely chosen one, so these are two custom lists and a third
    // is refused.
    EXPECT_FALSE(canCreateCustomWatchlist({QStringLiteral("watchlist1"), QStringLiteral("Swing")}));
    EXPECT_FALSE(countsAsCustomWatchlist(QStringLiteral(" INDICES ")));
    EXPECT_FALSE(countsAsCustomWatchlist(std::nullopt));
}

TEST(WatchlistSymbolReader, RecordsToRows) {
    // The fallback stands in for a sequence the record lacks or has in an unusable form; 7 is
    // picked up below both as a sequence and as part of an id.
    const auto read = [](const char* json, qint64 fallback = 7) {
        return WatchlistRemoteDataSourceImpl::watchlistSymbolFromJson(QJsonDocument::fromJson(json).object(), fallback);
    };
    // Without a "symbol" field the trimmed title serves as symbol and title alike, and a symbol id
    // sent as text is read as a number.
    const MarketItem titled = read(R"({"symbol_title":" Gold Mini ","exchange":"MCX","symbol_id":"12"})");
    EXPECT_EQ(titled.symbol, QStringLiteral("Gold Mini"));
    EXPECT_EQ(titled.title, QStringLiteral("Gold Mini"));
    EXPECT_EQ(titled.symbolId, 12);
    EXPECT_EQ(titled.sequence, 7);
    // The row id comes from the best key at hand: the record's own id gives wls_88, otherwise
    // symbol id and sequence give 512_3, and with neither id the symbol and the fallback sequence
    // give ACC_7.
    EXPECT_EQ(read(R"({"id":88,"symbol":"X"})").id, QStringLiteral("wls_88"));
    EXPECT_EQ(read(R"({"symbol_id":512,"sequence":3,"symbol":"X"})").id, QStringLiteral("512_3"));
    EXPECT_EQ(read(R"({"symbol":"ACC"})").id, QStringLiteral("ACC_7"));
    // Zero, negative and missing lot sizes all end as 0, so code that divides by a lot size has to
    // expect 0.
    EXPECT_EQ(read(R"({"symbol":"A","lot_size":0})").lotSize, 0);
    EXPECT_EQ(read(R"({"symbol":"A","lot_size":-5})").lotSize, 0);
    EXPECT_EQ(read(R"({"symbol":"A"})").lotSize, 0);
    EXPECT_EQ(read(R"({"symbol":"A","lot_size":"75"})").lotSize, 75);
    EXPECT_EQ(read(R"({"symbol":"A","seq":"4.0"})").sequence, 7) << "a text that is not an integer is no sequence";
    // A JSON number is cut to its whole part, 4.9 to 4, whereas the text "4.0" above is refused
    // and yields the fallback.
    EXPECT_EQ(read(R"({"symbol":"A","order":4.9})").sequence, 4);
    EXPECT_TRUE(read(R"({"symbol":"A","is_banned":true,"ban_by":" ex "})").banned);
}

TEST(MarketItemJson, RoundTripAndStrictFields) {
    MarketItem row;
    row.id = QStringLiteral("wls_1");
    row.exchange = QStringLiteral("NSE");
    row.symbol = QStringLiteral("RELIANCE");
    row.symbolId = 5;
    row.ltp = 2450.5;
    row.buyQty = 3;
    row.expiry = QDateTime(QDate(2027, 1, 28), QTime(0, 0), Qt::UTC);
    row.lut = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 1, 250), Qt::UTC);
    const QJsonObject json = market_item_json::toJson(row);
    // The count includes keys whose value is null, such as imageUrl below. A field added to the
    // JSON form has to raise this number.
    EXPECT_EQ(json.size(), 31);
    EXPECT_TRUE(json.value("imageUrl").isNull());
    EXPECT_EQ(market_item_json::fromJson(json), row);
    QJsonObject broken = json;
    // Text in a numeric field fails the whole row; the field is not merely left at its default.
    broken.insert("buyQty", "3");
    EXPECT_FALSE(market_item_json::fromJson(broken));
    QJsonObject snake = json;
    snake.remove("symbolId");
    // Symbol ids are the lenient case: the snake_case key is accepted when the camelCase one is
    // absent, and text with blanks around the digits still reads as 9.
    snake.insert("symbol_id", " 9 ");
    EXPECT_EQ(market_item_json::fromJson(snake)->symbolId, 9);
    // Valid JSON that is an object and not an array gives an empty list, with no error to handle.
    EXPECT_TRUE(market_item_json::rowsFromText(QStringLiteral("{\"a\":1}")).isEmpty());
}

// Holds a remote source over the signed-in request layer. The source is built after the base
// fixture's set-up, since it takes its API objects from that layer.
class WatchlistRemoteTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        source = std::make_unique<WatchlistRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        // Requests still running are ended first, while the source they were started from exists;
        // the source then goes before the layer it was built on.
        endRequestsInFlight();
        source.reset();
        RequestLayerFixture::TearDown();
    }
    // Keeps the captured order, so tests can index into the result. The const_cast is there
    // because server() cannot be called on a const fixture, and as_const keeps the loop from
    // detaching a shared Qt container.
    QList<SandboxRequest> sentTo(const QString& prefix) const {
        QList<SandboxRequest> out;
        for (const SandboxRequest& r : std::as_const(const_cast<WatchlistRemoteTest*>(this)->server().captured()))
            if (r.path.startsWith(prefix))
                out.append(r);
        return out;
    }
    std::unique_ptr<WatchlistRemoteDataSourceImpl> source;
};

// Nothing is scripted here: the sandbox keeps the list and its symbols, so each step relies on the
// state left by the one before.
TEST_F(WatchlistRemoteTest, ListsCreatesRenamesAndEditsSymbolsOnTheServer) {
    const auto created = runTask(source->createWatchlist(QStringLiteral("Swing")));
    // The result of runTask can itself be empty, so it is tested before the Result inside it; the
    // assertion ends the test before the value is read.
    ASSERT_TRUE(created && created->isOk());
    const QString id = created->value().id;
    EXPECT_EQ(created->value().name, QStringLiteral("Swing"));
    EXPECT_TRUE(runTask(source->updateWatchlist(id, QStringLiteral("Swing 2")))->isOk());
    const auto lists = runTask(source->getWatchlists());
    ASSERT_TRUE(lists->isOk());
    ASSERT_EQ(lists->value().size(), 1);
    EXPECT_EQ(lists->value().first().name, QStringLiteral("Swing 2"));

    // RELIANCE goes in first but with sequence 2, NIFTY second with sequence 1. Reading NIFTY
    // first therefore proves the order comes from the sequence, not from the time of adding.
    EXPECT_TRUE(runTask(source->addWatchlistSymbol(id, 5, 2))->isOk()); // RELIANCE
    EXPECT_TRUE(runTask(source->addWatchlistSymbol(id, 4, 1))->isOk()); // NIFTY
    auto rows = runTask(source->listWatchlistSymbols(id));
    ASSERT_TRUE(rows->isOk());
    ASSERT_EQ(rows->value().size(), 2);
    EXPECT_EQ(rows->value()[0].symbol, QStringLiteral("NIFTY"));
    EXPECT_EQ(rows->value()[1].exchange, QStringLiteral("NSE"));

    // From here on the captures are indexed, so the requests made so far must be gone.
    server().clearCaptured();
    // Sequence 0 puts RELIANCE ahead of NIFTY, which still has 1.
    EXPECT_TRUE(runTask(source->updateWatchlistSymbolSequence(id, 5, 0))->isOk());
    EXPECT_EQ(runTask(source->listWatchlistSymbols(id))->value().first().symbol, QStringLiteral("RELIANCE"));
    EXPECT_TRUE(runTask(source->removeWatchlistSymbol(id, 4))->isOk());
    // The trailing slash keeps requests for the list of watchlists itself out. What remains is the
    // PATCH, the GET of the re-read at index 1, and the DELETE.
    const QList<SandboxRequest> sent = sentTo(QStringLiteral("/api/v1/users/me/watchlists/"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].method, QStringLiteral("PATCH"));
    EXPECT_EQ(sent[0].json(), (QJsonObject{{"symbol_id", 5}, {"sequence", 0}}));
    EXPECT_EQ(sent[2].method, QStringLiteral("DELETE"));
    EXPECT_EQ(sent[2].json(), (QJsonObject{{"symbol_id", 4}})) << "the DELETE carries its JSON body";

    // Symbol 4 was removed above, so the same call now fails, with the server's own sentence as
    // its message. Deleting the list twice shows the same below.
    const auto refused = runTask(source->removeWatchlistSymbol(id, 4));
    EXPECT_EQ(refused->failure().message(), QStringLiteral("Symbol not in watchlist."));
    EXPECT_TRUE(runTask(source->deleteWatchlist(id))->isOk());
    EXPECT_EQ(runTask(source->deleteWatchlist(id))->failure().message(), QStringLiteral("Watchlist not found."));
}

// A change of a watchlist's symbols that the server refuses fails in its words as a refusal; an
// answer that the watchlist already is so, or one without words, is none.
TEST_F(WatchlistRemoteTest, SymbolChangesTellARefusalApartFromOtherFailures) {
    const auto created = runTask(source->createWatchlist(QStringLiteral("Swing")));
    ASSERT_TRUE(created && created->isOk());
    const QString id = created->value().id;
    const auto unknown = runTask(source->addWatchlistSymbol(id, 987654, 1));
    ASSERT_TRUE(unknown && unknown->isFailure());
    EXPECT_EQ(unknown->failure(), ServerFailure(QStringLiteral("Unknown symbol.")));

    enum class Call { add, remove, sequence };
    struct Case {
        Call call;
        SandboxReply reply;
        Failure told;
    };
    const QString path = QStringLiteral("/api/v1/users/me/watchlists/") + id + QStringLiteral("/symbols");
    // Replies of 403, 422 or 500 with a message are expected as ServerFailure. A 409 on adding and
    // a 404 on removing or moving say the list already is, or cannot be, as asked, and come back
    // as CacheFailure with the server's text kept. The 502 has an empty body, so the call's own
    // fallback sentence is used.
    const Case cases[] = {
        {Call::add, SandboxReply::error(403, QStringLiteral("Read-only.")),
         ServerFailure(QStringLiteral("Read-only."))},
        {Call::add, SandboxReply::error(409, QStringLiteral("Symbol already in watchlist.")),
         CacheFailure(QStringLiteral("Symbol already in watchlist."))},
        {Call::add, SandboxReply::json(QJsonObject{}, 502),
         CacheFailure(QStringLiteral("Failed to add symbol to watchlist."))},
        {Call::remove, SandboxReply::error(500, QStringLiteral("Busy")), ServerFailure(QStringLiteral("Busy"))},
        {Call::remove, SandboxReply::error(404, QStringLiteral("Symbol not in watchlist.")),
         CacheFailure(QStringLiteral("Symbol not in watchlist."))},
        {Call::sequence, SandboxReply::error(422, QStringLiteral("Out of range.")),
         ServerFailure(QStringLiteral("Out of range."))},
        {Call::sequence, SandboxReply::error(404, QStringLiteral("Symbol not in watchlist.")),
         CacheFailure(QStringLiteral("Symbol not in watchlist."))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.message().toStdString());
        const char* method = c.call == Call::add ? "POST" : c.call == Call::remove ? "DELETE" : "PATCH";
        // Scripted for one request, so the reply is used up by this case and cannot answer the
        // next one on the same path.
        server().script(QString::fromLatin1(method), path, c.reply, 1);
        const auto told = runTask(c.call == Call::add      ? source->addWatchlistSymbol(id, 5, 1)
                                  : c.call == Call::remove ? source->removeWatchlistSymbol(id, 5)
                                                           : source->updateWatchlistSymbolSequence(id, 5, 1));
        ASSERT_TRUE(told && told->isFailure());
        EXPECT_EQ(told->failure(), c.told);
    }
}

TEST_F(WatchlistRemoteTest, IdsThatAreNotServerIdsAreNeverSent) {
    // Besides the client-only prefixes the list holds ids that would do harm in a URL: an empty
    // one would leave a path segment blank, and "1/2" would turn into two segments.
    for (const char* id : {"temp_1734_0", "desktop_42", "mobile_default", "0", "-3", "abc", "", "1/2"}) {
        SCOPED_TRACE(id);
        const QString text = QString::fromLatin1(id);
        server().clearCaptured();
        // Only the rename has its message pinned; for the other calls it is enough that they fail.
        EXPECT_EQ(runTask(source->updateWatchlist(text, QStringLiteral("x")))->failure().message(),
                  QStringLiteral("Failed to update watchlist."));
        EXPECT_FALSE(runTask(source->deleteWatchlist(text))->isOk());
        EXPECT_FALSE(runTask(source->listWatchlistSymbols(text))->isOk());
        EXPECT_FALSE(runTask(source->addWatchlistSymbol(text, 5, 1))->isOk());
        EXPECT_FALSE(runTask(source->removeWatchlistSymbol(text, 5))->isOk());
        EXPECT_FALSE(runTask(source->updateWatchlistSymbolSequence(text, 5, 1))->isOk());
        // One check after all six calls: a failure alone would not show whether the id was refused
        // locally or by the server, but an empty capture does.
        EXPECT_TRUE(server().captured().isEmpty());
    }
}

TEST_F(WatchlistRemoteTest, ListDropsDeletedAndIncompleteRecordsAndReportsMessages) {
    // Two of the seven records survive. Ids 2, 3 and 4 are marked deleted as "yes", "1" and the
    // number 1, id 5 has an empty name, and the sixth has no id. "no" on the last record means not
    // deleted, and its id is given as text.
    QJsonArray records;
    records.append(QJsonObject{{"id", 1}, {"name", " All "}});
    records.append(QJsonObject{{"id", 2}, {"name", "A"}, {"is_deleted", "yes"}});
    records.append(QJsonObject{{"id", 3}, {"name", "B"}, {"is_deleted", "1"}});
    records.append(QJsonObject{{"id", 4}, {"name", "C"}, {"is_deleted", 1}});
    records.append(QJsonObject{{"id", 5}, {"name", ""}});
    records.append(QJsonObject{{"name", "no id"}});
    records.append(QJsonObject{{"id", "6"}, {"name", "Swing"}, {"is_deleted", "no"}});
    const QString path = QStringLiteral("/api/v1/users/me/watchlists");
    server().script("GET", path, SandboxReply::ok(QJsonObject{{"records", records}}), 1);
    const auto lists = runTask(source->getWatchlists());
    ASSERT_TRUE(lists->isOk());
    ASSERT_EQ(lists->value().size(), 2);
    // The numeric id 1 becomes the text "1" and " All " loses its blanks.
    EXPECT_EQ(lists->value()[0], (Watchlist{QStringLiteral("1"), QStringLiteral("All"), false}));
    EXPECT_EQ(lists->value()[1].id, QStringLiteral("6"));
    // Only the first request is looked at; it pins the page size of 100 that the paging tests
    // below count on.
    EXPECT_EQ(server().captured(path).first().query.toString(), QStringLiteral("pageNumber=1&pageSize=100"));

    struct MessageCase {
        SandboxReply reply;
        QString message;
    };
    // The message is searched for at the top level, trimmed, and then inside "error". A "success"
    // that is the text "true" with no data ends in the fallback sentence, a non-object answer
    // names the type it got, and a success with an id but no name is told apart as created yet
    // unreadable.
    const MessageCase cases[] = {
        {SandboxReply::json(QJsonObject{{"success", false}, {"message", "  Nope  "}}, 400), QStringLiteral("Nope")},
        {SandboxReply::json(QJsonObject{{"success", false}, {"error", QJsonObject{{"message", "Inner"}}}}, 400),
         QStringLiteral("Inner")},
        {SandboxReply::json(QJsonObject{{"success", "true"}}), QStringLiteral("Failed to create watchlist.")},
        {SandboxReply::json(QJsonArray{1}), QStringLiteral("API must return a JSON object (got array).")},
        {SandboxReply::ok(QJsonObject{{"id", 9}}), QStringLiteral("Watchlist created but response is invalid.")},
    };
    for (const MessageCase& c : cases) {
        server().script("POST", path, c.reply, 1);
        EXPECT_EQ(runTask(source->createWatchlist(QStringLiteral("x")))->failure().message(), c.message);
    }
}

TEST_F(WatchlistRemoteTest, SymbolPagesSortFallBackAndStop) {
    const QString path = QStringLiteral("/api/v1/users/me/watchlists/7/symbols");
    // Page 1: 100 records without paging fields; page 2: three, one without a sequence.
    server().addRoute("GET", "/api/v1/users/me/watchlists/{id}/symbols", [](const SandboxRequest& request) {
        const int page = request.query.queryItemValue("pageNumber").toInt();
        QJsonArray records;
        if (page == 1) {
            // Sequences run down from 100 to 1 while the names count up, so P1_99 with sequence 1
            // must come first once the page is sorted.
            for (int i = 0; i < 100; ++i)
                records.append(QJsonObject{
                    {"symbol", QStringLiteral("P1_%1").arg(i)}, {"symbol_id", 1000 + i}, {"sequence", 100 - i}});
        } else {
            records.append(QJsonObject{{"symbol", "LATE"}, {"symbol_id", 1}});
            records.append(QJsonObject{{"symbol", "B"}, {"symbol_id", 3}, {"sequence", 2}});
            records.append(QJsonObject{{"symbol", "A"}, {"symbol_id", 2}, {"sequence", 2}});
        }
        return SandboxReply::ok(records);
    });
    auto rows = runTask(source->listWatchlistSymbols(QStringLiteral("7")));
    ASSERT_TRUE(rows->isOk());
    ASSERT_EQ(rows->value().size(), 103);
    EXPECT_EQ(rows->value()[0].symbol, QStringLiteral("P1_99"));
    // Sorting stays within a page: A and B have sequence 2, yet follow all of page 1, whose
    // sequences reach 100. Between the two equal sequences A wins, although the server sent B
    // first.
    EXPECT_EQ(rows->value()[100].symbol, QStringLiteral("A"));
    EXPECT_EQ(rows->value()[101].symbol, QStringLiteral("B"));
    EXPECT_EQ(rows->value()[102].symbol, QStringLiteral("LATE"));
    // LATE arrived first on its page but has no sequence, so it goes last and gets its place in
    // the finished list: 103, not the 101 of its arrival.
    EXPECT_EQ(rows->value()[102].sequence, 103);
    // A full page of 100 calls for another request, and the short page of 3 ends the reading.
    EXPECT_EQ(server().captured(path).size(), 2);

    QJsonArray full;
    for (int i = 0; i < 100; ++i)
        full.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i)}});
    server().clearCaptured();
    // An explicit hasNextPage of false ends the reading even though the page is full, which saves
    // the request that the count alone would have caused.
    server().script("GET", path, SandboxReply::ok(QJsonObject{{"records", full}, {"hasNextPage", false}}), 1);
    EXPECT_EQ(runTask(source->listWatchlistSymbols(QStringLiteral("7")))->value().size(), 100);
    EXPECT_EQ(server().captured(path).size(), 1);

    // At the bound of 20 pages: a last page that says no more is the whole list; one that says
    // more follows fails the read saying how many were read.
    struct AtBound {
        const char* name;
        bool lastSaysMore;
    };
    for (const AtBound& c : {AtBound{"whole at the bound", false}, AtBound{"more past the bound", true}}) {
        SCOPED_TRACE(c.name);
        // Both scripts and captures are emptied so that each round begins its count of 20 requests
        // from zero.
        server().clearScripts();
        server().clearCaptured();
        // Nineteen pages promise more, and the script after this one answers the twentieth: 20
        // pages of 100 rows make the 2000 in both expectations.
        server().script("GET", path, SandboxReply::ok(QJsonObject{{"records", full}, {"hasNextPage", true}}), 19);
        server().script("GET", path, SandboxReply::ok(QJsonObject{{"records", full}, {"hasNextPage", c.lastSaysMore}}));
        const auto read = runTask(source->listWatchlistSymbols(QStringLiteral("7")));
        if (c.lastSaysMore)
            EXPECT_EQ(read->failure().message(),
                      QStringLiteral("The list holds more than 2000 symbols; only those could be read."));
        else
            EXPECT_EQ(read->value().size(), 2000);
        EXPECT_EQ(server().captured(path).size(), 20) << "page 21 is never asked for";
    }

    server().clearScripts();
    server().clearCaptured();
    // Page 1 succeeds and announces two pages, then page 2 fails without a message. The 100 rows
    // already read are not handed out as a shorter list, because a caller could not tell that from
    // a complete one.
    server().script("GET", path, SandboxReply::ok(QJsonObject{{"records", full}, {"totalPageCount", "2"}}), 1);
    server().script("GET", path, SandboxReply::json(QJsonObject{{"success", false}}, 500), 1);
    EXPECT_EQ(runTask(source->listWatchlistSymbols(QStringLiteral("7")))->failure().message(),
              QStringLiteral("Failed to fetch watchlist symbols."))
        << "a failing page fails the list";
}

// Puts the real repository over a remote source on the sandbox and a local source on disk, so a
// test can look at the server, the box and the table separately.
class WatchlistLocalTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        // One path and one secure storage are shared by the box, the database and any helper a
        // test opens later, so that all of them work on the same directory with the same stored
        // secrets.
        path = std::make_shared<HivePath>(dir.path());
        secure = std::make_shared<MemorySecureStorage>();
        box = std::make_unique<HiveStorage>(path, secure);
        ASSERT_TRUE(runTask(box->init(true, false))->isOk());
        database = std::make_unique<DatabaseHelper>(path, secure, false);
        ASSERT_TRUE(runTask(database->open())->isOk());
        // The table's rows are loaded before any test calls getMwKvSync, which returns its value
        // directly and has no way to wait for a load.
        runTask(database->ensureMwKvLoaded());
        remote = std::make_unique<WatchlistRemoteDataSourceImpl>(layer().apiType(), layer().api());
        local = std::make_unique<WatchlistItemsLocalDataSourceImpl>(*database, box.get());
        repository = std::make_unique<WatchlistRepositoryImpl>(*remote, *local);
    }
    void TearDown() override {
        // Taken down from the top: the repository was given both sources, and the local source the
        // database and the box, so each object goes before the ones it was built on.
        repository.reset();
        local.reset();
        remote.reset();
        database.reset();
        box.reset();
        RequestLayerFixture::TearDown();
    }
    // The time is fixed and in UTC, so rows written as JSON text and read back compare equal to
    // the ones made here.
    static MarketItem row(const QString& symbol) {
        MarketItem r;
        r.id = symbol + QStringLiteral("_1");
        r.exchange = QStringLiteral("NSE");
        r.symbol = symbol;
        r.lut = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
        return r;
    }

    // Declared first and therefore destroyed last, so the directory is removed only after the
    // members that work inside it.
    QTemporaryDir dir;
    std::shared_ptr<HivePath> path;
    std::shared_ptr<MemorySecureStorage> secure;
    std::unique_ptr<HiveStorage> box;
    std::unique_ptr<DatabaseHelper> database;
    std::unique_ptr<WatchlistRemoteDataSourceImpl> remote;
    std::unique_ptr<WatchlistItemsLocalDataSourceImpl> local;
    std::unique_ptr<WatchlistRepositoryImpl> repository;
};

TEST_F(WatchlistLocalTest, RowsMoveFromTheBoxIntoTheTableAndARefusedDeleteKeepsThem) {
    const QList<MarketItem> rows{row(QStringLiteral("TCS")), row(QStringLiteral("ACC"))};
    // The rows are put into the box alone, under the key the repository uses for list 9, so the
    // read below can find them nowhere else.
    runTask(box->save(QStringLiteral("brakenvale_wl_items_9"), QCborValue(market_item_json::rowsToText(rows))));
    EXPECT_EQ(repository->getWatchlistItems(QStringLiteral("9")).value(), rows);
    // The read has its answer before the copy into the table need be finished, so the table is
    // polled and not checked at once.
    ASSERT_TRUE(
        test::waitUntil([&] { return database->getMwKvSync(QStringLiteral("brakenvale_wl_items_9")).has_value(); }));

    // A delete the server refuses keeps the rows; a confirmed one removes them.
    server().script("DELETE", "/api/v1/users/me/watchlists/9", SandboxReply::error(500, QStringLiteral("Busy")), 1);
    // Deleting a list reports even a worded 500 as CacheFailure, unlike the symbol changes above,
    // where the same reply is a ServerFailure.
    EXPECT_EQ(runTask(repository->deleteWatchlist(QStringLiteral("9")))->failure(),
              Failure(CacheFailure(QStringLiteral("Busy"))));
    EXPECT_EQ(repository->getWatchlistItems(QStringLiteral("9")).value().size(), 2);
    // A success without data is confirmation enough, and only then do the stored rows go.
    server().script("DELETE", "/api/v1/users/me/watchlists/9", SandboxReply::ok(QJsonValue()), 1);
    EXPECT_TRUE(runTask(repository->deleteWatchlist(QStringLiteral("9")))->isOk());
    EXPECT_EQ(database->getMwKvSync(QStringLiteral("brakenvale_wl_items_9")), std::nullopt);

    // A desktop_ id is unknown to the server, yet its rows can be stored locally under a key built
    // the same way.
    ASSERT_TRUE(runTask(repository->saveWatchlistItems(QStringLiteral("desktop_4"), rows))->isOk());
    // A second helper on the same directory has none of the first one's memory, so whatever it
    // returns was read from disk.
    DatabaseHelper reopened(path, secure, false);
    ASSERT_TRUE(runTask(reopened.open())->isOk());
    runTask(reopened.ensureMwKvLoaded());
    EXPECT_EQ(market_item_json::rowsFromText(*reopened.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_4"))),
              rows)
        << "the rows are in the SQLite file";
}

// Against the sandbox: overlapping first calls of a fresh session create one "All" between them,
// and the tabs' create, rename and remove reach the server.
TEST_F(WatchlistLocalTest, OverlappingFirstCallsCreateOnePersonalWatchlistOnTheServerInALoop) {
    MarketWatchPersistence::Session session;
    session.userId = [] { return QStringLiteral("42"); };
    session.loggedIn = [] { return true; };
    MarketWatchPersistence persistence(*database, box.get(), *repository, session);
    PersonalWatchlistSync sync(*repository, persistence, {});
    // Asks the server through the remote source, not through the sync object, so a duplicate "All"
    // that the sync never noticed would still be counted.
    const auto personalLists = [&] {
        int count = 0;
        const QList<Watchlist> lists = runTask(remote->getWatchlists())->value();
        for (const Watchlist& list : lists)
            count += list.name == QLatin1String("All") ? 1 : 0;
        return count;
    };
    // The list made in the first round stays on the server, so later rounds must find it after the
    // reset and not create a second one. Repeating also gives the overlapping calls more chances
    // to interleave differently.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        sync.resetSession();
        server().clearCaptured();
        // Neither add is waited for, and the fetch below starts right behind them, so three
        // callers need the personal list's id before any of them has been run to its end.
        sync.apiAddAllTabSymbol(
            MarketItem{QStringLiteral("r"), QStringLiteral("NSE"), QStringLiteral("RELIANCE"), {}, {}, 5}, 1);
        sync.apiAddAllTabSymbol(
            MarketItem{QStringLiteral("t"), QStringLiteral("NSE"), QStringLiteral("TCS"), {}, {}, 6}, 2);
        auto fetching = sync.fetchPersonalWatchlistSymbols();
        // A QCoro task can be moved but not copied, so the running fetch is handed over here.
        const auto fetched = runTask(std::move(fetching));
        ASSERT_TRUE(fetched && *fetched);
        // Two adds and one fetch make three requests on the symbols path. Waiting for them keeps a
        // late add from spilling into the next round's captures.
        ASSERT_TRUE(test::waitUntil(
            [&] { return server().captured(QStringLiteral("/api/v1/users/me/watchlists/1/symbols")).size() >= 3; }));
        EXPECT_EQ(personalLists(), 1);
        EXPECT_EQ(sync.personalWatchlistId(), QStringLiteral("1"));
    }

    WatchlistBloc tabs(*repository);
    tabs.add(AddWatchlistEvent{});
    // A new tab first shows a temp_ id, which is never sent to the server. The wait lasts until
    // the server's id has replaced it, because the id read next is used to build a request path.
    ASSERT_TRUE(test::waitUntil([&] {
        const WatchlistState& shown = tabs.state();
        return shown.tabsLoaded() && shown.watchlistIds.size() == 1 &&
               !shown.watchlistIds[0].startsWith(QLatin1String("temp_"));
    }));
    const QString id = tabs.state().watchlistIds[0];
    tabs.add(RenameWatchlistEvent{0, QStringLiteral("Swing")});
    // One captured request shows that the rename was sent; the wait after it shows that the server
    // took it. The new list is the last one, behind "All".
    ASSERT_TRUE(test::waitUntil(
        [&] { return server().captured(QStringLiteral("/api/v1/users/me/watchlists/") + id).size() == 1; }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return runTask(remote->getWatchlists())->value().last().name == QLatin1String("Swing"); }));
    tabs.add(RemoveWatchlistEvent{0});
    // One list is left on the server, the personal "All".
    ASSERT_TRUE(test::waitUntil([&] { return runTask(remote->getWatchlists())->value().size() == 1; }));
    ASSERT_TRUE(tabs.state().tabsLoaded());
    // The tabs are empty although the server still holds "All": the personal list is not shown
    // among them.
    EXPECT_EQ(tabs.state().watchlists, QStringList{});
}

} // namespace
} // namespace brakenvale
