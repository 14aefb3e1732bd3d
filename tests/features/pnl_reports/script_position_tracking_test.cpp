// Script position tracking: the reader (a position date read as a time, an unreadable one kept
// as text), paging decided on the server's page, the local name filters, the date column sorted
// by time, and the screen's links: the symbol opens "Trade" with the row's user and exchange.
#include "features/pnl_reports/presentation/desktop/script_position_tracking_columns.h"
#include "features/pnl_reports/presentation/desktop/script_position_tracking_view.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// A reply with mixed types goes through the reader, then readReply decides on further pages and
// filtered narrows one page locally. No widget and no network is involved, so the rules are
// checked on plain JSON.
TEST(ScriptPositionTrackingRecords, ReaderAndPaging) {
    const int offset = 0;
    // 1714608000 seconds is 2 May 2024 00:00 UTC, and with an offset of 0 it shows as "02/05/24
    // 12:00 AM"; another offset would change the text. The numeric id 7 becomes the text "7",
    // while the texts "3" and "101.5" are read as numbers.
    const UserScriptPositionTracking epoch = UserScriptPositionTracking::fromApiJson(
        jsonObject(R"({"position_id":7,"position_date":1714608000,"username":"cl1","symbol":"GOLD","exchange_id":0,
                   "days":"3","open_a_price":"101.5"})"),
        offset);
    EXPECT_EQ(epoch.id, "7");
    EXPECT_EQ(epoch.positionDate, "02/05/24 12:00 AM");
    EXPECT_EQ(epoch.exchangeId, std::nullopt) << "ids below 1 are none";
    EXPECT_EQ(epoch.days, 3);
    EXPECT_DOUBLE_EQ(epoch.openAPrice, 101.5);
    EXPECT_EQ(UserScriptPositionTracking::fromApiJson(jsonObject(R"({"position_date":"soon"})"), 0).positionDate,
              "soon");

    // The server's own flag says false here, yet page 1 of 3 leaves pages to fetch, so the page
    // count wins. The reply carries no record total, so the two rows read stand in for it.
    const Result<UserScriptPositionTrackingPage> page = ScriptPositionTrackingRules::readReply(
        jsonObject(R"({"success":true,"data":{"records":[{"symbol":"A"},{"symbol":"B"}],"hasNextPage":false,
                    "pageNumber":1,"totalPageCount":3}})"));
    ASSERT_TRUE(page.isOk());
    EXPECT_TRUE(page.value().hasNextPage) << "page 1 of 3";
    EXPECT_EQ(page.value().totalRecordCount, 2) << "no total: the rows read";
    // An array in place of the data object still counts as success, with zero records. Calling
    // value() directly relies on that.
    EXPECT_EQ(
        ScriptPositionTrackingRules::readReply(jsonObject(R"({"success":true,"data":[]})")).value().records.size(), 0);
    // The refusal brings no text of its own, so the rule supplies its fixed message.
    EXPECT_EQ(ScriptPositionTrackingRules::readReply(jsonObject(R"({"success":false})")).failure().message(),
              "Failed to fetch script position tracking.");

    UserScriptPositionTrackingPage rows;
    // Both rows carry the word in some field: the first as its symbol in lower case, the second as
    // its title beside the symbol "X". Filtering by "GOLD" therefore shows two things at once,
    // that case is ignored and that the title is not searched.
    rows.records = {UserScriptPositionTracking::fromApiJson(jsonObject(R"({"symbol":"gold","exchange":"MCX"})"), 0),
                    UserScriptPositionTracking::fromApiJson(jsonObject(R"({"symbol":"X","symbol_title":"GOLD"})"), 0)};
    // The flag is set by hand because the filter drops one of the two rows: a shorter page must
    // not be taken for the last one.
    rows.hasNextPage = true;
    const UserScriptPositionTrackingPage kept = ScriptPositionTrackingRules::filtered(rows, {.symbol = "GOLD"});
    ASSERT_EQ(kept.records.size(), 1) << "the symbol only, not the title";
    EXPECT_TRUE(kept.hasNextPage) << "the server's flag stays";
}

// The page is taken by value, so the coroutine frame owns a copy and the caller's local may go out
// of scope. Moving it out is fine because each call has its own.
QCoro::Task<Result<UserScriptPositionTrackingPage>> sptReply(UserScriptPositionTrackingPage page) {
    co_return Result<UserScriptPositionTrackingPage>(std::move(page));
}

TEST(ScriptPositionTrackingView, DatesSortByTimeAndTheSymbolOpensTheUsersTrades) {
    // The window is declared first, so it is destroyed after all the locals that the view's
    // callbacks refer to.
    std::unique_ptr<QWidget> window = makeWindow();
    std::vector<std::pair<ScriptPositionQuery, int>> asked;
    std::vector<std::tuple<std::optional<QString>, QString, QString>> trades;
    ScriptPositionServices services;
    services.common.role = [] { return QStringLiteral("master"); };
    // Each request is recorded with its page number before the fixed two rows are answered. The
    // capture is a reference, so asked has to outlive the view.
    services.load = [&asked](ScriptPositionQuery query, int page) {
        asked.emplace_back(query, page);
        UserScriptPositionTrackingPage reply;
        reply.records = {
            UserScriptPositionTracking::fromApiJson(
                jsonObject(R"({"position_id":1,"position_date":"2024-04-15T10:00:00Z","username":"a","symbol":"GOLD",
                           "exchange_name":"MCX"})"),
                0),
            UserScriptPositionTracking::fromApiJson(
                jsonObject(
                    R"({"position_id":2,"position_date":"2024-05-02T10:00:00Z","username":"b","symbol":"NIFTY"})"),
                0)};
        reply.totalRecordCount = 2;
        return sptReply(reply);
    };
    services.openTrades = [&trades](QWidget*, std::optional<QString> exchange, QString symbol, QString user) {
        trades.emplace_back(exchange, symbol, user);
    };
    auto* view = new ScriptPositionTrackingView(services, window.get());
    // The row count alone is not enough: the loading flag must have dropped too, so that the sort
    // and the taps below work on a view at rest.
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 2 && !view->loadStatus().loading; }));
    // Nothing asked for a load explicitly: creating the view made this one request, and it was for
    // page 1.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, 1);
    ViewDataTableModel& model = view->table()->model();
    model.setSort(QStringLiteral("positionDate"), true);
    // 15/04 before 02/05: by time, not by the text "02/05/24" < "15/04/24".
    const int user = brakenvale::test::columnTitled(model, QStringLiteral("USERNAME"));
    // User "a" has the April position and "b" the May one, so the user names tell the row order
    // without depending on the date format.
    EXPECT_EQ(model.data(model.index(0, user)).toString(), "a");
    EXPECT_EQ(model.data(model.index(1, user)).toString(), "b");

    // The column is found by its id, which does not depend on the title or the position. It stays
    // -1 when no column matches.
    int symbolColumn = -1;
    for (int c = 0; c < model.columns().size(); ++c)
        if (model.columns()[c].id == u"symbol")
            symbolColumn = c;
    // The rows are addressed by key, the position_id read as text, so the taps hit the intended
    // records whatever the sort has done to the order.
    model.cellAt(model.displayRowOfKey("1"), symbolColumn).onTap();
    model.cellAt(model.displayRowOfKey("2"), symbolColumn).onTap();
    ASSERT_EQ(trades.size(), 2u);
    // The first row's "exchange_name" reaches the opener as its exchange, together with the symbol
    // and user of the same row.
    EXPECT_EQ(trades[0], std::make_tuple(std::optional<QString>("MCX"), QString("GOLD"), QString("a")));
    EXPECT_EQ(std::get<0>(trades[1]), std::nullopt) << "no exchange: no exchange filter";
    // The view is deleted by hand while trades and asked still exist, since its callbacks hold
    // references to them. A QObject deleted first also leaves its parent's child list, so the
    // window does not delete it again.
    delete view;
}

// The report's columns as its table reads them: each sorts by its value (a date by its time, a
// date without one by its text, before every time), the export writes what the cells show, and
// a link opens its row.
TEST(ScriptPositionTrackingColumns, EachColumnSortsByItsValueExportsItsCellAndLinksItsRow) {
    // The small remainders give many rows equal values: user names repeat every five rows and
    // symbols every four. The order check thus meets ties as well as distinct values, while the
    // ids stay unique.
    std::vector<UserScriptPositionTracking> rows;
    for (int i = 0; i < 30; ++i) {
        UserScriptPositionTracking r;
        r.id = QString::number(i);
        r.userName = QStringLiteral("u%1").arg((i * 7) % 5);
        r.symbol = QStringLiteral("S%1").arg((i * 3) % 4);
        r.positionDate = QStringLiteral("d%1").arg(i % 3);
        // Rows 0, 4, 8 and so on up to 28 keep an invalid time, eight of the thirty, so the date
        // column has both kinds of key to order. Row 1 gets 12 April, from 1 + 11.
        if (i % 4)
            r.positionTime = QDateTime(QDate(2024, 4, 1 + (i * 11) % 20), QTime(10, 0), Qt::UTC);
        // Odd rows get whole prices and even rows end in .5, which the two export formats checked
        // below need: row 1 is 102 and row 0 is 99.5.
        r.openAPrice = i % 2 ? 101.0 + i : 99.5 + i;
        r.days = (i * 13) % 6;
        rows.push_back(r);
    }
    // Both link callbacks write into this one list, with a prefix that tells which link fired and
    // the id that tells for which row.
    std::vector<QString> opened;
    const TableColumnDescriptions<UserScriptPositionTracking> columns = scriptPositionTrackingColumns(
        {.openUser = [&opened](const UserScriptPositionTracking& r) { opened.push_back("user " + r.id); },
         .openSymbol = [&opened](const UserScriptPositionTracking& r) { opened.push_back("symbol " + r.id); }});
    using Key = std::variant<QString, double, QDateTime>;
    using Row = UserScriptPositionTracking;
    // std::variant compares the position of the alternative before the value. QString stands first
    // in Key and QDateTime last, so a date without a time sorts before every real time; reordering
    // the alternatives would change the expected order. The days are cast because an int does not
    // fit the double alternative without narrowing.
    const std::vector<std::pair<QString, std::function<Key(const Row&)>>> sorts{
        {"positionDate",
         [](const Row& r) { return r.positionTime.isValid() ? Key(r.positionTime) : Key(r.positionDate); }},
        {"userName", [](const Row& r) { return Key(r.userName); }},
        {"symbol", [](const Row& r) { return Key(r.symbolLabel()); }},
        {"openAPrice", [](const Row& r) { return Key(r.openAPrice); }},
        {"days", [](const Row& r) { return Key(double(r.days)); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<Row, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    // The result of find is dereferenced unchecked, so the id passed in has to name an existing
    // column.
    const auto text = [&](const Row& r, const char* id) {
        return columns.exportText(r, columns.find(QString::fromLatin1(id))->column);
    };
    EXPECT_EQ(text(rows[1], "openAPrice"), "102") << "a whole price bare";
    EXPECT_EQ(text(rows[0], "openAPrice"), "99.50");
    // One tap on each link, on different rows, is enough to show that the two callbacks are not
    // swapped and that each receives its own row.
    columns.cell(rows[2], columns.find("userName")->column).onTap();
    columns.cell(rows[3], columns.find("symbol")->column).onTap();
    EXPECT_EQ(opened, (std::vector<QString>{"user 2", "symbol 3"}));
}

} // namespace
