// Trade logs: the lenient record reader, the three renderings of a figure, the local filters,
// and the page over the sandbox's record of a modified order.
#include "features/audit_reports/presentation/desktop/trade_logs_page.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "features/audit_reports/data/trade_logs_data_source.h"
#include "features/audit_reports/presentation/desktop/trade_logs_columns.h"
#include "sandbox/trading_engine.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <variant>

namespace brakenvale {
namespace {

TEST(TradeLogRecords, ReadsLeniently) {
    // The values mix JSON kinds: ids as number, text and fraction, a quantity with a separator, a
    // flag held as text, and a bare 3 among the change objects. One call to the reader has to get
    // through all of them without refusing the record.
    const QJsonObject record{
        {"id", 9},
        {"order_id", "77"},
        {"client_profile_id", 7.9},
        {"before", QJsonObject{{"order_type", "LIMIT"}, {"quantity", "1,000"}, {"price", 100}}},
        {"after",
         QJsonObject{{"order_type", " slm "}, {"quantity", 10}, {"price", "105.5"}, {"converted_to_market", "true"}}},
        {"changes", QJsonArray{QJsonObject{{"field", "price"}, {"from", 100}, {"to", 105.5}}, 3,
                               QJsonObject{{"field", "status"}, {"from", "PENDING"}}}}};
    const TradeLog log = TradeLog::fromApiRecord(record);
    // The number 9 becomes text, the text "77" becomes a whole number, and 7.9 is cut to 7 rather
    // than rounded to 8.
    EXPECT_EQ(log.id, QStringLiteral("9"));
    EXPECT_EQ(log.orderId, 77);
    EXPECT_EQ(log.clientProfileId, 7);
    // The raw " slm " is trimmed and matched whatever its case. The log's own type follows "after"
    // (SL-M) and not "before" (Limit) when both name one.
    EXPECT_EQ(log.orderType, QStringLiteral("SL-M"));
    EXPECT_EQ(log.before.orderType, QStringLiteral("Limit"));
    EXPECT_EQ(log.oldQty, 0.0); // a thousands separator does not read
    EXPECT_EQ(log.qty, 10.0);
    EXPECT_EQ(log.price, 105.5);
    // The flag has to be a JSON boolean; the text "true" leaves it false, although numbers held as
    // text are read.
    EXPECT_FALSE(log.after.convertedToMarket);
    // Three entries went in and the bare 3 is skipped, so indexes 0 and 1 below are the price and
    // the status change.
    ASSERT_EQ(log.changes.size(), 2);
    // Change values are kept as text whatever their JSON kind, and a missing "to" stays nullopt
    // rather than turning into an empty text.
    EXPECT_EQ(log.changes[0].from, std::optional<QString>("100"));
    EXPECT_EQ(log.changes[0].to, std::optional<QString>("105.5"));
    EXPECT_EQ(log.changes[1].to, std::nullopt);
    // An unlisted type keeps its blanks and case; only "before" naming it is enough.
    EXPECT_EQ(trade_logs::formatOrderType(QJsonValue(QStringLiteral(" Iceberg "))), QStringLiteral(" Iceberg "));
    EXPECT_EQ(TradeLog::fromApiRecord(QJsonObject{{"before", QJsonObject{{"order_type", "LIMIT"}}}}).orderType,
              QStringLiteral("Limit"));

    // Wraps the fields under "data" as the API root does. The result is an optional, so the arrows
    // below count on the page having been read.
    const auto page = [](QJsonObject data) { return TradeLogPage::fromApiRoot(QJsonObject{{"data", data}}); };
    // A page size of 0 counts as not given and falls back to 20.
    EXPECT_EQ(page({{"pageSize", 0}})->pageSize, 20);
    EXPECT_EQ(page({{"pageNumber", "3"}})->pageNumber, 3);
    // As with the record's flag, a text is not taken for a boolean, while the page number above
    // does accept "3".
    EXPECT_FALSE(page({{"hasNextPage", "true"}})->hasNextPage);
    // An array where the data object belongs yields no page at all, not a page of defaults.
    EXPECT_FALSE(TradeLogPage::fromApiRoot(QJsonObject{{"data", QJsonArray{}}}));
}

TEST(TradeLogRecords, AFigureInTheTableTheExportsAndTheDialog) {
    struct Case {
        double value;
        const char* export_;
        const char* dialog;
    };
    // The export pads to two decimals and the dialog keeps at least one, so 10 reads "10.00" in
    // the first and "10.0" in the second.
    for (const Case& c : {Case{12.5, "12.50", "12.5"}, Case{10, "10.00", "10.0"}}) {
        EXPECT_EQ(reportNumberText(c.value), QLatin1String(c.export_));
        EXPECT_EQ(trade_logs::detailsNumber(c.value), QLatin1String(c.dialog));
    }
    // The table shows two decimals only for a fraction: 12.5 gives "12.50", but 10 stays "10".
    EXPECT_EQ(numberCellText(12.5, std::nullopt), QStringLiteral("12.50"));
    EXPECT_EQ(numberCellText(10, std::nullopt), QStringLiteral("10"));
}

// The report's columns as its table reads them: the user, exchange, symbol, new quantity and
// price and the time sort by value, the others keep the order; the export writes what the
// cells show, without "VIEW", which opens its row.
TEST(TradeLogsColumns, TheSortedColumnsOrderByValueAndTheExportShowsTheCells) {
    std::vector<TradeLog> rows;
    // Each multiplier shares no factor with its modulus, so the fields run through all their
    // values out of order and repeat within 30 rows: 5 users, 4 symbols, quantities from -3 to 3,
    // 9 prices and 6 minutes. The sorts therefore meet ties as well as negative values. For i = 3
    // the price is (39 % 9) * 1.25 = 3.75.
    for (int i = 0; i < 30; ++i) {
        TradeLog r;
        r.id = QString::number(i);
        r.clientUsername = QStringLiteral("u%1").arg((i * 7) % 5);
        r.symbol = QStringLiteral("S%1").arg((i * 3) % 4);
        r.qty = double((i * 5) % 7) - 3;
        r.oldQty = double((i * 11) % 3);
        r.price = double((i * 13) % 9) * 1.25;
        r.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 17) % 6) * 60, Qt::UTC);
        rows.push_back(r);
    }
    std::vector<QString> opened;
    const TableColumnDescriptions<TradeLog> columns =
        tradeLogsColumns(true, [&opened](const TradeLog& r) { opened.push_back(r.id); });
    using Key = std::variant<int, double, QString>;
    // Pairs a column id with the key its order must follow. The constant 0 for "oldQty" makes all
    // rows tie, which is how a column that leaves the order alone is expressed. The time goes in
    // as a double, which holds present-day milliseconds exactly.
    const std::vector<std::pair<QString, std::function<Key(const TradeLog&)>>> sorts{
        {"userName", [](const TradeLog& r) { return Key(r.clientUsername); }},
        {"symbol", [](const TradeLog& r) { return Key(r.symbol); }},
        {"qty", [](const TradeLog& r) { return Key(r.qty); }},
        {"price", [](const TradeLog& r) { return Key(r.price); }},
        {"updateTime", [](const TradeLog& r) { return Key(double(r.timestamp.toMSecsSinceEpoch())); }},
        {"oldQty", [](const TradeLog&) { return Key(0); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<TradeLog, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(columns.screenOnlyIds(), QStringList{"view"});
    EXPECT_FALSE(tradeLogsColumns(false).find("userName")) << "a client's own logs";
    // Row 3 has the id "3", so the check below shows that the cell hands the callback its own row.
    columns.cell(rows[3], columns.find("view")->column).onTap();
    EXPECT_EQ(opened, std::vector<QString>{"3"});
}

TEST(TradeLogRecords, LocalFiltersAndUserChoices) {
    const auto log = [](const char* user, const char* exchange, const char* symbol) {
        TradeLog t;
        t.clientUsername = QLatin1String(user);
        t.exchange = QLatin1String(exchange);
        t.symbol = QLatin1String(symbol);
        return t;
    };
    struct Case {
        TradeLog record;
        const char* user;
        const char* exchange;
        const char* symbol;
        bool kept;
    };
    // An empty choice and "All" both mean no filter. Users are compared without outer blanks or
    // case (" b " meets "B"), and exchange and symbol ignore case too, so "nse" meets "NSE" and
    // "gold" meets "GOLD".
    const Case cases[] = {
        {log("b", "NSE", "NIFTY"), "All", "All", "", true}, {log(" b ", "NSE", "NIFTY"), "B", "", "", true},
        {log("a", "NSE", "NIFTY"), "b", "", "", false},     {log("a", "nse", "NIFTY"), "", "NSE", "", true},
        {log("a", "", "NIFTY"), "", "MCX", "", true}, // a blank exchange always matches
        {log("a", "MCX", "GOLD"), "", "NSE", "", false},    {log("a", "MCX", "gold"), "", "", "GOLD", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            trade_logs::matches(c.record, QLatin1String(c.user), QLatin1String(c.exchange), QLatin1String(c.symbol)),
            c.kept);
    // Names are trimmed, listed once and sorted. Blank ones are dropped, and so is a user called
    // "All", since that word already stands for no filter.
    EXPECT_EQ(trade_logs::usersOf(
                  {log("b", "", ""), log(" a ", "", ""), log("All", "", ""), log("", "", ""), log("b", "", "")}),
              (QStringList{"a", "b"}));
}

class TradeLogsPageTest : public test::RequestLayerFixture {};

TEST_F(TradeLogsPageTest, AModifiedOrderIsListedWithItsBeforeAndAfter) {
    signIn();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_TRUE(engine);
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.type = sandbox::EngineOrderType::limit;
    order.quantity = 100; // a lot
    order.price = 1;
    // The order is placed and modified on the engine itself, not through the request layer. The
    // page below is expected to hold one row, so the placing adds none and the modification adds
    // one.
    const sandbox::EngineResult placed = engine->place(order);
    ASSERT_TRUE(placed.ok() && placed.order);
    // Quantity and price both differ from the placed order, which is what gives the record its two
    // changes.
    ASSERT_TRUE(engine->modify(placed.order->id, {.quantity = 300, .price = 2}).ok());

    // Declared before the view because the services carry a bare pointer to its exporter; locals
    // are destroyed in reverse order, so the exporter outlives the view.
    test::ScriptedTableExports exports;
    AuditPageServices services;
    services.api = &layer().apiType();
    services.endpoints = &layer().api();
    services.tradeLogs = std::make_shared<TradeLogRemoteDataSource>(layer().apiType(), layer().api(),
                                                                    TradeLogRemoteDataSource::ExchangeIdLookup());
    services.role = QStringLiteral("admin");
    services.exporter = &exports.exporter;
    TradeLogsReportView view(services);
    // The view loads by itself after construction, and rows() may still be null then, hence the
    // test for it before size() is called.
    ASSERT_TRUE(test::waitUntil([&] { return view.rows() && view.rows()->size() == 1; }));
    const TradeLog& row = view.shownRows()[0];
    EXPECT_EQ(row.clientUsername, QStringLiteral("client"));
    EXPECT_EQ(row.oldQty, 100.0);
    EXPECT_EQ(row.qty, 300.0);
    EXPECT_EQ(row.oldPrice, 1.0);
    EXPECT_EQ(row.price, 2.0);
    EXPECT_EQ(row.changes.size(), 2);
    const TableColumnDescriptions<TradeLog> columns = tradeLogsColumns(true);
    EXPECT_EQ(columns.exportText(row, columns.find("qty")->column), QStringLiteral("300")) << "a whole quantity bare";
    // The file reads as the table: its titled columns but the row's link, each cell as shown.
    exports.saveDialog.answer = exports.dir.filePath(QStringLiteral("logs.xlsx"));
    ASSERT_EQ(test::runTask(view.exportReport(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    const test::SavedSheet sheet = test::readSavedSheet(exports.dir.filePath(QStringLiteral("logs.xlsx")));
    QStringList titles;
    // Titles are collected from the table's own model in its order, so a renamed or moved column
    // is followed here without an edit.
    for (const ViewTableColumn& c : view.table()->model().columns())
        if (c.id != u"view")
            titles << c.label;
    // The header is searched for by its titles instead of at a fixed row, and the records follow
    // directly beneath it.
    const int header = sheet.findRow(titles);
    ASSERT_GE(header, 0) << sheet.rows.value(1).join(u'|').toStdString();
    EXPECT_EQ(sheet.rows.value(header).size(), titles.size());
    // The model still has the "view" column that titles leaves out, so the same column sits one
    // index further on in the model. The + 1 is right only while "view" stands ahead of "O.U.
    // Type".
    EXPECT_EQ(sheet.rows.value(header + 1).value(int(titles.indexOf(QStringLiteral("O.U. Type")))),
              view.table()->model().cellAt(0, int(titles.indexOf(QStringLiteral("O.U. Type"))) + 1).displayText());
    EXPECT_EQ(sheet.rows.value(header + 1).value(int(titles.indexOf(QStringLiteral("QTY")))),
              columns.exportText(row, columns.find("qty")->column))
        << "the file writes the description's text";
    // The last captured request is the one examined. The view was given no dates or page size, so
    // these are its defaults: from today, 20 to a page.
    const QUrlQuery asked = server().captured(QStringLiteral("/api/v1/admin/trade-logs")).last().query;
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("date_from")), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("20"));
}

} // namespace
} // namespace brakenvale
