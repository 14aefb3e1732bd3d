/*
 * Checks how a table model turns changed rows into Qt signals. A test replaces rows in a list it
 * holds itself, names them to updateRows by their source index, and then flushes by hand or waits
 * for the model's frame timer; the cells already asked for that now differ go out as dataChanged
 * spans. Sorting, generations and column changes run through the same fixture, with Qt's model
 * tester attached throughout.
 */
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

struct Quote {
    QString symbol;
    double ltp = 0;
    qint64 qty = 0;
};

QList<ViewTableColumn> quoteColumns() {
    ViewTableColumn sym{.id = "symbol", .label = "SYMBOL", .width = 160};
    ViewTableColumn ltp{.id = "ltp", .label = "LTP", .width = 100, .numeric = true};
    ViewTableColumn chg{.id = "chg", .label = "CHG", .width = 100, .numeric = true};
    ViewTableColumn qty{.id = "qty", .label = "QTY", .width = 80, .numeric = true};
    return {sym, ltp, chg, qty};
}

std::shared_ptr<TableRows<Quote>> makeRows(std::vector<Quote> quotes) {
    TableRows<Quote>::Functions fn;
    fn.rowKey = [](const Quote& q) { return q.symbol; };
    fn.cellBuilder = [](const Quote& q, const ViewTableColumn& c) {
        if (c.id == "symbol")
            return CellContent::textCell(q.symbol);
        if (c.id == "qty")
            return CellContent::numberCell(double(q.qty));
        // CHG is worked out from ltp, not stored: 101 gives 1 and 90 gives -10. So a new ltp
        // changes two neighbouring cells at once, which the span checks rely on.
        auto cell = CellContent::numberCell(c.id == "ltp" ? q.ltp : q.ltp - 100);
        cell.colorBySign = c.id == "chg";
        return cell;
    };
    fn.sortValue = [](const Quote& q, const QString& id) -> SortValue {
        if (id == "symbol")
            return q.symbol;
        if (id == "qty")
            return q.qty;
        // CHG sorts by ltp too; the order is the same, since the two differ by a constant 100.
        return q.ltp;
    };
    return std::make_shared<TableRows<Quote>>(std::move(quotes), fn);
}

struct ModelFixture : ::testing::Test {
    ViewDataTableModel model;
    // Must stay below the model: it holds a pointer to it, so it has to be built later and
    // destroyed earlier. In Fatal mode a broken model rule ends the run.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::shared_ptr<TableRows<Quote>> rows = makeRows({{"INFY", 100, 5}, {"TCS", 90, 7}, {"ACC", 120, 1}});

    void SetUp() override {
        model.setColumns(quoteColumns());
        model.setRows(rows, 1);
    }
    // Asking for a cell is what makes the model count it as shown. Without this call a later
    // change is taken up but not reported.
    void paintAll() {
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                (void)model.cellAt(r, c);
    }
};

} // namespace

TEST_F(ModelFixture, LiveUpdatesReportOnlyChangedCellsOncePerFrame) {
    paintAll();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    rows->replaceRow(0, {"INFY", 101, 5}); // ltp and chg change, qty not
    model.updateRows({0});
    rows->replaceRow(0, {"INFY", 102, 5}); // again within the same frame
    model.updateRows({0});
    rows->replaceRow(2, {"ACC", 120, 2}); // qty only
    model.updateRows({2});
    model.updateRows({1}); // nothing changed
    EXPECT_EQ(changed.count(), 0) << "changes wait for the frame";
    model.flushPendingChanges();
    // Four updateRows calls come down to two spans: columns 1 to 2 of row 0, and column 3 of row
    // 2. Both changes of row 0 merge, so only the last value, 102, is seen.
    ASSERT_EQ(changed.count(), 2);
    const auto first = changed[0];
    EXPECT_EQ(first[0].toModelIndex(), model.index(0, 1));
    EXPECT_EQ(first[1].toModelIndex(), model.index(0, 2));
    EXPECT_EQ(changed[1][0].toModelIndex(), model.index(2, 3));
    EXPECT_EQ(changed[1][1].toModelIndex(), model.index(2, 3));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "102");
}

TEST_F(ModelFixture, RowsNeverShownAreNotReportedButShowTheirNewValue) {
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    rows->replaceRow(1, {"TCS", 95.5, 7});
    // 99 and -1 lie outside the three rows and must be passed over.
    model.updateRows({1, 99, -1});
    model.flushPendingChanges();
    EXPECT_EQ(changed.count(), 0);
    // A whole number prints bare, as 102 does above, while 95.5 gets two decimals.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "95.50");
}

TEST_F(ModelFixture, FrameTimerCoalescesUpdates) {
    paintAll();
    // The model's own timer has to send the change here; nothing calls flushPendingChanges.
    model.setFrameInterval(std::chrono::milliseconds(1));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    rows->replaceRow(0, {"INFY", 150, 9});
    model.updateRows({0});
    EXPECT_TRUE(changed.wait(1000));
    EXPECT_EQ(changed.count(), 1); // ltp, chg and qty: one span
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(0, 3));
}

TEST_F(ModelFixture, SortsACopyAndReSortsANewGeneration) {
    // Ascending ltp gives TCS 90, INFY 100, ACC 120.
    model.setSort(QString("ltp"), true);
    EXPECT_EQ(model.rowKey(0), "TCS");
    EXPECT_EQ(model.rowKey(2), "ACC");
    model.setSort(QString("ltp"), false);
    EXPECT_EQ(model.rowKey(0), "ACC");
    EXPECT_EQ(rows->row(0).symbol, "INFY") << "the screen's rows are never reordered";

    // The sort stays set for a new list: descending ltp puts BEL 500 before ZEE 1, though ZEE
    // comes first in the source.
    auto next = makeRows({{"ZEE", 1, 1}, {"BEL", 500, 1}});
    EXPECT_TRUE(model.setRows(next, 2));
    EXPECT_EQ(model.rowKey(0), "BEL");
    EXPECT_FALSE(model.setRows(next, 2)) << "same generation is the same list";
    EXPECT_EQ(model.displayRowOfKey("ZEE"), 1);
    EXPECT_EQ(model.displayRowOfKey("nope"), -1);

    // A live change in a sorted table reports the row where it is shown.
    paintAll();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    next->replaceRow(0, {"ZEE", 2, 1});
    // updateRows takes source index 0, while the signal names display row 1.
    model.updateRows({0});
    model.flushPendingChanges();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
}

TEST_F(ModelFixture, OneColumnMovedIsAMoveOtherChangesReset) {
    QSignalSpy moved(&model, &QAbstractItemModel::columnsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    auto columns = quoteColumns();
    // The order becomes ltp, chg, symbol, qty, so SYMBOL lands at index 2; removeLast then drops
    // qty.
    columns.move(0, 2);
    model.setColumns(columns);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "SYMBOL");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "INFY");
    columns.removeLast();
    model.setColumns(columns);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.columnCount(), 3);
}

// Cells whose builders read live values held outside the rows (prices for positions and orders)
// are built again on request; only the cells that differ are reported, with the frame.
TEST(ViewDataTableModelLive, RefreshAllRowsRebuildsCellsThatReadOutsideValues) {
    double livePrice = 10;
    TableRows<Quote>::Functions fn;
    fn.rowKey = [](const Quote& q) { return q.symbol; };
    // livePrice is captured by reference, so a cell built later reads the new price although its
    // Quote has not changed.
    fn.cellBuilder = [&livePrice](const Quote& q, const ViewTableColumn& c) {
        return c.id == "ltp" ? CellContent::numberCell(livePrice * double(q.qty)) : CellContent::textCell(q.symbol);
    };
    auto rows = std::make_shared<TableRows<Quote>>(std::vector<Quote>{{"A", 0, 1}, {"B", 0, 2}}, fn);
    ViewDataTableModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    model.setColumns(quoteColumns());
    model.setRows(rows, 1);
    // Only the LTP column is asked for, so only its cells can be reported.
    for (int r = 0; r < model.rowCount(); ++r)
        (void)model.cellAt(r, 1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    livePrice = 12.5;
    model.refreshAllRows();
    model.flushPendingChanges();
    ASSERT_EQ(changed.count(), 2) << "one changed price cell per row";
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 1));
    // 12.5 times a qty of 2; the cell held 20 before.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "25");
    model.refreshAllRows();
    model.flushPendingChanges();
    EXPECT_EQ(changed.count(), 2) << "nothing changed, nothing reported";
}
