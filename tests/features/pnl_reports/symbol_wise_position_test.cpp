// The symbol-wise position report: its reader's keys and defaults, the W.B.A. rule, the local
// name filters, the live figures of a row with and without open positions, and the screen that
// fetches nothing before "View" and opens a row's positions only with a symbol id.
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_columns.h"
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_view.h"
#include "features/positions/domain/open_position_dialog_opener.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/table_columns.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Takes the JSON as text so that each case below reads as one row of the server's reply.
SymbolWisePositionReport swpRead(const char* json) {
    return SymbolWisePositionReport::fromNetSummaryJson(jsonObject(json));
}

// Each line gives the reader one gap or one odd value and checks the field that has to make up for
// it.
TEST(SymbolWisePositionRecords, TheReaderFillsItsDefaults) {
    // Without a symbol the title stands in, and without either a dash does.
    EXPECT_EQ(swpRead(R"({"exchange":"NSE"})").symbol, "-");
    EXPECT_EQ(swpRead(R"({"symbol_title":"GOLD 05DEC"})").symbol, "GOLD 05DEC");
    // A zero m2m_amt counts as not given, so pnl supplies the figure.
    EXPECT_DOUBLE_EQ(swpRead(R"({"m2m_amt":0,"pnl":125})").m2mAmount, 125);
    // A zero wba_price is worked out as the average price plus brokerage over net quantity: 100 +
    // 20 / -4 = 95 for a short and 100 + 20 / 4 = 105 for a long. The sign of the quantity must
    // stay in the division.
    EXPECT_DOUBLE_EQ(swpRead(R"({"wba_price":0,"avg_price":100,"brk":20,"net_qty":-4})").wbaPrice, 95);
    EXPECT_DOUBLE_EQ(swpRead(R"({"wba_price":0,"avg_price":100,"brk":20,"net_qty":4})").wbaPrice, 105);
    // With no net quantity there is nothing to divide by, so the average price is used as it is.
    EXPECT_DOUBLE_EQ(swpRead(R"({"avg_price":100,"brk":20,"net_qty":0})").wbaPrice, 100);
    // Only a JSON boolean turns this on; the text "true" does not.
    EXPECT_FALSE(swpRead(R"({"can_drill":"true"})").canDrill);
    EXPECT_TRUE(swpRead(R"({"can_drill":true})").canDrill);
    const SymbolWisePositionReport keyed =
        swpRead(R"({"profile_id":7,"symbol_id":"57","exchange":"MCX","symbol":"GOLD"})");
    // The id joins profile, symbol id, exchange and symbol, and accepts ids sent as numbers or as
    // text. Parts that are absent are left out, so an empty object has just the symbol's dash. The
    // table finds its rows by this key.
    EXPECT_EQ(keyed.id, "7|57|MCX|GOLD");
    EXPECT_EQ(swpRead(R"({})").id, "-");
    EXPECT_EQ(
        SymbolWisePositionRemoteDataSource::readReply(QJsonDocument::fromJson(R"({"success":true,"data":[]})").object())
            .value()
            .size(),
        0)
        << "a reply without a data object is an empty report, not a failure";
    // The refusal carries no message, so the data source's own one is expected.
    const Result<QList<SymbolWisePositionReport>> refused =
        SymbolWisePositionRemoteDataSource::readReply(QJsonDocument::fromJson(R"({"success":false})").object());
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), "Failed to fetch symbol wise position report.");
}

TEST(SymbolWisePositionRecords, NamesAreMatchedOnlyWhereNoIdNarrowedTheRequest) {
    // The exchange occurs in both cases, and "Gold" appears only as a title, so a match that
    // respected case or looked at the symbol alone would return fewer rows.
    const QList<SymbolWisePositionReport> rows{swpRead(R"({"exchange":"NSE","symbol":"NIFTY"})"),
                                               swpRead(R"({"exchange":"mcx","symbol":"X","symbol_title":"Gold"})"),
                                               swpRead(R"({"exchange":"MCX","symbol":"SILVER"})")};
    using Rules = SymbolWisePositionRules;
    EXPECT_EQ(Rules::filtered(rows, "MCX", std::nullopt, "", std::nullopt).size(), 2);
    // Id 3 matches nothing in these rows, yet all three stay, the NSE one included: once an id is
    // given the name is not compared at all.
    EXPECT_EQ(Rules::filtered(rows, "MCX", 3, "", std::nullopt).size(), 3) << "the id narrowed the request";
    EXPECT_EQ(Rules::filtered(rows, "", std::nullopt, "GOLD", std::nullopt).size(), 1) << "the title, any case";
    EXPECT_EQ(Rules::filtered(rows, "", std::nullopt, "GOLD", 9).size(), 3);
}

TEST(SymbolWisePositionRecords, LiveFiguresOfRowsWithAndWithoutOpenPositions) {
    PositionQuoteBook book;
    // Bid and ask differ by one, so the results show which side of the quote was used.
    book.quotes.insert("GOLD", PositionQuote{.bid = 110, .ask = 111, .last = 110});
    // The server's cmp of 104 and m2m of 8 are deliberately unlike the live figures, so a fallback
    // to them would be noticed.
    SymbolWisePositionReport row = swpRead(R"({"exchange":"MCX","symbol":"GOLD","net_qty":2,"avg_price":100,
                                                "cmp":104,"m2m_amt":8,"our_percent":25})");
    SymbolWisePositionFigures f = SymbolWisePositionRules::figures(row, book, false);
    EXPECT_DOUBLE_EQ(f.cmp, 110) << "a long marks at the bid";
    // (110 - 100) * 2 = 20, and 25 percent of that with the sign turned gives our figure of -5.
    EXPECT_DOUBLE_EQ(f.m2m, 20);
    EXPECT_DOUBLE_EQ(f.ourM2m, -5);
    row.netQty = -2; // a short marks at the ask
    f = SymbolWisePositionRules::figures(row, book, false);
    // (111 - 100) * -2 = -22, so a price above the entry is a loss for the short.
    EXPECT_DOUBLE_EQ(f.m2m, -22);
    EXPECT_DOUBLE_EQ(f.cmp, 111);
    // A bought leg of 3 at 100, with its own share of 50 percent against the row's 25.
    ProfitAndLossOpenPosition leg;
    leg.symbol = "GOLD";
    leg.side = "BUY";
    leg.quantity = 3;
    leg.entryPrice = 100;
    leg.pnlSharingPct = 50;
    row.openPositions = {leg};
    // With legs present they decide the result, not the row's net quantity of -2: (110 - 100) * 3
    // = 30. The leg's 50 percent gives -15, where the row's 25 would have given -7.5.
    f = SymbolWisePositionRules::figures(row, book, false);
    EXPECT_DOUBLE_EQ(f.m2m, 30) << "the open positions priced live";
    EXPECT_DOUBLE_EQ(f.ourM2m, -15) << "the leg's own share";
    // GOLD is both the row's symbol and its leg's but is listed once. The blanks around NIFTY are
    // trimmed, and a title that differs from the symbol is added as a name of its own.
    EXPECT_EQ(
        SymbolWisePositionRules::collectSymbols({row, swpRead(R"({"symbol":" NIFTY ","symbol_title":"Nifty 50"})")}),
        (QStringList{"GOLD", "NIFTY", "Nifty 50"}));
}

// Stands in for the position dialog and records what it was asked to open, so no dialog appears
// during the test.
class SwpFakePositions final : public OpenPositionDialogOpener {
public:
    void open(QWidget*, const QString& exchange, const QString& symbol, qint64 symbolId,
              std::optional<qint64>) override {
        // The strings come in as references, so the record stores copies that last beyond the
        // call. The parent widget and the last argument are not kept.
        calls.push_back({exchange, symbol, symbolId});
    }
    struct Call {
        QString exchange, symbol;
        qint64 symbolId;
    };
    std::vector<Call> calls;
};

// Wraps prepared rows as a finished load; the parameter is by value so the coroutine holds its own
// list.
QCoro::Task<Result<QList<SymbolWisePositionReport>>> swpReply(QList<SymbolWisePositionReport> rows) {
    co_return Result<QList<SymbolWisePositionReport>>(std::move(rows));
}

TEST(SymbolWisePositionView, NothingIsFetchedBeforeViewAndOnlyARowWithASymbolIdOpens) {
    std::unique_ptr<QWidget> window = makeWindow();
    // The view's services point at this object and at the exporter below, so both must outlive the
    // view. That is why the view is deleted explicitly at the end.
    SwpFakePositions positions;
    ScriptedTableExports exports;
    std::vector<SymbolWisePositionQuery> asked;
    SymbolWisePositionServices services;
    services.positions = &positions;
    services.common.role = [] { return QStringLiteral("master"); };
    services.common.exporter = &exports.exporter;
    // The two rows differ in the point under test: GOLD has a symbol id and NIFTY has none.
    const QList<SymbolWisePositionReport> rows{
        swpRead(R"({"exchange":"MCX","symbol":"GOLD","symbol_id":5,"net_qty":2,"brk":-4})"),
        swpRead(R"({"exchange":"NSE","symbol":"NIFTY","net_qty":1,"brk":-6})")};
    services.load = [&asked, rows](SymbolWisePositionQuery q) {
        asked.push_back(q);
        return swpReply(rows);
    };
    auto* view = new SymbolWisePositionView(services, window.get());
    view->show();
    // A load started by a timer or a queued call would have time to show up here, which gives the
    // empty list below its meaning.
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_TRUE(asked.empty()) << "nothing before View";
    EXPECT_EQ(view->table()->model().rowCount(), 0);
    // The titles are there before any data, OUR % last among them.
    EXPECT_EQ(test::columnTitles(view->table()->model()),
              (QStringList{"EXCH", "SYMBOL", "N.QTY", "N.QTY%", "LOTS", "LOTS %", "A PRICE", "BRK", "W.B.A.PRICE",
                           "CMP", "M2M", "OUR %"}));
    // This runs the same task as the View action to its end, so the rows can be read straight
    // away.
    ASSERT_TRUE(runTask(view->view()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], SymbolWisePositionQuery{}) << "no exchange and no symbol: the whole report";
    ViewDataTableModel& model = view->table()->model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(view->recordCount(), 2);
    int qty = -1;
    for (int c = 0; c < model.columns().size(); ++c)
        if (model.columns()[c].id == u"netQty")
            qty = c;
    // NIFTY is tapped first, while the list of calls is still empty, so the check that follows can
    // be about this tap alone. Its key has no symbol id part, unlike GOLD's "5|MCX|GOLD".
    model.cellAt(model.displayRowOfKey("NSE|NIFTY"), qty).onTap();
    EXPECT_TRUE(positions.calls.empty()) << "no symbol id: nothing opens";
    model.cellAt(model.displayRowOfKey("5|MCX|GOLD"), qty).onTap();
    ASSERT_EQ(positions.calls.size(), 1u);
    EXPECT_EQ(positions.calls[0].symbol, "GOLD");
    EXPECT_EQ(positions.calls[0].symbolId, 5);
    view->flushFigures();
    // -4 and -6 add up to -10. The total keeps the sign and shows two decimals.
    EXPECT_EQ(view->totals().value("brokerage"), "-10.00");

    // The export reads as the table: its columns in its order, each cell as it shows it (the
    // brokerage's sign kept).
    exports.saveDialog.answer = exports.dir.filePath("swp.xlsx");
    // The save dialog's answer has to be set before the export runs, since the export takes its
    // file name from there.
    ASSERT_EQ(runTask(view->exportReport(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    const SavedSheet sheet = readSavedSheet(exports.dir.filePath("swp.xlsx"));
    const QStringList titles = test::columnTitles(model);
    // The header is looked up by its titles, so the test does not depend on how many lines the
    // sheet has above it.
    const int header = sheet.findRow(titles);
    ASSERT_GE(header, 0) << titles.join(u'|').toStdString();
    EXPECT_EQ(sheet.rows[header].size(), titles.size());
    // Found by its EXCH and SYMBOL texts, so the order of the exported rows does not matter.
    const int gold = sheet.findRow({"MCX", "GOLD"});
    ASSERT_GE(gold, 0);
    EXPECT_EQ(sheet.rows[gold].value(sheet.column(header, "BRK")), "-4");
    EXPECT_DOUBLE_EQ(sheet.rows[gold].value(sheet.column(header, "M2M")).toDouble(),
                     model.cellAt(model.displayRowOfKey("5|MCX|GOLD"), int(titles.indexOf("M2M")))
                         .displayText()
                         .remove(u',')
                         .toDouble())
        << "a live column as shown";
    // With true as the first argument the ourM2m column is left out: eleven ids here against the
    // twelve titles above.
    EXPECT_EQ(test::columnIdsOf(symbolWisePositionColumns(true).columns()),
              (QStringList{"exchange", "symbol", "netQty", "netMs", "lots", "netLotPct", "netAvgPrice", "brokerage",
                           "wbaPrice", "cmp", "m2m"}));
    delete view;
}

// The report's columns as its table reads them: each sorts by its value (the live figures as
// priced), the export writes what the cells show, and N.QTY opens its row's positions.
TEST(SymbolWisePositionColumns, EachColumnSortsByItsValueExportsItsCellAndOpensItsRow) {
    using Row = SymbolWisePositionReport;
    std::vector<Row> rows;
    // Quantities run from -3 to 3 and brokerages from 0 down to -3.5, with many repeats, so signs,
    // ties and whole as well as half values all occur.
    for (int i = 0; i < 30; ++i) {
        Row r;
        r.id = QString::number(i);
        r.exchange = i % 2 ? "MCX" : "NSE";
        r.symbol = QStringLiteral("S%1").arg((i * 7) % 5);
        r.netQty = double((i * 5) % 7) - 3;
        r.brokerage = -double((i * 3) % 4) - 0.5 * (i % 2);
        rows.push_back(r);
    }
    // A figure that depends on the id alone, so the column and the expected sort key get the same
    // value for a row. It is not stored in the row, which shows that the column asks the callback.
    const auto m2mOf = [](const Row& r) { return double((r.id.toInt() * 13) % 9) - 4.25; };
    std::vector<QString> opened;
    const TableColumnDescriptions<Row> columns = symbolWisePositionColumns(
        false, {.figures = [m2mOf](const Row& r) { return SymbolWisePositionFigures{.m2m = m2mOf(r)}; },
                .openPositions = [&opened](const Row& r) { opened.push_back(r.id); }});
    using Key = std::variant<double, QString>;
    // The brokerage is ordered by its signed value here, so -3.5 comes before -2 in ascending
    // order.
    const std::vector<std::pair<QString, std::function<Key(const Row&)>>> sorts{
        {"exchange", [](const Row& r) { return Key(r.exchange); }},
        {"symbol", [](const Row& r) { return Key(r.symbolLabel()); }},
        {"netQty", [](const Row& r) { return Key(r.netQty); }},
        {"brokerage", [](const Row& r) { return Key(r.brokerage); }},
        {"m2m", [m2mOf](const Row& r) { return Key(m2mOf(r)); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<Row, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    const auto text = [&](const Row& r, const char* id) {
        return columns.exportText(r, columns.find(QString::fromLatin1(id))->column);
    };
    // Row 2 has -(6 % 4) = -2, and row 1 has -3 - 0.5 = -3.5. The net quantity keeps two decimals
    // even when whole, as row 0's -3.00 shows.
    EXPECT_EQ(text(rows[2], "brokerage"), "-2") << "a whole value bare, its sign kept";
    EXPECT_EQ(text(rows[1], "brokerage"), "-3.50");
    EXPECT_EQ(text(rows[0], "netQty"), "-3.00");
    columns.cell(rows[4], columns.find("netQty")->column).onTap();
    EXPECT_EQ(opened, std::vector<QString>{"4"});
    // The column's id and its title differ, so lookups by id need "ourM2m".
    EXPECT_EQ(columns.find("ourM2m")->column.label, "OUR %");
}

} // namespace
