// Live quotes on the quote table: a tick repaints only the changed cells of its own row, reported
// as its state comes, with no reset and no move (not even under a sort); flashes start and end by
// the injected clock; structure changes move rows by key.
#include "features/market_watch/presentation/desktop/quote_table/quote_row_flashes.h"
#include "tests/features/market_watch/quote_table_fixture.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/zone_for_test.h"

#include "core/widgets/desktop/table/view_table_header.h"
#include "core/ws_service/ws_frame_reader.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_spread.h"
#include "features/market_watch/domain/ws_tick_model.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"

#include <QEventLoop>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <climits>
#include <cmath>
#include <functional>

namespace brakenvale::quote_table_test {
namespace {

class QuoteTableLiveTest : public QuoteTableFixture {
protected:
    void tick(const QString& symbol, double last, qint64 atMs) {
        MarketWatchData next = loaded();
        MarketQuoteTick q = next.liveQuotesBySymbol.value(market_keys::liveQuoteKey(symbol));
        q.bid = last - 0.5;
        q.ask = last + 0.5;
        q.last = last;
        q.receivedAt = QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC);
        next.liveQuotesBySymbol.insert(market_keys::liveQuoteKey(symbol), q);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    }
    int columnOf(const QString& id) {
        const auto& cols = model().columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].id == id)
                return i;
        return -1;
    }
};

// A state's changed cells reach the view as the state comes, not on a later turn of the loop, so
// that the repaint the animation beat makes on the same pass draws them too.
TEST_F(QuoteTableLiveTest, TicksReportOnlyTheirOwnChangedCellsAsTheirStateComes) {
    show(quoteRows(50));
    model().flushPendingChanges();
    int resets = 0, layouts = 0, moves = 0;
    QList<std::pair<QModelIndex, QModelIndex>> spans;
    QObject::connect(&model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    QObject::connect(&model(), &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    QObject::connect(&model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        spans.append({a, b});
    });
    tick(QStringLiteral("SYM010"), 150, 1000);
    EXPECT_FALSE(spans.isEmpty()) << "reported with its state, before the loop turns";
    tick(QStringLiteral("SYM010"), 151, 1050);
    tick(QStringLiteral("SYM005"), 90, 1060);
    tick(QStringLiteral("SYM040"), 300, 1070); // a row never painted: its cells are made when shown
    const int row10 = model().displayRowOfKey(QStringLiteral("parent_SYM010_1"));
    const int row5 = model().displayRowOfKey(QStringLiteral("parent_SYM005_1"));
    QSet<int> rowsTouched;
    QSet<int> columnsTouched;
    for (const auto& [a, b] : spans) {
        EXPECT_EQ(a.row(), b.row());
        rowsTouched.insert(a.row());
        for (int c = a.column(); c <= b.column(); ++c)
            columnsTouched.insert(c);
    }
    EXPECT_EQ(rowsTouched, (QSet<int>{row10, row5}));
    EXPECT_TRUE(columnsTouched.contains(columnOf("ltp")));
    EXPECT_TRUE(columnsTouched.contains(columnOf("buyPrice")));
    EXPECT_FALSE(columnsTouched.contains(columnOf("exchange")));
    EXPECT_FALSE(columnsTouched.contains(columnOf("tbq")));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(model().cellAt(row10, columnOf("ltp")).text, QStringLiteral("151.00"));
    EXPECT_EQ(model().cellAt(row10, columnOf("ltp")).color, QuoteTableColors::rise());
    EXPECT_EQ(model().cellAt(row5, columnOf("ltp")).color, QuoteTableColors::fall());
    // A row out of view takes its quote within the next frames, not in the flush's own.
    const int row40 = model().displayRowOfKey(QStringLiteral("parent_SYM040_1"));
    EXPECT_TRUE(test::waitUntil([&] { return model().cellAt(row40, columnOf("ltp")).text == u"300.00"; }));
}

// A tick builds again only the cells its changed fields show (and those whose flash started or
// ended): comparing every cell of every row afterwards finds none that the tick left stale.
TEST_F(QuoteTableLiveTest, ATickLeavesNoCellStaleThatItsFieldsShow) {
    show(quoteRows(20));
    model().flushPendingChanges();
    clock += 5'000; // past the wait before a row's first high or low flash
    const QString key = market_keys::liveQuoteKey(QStringLiteral("SYM003"));
    struct Case {
        const char* name;
        std::function<void(MarketQuoteTick&)> change;
    };
    const std::vector<Case> cases{
        {"last price up", [](MarketQuoteTick& q) { q.last += 1; }},
        {"bid and ask down", [](MarketQuoteTick& q) { q.bid -= 2, q.ask -= 2; }},
        {"net change turns negative", [](MarketQuoteTick& q) { q.change = -3, q.changePercent = -1.5; }},
        {"net change turns positive", [](MarketQuoteTick& q) { q.change = 4, q.changePercent = 2; }},
        {"quantities", [](MarketQuoteTick& q) { q.buyQty += 7, q.totalSellQty += 9; }},
        {"new high", [](MarketQuoteTick& q) { q.high += 50, q.last = q.high; }},
        {"new low", [](MarketQuoteTick& q) { q.low = 1, q.last = 1; }},
        {"circuits, open and close",
         [](MarketQuoteTick& q) { q.lowerCircuit = 5, q.upperCircuit = 900, q.open = 8, q.close = 9; }},
        {"time only", [](MarketQuoteTick& q) { q.receivedAt = q.receivedAt.addSecs(3); }},
    };
    for (const Case& c : cases) {
        clock += 1'000; // the last case's flashes end meanwhile
        MarketWatchData next = loaded();
        MarketQuoteTick q = next.liveQuotesBySymbol.value(key);
        if (!q.receivedAt.isValid())
            q.receivedAt = QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC);
        c.change(q);
        next.liveQuotesBySymbol.insert(key, q);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
        model().flushPendingChanges();
        QList<std::pair<QModelIndex, QModelIndex>> stale;
        const auto spy = QObject::connect(&model(), &QAbstractItemModel::dataChanged,
                                          [&](const QModelIndex& a, const QModelIndex& b) {
                                              stale.append({a, b});
                                          });
        model().refreshAllRows();
        model().flushPendingChanges();
        QObject::disconnect(spy);
        for (const auto& [a, b] : stale)
            ADD_FAILURE() << c.name << ": row " << a.row() << " columns " << a.column() << "-" << b.column();
    }
}

TEST_F(QuoteTableLiveTest, RowsScrolledIntoViewShowTheLatestQuoteAtOnce) {
    show(quoteRows(200));
    model().flushPendingChanges();
    tick(QStringLiteral("SYM180"), 777, 1000);
    const int row180 = model().displayRowOfKey(QStringLiteral("parent_SYM180_1"));
    table->table().view().scrollTo(model().index(row180, 0));
    EXPECT_EQ(model().cellAt(row180, columnOf("ltp")).text, QStringLiteral("777.00"));
}

// A frame's ticks reach their own rows at once wherever they are, on screen or far below it:
// the frame visits the ticked keys' rows, not every row held.
TEST_F(QuoteTableLiveTest, AFramesTicksReachTheirRowsOutOfViewAtOnce) {
    show(quoteRows(300));
    model().flushPendingChanges();
    const int row250 = model().displayRowOfKey(QStringLiteral("parent_SYM250_1"));
    const int row3 = model().displayRowOfKey(QStringLiteral("parent_SYM003_1"));
    ASSERT_GT(row250, table->table().view().rowAt(table->table().view().viewport()->height() - 1));
    tick(QStringLiteral("SYM250"), 555, 1000);
    tick(QStringLiteral("SYM003"), 44, 1010);
    model().flushPendingChanges();
    EXPECT_EQ(model().cellAt(row250, columnOf("ltp")).text, QStringLiteral("555.00"));
    EXPECT_EQ(model().cellAt(row3, columnOf("ltp")).text, QStringLiteral("44.00"));
}

// Frames that quote far more rows than the screen shows leave no row stale: a row on screen
// shows each frame's price at once, and a row drawn before and scrolled away, and one never
// drawn, show the latest price as they come into view, where the next frame flashes them.
TEST_F(QuoteTableLiveTest, RowsScrolledIntoViewAfterFramesOfTicksOutOfViewShowTheLatestQuote) {
    const QList<MarketItem> rows = quoteRows(300);
    show(rows);
    model().flushPendingChanges();
    auto& view = table->table().view();
    const auto rowOf = [&](const char* symbol) {
        return model().displayRowOfKey(QStringLiteral("parent_%1_1").arg(QLatin1String(symbol)));
    };
    const auto ltp = [&](const char* symbol) { return model().cellAt(rowOf(symbol), columnOf("ltp")); };
    const auto inView = [&](const char* symbol) {
        view.scrollTo(model().index(rowOf(symbol), 0));
        QCoreApplication::processEvents();
    };
    inView("SYM150");
    ASSERT_EQ(ltp("SYM150").text, QStringLiteral("250.00")); // drawn: the view holds its cells
    view.scrollToTop();
    QCoreApplication::processEvents();
    ASSERT_GT(rowOf("SYM150"), view.rowAt(view.viewport()->height() - 1));
    // SYM001, on screen, has its first quote in the last frame.
    QList<MarketItem> allButOne = rows;
    allButOne.removeAt(1);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        quoteAll(round < 3 ? allButOne : rows, 1000 + round, [&](int i) { return 400.0 + 100 * round + i; });
        model().flushPendingChanges();
        EXPECT_EQ(ltp("SYM000").text, QString::number(400 + 100 * round) + QStringLiteral(".00")) << "on screen";
    }
    EXPECT_EQ(ltp("SYM001").text, QStringLiteral("701.00")) << "a first quote on screen";
    inView("SYM150");
    EXPECT_EQ(ltp("SYM150").text, QStringLiteral("850.00")) << "drawn before, then out of view";
    inView("SYM250");
    EXPECT_EQ(ltp("SYM250").text, QStringLiteral("950.00")) << "never drawn";
    EXPECT_EQ(ltp("SYM250").color, std::nullopt) << "no flash of a change nobody saw";
    quoteAll(rows, 1004, [](int i) { return 700.5 + i; });
    model().flushPendingChanges();
    EXPECT_EQ(ltp("SYM250").text, QStringLiteral("950.50"));
    EXPECT_EQ(ltp("SYM250").color, QuoteTableColors::rise()) << "in view it flashes";
}

// One symbol shown twice (on two exchanges) is one quote: both rows take it, its first quote and
// every later one, and the other rows keep theirs.
TEST_F(QuoteTableLiveTest, BothRowsOfOneSymbolTakeItsFirstAndLaterQuotes) {
    QList<MarketItem> rows = quoteRows(5);
    MarketItem twin = quoteRow(QStringLiteral("SYM002"), 102);
    twin.exchange = QStringLiteral("MCX");
    twin.id = QStringLiteral("SYM002_2");
    rows.push_back(twin);
    show(rows);
    model().flushPendingChanges();
    const auto ltpOf = [&](const QString& key) {
        return model().cellAt(model().displayRowOfKey(key), columnOf("ltp")).text;
    };
    const QString first = QStringLiteral("parent_SYM002_1"), second = QStringLiteral("parent_SYM002_2");
    for (const double last : {250.0, 260.0, 270.0}) {
        SCOPED_TRACE(last);
        tick(QStringLiteral("SYM002"), last, 1000 + qint64(last));
        model().flushPendingChanges();
        const QString shown = QString::number(last, 'f', 2);
        EXPECT_EQ(ltpOf(first), shown);
        EXPECT_EQ(ltpOf(second), shown);
        EXPECT_EQ(ltpOf(QStringLiteral("parent_SYM003_1")), QStringLiteral("103.00"));
    }
}

// A flash is a cue to the eye: a row out of view takes its values but starts no flash, so it
// comes into view with its current values and no flash of a change nobody saw; in view it
// flashes as any row.
TEST_F(QuoteTableLiveTest, ARowOutOfViewTakesItsValuesWithoutAFlashAndFlashesOnceInView) {
    show(quoteRows(300));
    model().flushPendingChanges();
    const int row250 = model().displayRowOfKey(QStringLiteral("parent_SYM250_1"));
    const int row3 = model().displayRowOfKey(QStringLiteral("parent_SYM003_1"));
    auto& view = table->table().view();
    ASSERT_GT(row250, view.rowAt(view.viewport()->height() - 1));
    const auto ltp = [&](int row) { return model().cellAt(row, columnOf("ltp")); };
    tick(QStringLiteral("SYM250"), 555, 1000);
    tick(QStringLiteral("SYM003"), 44, 1010);
    model().flushPendingChanges();
    EXPECT_EQ(ltp(row250).text, QStringLiteral("555.00"));
    EXPECT_EQ(ltp(row250).color, std::nullopt) << "no flash out of view";
    EXPECT_EQ(ltp(row3).color, QuoteTableColors::fall()) << "the row in view flashes as before";

    view.scrollTo(model().index(row250, 0));
    ASSERT_LE(row250, view.rowAt(view.viewport()->height() - 1));
    EXPECT_EQ(ltp(row250).text, QStringLiteral("555.00"));
    EXPECT_EQ(ltp(row250).color, std::nullopt) << "scrolled into view: current values, no stale flash";
    tick(QStringLiteral("SYM250"), 556, 1100);
    tick(QStringLiteral("SYM003"), 45, 1110); // now out of view
    model().flushPendingChanges();
    EXPECT_EQ(ltp(row250).text, QStringLiteral("556.00"));
    EXPECT_EQ(ltp(row250).color, QuoteTableColors::rise()) << "in view it flashes";
    EXPECT_EQ(ltp(row3).text, QStringLiteral("45.00"));
}

// A row out of view that was never drawn keeps no copy of its ticks' values until it is read,
// yet a change of rows compares its new quote with the last one it took, as a drawn row does.
TEST_F(QuoteTableLiveTest, ARowTickedOutOfViewFlashesAgainstItsLastQuoteWhenTheRowsChange) {
    show(quoteRows(300));
    model().flushPendingChanges();
    auto& view = table->table().view();
    ASSERT_GT(model().displayRowOfKey(QStringLiteral("parent_SYM250_1")), view.rowAt(view.viewport()->height() - 1));
    tick(QStringLiteral("SYM250"), 555, 1000); // above its loaded 350
    model().flushPendingChanges();

    MarketWatchData next = loaded(); // a row added and a lower quote, in one state
    next.filteredItems.append(quoteRow(QStringLiteral("NEW"), 1));
    const QString key = market_keys::liveQuoteKey(QStringLiteral("SYM250"));
    MarketQuoteTick q = next.liveQuotesBySymbol.value(key);
    q.last = 550;
    next.liveQuotesBySymbol.insert(key, q);
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    const int row250 = model().displayRowOfKey(QStringLiteral("parent_SYM250_1"));
    EXPECT_EQ(model().cellAt(row250, columnOf("ltp")).text, QStringLiteral("550.00"));
    EXPECT_EQ(model().cellAt(row250, columnOf("ltp")).color, QuoteTableColors::fall()) << "555 to 550, not 350 to 550";
}

TEST_F(QuoteTableLiveTest, ARowLoadedWithoutPricesShowsDashesUntilItsFirstQuote) {
    MarketItem empty = quoteRow("A", 0);
    empty.buyPrice = empty.sellPrice = empty.high = empty.low = empty.open = empty.close = 0;
    show({empty, quoteRow("B", 120)});
    model().flushPendingChanges();
    const int rowA = model().displayRowOfKey(QStringLiteral("parent_A_1"));
    const int rowB = model().displayRowOfKey(QStringLiteral("parent_B_1"));
    for (const char* id : {"buyPrice", "sellPrice", "ltp", "high", "low", "open", "close"}) {
        SCOPED_TRACE(id);
        if (columnOf(id) >= 0) {
            EXPECT_EQ(model().cellAt(rowA, columnOf(id)).text, QStringLiteral("--"));
        }
    }
    EXPECT_EQ(model().cellAt(rowB, columnOf("ltp")).text, QStringLiteral("120.00")) << "a loaded price stays";
    tick(QStringLiteral("A"), 50, 1000);
    model().flushPendingChanges();
    EXPECT_EQ(model().cellAt(rowA, columnOf("ltp")).text, QStringLiteral("50.00"));
}

// Rows replaced under a shown table (same ids at new prices, one row gone with its spacers, one
// new, spacers moved, sorted and not) leave the table as a table made at once from the new rows:
// the same rows in the same order with the same texts, and none of the rows that went.
TEST_F(QuoteTableLiveTest, RowsRebuiltInPlaceEqualTheRowsBuiltAtOnce) {
    const auto texts = [](ViewDataTableModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            QString line = m.rowKey(r);
            for (int c = 0; c < m.columnCount(); ++c)
                line += QLatin1Char('|') + m.cellAt(r, c).text;
            out << line;
        }
        return out;
    };
    struct Case {
        const char* name;
        std::optional<QString> sort;
    };
    for (const Case& c : {Case{"holder's order", std::nullopt}, Case{"sorted by last price", QStringLiteral("ltp")}}) {
        SCOPED_TRACE(c.name);
        show({quoteRow("A", 30), quoteRow("B", 10), quoteRow("C", 20), quoteRow("D", 40)}, {{"A_1", 1}, {"B_1", 2}});
        MarketWatchData next = loaded();
        next.sortColumnId = c.sort;
        next.items = {quoteRow("D", 5), quoteRow("C", 25), quoteRow("E", 15), quoteRow("A", 35)};
        next.filteredItems = next.items;
        next.expandedRowCounts = {{"C_1", 1}, {"E_1", 2}, {"__top__", 1}};
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
        QCoreApplication::processEvents();

        MarketDataTableOptions options;
        options.nowMs = [this] { return clock; };
        options.priceConnected = [] { return true; };
        MarketDataTable fresh(*bloc, arrangement, font, options);
        fresh.resize(1200, 420);
        fresh.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(fresh.table().model().rowCount(), 8) << "four rows and four spacer rows";
        EXPECT_EQ(texts(model()), texts(fresh.table().model()));
        EXPECT_EQ(model().displayRowOfKey(QStringLiteral("parent_B_1")), -1);
        EXPECT_EQ(model().displayRowOfKey(QStringLiteral("sub_B_1_2")), -1);
        EXPECT_EQ(model().displayRowOfKey(QStringLiteral("sub_A_1_1")), -1);
    }
}

// A second table on the same holders that builds `rowsPerShare` rows a turn of the event loop
// when every row is built again; the fixture's table builds lists this short at once.
class QuoteTableSharesTest : public QuoteTableLiveTest {
protected:
    std::unique_ptr<MarketDataTable> tableInShares(int rowsPerShare) {
        MarketDataTableOptions options;
        options.nowMs = [this] { return clock; };
        options.priceConnected = [] { return true; };
        options.rowsPerShare = rowsPerShare;
        auto shares = std::make_unique<MarketDataTable>(*bloc, arrangement, font, options);
        shares->resize(1200, 420);
        shares->show();
        return shares;
    }
    // Every grid row as it shows: its key, its cells' texts and its background (the stripes).
    static QStringList shownRows(MarketDataTable& t) {
        ViewDataTableModel& m = t.table().model();
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            const auto colour = m.rows()->rowColor(m.sourceRow(r), r);
            QString line = m.rowKey(r) + QLatin1Char('|') + (colour ? colour->name(QColor::HexArgb) : QString());
            for (int c = 0; c < m.columnCount(); ++c)
                line += QLatin1Char('|') + m.cellAt(r, c).text;
            out << line;
        }
        return out;
    }
    // `rows` shown by the fixture's table and, once built, by a table in shares of `rowsPerShare`.
    std::unique_ptr<MarketDataTable> shownInShares(const QList<MarketItem>& rows, int rowsPerShare) {
        show(rows);
        auto shares = tableInShares(rowsPerShare);
        EXPECT_GE(turnsUntilTheSame(*shares, {}), 0);
        return shares;
    }
    static QStringList keysOf(MarketDataTable& t) {
        QStringList out;
        for (int r = 0; r < t.table().model().rowCount(); ++r)
            out << t.table().model().rowKey(r);
        return out;
    }
    // Turns the event loop until `shares` shows what the fixture's table shows; on every turn
    // before, it shows the rows of `before` (their keys, in order) whole. The turns it took (0: it
    // was done already), -1 for a half-built table or none that ends.
    int turnsUntilTheSame(MarketDataTable& shares, const QStringList& before) {
        for (int turn = 0; turn < 100000; ++turn) {
            if (shownRows(shares) == shownRows(*table))
                return turn;
            const QStringList now = keysOf(shares);
            EXPECT_EQ(now, before) << "a half-built table at turn " << turn;
            if (now != before)
                return -1;
            QCoreApplication::processEvents();
        }
        return -1;
    }
    // A click in the middle of the header of `column`, where a person clicks.
    void clickHeader(MarketDataTable& t, const QString& column) {
        auto& header = t.table().header();
        const int at = columnOf(column);
        int x = t.table().view().columnWidth(at) / 2;
        for (int i = 0; i < at; ++i)
            x += t.table().view().columnWidth(i);
        QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(x, header.height() / 2));
    }
    void replaceRows(const QList<MarketItem>& items, QMap<QString, int> spacers,
                     std::optional<QString> sort = std::nullopt) {
        MarketWatchData next = loaded();
        next.sortColumnId = std::move(sort);
        next.items = items;
        next.filteredItems = items;
        next.expandedRowCounts = std::move(spacers);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    }
};

// Rows built a share per turn (same ids at new prices, a row gone, one new, spacer rows moved, in
// the holder's order and sorted) show the old rows whole until the new set is complete, then the
// rows a table built at once shows: the same rows in the same order, texts and stripes.
TEST_F(QuoteTableSharesTest, RowsBuiltInSharesEqualTheRowsBuiltAtOnce) {
    for (const std::optional<QString>& sort :
         {std::optional<QString>{}, std::optional<QString>(QStringLiteral("ltp"))}) {
        SCOPED_TRACE(sort.value_or(QStringLiteral("holder's order")).toStdString());
        QList<MarketItem> first;
        for (int i = 0; i < 7; ++i)
            first << quoteRow(QStringLiteral("S%1").arg(i), 10 + 7 * i);
        show(first, {{"S1_1", 1}, {"S4_1", 2}});
        auto shares = tableInShares(2);
        EXPECT_GT(turnsUntilTheSame(*shares, {}), 0) << "the first rows came in shares";
        const QStringList before = keysOf(*shares);

        QList<MarketItem> next = first;
        next.removeAt(2);
        next << quoteRow(QStringLiteral("S9"), 3);
        for (MarketItem& row : next)
            row.ltp += 100 - row.ltp * 2;
        replaceRows(next, {{"S0_1", 1}, {"S9_1", 2}, {"__top__", 1}}, sort);
        EXPECT_GT(turnsUntilTheSame(*shares, before), 1);
        EXPECT_EQ(shares->displayOrderIds(), table->displayOrderIds());
        EXPECT_EQ(shares->table().model().displayRowOfKey(QStringLiteral("parent_S2_1")), -1);
        EXPECT_EQ(shares->table().model().displayRowOfKey(QStringLiteral("sub_S4_1_2")), -1);
    }
}

// A state that comes while the rows are built in shares: other rows start the build again and
// the rows of the newest state show, never those of the one it replaced; quotes alone leave the
// build going, and the finished rows show the latest quotes.
TEST_F(QuoteTableSharesTest, ANewerStateDuringASharedBuildWins) {
    const QList<MarketItem> rows = quoteRows(12);
    auto shares = shownInShares(rows, 3);
    const QStringList shown = keysOf(*shares);

    QList<MarketItem> replaced = rows.mid(0, 6);
    for (MarketItem& row : replaced)
        row.ltp += 50;
    replaceRows(replaced, {});
    QCoreApplication::processEvents(); // the build begins
    EXPECT_EQ(keysOf(*shares), shown);
    QList<MarketItem> newest = rows.mid(6);
    newest << quoteRow(QStringLiteral("NEW"), 7);
    replaceRows(newest, {{"NEW_1", 1}});
    QCoreApplication::processEvents();
    quoteAll(newest, 5000, [](int i) { return 900.0 + i; });
    EXPECT_GT(turnsUntilTheSame(*shares, shown), 0);
    QStringList ids;
    for (const MarketItem& row : std::as_const(newest))
        ids << row.id;
    EXPECT_EQ(shares->displayOrderIds(), ids);
    const int ltp = columnOf(QStringLiteral("ltp"));
    const int last = shares->table().model().displayRowOfKey(QStringLiteral("parent_NEW_1"));
    ASSERT_GE(last, 0);
    EXPECT_EQ(shares->table().model().cellAt(last, ltp).text, QStringLiteral("906.00"));
}

// The rows shown while a build runs are the table's as before: a drag of the scroll bar moves
// them and keys reach the holder; the finished rows keep the place scrolled to and the selection.
TEST_F(QuoteTableSharesTest, ScrollsAndKeysDuringASharedBuildActOnTheRowsShown) {
    const QList<MarketItem> rows = quoteRows(60);
    auto shares = shownInShares(rows, 4);
    const QStringList shown = keysOf(*shares);
    QList<MarketItem> repriced = rows;
    for (MarketItem& row : repriced)
        row.ltp += 7;
    replaceRows(repriced, {});
    QCoreApplication::processEvents(); // the build begins
    shares->setFocus();
    QTest::keyClick(shares.get(), Qt::Key_Down);
    QCoreApplication::processEvents(); // the selected row is scrolled into view
    QScrollBar* bar = shares->table().view().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(keysOf(*shares), shown) << "still the rows shown before";
    EXPECT_GT(turnsUntilTheSame(*shares, shown), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(loaded().selectedItemId.has_value());
}

// A smaller font while the rows are built in shares: the finished rows' fitted columns are as wide
// as a table fitted at once in that font makes them, for the new rows' longer symbols.
TEST_F(QuoteTableSharesTest, AFontChangedDuringASharedBuildFitsTheFinishedRows) {
    auto shares = shownInShares(quoteRows(20), 3);
    const QStringList shown = keysOf(*shares);
    QList<MarketItem> longer;
    for (int i = 0; i < 20; ++i)
        longer << quoteRow(QStringLiteral("AVERYLONGSYMBOLNAME%1").arg(i), 50 + i);
    replaceRows(longer, {});
    QCoreApplication::processEvents(); // the build begins
    font.add(SelectFontSizeEvent{11});
    EXPECT_GT(turnsUntilTheSame(*shares, shown), 0);
    const auto widths = [](MarketDataTable& t) {
        QList<double> out;
        for (const ViewTableColumn& c : t.table().model().columns())
            out << c.width;
        return out;
    };
    EXPECT_EQ(widths(*shares), widths(*table));
}

// The columns fitted again on a list longer than a share (a new font, a second one while the first
// is measured, a fitted column moved, the client's positions): the rows stay shown whole
// meanwhile, and the columns end as wide as the table fitted at once makes them; only new widths
// take turns to measure.
TEST_F(QuoteTableSharesTest, ColumnsFittedAgainInSharesEndAsWideAsThoseFittedAtOnce) {
    const auto widths = [](MarketDataTable& t) {
        QStringList out;
        for (const ViewTableColumn& c : t.table().model().columns())
            out << c.id + QLatin1Char(' ') + QString::number(c.width);
        return out;
    };
    const auto moveFittedColumn = [this] {
        if (arrangement.state().columns.isEmpty())
            arrangement.add(LoadColumnsEvent{});
        const QList<ColumnItem>& columns = arrangement.state().columns;
        int exchange = -1, symbol = -1;
        for (int i = 0; i < columns.size(); ++i) {
            exchange = columns[i].id == "exchange" ? i : exchange;
            symbol = columns[i].id == "symbol" ? i : symbol;
        }
        arrangement.add(ReorderColumnEvent{std::min(exchange, symbol), std::max(exchange, symbol) + 1});
    };
    const QList<QuoteTablePosition> positions{QuoteTablePosition{"NSE", "AVERYLONGSYMBOLNAME3", {}, {}, {}, 5}};
    struct Case {
        const char* name;
        std::function<void(MarketDataTable& shares)> change;
        bool measured; // new widths, measured a share per turn
    };
    const Case cases[] = {
        {"a smaller font", [this](MarketDataTable&) { font.add(SelectFontSizeEvent{11}); }, true},
        {"a second font while the first is measured",
         [this](MarketDataTable&) {
             font.add(SelectFontSizeEvent{20});
             QCoreApplication::processEvents();
             font.add(SelectFontSizeEvent{13});
         },
         true},
        {"a fitted column moved", [&](MarketDataTable&) { moveFittedColumn(); }, false},
        {"the client's positions", // last: a table made later has none
         [&](MarketDataTable& shares) {
             table->setClientPositions(positions, true);
             shares.setClientPositions(positions, true);
         },
         true},
    };
    QList<MarketItem> rows; // more than the rows measured a turn
    for (int i = 0; i < 150; ++i)
        rows << quoteRow(QStringLiteral("AVERYLONGSYMBOLNAME%1").arg(i), 50 + i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shares = shownInShares(rows, 40);
        ASSERT_EQ(widths(*shares), widths(*table));
        c.change(*shares);
        const QStringList shown = keysOf(*shares);
        int turns = 0;
        for (; turns < 1000 && widths(*shares) != widths(*table); ++turns) {
            ASSERT_EQ(keysOf(*shares).size(), shown.size()) << "the rows stay shown whole";
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(widths(*shares), widths(*table));
        EXPECT_EQ(turns > 0, c.measured);
        EXPECT_GE(turnsUntilTheSame(*shares, keysOf(*shares)), 0);
    }
}

// A row dragged while new rows are built in shares: the rows shown keep their gap, and the
// finished rows show the gap where the pointer has moved meanwhile, as a table with no build under
// way shows it for the same moves; the release closes it.
TEST_F(QuoteTableSharesTest, AGapMovedDuringASharedBuildStandsInTheFinishedRows) {
    QList<MarketItem> rows;
    for (int i = 0; i < 7; ++i)
        rows << quoteRow(QStringLiteral("S%1").arg(i), 10 + i);
    auto shares = shownInShares(rows, 2);
    const auto centreOf = [](MarketDataTable& t, const char* id) {
        QTableView& view = t.table().view();
        const int r = t.table().model().displayRowOfKey(QuoteRow::instrumentKey(QString::fromLatin1(id)));
        return QPoint(view.columnViewportPosition(1) + 10, view.rowViewportPosition(r) + view.rowHeight(r) / 2);
    };
    const QPoint start = centreOf(*shares, "S1_1");
    const QPoint moves[] = {start + QPoint(0, 6), centreOf(*shares, "S3_1"), centreOf(*shares, "S5_1")};
    QWidget* port = shares->table().view().viewport();
    ViewDataTableModel& m = shares->table().model();
    const QString gap = QStringLiteral("drag_insert_gap");
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    QTest::mouseMove(port, moves[0]);
    QTest::mouseMove(port, moves[1]);
    const QStringList gapBefore = keysOf(*shares);
    ASSERT_TRUE(gapBefore.contains(gap));

    QList<MarketItem> repriced = rows;
    for (MarketItem& row : repriced)
        row.ltp += 50;
    replaceRows(repriced, {});
    QCoreApplication::processEvents(); // the build begins
    QTest::mouseMove(port, moves[2]);
    EXPECT_EQ(keysOf(*shares), gapBefore) << "the rows shown keep their gap until the new ones are in";
    const int ltp = columnOf(QStringLiteral("ltp"));
    ASSERT_TRUE(test::waitUntil([&] {
        return m.cellAt(m.displayRowOfKey(QuoteRow::instrumentKey(QStringLiteral("S6_1"))), ltp).text ==
               quotePriceText(repriced.back().ltp, false);
    }));
    const QStringList finished = keysOf(*shares);
    EXPECT_EQ(shares->table().view().rowHeight(m.displayRowOfKey(QuoteRow::instrumentKey(QStringLiteral("S1_1")))), 1)
        << "the dragged row stays folded";
    QTest::mouseMove(port, start);
    QTest::mouseRelease(port, Qt::LeftButton, {}, start);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.displayRowOfKey(gap), -1);
    EXPECT_EQ(m.rowCount(), rows.size());

    // The same moves over the table built at once.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    for (const QPoint& p : moves)
        QTest::mouseMove(viewport(), p);
    EXPECT_EQ(finished, keysOf(*table));
    EXPECT_NE(finished, gapBefore) << "the gap moved";
    QTest::mouseMove(viewport(), start);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start);
}

// A header click while a long list is built in shares: the sort runs on the worker beside the
// build and the finished rows show in its order, by the new rows' prices.
TEST_F(QuoteTableSharesTest, ASortComingBackMidBuildIsAppliedToTheFinishedSet) {
    const QList<MarketItem> rows = quoteRows(int(QuoteTableOrder::kSortOnTheSpotRows) + 300);
    show(rows); // loaded at 100 + i
    auto shares = tableInShares(256);
    ASSERT_TRUE(test::waitUntil([&] { return shares->displayOrderIds().size() == rows.size(); }));
    QList<MarketItem> repriced = rows;
    for (qsizetype i = 0; i < repriced.size(); ++i)
        repriced[i].ltp = 10000.0 - double(i);
    replaceRows(repriced, {});
    QCoreApplication::processEvents(); // the build begins
    auto& header = shares->table().header();
    const int ltp = columnOf(QStringLiteral("ltp"));
    int x = shares->table().view().columnWidth(ltp) / 2;
    for (int i = 0; i < ltp; ++i)
        x += shares->table().view().columnWidth(i);
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(x, header.height() / 2));
    QStringList expected;
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        expected << rows[i].id;
    ASSERT_TRUE(test::waitUntil([&] { return shares->displayOrderIds() == expected; }));
    ViewDataTableModel& m = shares->table().model();
    ASSERT_EQ(m.rowCount(), rows.size());
    EXPECT_EQ(m.rowKey(0), QuoteRow::instrumentKey(expected.front()));
    EXPECT_EQ(m.cellAt(0, ltp).text, quotePriceText(repriced.back().ltp, false));
    EXPECT_EQ(m.cellAt(m.rowCount() - 1, ltp).text, quotePriceText(repriced.front().ltp, false));
}

// A header click on any turn of a build in shares (while rows are built, once they are laid out in
// their order and before they are taken in, or after): the finished rows show in the clicked
// order, as the table built at once shows them.
TEST_F(QuoteTableSharesTest, AHeaderClickOnAnyTurnOfASharedBuildOrdersTheFinishedRows) {
    QList<MarketItem> rows;
    for (int i = 0; i < 7; ++i)
        rows << quoteRow(QStringLiteral("S%1").arg(i), 10 + (i * 5) % 7);
    for (int turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE(turn);
        auto shares = shownInShares(rows, 2);
        QList<MarketItem> repriced = rows;
        for (MarketItem& row : repriced)
            row.ltp = 100 - row.ltp;
        replaceRows(repriced, {});
        for (int t = 0; t < turn; ++t)
            QCoreApplication::processEvents();
        clickHeader(*shares, QStringLiteral("ltp"));
        ASSERT_TRUE(test::waitUntil([&] { return shownRows(*shares) == shownRows(*table); }));
        EXPECT_EQ(shares->displayOrderIds(), table->displayOrderIds());
        EXPECT_EQ(loaded().sortColumnId, QStringLiteral("ltp"));
    }
}

TEST_F(QuoteTableLiveTest, ASortedTableKeepsItsOrderOnTicksAndMovesRowsByKeyOnChanges) {
    show({quoteRow("A", 30), quoteRow("B", 10), quoteRow("C", 20)});
    bloc->add(UpdateSortEvent{QStringLiteral("ltp"), true});
    QCoreApplication::processEvents();
    ASSERT_EQ(table->displayOrderIds(), (QStringList{"B_1", "C_1", "A_1"}));
    int resets = 0, moves = 0, inserts = 0;
    QObject::connect(&model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model(), &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    QObject::connect(&model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    tick(QStringLiteral("A"), 1, 1000);
    model().flushPendingChanges();
    EXPECT_EQ(table->displayOrderIds(), (QStringList{"B_1", "C_1", "A_1"}));
    EXPECT_EQ(moves, 0);

    MarketWatchData next = loaded(); // a row dragged: the holder's order, no sort
    next.sortColumnId.reset();
    next.filteredItems = {quoteRow("B", 10), quoteRow("A", 30), quoteRow("C", 20)};
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    EXPECT_EQ(table->displayOrderIds(), (QStringList{"B_1", "A_1", "C_1"}));
    EXPECT_EQ(moves, 1) << "one row moved";
    next.expandedRowCounts = {{"A_1", 2}};
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    EXPECT_EQ(model().rowKey(2), QStringLiteral("sub_A_1_1"));
    EXPECT_EQ(model().rowKey(3), QStringLiteral("sub_A_1_2"));
    EXPECT_EQ(resets, 0);
    EXPECT_GE(inserts, 1);
}

// A tick as the price stream sends it fills the quantity, circuit and update columns: the stream's
// reader, the holder's quote and the row's overlay all carry them. Times are on the machine's
// clock, here India's: a tick of a UTC evening is of the next India day.
TEST_F(QuoteTableLiveTest, StreamTicksFillTheQuantityCircuitAndUpdateColumns) {
    const test::ZoneForTest india("IST-5:30");
    show({quoteRow("GOLD", 100)});
    model().flushPendingChanges();
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    const auto push = [&](const char* text, const QDateTime& received) {
        const WsFrame frame = reader.read(QString::fromUtf8(text));
        ASSERT_TRUE(frame.isTick());
        MarketWatchData next = loaded();
        next.liveQuotesBySymbol.insert(QStringLiteral("GOLD"),
                                       marketQuoteTickFromWs(WsTickModel::fromWsTick(frame.tick).data, {}, received));
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
        model().flushPendingChanges();
    };
    const QDateTime received(QDate(2025, 12, 16), QTime(19, 19, 30), Qt::UTC);
    push(R"({"s":"GOLD","data":{"bp":101,"ap":102,"c":101,"buy_qty":37,"sell_qty":"12","lower_circuit_limit":90,)"
         R"("upper_circuit_limit":110.5,"timestamp":1765869569123,"depth":{"buy":[{"price":101,"quantity":37}],)"
         R"("sell":[{"price":102,"quantity":12}]}}})",
         received);
    const int row = model().displayRowOfKey(QStringLiteral("parent_GOLD_1"));
    const auto text = [&](const char* column) { return model().cellAt(row, columnOf(column)).text; };
    EXPECT_EQ(text("buyQty"), u"37");
    EXPECT_EQ(text("sellQty"), u"12");
    EXPECT_EQ(text("lowerCkt"), u"90.00");
    EXPECT_EQ(text("upperCkt"), u"110.50");
    EXPECT_EQ(text("lut"), u"16/12/25 12:49:29 PM"); // the feed's own time (07:19:29 UTC)
    // A feed that sends no time: the update is when the tick arrived, not when the row loaded.
    push(R"({"symbol":"GOLD","bid":101.5,"buy_qty":5})", received.addSecs(3600));
    EXPECT_EQ(text("lut"), u"17/12/25 01:49:30 AM");
    EXPECT_EQ(text("buyQty"), u"5");
}

double flashTestLuminance(QRgb rgb) {
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double flashTestContrast(QRgb a, QRgb b) {
    const double la = flashTestLuminance(a);
    const double lb = flashTestLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background of a drawn cell (its most frequent colour) and the strongest contrast any of its
// pixels makes with it: the core of the text's strokes.
std::pair<QRgb, double> drawnCellContrast(const QImage& image, QRect cell) {
    QHash<QRgb, int> counts;
    cell = cell.adjusted(2, 2, -2, -2).intersected(image.rect());
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, flashTestContrast(it.key(), background));
    return {background, best};
}

// The text of a flashing cell reads at 4.5:1 or better on every flash, in both themes, as drawn.
TEST_F(QuoteTableLiveTest, FlashedTextReadsAtFourAndAHalfToOneInBothThemes) {
    table->resize(3200, 420); // every column in view
    show({quoteRow("UP", 100), quoteRow("DOWN", 100), quoteRow("HIGH", 100), quoteRow("LOW", 100)});
    model().flushPendingChanges();
    clock += 1000; // past the rows' arming
    const auto range = [&](const QString& symbol, double high, double low) {
        MarketWatchData next = loaded();
        MarketQuoteTick q;
        q.high = high;
        q.low = low;
        q.receivedAt = QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC);
        next.liveQuotesBySymbol.insert(market_keys::liveQuoteKey(symbol), q);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    };
    struct Flash {
        const char* row;
        const char* column;
        QColor colour;
    };
    const Flash flashes[] = {
        {"UP", "ltp", QuoteTableColors::rise()},       {"UP", "buyPrice", QuoteTableColors::rise()},
        {"DOWN", "ltp", QuoteTableColors::fall()},     {"DOWN", "sellPrice", QuoteTableColors::fall()},
        {"HIGH", "open", QuoteTableColors::newHigh()}, {"HIGH", "lut", QuoteTableColors::newHigh()},
        {"LOW", "open", QuoteTableColors::newLow()},   {"LOW", "lut", QuoteTableColors::newLow()},
    };
    test::GalleryShots shots; // the flashing table, for review by eye
    int round = 0;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        table->setDark(dark);
        ++round;
        tick(QStringLiteral("UP"), 100 + round, clock);
        tick(QStringLiteral("DOWN"), 100 - round, clock);
        range(QStringLiteral("HIGH"), 200 + round, 0);
        range(QStringLiteral("LOW"), 0, 10 - round);
        model().flushPendingChanges();
        QCoreApplication::processEvents();
        auto& view = table->table().view();
        const QImage shot = view.viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        for (const Flash& f : flashes) {
            SCOPED_TRACE(std::string(f.row) + " " + f.column);
            const int row = model().displayRowOfKey(QStringLiteral("parent_%1_1").arg(QLatin1String(f.row)));
            const QRect rect = view.visualRect(model().index(row, columnOf(QLatin1String(f.column))));
            const QRect pixels(QPoint(qRound(rect.left() * ratio), qRound(rect.top() * ratio)),
                               QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
            const auto [background, contrast] = drawnCellContrast(shot, pixels);
            EXPECT_EQ(QColor(background), f.colour) << "the cell shows its flash";
            EXPECT_GE(contrast, 4.5);
        }
        EXPECT_TRUE(shots.save(table.get(), dark ? "quote_table_flashes_dark" : "quote_table_flashes_light"));
    }
}

// A row that ticks every 500 ms restarts its flashes before they end: the timer waits for the
// ends the row still has, so every wake ends a flash (a restarted flash's old end wakes
// nothing), and a column that stopped changing still ends on time. The clock runs as the event
// loop would: to the next tick, or first to the timer's end.
TEST(QuoteRowFlashes, RestartedFlashesWakeNothingAtTheirOldEnds) {
    qint64 now = 10'000;
    QuoteRowFlashes flashes;
    flashes.setClock([&] { return now; });
    const auto columns = quoteFlashColumns({{"ltp", "LTP", true}, {"tbq", "TBQ", true}});
    QuoteRow row;
    row.key = QStringLiteral("parent_X");
    row.live = QuoteLiveValues::of(quoteRow("X", 1000));
    row.live.tbq = 1;
    row.firstSeenMs = now;
    QList<qint64> endedAt;
    int idleWakes = 0;
    flashes.setChanged([&](const QStringList& keys, qint64 endedBy) {
        EXPECT_EQ(endedBy, now) << "a timer that fires at the end ends what is due then";
        for (const QString& key : keys) {
            EXPECT_EQ(key, row.key);
            if (QuoteRowFlashes::dropEnded(row, endedBy))
                endedAt << now;
            else
                ++idleWakes;
        }
    });
    flashes.armAll(now);
    // Five ticks from 10,000: the last price changes on each, the quantity on the first two.
    for (int tick = 0; tick < 5 || flashes.nextWakeMs();) {
        const qint64 nextTick = tick < 5 ? 10'000 + 500 * tick : LLONG_MAX;
        if (const std::optional<qint64> wake = flashes.nextWakeMs(); wake && *wake < nextTick) {
            now = *wake;
            const qsizetype reports = endedAt.size() + idleWakes;
            flashes.expire();
            if (endedAt.size() + idleWakes == reports)
                ++idleWakes; // woke and reported nothing
            continue;
        }
        now = nextTick;
        const QuoteFlashValues before = QuoteFlashValues::of(row.live);
        row.live.ltp = 1001 + tick;
        if (tick < 2)
            row.live.tbq = 2 + tick;
        flashes.compare(before, row, now, columns, true, false);
        QuoteRowFlashes::dropEnded(row, now);
        ++tick;
    }
    EXPECT_EQ(endedAt, (QList<qint64>{11'300, 12'800})) << "the quantity's flash, then the last price's";
    EXPECT_EQ(idleWakes, 0);
    EXPECT_TRUE(row.cellFlashes.isEmpty());
}

// A flash whose end is due a moment after the program would fall asleep (a beat of the
// animations just drew) ends on that pass, up to 48 ms early, instead of waking the program
// again; one due later waits for its timer. The clock is the test's, the loop the real one.
TEST(QuoteRowFlashes, AnEndDueWithinTheSlackRidesThePassTheProgramMakesAnyway) {
    for (const auto& [before, rides] :
         {std::pair{QuoteRowFlashes::kEndSlackMs, true}, std::pair{QuoteRowFlashes::kEndSlackMs + 30, false}}) {
        SCOPED_TRACE(before);
        qint64 now = 10'000;
        QuoteRowFlashes flashes;
        flashes.setClock([&] { return now; });
        QuoteRow row;
        row.key = QStringLiteral("parent_X");
        row.live = QuoteLiveValues::of(quoteRow("X", 1000));
        row.firstSeenMs = now;
        QList<qint64> endedBy;
        flashes.setChanged([&](const QStringList&, qint64 by) {
            endedBy << by;
            QuoteRowFlashes::dropEnded(row, by);
        });
        const QuoteFlashValues was = QuoteFlashValues::of(row.live);
        row.live.ltp = 1001;
        flashes.compare(was, row, now, quoteFlashColumns({{"ltp", "LTP", true}}), true, false);
        ASSERT_EQ(row.flashOf("ltp"), 1);
        now = 10'000 + QuoteRowFlashes::kFlashMs - before;
        // The loop turns and waits a little: it is about to sleep with the end that far off.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        if (rides) {
            EXPECT_EQ(endedBy, (QList<qint64>{now + QuoteRowFlashes::kEndSlackMs}));
            EXPECT_EQ(row.flashOf("ltp"), 0) << "ended on the pass, " << before << " ms early";
            EXPECT_FALSE(flashes.nextWakeMs()) << "and nothing is left to wake for";
        } else {
            EXPECT_TRUE(endedBy.isEmpty());
            EXPECT_EQ(row.flashOf("ltp"), 1) << "too far off: the flash runs on";
            EXPECT_EQ(flashes.nextWakeMs(), std::optional<qint64>(10'000 + QuoteRowFlashes::kFlashMs));
        }
    }
}

TEST(QuoteRowFlashes, PriceFlashesEndAfter800MsAndNewHighsWaitForArming) {
    qint64 now = 10'000;
    QuoteRowFlashes flashes;
    flashes.setClock([&] { return now; });
    QStringList ended;
    flashes.setChanged([&](const QStringList& keys, qint64) { ended << keys; });
    flashes.armAll(now);
    const auto columns = quoteFlashColumns({{"ltp", "LTP", true}, {"high", "HIGH", true}, {"tbq", "TBQ", true}});
    QuoteRow before;
    before.key = QStringLiteral("parent_X");
    before.live = QuoteLiveValues::of(quoteRow("X", 1234.5));
    before.firstSeenMs = now;
    QuoteRow after = before;
    after.live.ltp = 1230;
    after.live.tbq = 5;
    after.live.high = before.live.high + 1; // a new high, but not armed yet
    flashes.compare(QuoteFlashValues::of(before.live), after, now, columns, false, false);
    EXPECT_EQ(after.flashOf("ltp"), 0) << "disconnected: the last price does not flash";
    EXPECT_EQ(after.flashOf("tbq"), 1) << "the total buy quantity always does";
    EXPECT_EQ(after.hlFlash, 0) << "not in the first 600 ms";

    now += 600;
    QuoteRow later = after;
    later.live.ltp = 1240;
    later.live.high = after.live.high + 1;
    flashes.compare(QuoteFlashValues::of(after.live), later, now, columns, true, false);
    EXPECT_EQ(later.flashOf("ltp"), 1);
    EXPECT_EQ(later.hlFlash, 1);
    QuoteRow selected = later;
    selected.live.low = 1;
    flashes.compare(QuoteFlashValues::of(later.live), selected, now, columns, true, true);
    EXPECT_EQ(selected.hlFlash, 0) << "the selected row shows no high/low flash";

    now += 200; // the first flashes (tbq) end at 800 ms
    flashes.expire();
    EXPECT_EQ(ended, (QStringList{"parent_X"}));
    EXPECT_TRUE(QuoteRowFlashes::dropEnded(later, now));
    EXPECT_EQ(later.flashOf("tbq"), 0);
    EXPECT_EQ(later.flashOf("ltp"), 1);
    now += 599;
    EXPECT_FALSE(QuoteRowFlashes::dropEnded(later, now));
    now += 1;
    EXPECT_TRUE(QuoteRowFlashes::dropEnded(later, now));
    EXPECT_TRUE(later.cellFlashes.isEmpty());
    EXPECT_EQ(later.hlFlash, 0);

    struct Case {
        double before;
        double after;
        int direction;
    };
    const auto ltpOnly = quoteFlashColumns({{"ltp", "LTP", true}});
    for (const Case& c : {Case{1234.5, 1230, -1}, Case{1230, 1234.5, 1}, Case{5, 5.001, 0}, Case{0.5, 0.50004, 0},
                          Case{0.5, 0.5001, 1}}) {
        SCOPED_TRACE(c.before);
        MarketItem a, b;
        a.ltp = c.before;
        b.ltp = c.after;
        EXPECT_EQ(quoteFlashDirection(QuoteFlashValues::of(a), QuoteFlashValues::of(b), false, ltpOnly[0].field),
                  c.direction);
    }

    // The symbol cell and the net change cell flash together, on a change of the net change as
    // shown (two decimals): a fraction of a paisa, or floating-point noise, flashes neither.
    const auto symbolAndChange = quoteFlashColumns({{"symbol", "SYMBOL", true}, {"netChange", "NET CHANGE", true}});
    ASSERT_EQ(symbolAndChange.size(), 2);
    for (const Case& c : {Case{0.0123, 0.0131, 0}, Case{0.1 + 0.2, 0.3, 0}, Case{355.004, 355.001, 0},
                          Case{355.0, 355.05, 1}, Case{-12.34, -12.35, -1}}) {
        SCOPED_TRACE(c.after);
        MarketItem a, b;
        a.netChange = c.before;
        b.netChange = c.after;
        for (const QuoteFlashColumn& column : symbolAndChange)
            EXPECT_EQ(quoteFlashDirection(QuoteFlashValues::of(a), QuoteFlashValues::of(b), false, column.field),
                      c.direction)
                << column.id.toStdString();
    }
}

} // namespace
} // namespace brakenvale::quote_table_test
