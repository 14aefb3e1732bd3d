// The quote table's display order: the holder's order or one column's sort, kept while only
// prices change, made again when rows come or go; the display symbol; a header click.
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"
#include "tests/features/market_watch/quote_table_fixture.h"

#include "core/widgets/desktop/table/view_table_header.h"

#include <QTableView>
#include <QTest>

#include <algorithm>

namespace brakenvale::quote_table_test {
namespace {

QStringList symbolsOf(const QList<MarketItem>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.symbol;
    return out;
}

MarketWatchData stateOf(QList<MarketItem> rows) {
    MarketWatchData s;
    s.items = rows;
    s.filteredItems = rows;
    return s;
}

TEST(QuoteTableOrder, SortsByColumnWithTheHoldersOrderBreakingTies) {
    MarketItem a = quoteRow("A", 10), b = quoteRow("B", 10), c = quoteRow("C", 10), d = quoteRow("D", 5);
    a.expiry = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        const char* name;
        QString column;
        bool ascending;
        QStringList expected;
    };
    const Case cases[] = {
        {"equal prices ascending keep the holder's order", "ltp", true, {"D", "A", "B", "C"}},
        {"equal prices descending reverse it", "ltp", false, {"C", "B", "A", "D"}},
        {"rows without an expiry count 0 and come first", "expiry", true, {"B", "C", "D", "A"}},
        {"an unknown column keeps the order ascending", "nothing", true, {"A", "B", "C", "D"}},
        {"and reverses it descending", "nothing", false, {"D", "C", "B", "A"}},
        {"symbol by display text", "symbol", false, {"D", "C", "B", "A"}},
    };
    const auto state = stateOf({a, b, c, d});
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        QuoteTableOrder order;
        order.setSort(cs.column, cs.ascending);
        EXPECT_EQ(symbolsOf(order.sortedItems(state)), cs.expected);
    }
}

TEST(QuoteTableOrder, PricesNeverMoveASortedRowButNewRowsResort) {
    QuoteTableOrder order;
    order.setSort(QStringLiteral("ltp"), true);
    auto state = stateOf({quoteRow("A", 30), quoteRow("B", 10), quoteRow("C", 20)});
    EXPECT_EQ(symbolsOf(order.sortedItems(state)), (QStringList{"B", "C", "A"}));
    auto repriced = state.filteredItems;
    repriced[0].ltp = 1; // A would sort first now
    state.filteredItems = repriced;
    order.rowsReplaced(state.filteredItems);
    EXPECT_EQ(symbolsOf(order.sortedItems(state)), (QStringList{"B", "C", "A"}));
    repriced.append(quoteRow("D", 15));
    state.filteredItems = repriced;
    order.rowsReplaced(state.filteredItems);
    EXPECT_EQ(symbolsOf(order.sortedItems(state)), (QStringList{"A", "B", "D", "C"}));
}

TEST(QuoteTableOrder, DisplaySymbolPrefersTitleThenCatalogueThenRawSymbol) {
    QuoteTableOrder order;
    SymbolSetting record;
    record.exchangeName = QStringLiteral(" nse ");
    record.symbol = QStringLiteral("GOLD");
    record.title = QStringLiteral("Gold Feb");
    order.rebuildSymbolTitles({record});
    MarketItem titled = quoteRow("X");
    titled.title = QStringLiteral("  Titled  ");
    EXPECT_EQ(order.displaySymbol(titled), QStringLiteral("Titled"));
    EXPECT_EQ(order.displaySymbol(quoteRow("gold")), QStringLiteral("Gold Feb"));
    MarketItem raw = quoteRow(" raw ");
    EXPECT_EQ(order.displaySymbol(raw), QStringLiteral(" raw "));
}

class QuoteTableSortTest : public QuoteTableFixture {
protected:
    void clickHeader(const QString& id) {
        auto& header = table->table().header();
        const auto& cols = model().columns();
        int x = 0;
        for (int i = 0; i < cols.size() && cols[i].id != id; ++i)
            x += table->table().view().columnWidth(i);
        const int index =
            int(std::find_if(cols.begin(), cols.end(), [&](const auto& c) { return c.id == id; }) - cols.begin());
        x += table->table().view().columnWidth(index) / 2;
        QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(x, header.height() / 2));
        QCoreApplication::processEvents();
    }
};

TEST_F(QuoteTableSortTest, HeaderClicksSortAndFlipThroughTheHolder) {
    show({quoteRow("A", 30), quoteRow("B", 10), quoteRow("C", 20)}, {{"A_1", 1}});
    clickHeader(QStringLiteral("ltp"));
    EXPECT_EQ(loaded().sortColumnId, QStringLiteral("ltp"));
    EXPECT_TRUE(loaded().sortAscending);
    EXPECT_TRUE(loaded().expandedRowCounts.isEmpty()) << "a sort clears the spacer rows";
    EXPECT_EQ(table->displayOrderIds(), (QStringList{"B_1", "C_1", "A_1"}));
    EXPECT_EQ(model().rowKey(0), QStringLiteral("parent_B_1"));
    clickHeader(QStringLiteral("ltp"));
    EXPECT_FALSE(loaded().sortAscending);
    EXPECT_EQ(table->displayOrderIds(), (QStringList{"A_1", "C_1", "B_1"}));
    clickHeader(QStringLiteral("exchange"));
    EXPECT_EQ(loaded().sortColumnId, QStringLiteral("exchange"));
    EXPECT_TRUE(loaded().sortAscending);
}

// A sort by a live column after frames of ticks on rows out of view orders by the latest prices,
// not by those the rows last showed: here the prices turn the loaded order round.
TEST_F(QuoteTableSortTest, ASortByALiveColumnAfterTicksOutOfViewOrdersByTheLatestPrices) {
    const QList<MarketItem> rows = quoteRows(300); // loaded at 100 + i
    show(rows);
    model().flushPendingChanges();
    for (int round = 1; round <= 2; ++round) {
        quoteAll(rows, 1000 + round, [&](int i) { return 800.0 + 50 * round - i; });
        model().flushPendingChanges();
    }
    clickHeader(QStringLiteral("ltp"));
    QStringList expected;
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        expected << rows[i].id;
    EXPECT_EQ(table->displayOrderIds(), expected);
    EXPECT_EQ(model().rowKey(0), QStringLiteral("parent_SYM299_1"));
    const auto& cols = model().columns();
    const auto ltp = std::find_if(cols.begin(), cols.end(), [](const auto& c) { return c.id == u"ltp"; });
    ASSERT_NE(ltp, cols.end());
    EXPECT_EQ(model().cellAt(0, int(ltp - cols.begin())).text, QStringLiteral("601.00"));
}

} // namespace
} // namespace brakenvale::quote_table_test
