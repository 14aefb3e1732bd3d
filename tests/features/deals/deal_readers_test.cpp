// The deal record's two shapes, the held-for label, a deal's orders in their three forms, the
// order duration dialog's texts and the deals book's rules.
#include "features/deals/domain/deal.h"
#include "features/deals/domain/deal_detail.h"
#include "features/deals/domain/deals_book_rules.h"
#include "features/deals/presentation/desktop/deals_book_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/json_text.h"
#include "tests/support/table_columns.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;

namespace {

// Handed to the readers as the current time, so a field that falls back to "now" can be compared
// exactly.
const QDateTime kNow = QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9));

} // namespace

// The profit key is there with a null value, and the record is still read in the API shape.
// Testing the value instead of the key would send such a deal to the legacy defaults.
TEST(DealReader, ChoosesTheShapeByKeyPresenceEvenWhenNull) {
    const Deal api = DealReader::fromJson(jsonObject(R"({"id":7,"net_realized_pnl":null,"quantity":"-5",
        "entry_price":"-101.5","username":"  ","client_username":"c1"})"),
                                          kNow);
    EXPECT_EQ(api.status, QStringLiteral("Closed"));
    // Figures sent as text are parsed and lose their sign: "-5" gives 5 and "-101.5" gives 101.5.
    EXPECT_EQ(api.qty, 5);
    EXPECT_EQ(api.triggerPrice, 101.5);
    // A username of blanks counts as missing, so client_username takes its place.
    EXPECT_EQ(api.userName, QStringLiteral("c1"));
    EXPECT_EQ(api.orderType, QStringLiteral("MARKET"));
    EXPECT_EQ(api.orderDateTime, kNow); // no closing time: now
    EXPECT_EQ(api.orderDuration, QStringLiteral("-"));

    // None of the API keys is present, so the legacy defaults apply: status "Market" and a
    // duration of zero hours and minutes, where the API shape gave "Closed" and "-".
    const Deal legacy =
        DealReader::fromJson(jsonObject(R"({"id":"L1","userName":"u","qty":3,"orderType":"limit"})"), kNow);
    EXPECT_EQ(legacy.status, QStringLiteral("Market"));
    EXPECT_EQ(legacy.orderDuration, QStringLiteral("0 hours 0 minutes"));
    EXPECT_EQ(legacy.orderType, QStringLiteral("LIMIT"));
    EXPECT_TRUE(legacy.side.isEmpty());
}

// The legacy shape takes a field only in its own type, and one bad field must not cost the whole
// page.
TEST(DealReader, LegacyFieldOfTheWrongTypeGivesItsDefaultNotAFailedPage) {
    const Result<DealsPage> page = DealsPageReader::fromApiRoot(
        jsonObject(R"({"data":{"records":[{"id":"1","userName":42,"qty":"5","pl":-20,"lot":"x"},"text",
                  {"id":"2","net_realized_pnl":"-250"}],"totalRecordCount":"57"}})"),
        kNow);
    ASSERT_TRUE(page.isOk());
    // Three entries were sent, but the bare string is not an object and is passed over, which
    // leaves two deals.
    ASSERT_EQ(page.value().deals.size(), 2);
    EXPECT_TRUE(page.value().deals[0].userName.isEmpty());
    // The text "5" is not parsed here, unlike in the API shape, where text figures are read: the
    // next deal's "-250" becomes -250.
    EXPECT_EQ(page.value().deals[0].qty, 0);
    EXPECT_EQ(page.value().deals[0].pl, -20);
    EXPECT_EQ(page.value().deals[1].pl, -250);
    EXPECT_EQ(page.value().totalRecords, 57);
    // Neither page figure was sent, so they take their defaults of 1 and 20.
    EXPECT_EQ(page.value().pageNumber, 1);
    EXPECT_EQ(page.value().pageSize, 20);
    // An array under "data" is a failure of the whole response, not an empty page.
    EXPECT_EQ(DealsPageReader::fromApiRoot(jsonObject(R"({"data":[]})")).failure().message(),
              QStringLiteral("FormatException: Deals response is missing data."));
}

TEST(DealReader, HostilePageFiguresReadAsTheirFallbacks) {
    // Found by the deal readers' fuzz target: a page number past an int was cast.
    struct Case {
        const char* data;
        int pageNumber;
        // The first case is one past the largest int and falls back to 1. The last case holds the
        // two int limits themselves, which fit and are kept as sent, even the negative size. The
        // smallest int is written as a subtraction because 2147483648 is too large for an int
        // literal.
        int pageSize;
    } cases[] = {
        {R"({"records":[],"pageNumber":2147483648,"pageSize":1e300})", 1, 20},
        {R"({"records":[],"pageNumber":-1e300,"pageSize":9223372036854775808})", 1, 20},
        {R"({"records":[],"pageNumber":"9999999999999999999","pageSize":"NaN"})", 1, 20},
        {R"({"records":[],"pageNumber":2147483647,"pageSize":-2147483648})", 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The figures are joined in as raw JSON text, so the parser meets 1e300 or an oversized
        // integer just as a server would send it.
        const QByteArray json = QByteArray(R"({"data":)") + c.data + "}";
        const Result<DealsPage> page = DealsPageReader::fromApiRoot(jsonObject(json.constData()), kNow);
        ASSERT_TRUE(page.isOk());
        EXPECT_EQ(page.value().pageNumber, c.pageNumber);
        EXPECT_EQ(page.value().pageSize, c.pageSize);
    }
}

// The label shows the two largest units and drops the rest: 3690000 ms is 1 hour, 1 minute and 30
// seconds, and reads "1 hour 1 minute". The lower unit is shown even at zero, as in "2 minutes 0
// seconds", and a 1 takes the singular.
TEST(DealReader, DurationLabels) {
    const QDateTime open(QDate(2025, 3, 3), QTime(10, 0, 0));
    // Whole units, truncated; a closing before the opening is "-" however small the gap.
    struct Case {
        qint64 ms;
        const char* label;
    } cases[] = {{0, "0 seconds"},
                 {999, "0 seconds"},
                 {1000, "1 second"},
                 {45000, "45 seconds"},
                 {59999, "59 seconds"},
                 {61000, "1 minute 1 second"},
                 {120000, "2 minutes 0 seconds"},
                 {3600000, "1 hour 0 minutes"},
                 {3690000, "1 hour 1 minute"},
                 {(2 * 3600 + 5 * 60 + 7) * 1000, "2 hours 5 minutes"},
                 {-1, "-"},
                 {-999, "-"},
                 {-1000, "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(DealReader::durationLabel(open, open.addMSecs(c.ms)), QString::fromLatin1(c.label));
    }
    // Without an opening time there is nothing to measure from, so the label is "-" and not a zero
    // duration.
    EXPECT_EQ(DealReader::durationLabel(std::nullopt, open), QStringLiteral("-"));
    // A sent duration wins; "-" is not one.
    EXPECT_EQ(DealReader::fromJson(jsonObject(R"({"opened_at":"2025-03-03T10:00:00","order_duration":"-",
        "duration":"  3h "})"))
                  .orderDuration,
              QStringLiteral("3h"));
}

// Stream figures come as text and must end up in the same Deal fields as a listed deal, so that
// the list can mix both: "12.5" becomes 12.5.
TEST(DealReader, StreamDealReadsAsTheListShape) {
    DealModel m;
    m.id = QStringLiteral("9");
    m.username = QStringLiteral("c2");
    m.quantity = QStringLiteral("4");
    m.netRealizedPnl = QStringLiteral("12.5");
    m.buySell = QStringLiteral("BUY - MARKET");
    const Deal d = DealReader::fromStream(m, kNow);
    EXPECT_EQ(d.id, QStringLiteral("9"));
    EXPECT_EQ(d.userName, QStringLiteral("c2"));
    EXPECT_EQ(d.pl, 12.5);
    EXPECT_EQ(d.buySell, QStringLiteral("BUY - MARKET"));
}

// The sources are tried in order: the orders list if it has entries, then the positions as slices,
// then two legs rebuilt from the deal's own times.
TEST(DealDetailReader, OrdersFromTheListThenSlicesThenRebuiltLegs) {
    const DealDetail listed = DealDetailReader::fromJson(
        jsonObject(R"({"id":"42","orders":[{"id":1,"price":"101.5","filled_quantity":"3","leg":"OPEN"}],
                   "positions":[{"leg":"open"}]})"),
        kNow);
    EXPECT_EQ(listed.id, 42);
    // The position sent beside the order adds nothing, since a filled orders list is enough by
    // itself.
    ASSERT_EQ(listed.orders.size(), 1);
    // The one price sent serves as both the average and the execution price.
    EXPECT_EQ(listed.orders[0].averagePrice, QStringLiteral("101.5"));
    EXPECT_EQ(listed.orders[0].executionPrice, QStringLiteral("101.5"));
    EXPECT_EQ(listed.orders[0].executionQuantity, QStringLiteral("3"));

    const DealDetail sliced = DealDetailReader::fromJson(
        jsonObject(R"({"id":42.5,"orders":[],"entry_price":"100","exit_price":"110","close_order_type":"LIMIT",
                   "close_order_id":9,"positions":[{"leg":"open","exit_price":"120"},{"leg":"partial_close"}]})"),
        kNow);
    // An id has to be a whole number: the text "42" was read above, while 42.5 gives 0.
    EXPECT_EQ(sliced.id, 0);
    ASSERT_EQ(sliced.orders.size(), 2);
    EXPECT_EQ(sliced.orders[0].executionPrice, QStringLiteral("100")); // an opening slice: the entry
    // The closing slice has no exit price of its own and takes the deal's 110. The 120 on the
    // opening slice is ignored, as that slice shows the entry price.
    EXPECT_EQ(sliced.orders[1].executionPrice, QStringLiteral("110"));
    // The closing order's type and id come from the deal's close_order_type and close_order_id.
    EXPECT_EQ(sliced.orders[1].orderType, QStringLiteral("LIMIT"));
    EXPECT_EQ(sliced.orders[1].orderId, 9);
    EXPECT_EQ(sliced.orders[1].fee, QStringLiteral("0"));

    const DealDetail rebuilt = DealDetailReader::fromJson(
        jsonObject(R"({"orders":[],"positions":[],"opened_at":"2025-03-03T09:00:00","closed_at":"2025-03-03T10:00:00",
                   "order_duration":"-","trade_duration":"2h"})"),
        kNow);
    // With both arrays empty, the opening time gives the first leg and the closing time the
    // second.
    ASSERT_EQ(rebuilt.orders.size(), 2);
    EXPECT_EQ(rebuilt.orders[0].leg, QStringLiteral("OPEN_BOOK"));
    EXPECT_EQ(rebuilt.orders[1].leg, QStringLiteral("CLOSED_SLICE"));
    EXPECT_EQ(rebuilt.orders[1].status, QStringLiteral("FILLED"));
    // A "-" in order_duration counts as not sent, so trade_duration is used, although the two
    // times lie only one hour apart.
    EXPECT_EQ(rebuilt.orderDuration, QStringLiteral("2h"));
    // With neither an opening nor a closing time there is nothing to rebuild legs from.
    EXPECT_TRUE(DealDetailReader::fromJson(jsonObject(R"({"id":1})"), kNow).orders.isEmpty());
    // The side is compared as it stands, without trimming, so the leading blank makes this no buy.
    EXPECT_FALSE(DealOrder{.side = QStringLiteral(" buy")}.isBuy());
}

TEST(DealDurationTradeUiMapper, TextsAndValues) {
    DealDetail detail;
    detail.netRealizedPnl = QStringLiteral("250");
    DealOrder close;
    close.leg = QStringLiteral("CLOSED_SLICE");
    close.quantity = QStringLiteral("150000");
    close.executionPrice = QStringLiteral("101.50");
    // Digits are grouped the Indian way, the last three and then pairs, so 150000 reads 1,50,000.
    EXPECT_EQ(DealDurationTradeUiMapper::qtyFromOrder(close), QStringLiteral("1,50,000"));
    EXPECT_EQ(DealDurationTradeUiMapper::qtyValueFromOrder(close), 150000);
    EXPECT_EQ(DealDurationTradeUiMapper::priceFromOrder(close), QStringLiteral("101.5"));
    // A closing order without a profit of its own shows the deal's; once netPnl is set below, the
    // order's own figure wins.
    EXPECT_EQ(DealDurationTradeUiMapper::pnlFromOrder(detail, close), QStringLiteral("250"));
    close.netPnl = QStringLiteral("-1500");
    EXPECT_EQ(DealDurationTradeUiMapper::pnlFromOrder(detail, close), QStringLiteral("-1,500"));
    DealOrder open;
    open.quantity = QStringLiteral("abc");
    // Text that is not a number is shown as it came, while its value for calculation is 0.
    EXPECT_EQ(DealDurationTradeUiMapper::qtyFromOrder(open), QStringLiteral("abc"));
    EXPECT_EQ(DealDurationTradeUiMapper::qtyValueFromOrder(open), 0);
    // This order has no closing leg, so it has no profit to show, even though the deal carries
    // 250.
    EXPECT_FALSE(DealDurationTradeUiMapper::pnlFromOrder(detail, open));
}

TEST(DealsBookRules, OrderTypesTotalsAndKeptStreamDeals) {
    // Spellings with blanks, underscores or lower case become the API's codes, "SLM" joins "SL",
    // and "All" turns into an empty text. A type without a rule of its own is upper-cased with a
    // dash for the blank: "gtt x" gives "GTT-X".
    struct TypeCase {
        const char* in;
        const char* out;
    } types[] = {{"Stop Loss", "SL"},  {"sl_l", "SL-L"}, {"All", ""},
                 {"market", "MARKET"}, {"SLM", "SL"},    {"gtt x", "GTT-X"}};
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DealsBookRules::apiOrderType(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
    // 100 deals with no server total: a next page; 99: none.
    EXPECT_TRUE(DealsBookRules::pageTotals(100, 100, 1, 100, 0, 1).hasNextPage);
    EXPECT_FALSE(DealsBookRules::pageTotals(99, 99, 1, 100, 0, 1).hasNextPage);
    EXPECT_EQ(DealsBookRules::pageTotals(100, 100, 1, 100, 250, 1), (DealsTotals{250, true}));
    // A page of 40 where 100 were asked for is the last one, so the count of 40 outweighs the
    // server's 250.
    EXPECT_EQ(DealsBookRules::pageTotals(40, 40, 1, 100, 250, 1).totalRecords, 40);

    const QDateTime at = QDateTime(QDate(2025, 3, 3), QTime(9, 0));
    Deal a, b, c;
    a.id = QStringLiteral("a");
    b.id = QStringLiteral("b");
    c.id = QStringLiteral("c");
    const QList<Deal> kept = DealsBookRules::keepUnseenStreamDeals({b, c}, {a, b});
    // Deal a is missing from the first list and goes on top; b is in both and appears once, so 2 +
    // 2 deals give 3.
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].id, QStringLiteral("a"));
    EXPECT_EQ(kept[1].id, QStringLiteral("b"));
}

TEST(DealsBookColumns, ColumnSetsByRoleAndTheirTexts) {
    // A client sees neither the user columns nor those about the device and its address.
    EXPECT_EQ(test::columnIdsOf(dealsBookColumns({.client = true}).columns()),
              (QStringList{"exchange", "symbol", "orderDateTime", "buySell", "qty", "lot", "orderType", "pl",
                           "triggerPrice", "brokerage", "executionDateTime", "rPrice", "orderDuration"}));
    EXPECT_EQ(test::columnIdsOf(dealsBookColumns({.showLocation = true}).columns()),
              (QStringList{"userName", "pUser", "exchange", "symbol", "orderDateTime", "buySell", "qty", "lot",
                           "orderType", "pl", "triggerPrice", "brokerage", "executionDateTime", "rPrice",
                           "orderDuration", "deviceId", "device", "city", "ipAddress"}));
    // Without showLocation the staff set differs from the one above in a single column, the city.
    const TableColumnDescriptions<Deal> staff = dealsBookColumns({});
    EXPECT_EQ(test::columnIdsOf(staff.columns()),
              (QStringList{"userName", "pUser", "exchange", "symbol", "orderDateTime", "buySell", "qty", "lot",
                           "orderType", "pl", "triggerPrice", "brokerage", "executionDateTime", "rPrice",
                           "orderDuration", "deviceId", "device", "ipAddress"}));
    EXPECT_EQ(test::columnIdsOf(staff.exportColumns()), test::columnIdsOf(staff.columns()));
    Deal d;
    d.symbol = "GOLD";
    d.symbolTitle = "Gold Mini";
    d.buySell = "sell";
    d.qty = 1234.5;
    d.pl = -250;
    d.lot = 3;
    // The id must name one of the staff columns, because the result of find is used without a
    // check.
    const auto text = [&](const char* id) { return staff.exportText(d, staff.find(id)->column); };
    // Quantity and profit are written with two decimals and no grouping, the lot without decimals.
    EXPECT_EQ(text("qty"), QStringLiteral("1234.50"));
    EXPECT_EQ(text("pl"), QStringLiteral("-250.00"));
    EXPECT_EQ(text("lot"), QStringLiteral("3"));
    // The title is preferred to the symbol's code in the text, whereas sorting, tested below, goes
    // by the code.
    EXPECT_EQ(text("symbol"), QStringLiteral("Gold Mini"));
    EXPECT_EQ(text("buySell"), QStringLiteral("SELL"));
    EXPECT_EQ(text("executionDateTime"), QStringLiteral("-"));
    EXPECT_EQ(text("deviceId"), QStringLiteral("-"));
    test::expectExportShowsTheCells(staff, std::vector<Deal>{d});
    // On the 12-hour clock the hour after midnight is 12 AM, and noon is 12 PM.
    EXPECT_EQ(DealsBookRules::dateTimeText(QDateTime(QDate(2025, 3, 3), QTime(0, 30, 0))),
              QStringLiteral("03/03/2025 | 12:30:00 AM"));
    EXPECT_EQ(DealsBookRules::dateTimeText(QDateTime(QDate(2025, 3, 3), QTime(12, 0, 0))),
              QStringLiteral("03/03/2025 | 12:00:00 PM"));
}

// The table's order by a column, through the model over the description's sort keys: numbers
// and the order time by value, texts by what they show (the side upper-cased), the symbol by
// its code, the execution time nowhere.
TEST(DealsBookColumns, TheTableSortsByTheColumnsValue) {
    using Key = std::variant<double, QString>;
    // The multipliers and remainders scatter the values and make many ties. Codes repeat every 5
    // rows and titles every 4, so sorting by the title instead of the code would give another
    // order.
    std::vector<Deal> rows;
    for (int i = 0; i < 60; ++i) {
        Deal d;
        d.id = QString::number(i);
        d.symbol = QStringLiteral("S%1").arg((i * 7) % 5);
        d.symbolTitle = QStringLiteral("T%1").arg((i * 3) % 4);
        // Mixed case is deliberate for the test: as raw text "SELL" sorts before "buy", but
        // upper-cased "BUY" comes before "SELL".
        d.buySell = i % 3 ? "buy" : "SELL";
        d.pl = double((i * 11) % 13) - 6;
        d.orderDateTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64((i * 5) % 7) * 1000, Qt::UTC);
        // The execution times differ from the order times by 60 down to 1 seconds, so a table that
        // did sort by them would move rows.
        d.executionDateTime = d.orderDateTime.addSecs(60 - i);
        rows.push_back(d);
    }
    const TableColumnDescriptions<Deal> entries = dealsBookColumns({});
    // Each column is paired with the key its order must follow. The constant key for the execution
    // time makes all rows equal, so sorting by that column must change nothing. Milliseconds of
    // this size fit a double exactly.
    const std::vector<std::pair<QString, std::function<Key(const Deal&)>>> columns{
        {"pl", [](const Deal& d) { return Key(d.pl); }},
        {"symbol", [](const Deal& d) { return Key(d.symbol); }},
        {"buySell", [](const Deal& d) { return Key(d.buySell.toUpper()); }},
        {"orderDateTime", [](const Deal& d) { return Key(double(d.orderDateTime.toMSecsSinceEpoch())); }},
        {"executionDateTime", [](const Deal&) { return Key(0.0); }},
    };
    for (const auto& [column, keyOf] : columns)
        test::expectTableOrderByColumn<Deal, Key>(entries, rows, column, keyOf);
}
