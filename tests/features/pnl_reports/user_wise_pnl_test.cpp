// User-wise P&L: the reader and its paging rules, the first range on a fake clock (Wednesday,
// Monday, Sunday), the live MTM with net, equity and free margin following it, and the footer
// and export texts.
#include "core/utils/decimal_amount.h"
#include "features/pnl_reports/domain/user_wise_pnl.h"
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_columns.h"
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_view.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"
#include "tests/support/table_columns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Builds a reply with the given number of rows. The paging keys under test come in through extra,
// and "{}" leaves them all out. The records are inserted last, so they would replace any in extra.
QJsonObject uwReply(int rows, const char* extra) {
    QJsonObject data = jsonObject(extra);
    QJsonArray records;
    for (int i = 0; i < rows; ++i)
        records.append(QJsonObject{{"profile_id", i}});
    data.insert("records", records);
    return QJsonObject{{"success", true}, {"data", data}};
}

TEST(UserWisePnlRecords, ReaderAndPagingRules) {
    // The row has no user name, which yields the "Deleted User" text, and its released figure
    // comes under the key "release_pl". The view test below uses "released_pl", so the reader must
    // accept both.
    const UserWiseProfitAndLossReport row =
        UserWiseProfitAndLossReport::fromApiJson(jsonObject(R"({"profile_id":42,"release_pl":7.5})"));
    EXPECT_EQ(row.id, "42");
    EXPECT_EQ(row.userName, "Deleted User");
    EXPECT_DOUBLE_EQ(row.releasedPL, 7.5);

    using Rules = UserWiseProfitAndLossRules;
    // Two pages of 100 cover 200 of 250 records, so another follows; the third page, with its 50,
    // completes the total.
    EXPECT_TRUE(Rules::readReply(uwReply(100, R"({"pageNumber":2,"totalRecordCount":250})")).value().hasNextPage);
    EXPECT_FALSE(Rules::readReply(uwReply(50, R"({"pageNumber":3,"totalRecordCount":250})")).value().hasNextPage);
    EXPECT_TRUE(Rules::readReply(uwReply(100, "{}")).value().hasNextPage) << "no flag, no total: a full page";
    // One row short of a full page of 100 is enough to end the paging when the server gives
    // neither a flag nor a total.
    EXPECT_FALSE(Rules::readReply(uwReply(99, "{}")).value().hasNextPage);
    // The text "0" is read as false, and the server's flag outweighs the guess from a full page.
    EXPECT_FALSE(Rules::readReply(uwReply(100, R"({"hasNextPage":"0"})")).value().hasNextPage);
    // An array in place of the data object is an empty report, not a failure.
    const Result<UserWiseProfitAndLossPage> empty = Rules::readReply(jsonObject(R"({"success":true,"data":[]})"));
    ASSERT_TRUE(empty.isOk());
    EXPECT_EQ(empty.value().totalRecordCount, 0);
    EXPECT_FALSE(empty.value().hasNextPage);
    EXPECT_EQ(Rules::readReply(jsonObject(R"({"success":false})")).failure().message(),
              "Failed to fetch user wise profit and loss report.");

    // Monday of the week: a Wednesday and a Monday of the same week, and a Sunday six days on.
    EXPECT_EQ(Rules::mondayOf(QDate(2026, 12, 16)), QDate(2026, 12, 14));
    EXPECT_EQ(Rules::mondayOf(QDate(2026, 12, 14)), QDate(2026, 12, 14));
    // Sunday closes the week that began on the 14th; it does not open the next one.
    EXPECT_EQ(Rules::mondayOf(QDate(2026, 12, 20)), QDate(2026, 12, 14));
}

// The parameter is a copy owned by the coroutine, so callers can pass a local page.
QCoro::Task<Result<UserWiseProfitAndLossPage>> uwPage(UserWiseProfitAndLossPage page) {
    co_return Result<UserWiseProfitAndLossPage>(std::move(page));
}

// A row's figures made of others add them as the row shows them, to the paisa: NET P/L is
// REL.PL + MTM - BRK, the equity the credit and that net, the free margin the equity less the
// used margin.
TEST(UserWisePnlRecords, ARowsSumsAddItsFiguresAsShown) {
    // The book is empty and the rows have no open positions, so the row's own mtm goes into the
    // sums.
    const PositionQuoteBook book;
    // Each figure is rounded to the paisa before it is added: 0.005 counts as 0.01, so -1 + 0.01 =
    // -0.99 and the equity is 1000 - 0.99 = 999.01. Brokerage is taken off by its size whatever
    // its sign: -0.01 reduces 0.01 to 0.00, and 12.5 reduces 120 to 107.50.
    const struct {
        const char* name;
        double released, mtm, brokerage, credit, used;
        const char* net;
        const char* equity;
        const char* free;
    } cases[] = {
        // -1 + 0.005 alone would read -1.00 beside an equity of 999.01.
        {"a loss less half a paisa of MTM", -1, 0.005, 0, 1000, 0, "-0.99", "999.01", "999.01"},
        {"half a paisa of MTM less a paisa of brokerage", 0, 0.005, -0.01, 500, 100.5, "0.00", "500.00", "399.50"},
        {"whole paise", 100, 20, 12.5, 1234.4, 50, "107.50", "1341.90", "1291.90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserWiseProfitAndLossReport row;
        row.releasedPL = c.released;
        row.mtm = c.mtm;
        row.brokerage = c.brokerage;
        row.credit = c.credit;
        row.usedMargin = c.used;
        const UserWiseFigures f = UserWiseProfitAndLossRules::figures(row, book, false);
        // The sums are compared as the text a reader sees, which also avoids comparing doubles
        // exactly.
        EXPECT_EQ(realToFixed(f.netPL), QString::fromLatin1(c.net));
        EXPECT_EQ(realToFixed(f.equity), QString::fromLatin1(c.equity));
        EXPECT_EQ(realToFixed(f.freeMargin), QString::fromLatin1(c.free));
    }
}

// The view loads on a fixed Sunday, then one quote arrives. The test follows it from the book
// through the listeners into the cells, the export text and the footer.
TEST(UserWisePnlView, TheFirstRangeAndTheLiveFigures) {
    std::unique_ptr<QWidget> window = makeWindow();
    // The callbacks below hold this book by reference, so a quote inserted later is seen by the
    // view without replacing any service.
    PositionQuoteBook book;
    std::vector<std::function<void()>> listeners;
    UserWisePnlServices services;
    services.today = [] { return QDate(2026, 12, 20); }; // a Sunday
    services.common.role = [] { return QStringLiteral("master"); };
    services.common.quotes = [&book] { return book; };
    services.common.live.hold = [](const QStringList&) {};
    services.common.live.release = [](const QStringList&) {};
    // The callbacks are kept so the test can announce a market change itself. The context object
    // is ignored, so nothing drops them when the view goes, and they must not be called after
    // that.
    services.common.live.onMarketChange = [&listeners](QObject*, std::function<void()> f) { listeners.push_back(f); };
    // A symbol without a quote gets a default stamp; the last member is set to true here for one
    // that has a quote.
    services.common.live.quoteOf = [&book](const QString& symbol) {
        const std::optional<PositionQuote> q = book.quoteForSymbol(symbol);
        return q ? ReportQuoteStamp{q->bid, q->ask, q->last, q->spreadPct, q->spreadActive, true} : ReportQuoteStamp{};
    };
    std::vector<std::pair<UserWisePnlQuery, int>> asked;
    services.load = [&asked](UserWisePnlQuery query, int page) {
        asked.emplace_back(query, page);
        UserWiseProfitAndLossPage reply;
        // The server's mtm of 99 and net_pnl of 5 disagree with what the position yields, so the
        // checks can tell a priced figure from a copied one.
        UserWiseProfitAndLossReport live = UserWiseProfitAndLossReport::fromApiJson(
            jsonObject(R"({"profile_id":1,"username":"cl1","mtm":99,"released_pl":100,"brk":-12.5,"credit":1234.4,
                       "used_margin":50,"net_pnl":5,"open_positions":[{"symbol":"GOLD","side":"BUY","quantity":2,
                       "entry_price":100}]})"));
        // This row has no open positions, so its mtm of 10 stands and no quote moves it.
        UserWiseProfitAndLossReport still = UserWiseProfitAndLossReport::fromApiJson(
            jsonObject(R"({"profile_id":2,"username":"cl2","mtm":10,"released_pl":0,"brk":0,"credit":0})"));
        reply.records = {live, still};
        reply.totalRecordCount = 2;
        return uwPage(reply);
    };
    auto* view = new UserWisePnlView(services, window.get());
    view->resize(1600, 500);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 2 && !view->loadStatus().loading; }));
    ASSERT_FALSE(asked.empty());
    // With no choice made, the range runs from the Monday of the current week to today, and no
    // user narrows the request.
    EXPECT_EQ(asked[0].first.from, "2026-12-14") << "the Monday six days before a Sunday";
    EXPECT_EQ(asked[0].first.to, "2026-12-20");
    EXPECT_EQ(asked[0].first.profileId, std::nullopt);

    ViewDataTableModel& model = view->table()->model();
    // Looks a cell up by record key and column id, so sorting or moving columns does not matter.
    // An unknown id gives a null string, which makes the comparison fail instead of reading a
    // wrong cell.
    const auto cellOf = [&](const QString& key, const QString& column) {
        for (int c = 0; c < model.columns().size(); ++c)
            if (model.columns()[c].id == column)
                return model.data(model.index(model.displayRowOfKey(key), c)).toString();
        return QString();
    };
    // Every cell is read once at the old prices before the spy exists, so these first reads leave
    // no trace in what it records.
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c));
    // No quote: the position's own unrealised P&L (0), never the server's MTM of 99.
    EXPECT_EQ(cellOf("1", "mtm"), "0.00");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Order matters from here: the quote goes into the book, then the listeners are told, and then
    // the pending changes are flushed so that the signals and texts can be checked at once.
    book.quotes.insert("GOLD", PositionQuote{.bid = 110, .ask = 110, .last = 110});
    for (const auto& f : listeners)
        f();
    model.flushPendingChanges();
    EXPECT_EQ(view->liveRepaints(), 1);
    // Each signal carries its top left and bottom right index, so all the columns in between are
    // walked. One outside the live ids would mean that a price change repaints cells it cannot
    // affect.
    for (const auto& args : changed)
        for (int c = args.at(0).toModelIndex().column(); c <= args.at(1).toModelIndex().column(); ++c)
            EXPECT_TRUE(UserWisePnlView::liveColumnIds().contains(model.columns()[c].id))
                << model.columns()[c].id.toStdString();
    // (110 - 100) * 2 = 20 for the bought position.
    EXPECT_EQ(cellOf("1", "mtm"), "20.00");
    // 100 + 20 - 12.5; equity 1234.4 + 107.5; free margin less 50.
    // The export writes what the cells show, priced at the same quotes.
    const TableColumnDescriptions<UserWiseProfitAndLossReport> columns =
        userWisePnlColumns({.figures = [&book](const UserWiseProfitAndLossReport& r) {
            // Uses the same rule and the same book as the view, so any difference in the texts
            // would come from the columns.
            return UserWiseProfitAndLossRules::figures(r, book, false);
        }});
    const auto exported = [&](const char* id) {
        // The display row of the key is used as the index into shownRows, so that list has to be
        // in display order.
        return columns.exportText(view->shownRows()[model.displayRowOfKey("1")],
                                  columns.find(QString::fromLatin1(id))->column);
    };
    EXPECT_EQ(exported("netPL"), "107.50");
    EXPECT_EQ(exported("freeMargin"), "1291.90");
    // The credit of 1234.4 is shown without decimals, although the sums above use it in full.
    EXPECT_EQ(exported("credit"), "1234");
    EXPECT_EQ(exported("netPL"), cellOf("1", "netPL")) << "the screen's text";
    EXPECT_EQ(exported("createdBy"), "-") << "a blank creator";
    // The columns built here by default must be the ones the view shows for this role; otherwise
    // the export checks would be about another table.
    EXPECT_EQ(test::columnIdsOf(columns.columns()), test::columnIdsOf(model.columns()));
    view->flushFigures();
    // The row's -12.5 is totalled by its size, so the footer shows no sign.
    EXPECT_EQ(view->totals().value("brokerage"), "12.50");
    EXPECT_EQ(view->totals().value("credit"), "1234");
    EXPECT_EQ(view->totals().value("mtm"), "30.00") << "20 live and 10 of the row without positions";
    // Ends the view while the book and the request list that its callbacks refer to are still
    // alive.
    delete view;
}

// Two pages of two rows of a report of four; the second page comes when `gate` is renamed.
QCoro::Task<Result<UserWiseProfitAndLossPage>> uwHeldPage(int page, QObject* gate) {
    // Page 1 answers at once. A later page is suspended until the gate's name changes, which lets
    // the test look at the footer while half of the report is loaded.
    if (page > 1)
        co_await test::SignalOnce(gate, &QObject::objectNameChanged);
    UserWiseProfitAndLossPage reply;
    // The ids are 11 and 12 on page 1, 21 and 22 on page 2, so no key repeats between the pages.
    // The temporary UTF-8 buffer lives until the end of the whole expression, so jsonObject can
    // read it.
    for (int i = 1; i <= 2; ++i)
        reply.records.append(UserWiseProfitAndLossReport::fromApiJson(jsonObject(
            QStringLiteral(R"({"profile_id":%1,"released_pl":10})").arg(page * 10 + i).toUtf8().constData())));
    reply.totalRecordCount = 4;
    reply.pageNumber = page;
    reply.hasNextPage = page == 1;
    co_return Result<UserWiseProfitAndLossPage>(std::move(reply));
}

TEST(UserWisePnlView, AFooterOverPartOfTheReportSaysItTotalsTheLoadedRows) {
    std::unique_ptr<QWidget> window = makeWindow();
    PositionQuoteBook book;
    // Declared before the view, since a held page waits on this object.
    QObject gate;
    UserWisePnlServices services;
    services.today = [] { return QDate(2026, 12, 20); };
    services.common.role = [] { return QStringLiteral("master"); };
    services.common.quotes = [&book] { return book; };
    services.common.live.hold = [](const QStringList&) {};
    services.common.live.release = [](const QStringList&) {};
    services.common.live.onMarketChange = [](QObject*, std::function<void()>) {};
    services.load = [&gate](UserWisePnlQuery, int page) { return uwHeldPage(page, &gate); };
    auto* view = new UserWisePnlView(services, window.get());
    view->resize(1600, 500);
    view->show();
    // The loading flag is left out of this wait on purpose: the second page may already have been
    // asked for, and it cannot finish before the gate opens.
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 2; }));
    view->flushFigures();
    EXPECT_EQ(view->totals().value("userName"), "Total of 2 loaded") << "4 on the server";
    // 10 + 10 from the two rows that have arrived; the other two are not estimated.
    EXPECT_EQ(view->totals().value("releasedPL"), "20.00");
    auto more = view->loadMore(); // the rows fill no view: the table asks for the next page itself
    // The rename comes after the page has been requested, because a signal sent before anyone
    // waits for it is lost. The name must differ from the current one, or Qt emits nothing.
    gate.setObjectName(QStringLiteral("released"));
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 4 && !view->loadStatus().loading; }));
    view->flushFigures();
    EXPECT_EQ(view->totals().value("userName"), "Total") << "every row the server holds";
    // Four rows at 10 each, once the second page has joined the first.
    EXPECT_EQ(view->totals().value("releasedPL"), "40.00");
    delete view;
}

// The report's columns as its table reads them: each sorts by its value (the brokerage by its
// size, the live figures as priced), and the export writes what the cells show.
TEST(UserWisePnlColumns, EachColumnSortsByItsValueAndExportsItsCell) {
    using Row = UserWiseProfitAndLossReport;
    // The brokerage runs from -3 to 3, so rows such as 0 and 4, with -3 and 3, tie when ordered by
    // size but not by value. The dates lie whole hours apart and repeat every six rows.
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) {
        Row r;
        r.id = QString::number(i);
        r.userName = QStringLiteral("u%1").arg((i * 7) % 5);
        r.brokerage = double((i * 5) % 7) - 3;
        r.credit = double((i * 3) % 4) * 100.4;
        r.createdDate = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 11) % 6) * 3600, Qt::UTC);
        rows.push_back(r);
    }
    // The net is the negated MTM, so the two columns sort in opposite directions; a column that
    // read the wrong figure would be caught.
    const auto mtmOf = [](const Row& r) { return double((r.id.toInt() * 13) % 9) - 4.5; };
    const TableColumnDescriptions<Row> columns = userWisePnlColumns(
        {.figures = [mtmOf](const Row& r) { return UserWiseFigures{.mtm = mtmOf(r), .netPL = -mtmOf(r)}; }});
    using Key = std::variant<double, QString, QDateTime>;
    // std::fabs on the brokerage states the rule for that column: 3 and -3 rank alike, above -1.
    // The other keys keep their sign.
    const std::vector<std::pair<QString, std::function<Key(const Row&)>>> sorts{
        {"userName", [](const Row& r) { return Key(r.userName); }},
        {"brokerage", [](const Row& r) { return Key(std::fabs(r.brokerage)); }},
        {"credit", [](const Row& r) { return Key(r.credit); }},
        {"mtm", [mtmOf](const Row& r) { return Key(mtmOf(r)); }},
        {"netPL", [mtmOf](const Row& r) { return Key(-mtmOf(r)); }},
        {"createdDate", [](const Row& r) { return Key(r.createdDate); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<Row, Key>(columns, rows, column, keyOf);
    // Compares the export with the cells for all thirty rows, including those with negative and
    // zero brokerage.
    test::expectExportShowsTheCells(columns, rows);
}

} // namespace
