// The weekly profit-and-loss report: its reader (counts and amounts as objects or numbers, the
// key falling back to the user name), the reply's failures, the grouping of a user type, and the
// screen: nothing before a type, the client columns, a next page appended, Reset to empty.
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_columns.h"
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_view.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// The figures arrive in mixed JSON types, so these cases pin what each field reads from a number,
// a text or an object, and then which check of a reply answers first.
TEST(WeeklyProfitLossRecords, ReaderRulesAndFailures) {
    // The name's outer blanks are trimmed before it becomes the key. An object splits into its own
    // count and amount (3 and -250), while numbers written as texts, "7" and "-10", read as 7 and
    // -10.
    const WeeklyProfitLossReport byObject = WeeklyProfitLossReport::fromApiRecord(
        jsonObject(R"({"username":" rm1 ","weeks_in_loss":{"count":3,"amount":-250},"weeks_in_profit":2,
                       "weeks_with_us":"7","total_pnl":"-10"})"));
    EXPECT_EQ(byObject.profileId, "rm1") << "no profile id: the user name is the key";
    EXPECT_EQ(byObject.weeksInLoss, 3);
    EXPECT_DOUBLE_EQ(byObject.weeksInLossAmount, -250);
    EXPECT_EQ(byObject.weeksInProfit, 2);
    EXPECT_DOUBLE_EQ(byObject.weeksInProfitAmount, 2) << "a plain number is both the count and the amount";
    EXPECT_EQ(byObject.weeksWithUs, 7);
    EXPECT_DOUBLE_EQ(byObject.totalPnl, -10);

    // The grouping is not simply the type in lower case: "Master" asks for "root_master". The view
    // passes this text on as the first argument of its load service.
    EXPECT_EQ(WeeklyProfitLossRules::groupByForUserType("Master"), "root_master");
    EXPECT_EQ(WeeklyProfitLossRules::groupByForUserType("Client"), "client");

    // Gives an empty text when the reply is read as a success, so a failure that did not come
    // shows up as a mismatch with the expected message.
    const auto failure = [](int status, const char* body) {
        const Result<WeeklyProfitLossPage> r = WeeklyProfitLossRules::readReply(status, jsonObject(body));
        return r.isFailure() ? r.failure().message() : QString();
    };
    // An error status is a failure with its code in the message. Under status 200 the reply's own
    // "message" is used when "success" is false, with a general text without the code when there
    // is none, and a reply without "data" fails even if it says success.
    EXPECT_EQ(failure(503, "{}"), "Failed to fetch weekly profit loss report (503).");
    EXPECT_EQ(failure(200, R"({"success":false,"message":"No"})"), "No");
    EXPECT_EQ(failure(200, R"({"success":false})"), "Failed to fetch weekly profit loss report.");
    EXPECT_EQ(failure(200, R"({"success":true})"), "Weekly profit loss report response is missing data.");
    // The second record is the number 1, not an object, so it is dropped and one row is left. The
    // reply gives no total, and the count then comes from the rows kept, which is 1.
    const Result<WeeklyProfitLossPage> ok = WeeklyProfitLossRules::readReply(
        200, jsonObject(R"({"data":{"records":[{"profile_id":5},1],"hasNextPage":"true"}})"));
    ASSERT_TRUE(ok.isOk()) << "no \"success\" counts as a success";
    EXPECT_EQ(ok.value().records.size(), 1);
    EXPECT_EQ(ok.value().totalRecordCount, 1);
    EXPECT_FALSE(ok.value().hasNextPage) << "only the JSON value true";

    // A count written as a text no integer holds takes its fallback (a fuzz input once cast it).
    const Result<WeeklyProfitLossPage> hostile = WeeklyProfitLossRules::readReply(
        200, jsonObject(R"({"data":{"records":[],"totalRecordCount":"1.11111e+23","pageNumber":"-1e21"}})"));
    // Both numbers lie far outside even a 64-bit integer, and converting such a double to an
    // integer is undefined in C++. The reply still succeeds: the total falls back to 0 and the
    // page number to 1.
    ASSERT_TRUE(hostile.isOk());
    EXPECT_EQ(hostile.value().totalRecordCount, 0);
    EXPECT_EQ(hostile.value().pageNumber, 1);
    // A fraction within range is no reason for the fallback: it is cut, not rounded, so "12.9"
    // gives 12.
    EXPECT_EQ(WeeklyProfitLossRules::readReply(200, jsonObject(R"({"data":{"records":[],"totalRecordCount":"12.9"}})"))
                  .value()
                  .totalRecordCount,
              12);
}

// Takes the page by value so that the coroutine's frame owns its copy, and the local page of the
// calling lambda may end first. Nothing is awaited, so the answer is ready at once.
QCoro::Task<Result<WeeklyProfitLossPage>> weeklyReply(WeeklyProfitLossPage page) {
    co_return Result<WeeklyProfitLossPage>(std::move(page));
}

TEST(WeeklyProfitLossView, NothingBeforeATypeThenPagesOfTheChosenGrouping) {
    std::unique_ptr<QWidget> window = makeWindow();
    // Records each load as its grouping and page number. The service lambda holds it by reference,
    // so it has to live as long as the view can still load.
    std::vector<std::pair<QString, int>> asked;
    WeeklyProfitLossServices services;
    services.load = [&asked](QString groupBy, int page) {
        asked.emplace_back(groupBy, page);
        WeeklyProfitLossPage reply;
        for (int i = 0; i < 20; ++i) {
            WeeklyProfitLossReport row;
            // The ids differ between pages, 100 to 119 on the first and 200 to 219 on the second,
            // so appended rows never share a key with those already held.
            row.profileId = QString::number(page * 100 + i);
            row.username = "u" + row.profileId;
            reply.records.append(row);
        }
        // The total of 30 is deliberately neither the 20 rows of one page nor the 40 of two, which
        // tells a count taken from the reply from a count of the rows held.
        reply.totalRecordCount = 30;
        reply.pageNumber = page;
        reply.hasNextPage = page == 1;
        return weeklyReply(reply);
    };
    auto* view = new WeeklyProfitLossView(services, window.get());
    view->resize(1200, 400);
    view->show();
    // Runs the event loop for a while, so that a load started by showing the view would have been
    // recorded by the next check.
    QTest::qWait(50);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(test::columnTitles(view->table()->model()),
              (QStringList{"USERNAME", "TOTAL WEEK", "TOTAL WEEK LOSS", "TOTAL PROFIT WEEK", "TOTAL WEEK PROFIT",
                           "TOTAL WEEK LOSS AMT", "TOTAL"}));
    ASSERT_NE(view->filterBar(), nullptr);
    EXPECT_FALSE(view->filterBar()->buttons()->viewButton()->isEnabled()) << "no type chosen";

    // Choosing the type and then running the view are two steps. The first request must carry the
    // grouping made from "Client" and start at page 1.
    view->filterBar()->setValue("userType", "Client");
    ASSERT_TRUE(runTask(view->view()));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), std::make_pair(QStringLiteral("client"), 1));
    EXPECT_EQ(view->groupBy(), "client");
    EXPECT_EQ(test::columnTitles(view->table()->model()),
              (QStringList{"USERNAME", "P. USER", "M. USER", "TOTAL WEEK", "TOTAL WEEK LOSS", "TOTAL PROFIT WEEK",
                           "TOTAL WEEK PROFIT", "TOTAL WEEK LOSS AMT", "TOTAL"}));
    // The figures are flushed before the count is read, and the count is the reply's 30 although
    // the table holds 20 rows so far.
    view->flushFigures();
    EXPECT_EQ(view->recordCount(), 30);
    // The next page keeps the grouping and asks for page 2. Its 20 rows join the first 20, so 40
    // rows show that nothing was replaced.
    ASSERT_TRUE(runTask(view->loadMore()));
    EXPECT_EQ(asked.back(), std::make_pair(QStringLiteral("client"), 2));
    EXPECT_EQ(view->table()->model().rowCount(), 40);

    // The number of requests is noted before the reset, and pending events are run after it, so a
    // load that the reset had only queued would be counted too.
    const size_t before = asked.size();
    ASSERT_TRUE(runTask(view->reset()));
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), before) << "Reset asks for nothing";
    EXPECT_EQ(view->table()->model().rowCount(), 0);
    EXPECT_FALSE(view->filterBar()->buttons()->viewButton()->isEnabled());
    // The view is a child of the window, which was declared before the list of requests and so is
    // destroyed after it. Deleting the view here ends it while the list its service writes to
    // still exists.
    delete view;
}

// The report's columns as its table reads them: each sorts by its value, and the export writes
// what the cells show (counts whole, amounts with two places, never "-0.00").
TEST(WeeklyProfitLossColumns, EachColumnSortsByItsValueAndExportsItsCell) {
    std::vector<WeeklyProfitLossReport> rows;
    // The small moduli make many rows share a value (nine user names, three parents and four loss
    // counts over 40 rows), so the sorts meet ties as well as distinct keys.
    for (int i = 0; i < 40; ++i) {
        WeeklyProfitLossReport r;
        r.profileId = QString::number(i);
        r.username = QStringLiteral("u%1").arg((i * 7) % 9);
        r.parentUsername = QStringLiteral("p%1").arg(i % 3);
        r.weeksInLoss = (i * 5) % 4;
        r.weeksInProfitAmount = double((i * 13) % 11) * 10.25;
        // Every fifth row holds -0.001, which rounds to zero at two places. The others run from
        // -3.5 to 2.5, so the sort crosses zero.
        r.totalPnl = i % 5 == 0 ? -0.001 : double((i * 3) % 7) - 3.5;
        rows.push_back(r);
    }
    const TableColumnDescriptions<WeeklyProfitLossReport> columns = weeklyProfitLossColumns(true);
    using Key = std::variant<double, QString>;
    // Texts and numbers need different comparisons, so a key is either a QString or a double, with
    // the whole counts widened to double. The id "profit" stands for the total, not for the profit
    // weeks' amount.
    const std::vector<std::pair<QString, std::function<Key(const WeeklyProfitLossReport&)>>> sorts{
        {"username", [](const WeeklyProfitLossReport& r) { return Key(r.username); }},
        {"parentUser", [](const WeeklyProfitLossReport& r) { return Key(r.parentUsername); }},
        {"weeksInLoss", [](const WeeklyProfitLossReport& r) { return Key(double(r.weeksInLoss)); }},
        {"weeksInProfitAmount", [](const WeeklyProfitLossReport& r) { return Key(r.weeksInProfitAmount); }},
        {"profit", [](const WeeklyProfitLossReport& r) { return Key(r.totalPnl); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<WeeklyProfitLossReport, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    // Row 0 has the total -0.001. Row 1 has 3 - 3.5 = -0.50 as its total and (13 % 11) * 10.25 =
    // 20.50 as its profit amount.
    const ExportTable exported = columns.exportTable({rows[0], rows[1]}, QStringLiteral("Weekly"));
    const int total = test::columnWithId(columns.exportColumns(), "profit");
    EXPECT_EQ(exported.rows[0][total], "0.00") << "a total that rounds to zero";
    EXPECT_EQ(exported.rows[1][total], "-0.50");
    EXPECT_EQ(exported.rows[1][test::columnWithId(columns.exportColumns(), "weeksInProfitAmount")], "20.50");
    // The first column is left out of both lists. The client's list also skips the two after it,
    // and the rest must agree in ids and order.
    EXPECT_EQ(test::columnIdsOf(weeklyProfitLossColumns(false).columns()).mid(1),
              test::columnIdsOf(columns.columns()).mid(3))
        << "by root master: the client's columns without the parent and root master";
}

} // namespace
