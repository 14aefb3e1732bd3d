/*
 * Checks how server records become watchlist rows and how pages of them are requested, shared and
 * joined. The first tests feed JSON straight to the parsing functions with a fixed time. The later
 * ones drive a page table against an in-memory server that logs each request before answering, so
 * both the rows and the exact requests can be compared. That server is captured by address in the
 * source it hands out, so it has to be declared before the table and outlive it.
 */
#include "core/utils/date_formatter.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/zone_for_test.h"

#include <QCoroSignal>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace brakenvale {
namespace {

// Passed in as the current time, so the row's time stamp can be compared exactly instead of
// against a moving clock.
const QDateTime kPagesNow = QDateTime(QDate(2026, 3, 1), QTime(10, 0));

TEST(MarketRowsPages, RowsFromAdminSymbols) {
    const MarketItem byId = marketItemFromAdminSymbol(
        jsonObject(R"({"id":981,"symbol":" RELIANCE ","exchange_name":"NSE"})"), 5, kPagesNow);
    EXPECT_EQ(byId.id, QStringLiteral("adm_981"));
    EXPECT_EQ(byId.symbol, QStringLiteral("RELIANCE"));
    EXPECT_EQ(byId.lut, kPagesNow);
    // Without an id, the row's id is joined from exchange, symbol id and sequence, here NSE, 123
    // and 5. In the next case exchange and symbol id are missing, so the symbol and the fallback
    // sequence 5 make RELIANCE_5.
    EXPECT_EQ(marketItemFromAdminSymbol(
                  jsonObject(R"({"symbol":"X","exchange_name":"NSE","symbol_id":123,"sequence":5})"), 0, kPagesNow)
                  .id,
              QStringLiteral("NSE_123_5"));
    EXPECT_EQ(marketItemFromAdminSymbol(jsonObject(R"({"symbol":"RELIANCE"})"), 5, kPagesNow).id,
              QStringLiteral("RELIANCE_5"));
    // An empty "id" falls back to the built id, not to the other id keys.
    EXPECT_EQ(
        marketItemFromAdminSymbol(jsonObject(R"({"id":"","watchlist_symbol_id":4,"symbol":"A"})"), 2, kPagesNow).id,
        QStringLiteral("A_2"));
    // A text that reads as a number is taken as the sequence; one that does not, such as "seven",
    // leaves the fallback passed by the caller, here 1.
    EXPECT_EQ(marketItemFromAdminSymbol(jsonObject(R"({"sequence":"7"})"), 1, kPagesNow).sequence, 7);
    EXPECT_EQ(marketItemFromAdminSymbol(jsonObject(R"({"sequence":"seven"})"), 1, kPagesNow).sequence, 1);
    // A fractional number is cut, not rounded: 12.9 gives 12.
    EXPECT_EQ(marketItemFromAdminSymbol(jsonObject(R"({"symbol_id":12.9})"), 1, kPagesNow).symbolId, 12);
    // An unreadable symbol id stays absent instead of becoming 0, and the built id then uses the
    // symbol.
    const MarketItem noId =
        marketItemFromAdminSymbol(jsonObject(R"({"symbol_id":"abc","symbol":"GOLD"})"), 3, kPagesNow);
    EXPECT_EQ(noId.symbolId, std::nullopt);
    EXPECT_EQ(noId.id, QStringLiteral("GOLD_3"));
    struct LotCase {
        const char* json;
        qint64 lot;
    };
    // Text and number are read by different rules. The text "-5" is kept as -5 while the number -5
    // becomes 0; the number 2.5 is cut to 2 while the text "2.5" is no whole number and gives 0.
    for (const LotCase& c : {LotCase{R"({"lot_size":"-5"})", -5}, LotCase{R"({"lot_size":-5})", 0},
                             LotCase{R"({"lotSize":2.5})", 2}, LotCase{R"({"lot_size":"2.5"})", 0}}) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(marketItemFromAdminSymbol(jsonObject(c.json), 0, kPagesNow).lotSize, c.lot);
    }
    // Only a JSON boolean switches the spread on; the text "true" leaves it off.
    EXPECT_FALSE(marketItemFromAdminSymbol(jsonObject(R"({"spread_is_active":"true"})"), 0, kPagesNow).spreadIsActive);
    EXPECT_TRUE(
        marketItemFromAdminSymbol(jsonObject(R"({"spreadIsActive":true,"is_banned":true})"), 0, kPagesNow).banned);
}

// A symbol's expiry is a calendar day: the server's midnight-UTC stamp reads as the same day
// whether the desk is west of UTC, on it, or far east of it.
TEST(MarketRowsPages, AnExpiryReadsTheSameDayInEveryZone) {
    // Midnight UTC on 31 January is still the afternoon of the 30th in Los Angeles, so a plain
    // conversion to local time would show the day before. Kiritimati, 14 hours ahead, covers the
    // other side.
    for (const char* zone : {"UTC", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        const test::ZoneForTest inZone{QByteArray(zone)};
        for (const char* text : {"2027-01-31T00:00:00Z", "2027-01-31T00:00:00.000Z", "2027-01-31"}) {
            SCOPED_TRACE(std::string(zone) + " " + text);
            QJsonObject record = jsonObject(R"({"id":1,"symbol":"GOLD","exchange_name":"MCX"})");
            record.insert(QStringLiteral("expiry_date"), QString::fromLatin1(text));
            const MarketItem row = marketItemFromAdminSymbol(record, 0, kPagesNow);
            ASSERT_TRUE(row.expiry.has_value());
            EXPECT_EQ(row.expiry->toLocalTime().date(), QDate(2027, 1, 31));
            EXPECT_EQ(DateFormatter::formatToShortDate(*row.expiry), QStringLiteral("31/01/27"));
        }
    }
}

TEST(MarketRowsPages, PageReplies) {
    const QJsonObject body = jsonObject(
        R"({"success":true,"data":{"records":[{"symbol":"B","status":"CLOSED"},{"symbol":"C"},3,{"symbol":"A","status":"open"}]}})");
    // Fallback sequences start at (page - 1) * 100, so page 3 starts at 200. B is closed and the
    // bare 3 is no record; both are skipped, which leaves C with 200 and A with 201. The status
    // "open" in small letters counts as open.
    const Result<MarketRowsPage> page3 = marketItemsPageFromReply(200, body, 3, kPagesNow);
    ASSERT_FALSE(page3.isFailure());
    const QList<MarketItem>& rows3 = page3.value().items;
    ASSERT_EQ(rows3.size(), 2);
    // A closed record uses up no fallback sequence.
    EXPECT_EQ(rows3[0].symbol, QStringLiteral("C"));
    EXPECT_EQ(rows3[0].sequence, 200);
    EXPECT_EQ(rows3[1].sequence, 201);
    EXPECT_EQ(marketItemsPageFromReply(200, jsonObject(R"({"success":false})"), 1, kPagesNow).failure().message(),
              QStringLiteral("Failed to get market items."));
    // The HTTP status is judged before the body: this body reports success, yet status 500 still
    // makes the read fail, with the code in the message.
    EXPECT_EQ(marketItemsPageFromReply(500, body, 1, kPagesNow).failure().message(),
              QStringLiteral("Failed to get market items (500)."));
    // A successful reply whose data is an array instead of an object reads as an empty page, not
    // as a failure.
    EXPECT_TRUE(marketItemsPageFromReply(200, jsonObject(R"({"success":true,"data":[]})"), 1, kPagesNow)
                    .value()
                    .items.isEmpty());

    // What a reply says of the pages after it: its flag, its count of every record (either key,
    // a number or a text), and the records it sent, closed ones too.
    struct MoreCase {
        const char* data;
        std::optional<bool> nextPage;
        std::optional<qint64> total;
        bool moreAfterPage2;
    };
    // Two records of which one is closed, so the count of what the server sent (2) and the rows
    // kept (1) differ in each case below.
    const char* const full = R"("records":[{"symbol":"A","status":"CLOSED"},{"symbol":"B"}])";
    // The flag outranks the count: false ends the list although 900 records are reported. Without
    // a flag the total is held against the pages read, so after page 2 a total of 201 leaves one
    // more row and 200 leaves none. When neither can be read, the two records sent fall short of a
    // full page and end the list.
    for (const MoreCase& c :
         {MoreCase{R"("hasNextPage":false,"totalRecordCount":900)", false, 900, false},
          MoreCase{R"("hasNextPage":true)", true, std::nullopt, true},
          MoreCase{R"("totalRecordCount":201)", std::nullopt, 201, true},
          MoreCase{R"("total_record_count":" 200 ")", std::nullopt, 200, false},
          MoreCase{R"("hasNextPage":"yes","totalRecordCount":{})", std::nullopt, std::nullopt, false}}) {
        SCOPED_TRACE(c.data);
        const QJsonObject reply =
            jsonObject(QStringLiteral(R"({"success":true,"data":{%1,%2}})").arg(full, c.data).toUtf8().constData());
        const Result<MarketRowsPage> page = marketItemsPageFromReply(200, reply, 2, kPagesNow);
        ASSERT_TRUE(page.isOk());
        EXPECT_EQ(page.value().serverCount, 2);
        EXPECT_EQ(page.value().items.size(), 1);
        EXPECT_EQ(page.value().nextPage, c.nextPage);
        EXPECT_EQ(page.value().total, c.total);
        EXPECT_EQ(page.value().hasMoreAfter(2), c.moreAfterPage2);
    }

    // The parts are page, flag and exchange id. An absent flag is written as null, which keeps it
    // apart from true and false, and an absent exchange leaves the last part empty.
    EXPECT_EQ(marketItemsPageKey(std::nullopt, 1, true), QStringLiteral("1|true|"));
    EXPECT_EQ(marketItemsPageKey(std::nullopt, 4, std::nullopt), QStringLiteral("4|null|"));
    EXPECT_EQ(marketItemsPageKey(QStringLiteral("12"), 2, true), QStringLiteral("2|true|12"));
}

// Lets a test decide when held requests are answered: one emission resumes each request waiting at
// that moment. Being a Q_OBJECT class declared in a .cpp file, it needs the moc include at the end
// of the file.
class PagesGate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// A catalogue of pages by (exchange, page); a held source waits for the gate.
struct PagesServer {
    // Keyed by exchange id and page, with an empty id for the list of no particular exchange. A
    // page without an entry is answered as an empty success.
    std::map<std::pair<QString, int>, int> sizes; // rows per page
    QList<QString> requests;
    PagesGate gate;
    bool hold = false;
    QSet<int> failing;

    MarketRowsPageSource source() {
        // The lambda is no coroutine itself; it hands its arguments to serve, whose own frame
        // keeps them across the wait. Only the server object has to stay alive.
        return [this](int page, std::optional<bool> flag, QString exchangeId) -> QCoro::Task<Result<MarketRowsPage>> {
            return serve(page, flag, exchangeId);
        };
    }
    QCoro::Task<Result<MarketRowsPage>> serve(int page, std::optional<bool> flag, QString exchangeId) {
        // Logged before the wait, so a test can count requests while they are still held.
        requests.append(marketItemsPageKey(exchangeId, page, flag));
        if (hold) {
            auto opened = qCoro(&gate, &PagesGate::opened);
            co_await opened;
        }
        if (failing.contains(page))
            co_return Result<MarketRowsPage>(Failure(ServerFailure(QStringLiteral("down"))));
        QList<MarketItem> rows;
        const int count = sizes.count({exchangeId, page}) ? sizes.at({exchangeId, page}) : 0;
        for (int i = 0; i < count; ++i) {
            MarketItem row;
            row.exchange = exchangeId.isEmpty() ? QStringLiteral("NSE") : QStringLiteral("EX") + exchangeId;
            row.symbol = QStringLiteral("S%1_%2").arg(page).arg(i);
            row.id = row.symbol;
            // The id tells which page a row came from: row 39 of page 3 has 3039. Tests use this
            // to see whether a page was taken in or ignored.
            row.symbolId = page * 1000 + i;
            row.sequence = page * 1000 + i;
            rows.append(row);
        }
        // Only the rows are filled in, with no flag or total, so the table has to judge by page
        // size whether more follows.
        co_return Result<MarketRowsPage>(MarketRowsPage{rows});
    }
};

TEST(MarketRowsPages, OverlappingReadsShareOneRequest) {
    PagesServer server;
    server.sizes[{QString(), 1}] = 3;
    server.hold = true;
    MarketRowsPageTable table(server.source());
    std::optional<MarketRowsPageResult> first;
    std::optional<MarketRowsPageResult> second;
    // This lambda is a coroutine and reaches the table through its capture, which lives in the
    // lambda object and not in the coroutine frame. It must therefore stay a named local until the
    // reads have finished; a temporary would leave them with a dangling capture.
    auto readOne = [&table](std::optional<MarketRowsPageResult>* out) -> QCoro::Task<> {
        auto reading = table.fetchDetailed(1, true, std::nullopt);
        *out = co_await reading;
    };
    auto a = readOne(&first);
    auto b = readOne(&second);
    // QCoro tasks start running when called, so both reads have already reached the table here.
    // The second joined the first instead of sending its own request.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(table.inFlightCount(), 1);
    server.gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    EXPECT_EQ(first->items.size(), 3);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(table.inFlightCount(), 0);

    // A clear, then a newer read of the key: the older read's completion leaves the newer one.
    auto older = readOne(&first);
    // Clearing forgets the read under way, so the next read of the same key sends a new request:
    // one from the first part and two here make three. The older one still completes later and
    // must not remove the newer one's entry.
    table.clear();
    auto newer = readOne(&second);
    EXPECT_EQ(server.requests.size(), 3);
    server.gate.open(); // both complete
    ASSERT_TRUE(test::waitUntil([&] { return table.inFlightCount() == 0; }));
}

TEST(MarketRowsPages, PaginatedReadsAndDefaults) {
    PagesServer server;
    server.sizes[{QString(), 1}] = 100;
    server.sizes[{QString(), 2}] = 120; // counts as full
    server.sizes[{QString(), 3}] = 40;
    // Page 4 is requested along with page 3, before page 3 is known to be short. Its 100 rows must
    // still be dropped, or the list would have a gap in it.
    server.sizes[{QString(), 4}] = 100; // after a short page: ignored
    MarketRowsPageTable table(server.source());
    const QSet<QString> deleted{market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("S1_0"))};
    const std::optional<MarketRowsRead> read =
        test::runTask(table.fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, deleted));
    ASSERT_TRUE(read);
    // Page 2 adds all its 120 rows although 100 already make a full page. The one row taken off is
    // S1_0, whose key is in the deleted set.
    EXPECT_EQ(read->rows.size(), 100 + 120 + 40 - 1);
    EXPECT_TRUE(read->notices.isEmpty());
    // Pages 2 to 5 went out together.
    EXPECT_EQ(server.requests,
              (QList<QString>{QStringLiteral("1|true|"), QStringLiteral("2|true|"), QStringLiteral("3|true|"),
                              QStringLiteral("4|true|"), QStringLiteral("5|true|")}));
    // The deleted row's id still seeds the catalogue ids.
    EXPECT_TRUE(table.catalogueSymbolIds().contains(1000));
    EXPECT_TRUE(table.catalogueSymbolIds().contains(3039));
    EXPECT_FALSE(table.catalogueSymbolIds().contains(4000));

    // Defaults of every exchange: binary exchanges and id 0 are skipped.
    server.requests.clear();
    server.sizes.clear();
    server.sizes[{QString(), 1}] = 2;
    server.sizes[{QStringLiteral("7"), 1}] = 3;
    // The name " Bin-ary " is still recognised as binary, so spaces, hyphen and capitals do not
    // matter. Only exchange 7 is left to be read besides the general list.
    const QList<TradeSetting> exchanges{
        {7, QStringLiteral("MCX")}, {8, QStringLiteral(" Bin-ary ")}, {0, QStringLiteral("NSE")}};
    const std::optional<MarketRowsRead> defaults = test::runTask(table.fetchAllWatchlistDefaults(exchanges, {}));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->rows.size(), 5);
    // The key 1|true| was already read through this table and is requested again, so a finished
    // read is not kept as an answer. The 5 rows are 2 of the general list and 3 of exchange 7.
    EXPECT_EQ(server.requests, (QList<QString>{QStringLiteral("1|true|"), QStringLiteral("1|true|7")}));
}

// A source that says nothing of what follows its pages: at the bound, the page past it tells a
// whole list from a cut one. A cut list keeps the rows read and says how many, naming the exchange.
TEST(MarketRowsPages, AtTheBoundThePagePastItTellsAWholeListFromACutOne) {
    struct Case {
        const char* name;
        int fullPages;
        QString exchangeName;
        QStringList notices;
    };
    const QString cut = QStringLiteral("more than 200 default symbols; only those could be read.");
    for (const Case& c : {Case{"whole at the bound", 2, QString(), {}},
                          Case{"more past the bound", 3, QString(), {QStringLiteral("The list holds ") + cut}},
                          Case{"an exchange's, cut", 3, QStringLiteral("MCX"), {QStringLiteral("MCX has ") + cut}}}) {
        SCOPED_TRACE(c.name);
        PagesServer server;
        // A named exchange is read under id 7 and the general list under none; the name itself
        // only serves the wording of the notice.
        const QString id = c.exchangeName.isEmpty() ? QString() : QStringLiteral("7");
        for (int page = 1; page <= c.fullPages; ++page)
            server.sizes[{id, page}] = 100;
        MarketRowsPageTable table(server.source());
        const std::optional<QString> exchangeId = id.isEmpty() ? std::nullopt : std::optional(id);
        // The ceiling of 2 pages allows 200 rows. Page 3 is read only as evidence: when it holds
        // 100 rows they are not added, but the notice appears; when it is empty the list is whole
        // and no notice is given.
        const std::optional<MarketRowsRead> read =
            test::runTask(table.fetchPaginated(exchangeId, 2, std::nullopt, {}, c.exchangeName));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->rows.size(), 200);
        EXPECT_EQ(read->notices, c.notices);
        EXPECT_EQ(server.requests.size(), 3) << "pages 1 and 2, and the one past the bound";
    }
}

} // namespace
} // namespace brakenvale

#include "market_rows_pages_test.moc"
