// The "Released PL" drill-down's own column description: the trades book's columns for each
// role, shown as plain texts.
#include "features/pnl_reports/presentation/desktop/realised_pl_columns.h"
#include "features/trades/presentation/trades_book_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// The texts of a trade as the trades book writes them: a size or a number of lots whole without
// places, else with two, "-" for what is blank or absent, the symbol's title where it has one of
// its own.
TEST(RealisedPlColumns, ATradeReadsAsPlainTexts) {
    Trade t;
    t.id = "17";
    t.symbol = "GOLD";
    t.symbolTitle = "GOLD";
    t.qty = -1234.5;
    t.lot = 2;
    t.comment = "   ";
    t.orderDateTime = QDateTime(QDate(2025, 3, 7), QTime(0, 5, 9));
    const TableColumnDescriptions<Trade> columns = realisedPlColumns({.admin = true, .client = false});
    const auto text = [&](const char* id) {
        const auto* found = columns.find(QString::fromLatin1(id));
        return found ? columns.cell(t, found->column).displayText() : QStringLiteral("no column");
    };
    EXPECT_EQ(text("qty"), "-1234.50");
    EXPECT_EQ(text("lot"), "2");
    EXPECT_EQ(text("comment"), "-");
    EXPECT_EQ(text("executionDateTime"), "-");
    EXPECT_EQ(text("deviceId"), "-");
    EXPECT_EQ(text("city"), "-");
    EXPECT_EQ(text("orderId"), "17");
    EXPECT_EQ(text("orderDateTime"), "07/03/2025 | 12:05:09 AM");
    EXPECT_EQ(text("symbol"), "GOLD") << "a title equal to the symbol: the symbol";
    t.symbolTitle = "GOLD 25APR";
    EXPECT_EQ(text("symbol"), "GOLD 25APR");
    test::expectExportShowsTheCells(columns, std::vector<Trade>{t});
}

// Each role's columns are the trades book's (futures tab, without the bulk selection's check
// box and actions), headed alike: a column the book gains shows here only once added here.
TEST(RealisedPlColumns, EachRoleShowsTheTradesBooksColumns) {
    struct Case {
        bool admin;
        bool client;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        const TradesBookRoles roles{.client = c.client, .admin = c.admin};
        const QList<ViewTableColumn> book = tradesBookColumns({.roles = roles}).columns();
        const QList<ViewTableColumn> shown = realisedPlColumns({.admin = c.admin, .client = c.client}).columns();
        EXPECT_EQ(test::columnIdsOf(shown), test::columnIdsOf(book)) << c.admin << c.client;
        EXPECT_EQ(test::columnLabelsOf(shown), test::columnLabelsOf(book)) << c.admin << c.client;
    }
}

} // namespace
