// The quote table's display order: the holder's order or one column's sort, kept while only
// prices change, made again when rows come or go; the display symbol; a header click.
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"
#include "tests/features/market_watch/quote_table_fixture.h"

#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "tests/support/run_task.h"

#include <QTableView>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>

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

TEST(QuoteTableOrder, SortOrderPutsTiesInRowOrderAndRowsWithoutAValueLast) {
    using K = QuoteSortKeys;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto numbers = [](std::vector<K::Kind> kinds, std::vector<double> values) {
        return K{.kinds = std::move(kinds), .numbers = std::move(values), .texts = {}};
    };
    struct Case {
        const char* name;
        K keys;
        bool ascending;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"ties ascending in row order",
         numbers({K::number, K::number, K::number, K::number}, {2, 1, 2, 1}),
         true,
         {1, 3, 0, 2}},
        {"descending the exact reverse",
         numbers({K::number, K::number, K::number, K::number}, {2, 1, 2, 1}),
         false,
         {2, 0, 3, 1}},
        {"minus and plus zero tie", numbers({K::number, K::number}, {0.0, -0.0}), true, {0, 1}},
        {"no value last ascending",
         numbers({K::none, K::number, K::none, K::number}, {0, 5, 0, 3}),
         true,
         {3, 1, 0, 2}},
        {"and last descending, reversed",
         numbers({K::none, K::number, K::none, K::number}, {0, 5, 0, 3}),
         false,
         {1, 3, 2, 0}},
        {"a number that is not one goes with them",
         numbers({K::number, K::number, K::number}, {nan, 2, 1}),
         true,
         {2, 1, 0}},
        {"texts by character codes, ties in row order",
         K{.kinds = {K::text, K::text, K::text, K::text}, .numbers = {0, 0, 0, 0}, .texts = {"b", "B", "a", "b"}},
         true,
         {1, 2, 0, 3}},
        {"no rows", K{}, false, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(quoteSortOrder(cs.keys, cs.ascending), cs.expected);
    }
}

// A long list sorted off the spot: its keys read a share per turn, the sort on the worker.
class QuoteTableOrderOffThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        order.sortOffThread(
            &receiver, [this] { return &state; }, [this] { ++ready; });
    }
    // Rows over more than a turn's share of keys, the i-th loaded at 100 and quoted at
    // `lastOf(i)` in the state.
    void load(int n, const std::function<double(int)>& lastOf) {
        QList<MarketItem> rows;
        for (int i = 0; i < n; ++i) {
            rows.push_back(quoteRow(QStringLiteral("S%1").arg(i), 100));
            MarketQuoteTick q;
            q.last = lastOf(i);
            state.liveQuotesBySymbol.insert(market_keys::liveQuoteKey(rows.back().symbol), q);
        }
        state.items = rows;
        state.filteredItems = rows;
    }
    QStringList onTheSpot(const QString& column, bool ascending) {
        QuoteTableOrder spot;
        spot.setSort(column, ascending);
        QStringList ids;
        for (const auto& r : spot.sortedItems(state))
            ids << r.id;
        return ids;
    }
    QStringList idsNow() {
        QStringList ids;
        for (const auto& r : order.sortedItems(state))
            ids << r.id;
        return ids;
    }
    bool finish() {
        return test::waitUntil([&] { return !order.sorting(); });
    }

    QObject receiver;
    MarketWatchData state;
    QuoteTableOrder order;
    int ready = 0;
};

TEST_F(QuoteTableOrderOffThreadTest, GivesTheOrderMadeOnTheSpotInBothDirections) {
    const int n = int(QuoteTableOrder::kKeysPerTurn) + 1000;
    load(n, [](int i) { return 50 + (i * 7919) % 97; }); // many ties, in no order of the rows
    for (const QString& column : {QStringLiteral("ltp"), QStringLiteral("symbol")}) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(column.toStdString() + (ascending ? " ascending" : " descending"));
            const QStringList wanted = onTheSpot(column, ascending);
            const QStringList before = idsNow();
            order.setSort(column, ascending);
            EXPECT_EQ(idsNow(), before) << "the rows keep their order until the new one is back";
            EXPECT_TRUE(order.sorting());
            ASSERT_TRUE(finish());
            EXPECT_EQ(idsNow(), wanted);
        }
    }
    EXPECT_EQ(ready, 4);
}

TEST_F(QuoteTableOrderOffThreadTest, ANewerSortOrNewerRowsWinOverASortStillRunning) {
    // Keys read in one share: the ascending sort is on the worker when the descending one starts.
    const int one = int(QuoteTableOrder::kKeysPerTurn);
    load(one, [one](int i) { return double(one - i); });
    order.setSort(QStringLiteral("ltp"), true);
    idsNow();
    order.setSort(QStringLiteral("ltp"), false);
    idsNow();
    ASSERT_TRUE(finish());
    EXPECT_EQ(idsNow(), onTheSpot(QStringLiteral("ltp"), false));
    EXPECT_EQ(ready, 1) << "the older sort's order is dropped";

    // Keys read over two turns from here.
    const int n = int(QuoteTableOrder::kKeysPerTurn) * 2;
    load(n, [n](int i) { return double(n - i); });

    order.setSort(QStringLiteral("symbol"), true);
    idsNow(); // a sort of the rows held now
    QList<MarketItem> fewer = state.filteredItems.mid(0, n - 10);
    state.filteredItems = fewer;
    state.items = fewer;
    order.rowsReplaced(fewer);
    idsNow(); // and of the rows that replaced them
    ASSERT_TRUE(finish());
    EXPECT_EQ(idsNow(), onTheSpot(QStringLiteral("symbol"), true));
    EXPECT_EQ(idsNow().size(), n - 10);

    // Rows that change under a sort whose keys are being read, with nobody asking for the order:
    // the order's owner is told, and the order it asks for then is the new rows'.
    order.setSort(QStringLiteral("ltp"), true);
    idsNow();
    const int readyBefore = ready;
    state.filteredItems = state.filteredItems.mid(0, n - 20);
    ASSERT_TRUE(test::waitUntil([&] { return ready > readyBefore; }));
    ASSERT_FALSE(order.sorting());
    idsNow();
    ASSERT_TRUE(finish());
    EXPECT_EQ(idsNow(), onTheSpot(QStringLiteral("ltp"), true));
    EXPECT_EQ(idsNow().size(), n - 20);
}

// The timers due now, then what the workers hand back, then what they let go of on the way.
void settleWorkers() {
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_TRUE(workerPool()->waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A long sort whose keys are still being read, or whose order is still on the worker, when its
// order goes (the table's teardown lets the order go before the object it hands back to), or when
// both go: nothing of it runs once back and what the worker made is let go. The order lives on
// the heap, so that a reach into it once gone is a use after free under the sanitizer.
TEST(QuoteTableOrderTakeDown, ASortComingBackAfterItsOrderWentReachesNothing) {
    struct Case {
        const char* name;
        qsizetype rows;
        bool receiverGoes;
    };
    const Case cases[] = {
        {"keys being read, the order gone", QuoteTableOrder::kKeysPerTurn * 2, false},
        {"keys being read, the order and its receiver gone", QuoteTableOrder::kKeysPerTurn * 2, true},
        {"on the worker, the order gone", QuoteTableOrder::kKeysPerTurn, false},
        {"on the worker, the order and its receiver gone", QuoteTableOrder::kKeysPerTurn, true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        QList<MarketItem> rows;
        for (qsizetype i = 0; i < cs.rows; ++i)
            rows.push_back(quoteRow(QStringLiteral("S%1").arg(i), double(cs.rows - i)));
        const auto state = std::make_unique<MarketWatchData>(stateOf(rows));
        auto receiver = std::make_unique<QObject>();
        auto order = std::make_unique<QuoteTableOrder>();
        int ready = 0;
        order->sortOffThread(
            receiver.get(), [current = state.get()] { return current; }, [&ready] { ++ready; });
        order->setSort(QStringLiteral("ltp"), true);
        order->sortedItems(*state);
        ASSERT_TRUE(order->sorting());
        order.reset();
        if (cs.receiverGoes)
            receiver.reset();
        settleWorkers();
        EXPECT_EQ(ready, 0);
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

// A list sorted on a worker: the order that comes back is shown, by the latest prices of rows
// never shown, the rows kept and put in their new places.
TEST_F(QuoteTableSortTest, ALongListSortedOnAWorkerShowsTheLatestPricesOnceBack) {
    const QList<MarketItem> rows = quoteRows(int(QuoteTableOrder::kSortOnTheSpotRows) + 500);
    show(rows);
    model().flushPendingChanges();
    quoteAll(rows, 1001, [&](int i) { return 20000.0 - i; });
    model().flushPendingChanges();
    const auto colourAt = [&](int r) { return model().rows()->rowColor(model().sourceRow(r), r); };
    const auto plain = colourAt(0), striped = colourAt(1);
    ASSERT_NE(plain, striped);
    clickHeader(QStringLiteral("ltp"));
    QStringList expected;
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        expected << rows[i].id;
    ASSERT_TRUE(test::waitUntil([&] { return table->displayOrderIds().front() == expected.front(); }));
    EXPECT_EQ(table->displayOrderIds(), expected);
    EXPECT_EQ(model().rowKey(0), QuoteRow::instrumentKey(expected.front()));
    // The stripes follow the new places (the rows' count is even, so a row's old place has the
    // other parity).
    EXPECT_EQ(colourAt(0), plain);
    EXPECT_EQ(colourAt(1), striped);
}

// The table taken down (its page closed) while a long list's order is on the worker and new rows
// are being built in shares: neither the order coming back nor a share still queued reaches it,
// and its holder goes on without it.
TEST_F(QuoteTableSortTest, ATableTakenDownWhileItsSortAndItsBuildAreUnderWayIsLeftAlone) {
    const QList<MarketItem> rows = quoteRows(int(QuoteTableOrder::kSortOnTheSpotRows) + 500);
    show(rows);
    clickHeader(QStringLiteral("ltp"));
    MarketWatchData next = loaded();
    next.items = quoteRows(int(QuoteTableOrder::kSortOnTheSpotRows) + 900);
    next.filteredItems = next.items;
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    tester.reset();
    table.reset();
    settleWorkers();
    EXPECT_EQ(loaded().sortColumnId, QStringLiteral("ltp"));
    EXPECT_EQ(loaded().filteredItems.size(), next.items.size());
}

} // namespace
} // namespace brakenvale::quote_table_test
