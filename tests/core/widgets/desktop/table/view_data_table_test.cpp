/*
 * Drives the whole table widget in real windows through keys, clicks, scroll bars and grabbed
 * pixels, with the expected geometry worked out by hand. A typical test fills the options, hands
 * the table a row list with a generation number, shows it and waits for exposure, so that layout
 * and painting have taken place before anything is measured. Fixed lists come from tradeRows; live
 * lists are changed by key through upsert and remove and reach the view by way of the model. Cell
 * functions that write into a local list reveal which cell was tapped or painted.
 */
#include "core/export/pdf_table_writer.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/record_count_widget.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "core/widgets/desktop/table/view_table_delegate.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Filled by position in the tests, in the order id, symbol, side, qty, price, pnl, at, so a field
// put in the middle would shift those lists. id is the row key throughout and must be unique
// within one list.
struct Trade {
    QString id, symbol, side;
    double qty, price, pnl;
    QDateTime at;
};

// The widths add up to 1000, the number the sorting test divides by to get the expected scale, so
// a width changed here breaks that check. They are also what makes the 500 wide table of the
// sideways scrolling test too narrow.
QList<ViewTableColumn> tradeColumns() {
    const auto col = [](QString id, QString label, double w, bool numeric = false) {
        ViewTableColumn c;
        c.id = id;
        c.label = label;
        c.width = w;
        c.numeric = numeric;
        return c;
    };
    // The P&L label holds a line break, so the header may need more than one line; tests that
    // depend on its height read it from the widget.
    return {col("id", "ID", 70),         col("symbol", "SYMBOL", 120),    col("side", "SIDE", 80),
            col("qty", "QTY", 70, true), col("price", "PRICE", 90, true), col("pnl", "NET\nP&L", 90, true),
            col("time", "TIME", 200),    col("exch", "EXCHANGE", 90),     col("client", "CLIENT", 100),
            col("link", "ORDER", 90)};
}

// Gives the same list for the same n, so tests can name rows by number: row i has id 1000 + i and
// qty 10 * (i + 1). Row 3, for example, is 1003, HDFCBANK, SELL, qty 40, price 1503.5 and pnl
// -36.75. An n of 0 gives an empty list.
std::shared_ptr<TableRows<Trade>> tradeRows(int n) {
    std::vector<Trade> trades;
    const QStringList symbols{"RELIANCE", "INFY", "TCS", "HDFCBANK", "SBIN"};
    // i % 40 keeps the minute between 15 and 54, so the time stays valid however many rows are
    // asked for.
    for (int i = 0; i < n; ++i)
        trades.push_back({QString::number(1000 + i), symbols[i % 5], i % 3 ? "BUY" : "SELL", double(10 * (i + 1)),
                          1500.5 + i, (i % 2 ? -1.0 : 1.0) * 12.25 * i,
                          QDateTime(QDate(2025, 3, 5), QTime(9, 15 + i % 40, 3))});
    TableRows<Trade>::Functions fn;
    fn.rowKey = [](const Trade& t) { return t.id; };
    fn.cellBuilder = [](const Trade& t, const ViewTableColumn& c) {
        if (c.id == "symbol")
            return CellContent::textCell(t.symbol);
        if (c.id == "side")
            return CellContent::buySellCell(t.side);
        if (c.id == "qty")
            return CellContent::numberCell(t.qty);
        if (c.id == "price")
            return CellContent::numberCell(t.price);
        if (c.id == "pnl") {
            auto cell = CellContent::numberCell(t.pnl);
            cell.colorBySign = true;
            return cell;
        }
        if (c.id == "time")
            return CellContent::dateTimeCell(t.at);
        if (c.id == "exch")
            return CellContent::textCell("NSE");
        if (c.id == "client")
            return CellContent::textCell("C-" + t.id);
        if (c.id == "link")
            return CellContent::linkCell("View", [] {});
        return CellContent::textCell(t.id);
    };
    // qty is returned as a number, so 100 sorts after 90; as text it would come before. Columns
    // without a case of their own sort by id.
    fn.sortValue = [](const Trade& t, const QString& id) -> SortValue {
        if (id == "qty")
            return t.qty;
        if (id == "symbol")
            return t.symbol;
        return t.id;
    };
    // The other columns return an empty string, so SYMBOL alone offers a text to fit its width by.
    fn.fitText = [](const Trade& t, const ViewTableColumn& c) { return c.id == "symbol" ? t.symbol : QString(); };
    return std::make_shared<TableRows<Trade>>(std::move(trades), fn);
}

// The footer totals are fixed texts, not sums of the rows. Each is tied to its column by id and
// not by position, so it can follow the column when the order changes. The options are returned by
// value, so a test may alter its copy freely.
ViewDataTableOptions options() {
    ViewDataTableOptions o;
    o.columns = tradeColumns();
    o.footerBuilder = [](const QList<ViewTableColumn>& columns) {
        return new ViewDataTableFooter({columns, {{"id", "TOTAL"}, {"pnl", "-1,234.50"}, {"qty", "5,500"}}});
    };
    return o;
}

} // namespace

TEST(ViewDataTableTest, SortsSelectsWithKeysAndKeepsTheFooterAligned) {
    QList<int> taps;
    auto o = options();
    o.onRowTap = [&](int row) { taps << row; };
    ViewDataTable table(o);
    table.resize(1400, 500);
    table.setRows(tradeRows(30), 1);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QAbstractItemModelTester tester(&table.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Stretched to the rows' viewport (the view less its vertical bar), so nothing scrolls sideways.
    EXPECT_DOUBLE_EQ(table.scale(), table.view().viewport()->width() / 1000.0);
    EXPECT_EQ(table.view().horizontalScrollBar()->maximum(), 0);
    // The first click on a column sorts it ascending and the second turns it round. Descending qty
    // puts the last trade on top: i = 29, qty 300, id 1029.
    table.headerClicked("qty");
    table.headerClicked("qty");
    EXPECT_EQ(table.activeSortColumn(), "qty");
    EXPECT_FALSE(table.activeSortAscending());
    EXPECT_EQ(table.model().rowKey(0), "1029");
    // A click on another column starts ascending again and does not carry over the descending
    // order.
    table.headerClicked("symbol");
    EXPECT_TRUE(table.activeSortAscending());

    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Up); // no selection: the first row
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(0));
    // Up has already chosen row 0 and tapped once. Of these 40 presses 29 move on, down to row 29,
    // and the other 11 find no row below, which makes 1 + 29 = 30 taps.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(29));
    EXPECT_EQ(taps.size(), 30) << "down on the last row does not tap again";
    const auto* bar = table.view().verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the selection is scrolled into view";
    // Home and End jump to the first and the last row, Ctrl+End too; PageDown moves a viewport's rows.
    QTest::keyClick(&table, Qt::Key_Home);
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(0));
    EXPECT_EQ(bar->value(), 0);
    // The number of rows that fit whole; the cast drops a row shown in part. With a page of 0 the
    // checks on the page keys would prove nothing, hence the assertion.
    const int page = int(table.view().viewport()->height() / o.rowHeight);
    ASSERT_GE(page, 1);
    QTest::keyClick(&table, Qt::Key_PageDown);
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(page));
    QTest::keyClick(&table, Qt::Key_PageUp);
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(0));
    QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(29));
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(&table, Qt::Key_Home);
    QTest::keyClick(&table, Qt::Key_End);
    EXPECT_EQ(table.selectedKey(), table.model().rowKey(29));

    // Reorder and resize: the footer follows the columns at their displayed widths.
    table.reorderColumns("id", "price");
    table.resizeColumn("symbol", 60);
    auto* footer = qobject_cast<ViewDataTableFooter*>(table.footer());
    ASSERT_TRUE(footer);
    const auto& fc = footer->options().columns;
    ASSERT_EQ(fc.size(), table.columnState().activeColumns.size());
    // Right edges are compared as a running sum, so an error that builds up from column to column
    // would show. Half a pixel is allowed because the view's columns are whole pixels wide while
    // the footer's widths may be fractions.
    double footerRight = 0;
    for (int i = 0; i < fc.size(); ++i) {
        EXPECT_EQ(fc[i].id, table.columnState().activeColumns[i].id);
        footerRight += fc[i].width;
        const int viewRight = table.view().columnViewportPosition(i) + table.view().columnWidth(i);
        EXPECT_NEAR(footerRight, viewRight, 0.5) << "right edge of column " << i;
    }
    // Moving ID to PRICE's place gives symbol, side, qty, price, id, pnl and so on. That puts ID
    // at index 4 and the P&L total at index 5.
    EXPECT_EQ(fc[4].id, "id");
    EXPECT_EQ(footer->colorFor(5), ThemePalette(false).role(VisualRole::negative)) << "a negative total is red";
}

TEST(ViewDataTableTest, AutoLoadsAfterTheFirstFrameAndClicksSelect) {
    int loads = 0;
    auto o = options();
    o.onLoadMore = [&] { ++loads; };
    ViewDataTable table(o);
    table.resize(1000, 400);
    table.setRows(tradeRows(5), 1);
    table.show();
    // Nothing here scrolls or clicks, so the load has to come from the table itself; waitUntil
    // lets events run until it does.
    ASSERT_TRUE(waitUntil([&] { return loads == 1; }));
    table.setRows(tradeRows(5), 1);
    // Gives a load queued by the second setRows the chance to run. Without this the count would be
    // read too early to catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1) << "the same generation is not a new list";

    // No sort is set, so display row 2 is the third trade, 1002.
    const QRect r = table.view().visualRect(table.model().index(2, 1));
    QTest::mouseClick(table.view().viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(table.selectedKey(), "1002");
}

// Rows of editors and tick boxes: a press selects, tints and taps no row, yet a link and a cell
// with a tap of its own take theirs, and a double click is one tap.
TEST(ViewDataTableTest, WithoutRowInteractionOnlyLinksAndCellTapsTakeAPress) {
    QStringList taps;
    int rowTaps = 0;
    auto o = options();
    o.enableRowInteraction = false;
    o.onRowTap = [&](int) { ++rowTaps; };
    o.onRowDoubleTap = [&](int) { ++rowTaps; };
    TableRows<Trade>::Functions fn;
    fn.rowKey = [](const Trade& t) { return t.id; };
    // The id is copied into the tap functions, because they run after the builder's reference to
    // the trade may have ended. The list of taps is held by reference and has to outlive the
    // table, so it is declared first.
    fn.cellBuilder = [&taps](const Trade& t, const ViewTableColumn& c) {
        if (c.id == "link")
            return CellContent::linkCell("View", [&taps, id = t.id] { taps << "link " + id; });
        if (c.id == "side") {
            CellContent chip = CellContent::textCell(t.side);
            chip.onTapAt = [&taps, id = t.id](QPointF, QSizeF) { taps << "chip " + id; };
            return chip;
        }
        return CellContent::textCell(t.id);
    };
    ViewDataTable table(o);
    table.resize(1000, 400);
    table.setRows(
        std::make_shared<TableRows<Trade>>(
            std::vector<Trade>{{"1000", "INFY", "BUY", 1, 1, 0, {}}, {"1001", "TCS", "SELL", 1, 1, 0, {}}}, fn),
        1);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QWidget* viewport = table.view().viewport();
    // Finds the column by id, so the presses still land on the right cell when the column order
    // changes.
    const auto indexOf = [&](int row, const char* column) {
        return table.model().index(row, test::columnWithId(table.model().columns(), column));
    };
    const auto cellOf = [&](int row, const char* column) { return table.view().visualRect(indexOf(row, column)); };
    const auto* delegate =
        qobject_cast<const ViewTableDelegate*>(table.view().itemDelegateForIndex(indexOf(1, "link")));
    ASSERT_TRUE(delegate);
    const QRect link = cellOf(1, "link");
    // Only the link's text takes a press, not its whole cell, so the delegate is asked where the
    // text lies within the cell's rectangle. The cell's own centre might miss it.
    const QPoint onLink = delegate->linkRect(indexOf(1, "link"), link).center().toPoint();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, onLink);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellOf(0, "side").center());
    // The right button on the same chip must add nothing to the list.
    QTest::mouseClick(viewport, Qt::RightButton, {}, cellOf(0, "side").center());
    EXPECT_EQ(taps, (QStringList{"link 1001", "chip 1000"}));
    // A double click as the window delivers it: a press and a release, then the second press.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellOf(1, "side").center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, cellOf(1, "side").center());
    EXPECT_EQ(taps, (QStringList{"link 1001", "chip 1000", "chip 1001"})) << "a double click taps once";

    // Beside the link's text, and on a plain cell, nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(link.right() - 2, link.center().y()));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellOf(0, "symbol").center());
    EXPECT_EQ(taps.size(), 3);
    // Both row callbacks count into rowTaps, so this one zero covers single and double taps.
    EXPECT_EQ(rowTaps, 0);
    EXPECT_FALSE(table.selectedKey()) << "no row is tinted as chosen";
}

// Writes table_light.png, table_dark.png and table.pdf for a person to look at. No pixel is
// compared: the assertions cover only the window's exposure, the PDF being built and its file
// being opened. The folder must exist already, since neither saving an image nor opening a file
// creates one.
TEST(ViewDataTableTest, Screenshots) {
    const QByteArray dir = qgetenv("BRAKENVALE_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRAKENVALE_SHOTS to a folder to draw the table in both themes";
    for (bool dark : {false, true}) {
        // The theme as a window gives it: through its controller, not the table's own flag.
        QWidget window;
        (new ThemeController(dark))->attachTo(&window);
        auto o = options();
        o.autoFitColumns = true;
        // Made without a parent: the window's layout takes it over below, as it does the widgets
        // in the bar, and the window then deletes them at the end of each pass.
        auto* table = new ViewDataTable(o);
        table->setRows(tradeRows(12), 1);
        table->headerClicked("qty");
        // The companions a list places around its table.
        auto* bar = new QHBoxLayout;
        bar->addWidget(new ViewResetButtons({{}, {}, "View", false}));
        bar->addWidget(new ViewResetButtons({{}, {}, "Generate", true}));
        bar->addWidget(new TableSelectionCheckbox(true));
        bar->addWidget(new TableSelectionCheckbox(false));
        bar->addStretch();
        bar->addWidget(new RecordCountWidget(ViewRecordCount::forTable(12, 1200, 12)));
        auto* layout = new QVBoxLayout(&window);
        layout->addLayout(bar);
        layout->addWidget(table, 1);
        layout->addWidget(new TableBottomPaginationLoader(true));
        window.resize(1300, 560);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The palette has to be in place before the grab, which renders the window and its
        // children with the colours of that moment.
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, themeColor(ColorRole::hoverFill, dark));
        window.setPalette(pal);
        window.grab().save(QString::fromUtf8(dir) + (dark ? "/table_dark.png" : "/table_light.png"));
    }
    const auto rows = tradeRows(120);
    // The PDF gets the texts the table shows, through displayText, and not the raw values.
    // Headings and cells are both filled in the order of tradeColumns, which keeps each text under
    // its heading.
    ExportTable doc;
    doc.title = "Trades Book";
    for (const auto& c : tradeColumns())
        doc.columns.append({c.label, c.numeric});
    for (int r = 0; r < rows->rowCount(); ++r) {
        QStringList texts;
        for (const auto& c : tradeColumns())
            texts << rows->cell(r, c).displayText();
        doc.rows << texts;
    }
    const auto pdf = pdf_table::buildPdf(doc);
    ASSERT_TRUE(pdf.isOk());
    QFile out(QString::fromUtf8(dir) + "/table.pdf");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf.value());
}

TEST(ViewDataTableTest, TheCardIsAsWideAsItsColumnsUnlessStretchedOrFilling) {
    struct Case {
        const char* name;
        bool stretch, fill, topLeft;
        bool fullWidth; // else the columns' 600 plus the vertical bar
        bool centred;
    };
    const Case cases[] = {
        {"stretched", true, false, false, true, true},
        {"not stretched: centred", false, false, false, false, true},
        {"not stretched, top left", false, false, true, false, false},
        {"filling the view", false, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewDataTableOptions o;
        o.columns = tradeColumns().mid(0, 3); // 70 + 120 + 80
        o.columns[2].width = 410;             // 600 in all
        // Stretching widens the columns themselves. Filling widens the card and its header band
        // but leaves the columns at scale 1.
        o.stretchColumns = c.stretch;
        o.fillAvailableWidth = c.fill;
        o.alignTopLeft = c.topLeft;
        ViewDataTable table(o);
        table.resize(900, 400);
        table.setRows(tradeRows(3), 1);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        // Worked through for a bar 10 wide: the card that is not stretched is 600 + 10 + 2 = 612
        // wide and, when centred, starts at floor(288 / 2) = 144, with the view one border pixel
        // further in at 145. Stretched, the columns share 900 - 10 - 2 = 888, which is a scale of
        // 1.48.
        const int bar = table.view().verticalScrollBar()->sizeHint().width();
        const QRectF card = table.cardRect();
        EXPECT_EQ(card.width(), c.fullWidth ? 900 : 600 + bar + 2) << "the columns, the bar and the border";
        // A card as wide as the table comes to 0 either way, so the centred flag makes a
        // difference only for the narrow ones.
        EXPECT_EQ(card.left(), c.centred ? std::floor((900 - card.width()) / 2) : 0);
        EXPECT_EQ(table.view().geometry().left(), int(card.left()) + 1);
        EXPECT_EQ(table.scale(), c.stretch ? (900.0 - bar - 2) / 600 : 1.0);
        EXPECT_EQ(table.view().horizontalScrollBar()->maximum(), 0);
        if (c.fill) {
            EXPECT_EQ(table.header().width(), 900 - 2) << "the header band spans the view";
        }
    }
}

TEST(ViewDataTableTest, ShrinkWrapIsAsTallAsItsRowsAndShowsTheEmptyStateInTheirPlace) {
    // Given to one case only, because a widget can stand in just one parent at a time.
    auto* custom = new QLabel("Nothing here yet");
    struct Case {
        const char* name;
        int rows;
        QWidget* emptyContent;
        int body;
    };
    // The body is what changes between the cases: five rows of 36 and 14 more make 194, while
    // without rows emptyStateHeight decides, whether the picture or the screen's own widget is
    // shown.
    const Case cases[] = {
        {"five rows", 5, nullptr, 5 * 36 + 14},
        {"empty: the picture", 0, nullptr, 200},
        {"empty: the screen's own content", 0, custom, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewDataTableOptions o;
        o.columns = tradeColumns();
        o.shrinkWrap = true;
        o.emptyStateHeight = 200;
        o.emptyContent = c.emptyContent;
        o.decoration = TableDecoration{QColor(0xFF10B981), QColor(0xFF065F46), 2, 4};
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* table = new ViewDataTable(o);
        layout->addWidget(table);
        // The stretch takes up the page's spare height. Without it the layout could hand that
        // height to the table, and the check below would measure the page instead of the rows.
        layout->addStretch(1);
        page.resize(1100, 900);
        table->setRows(tradeRows(c.rows), 1);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const int header = table->header().height();
        // Five rows come to 4 + 194 + 2 + 10 = 210 more than the header, an empty list to 216
        // more.
        EXPECT_EQ(table->height(), 4 + header + c.body + 2 + 10) << "with the 2 wide border";
        EXPECT_EQ(table->emptyState()->isVisible(), c.rows == 0);
        if (c.emptyContent) {
            EXPECT_EQ(table->emptyState(), custom);
        }
        EXPECT_EQ(table->view().verticalScrollBar()->maximum(), 0) << "the page scrolls it, not the table";
        const QImage shot = table->grab().toImage();
        // Pixel rows count from 0 and the card ends 10 above the table's lower edge, so height -
        // 11 is the last row of the border. The middle of the card keeps clear of the rounded
        // corners.
        EXPECT_EQ(shot.pixelColor(int(table->cardRect().center().x()), table->height() - 10 - 1), QColor(0xFF065F46))
            << "the given decoration's border";
    }
    // Rows arriving later make it taller.
    ViewDataTableOptions o;
    o.columns = tradeColumns();
    o.shrinkWrap = true;
    ViewDataTable table(o);
    // A live list passes its own changes on, so the upsert below reaches the table without another
    // setRows.
    auto live = std::make_shared<LiveTableRows<Trade>>(
        std::vector<Trade>{}, LiveTableRows<Trade>::Functions{
                                  [](const Trade& t) { return t.id; },
                                  [](const Trade& t, const ViewTableColumn&) { return CellContent::textCell(t.id); }});
    table.setRows(live, 1);
    const int empty = table.height();
    live->upsert(Trade{"1", "INFY", "BUY", 1, 1, 1, {}});
    // One row of 36 and 14 more stand in for the 280 of an empty state whose height was not set, a
    // difference of 230. The height is read with no events run in between, so the table has to
    // resize during the upsert itself.
    EXPECT_EQ(table.height(), empty - 280 + 36 + 14);
}

// A screen that hands new rows under the same generation (an edit, a filter of the same list)
// gets the empty state it shows: rows take the picture away, none bring it back.
TEST(ViewDataTableTest, TheEmptyStateFollowsNewRowsOfTheSameGeneration) {
    ViewDataTableOptions o;
    o.columns = tradeColumns();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* table = new ViewDataTable(o);
    layout->addWidget(table);
    page.resize(1100, 700);
    table->setRows(tradeRows(0), 7);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // isVisible() is true only when the parents are shown as well, so the check has to come after
    // the page's exposure; before that it would read false whatever the rows.
    EXPECT_TRUE(table->emptyState()->isVisible());
    table->setRows(tradeRows(5), 7);
    EXPECT_FALSE(table->emptyState()->isVisible()) << "the picture lay over the five rows";
    table->setRows(tradeRows(0), 7);
    EXPECT_TRUE(table->emptyState()->isVisible());
}

TEST(ViewDataTableTest, TheSidewaysThumbStandsAtTheSideTheRowsAreScrolledTo) {
    auto o = options();
    // The columns keep their 1000 against a table of 500, which leaves something to scroll.
    o.stretchColumns = false;
    ViewDataTable table(o);
    table.resize(500, 400);
    table.setRows(tradeRows(30), 1);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QScrollBar* bar = table.view().horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the columns are wider than the table";
    // QScrollBar's own way of filling this option is protected, so it is filled by hand from the
    // public values and the style is asked where the handle lies. The bar is read anew at each
    // call, after it has been moved.
    const auto thumb = [&] {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Horizontal;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.upsideDown = bar->invertedAppearance();
        opt.direction = bar->layoutDirection();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    };
    // Left comes twice, to show that the handle also finds its way back.
    for (const bool right : {false, true, false}) {
        SCOPED_TRACE(right ? "scrolled right" : "scrolled left");
        bar->setValue(right ? bar->maximum() : 0);
        QCoreApplication::processEvents();
        const QRect r = thumb();
        if (right)
            EXPECT_GT(r.center().x(), bar->width() / 2);
        else
            EXPECT_LT(r.center().x(), bar->width() / 2);
        // Scrolled fully right, the first cell starts the whole scroll range to the left of the
        // viewport, so rows and handle are checked against the same position.
        EXPECT_EQ(table.view().visualRect(table.model().index(0, 0)).left(), right ? -bar->maximum() : 0);
        // As drawn: the handle stands out from its track, so the part that reads as the thumb
        // is where the thumb is. The middle row's darker half is the handle's half.
        const QImage drawn = bar->grab().toImage();
        // The mean lightness of the middle pixel row over from up to, but not including, to. The
        // max keeps a bar too short for the margins below from dividing by zero.
        const auto lightness = [&](int from, int to) {
            double sum = 0;
            for (int x = from; x < to; ++x)
                sum += QColor(drawn.pixel(x, drawn.height() / 2)).lightnessF();
            return sum / std::max(1, to - from);
        };
        const int half = drawn.width() / 2;
        // Leaves out 20 pixels at both ends and on each side of the middle. For a bar 480 wide the
        // two means cover 20 to 220 and 260 to 460.
        const double left = lightness(20, half - 20), rightSide = lightness(half + 20, drawn.width() - 20);
        // Needed beside the comparison below: two nearly equal means would also have a darker
        // side, but only by chance.
        EXPECT_GT(std::abs(left - rightSide), 0.02) << "the handle is seen on its track";
        EXPECT_EQ(right ? rightSide < left : left < rightSide, true) << left << " " << rightSide;
    }
}

// A live list losing and gaining rows anywhere keeps the view's rows in step with the model:
// every row where its height puts it, hits and the scroll range from the same positions, with
// rows of one height (the header follows only the count) as with rows sized one by one.
TEST(ViewDataTableTest, RowsRemovedOrAddedAnywhereKeepTheViewsRowsInStep) {
    for (const bool uniform : {true, false}) {
        SCOPED_TRACE(uniform ? "rows of one height" : "rows sized one by one");
        ViewDataTableOptions o;
        o.columns = tradeColumns();
        o.uniformRowHeights = uniform;
        ViewDataTable table(o);
        table.resize(900, 500);
        // The ids run from 100 to 139, so row i holds 100 + i until something is removed.
        std::vector<Trade> start;
        for (int i = 0; i < 40; ++i)
            start.push_back(Trade{QString::number(100 + i), "INFY", "BUY", 1, 1, 1, {}});
        LiveTableRows<Trade>::Functions fn;
        fn.rowKey = [](const Trade& t) { return t.id; };
        fn.cellBuilder = [](const Trade& t, const ViewTableColumn&) { return CellContent::textCell(t.id); };
        auto live = std::make_shared<LiveTableRows<Trade>>(std::move(start), fn);
        table.setRows(live, 1);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        QTableView& view = table.view();
        // An ASSERT in here leaves only the lambda, so a failing step is reported under its name
        // and the later steps still run. Events are run first, because the view may put off its
        // new layout until after the model has changed.
        const auto inStep = [&](const char* step) {
            SCOPED_TRACE(step);
            QCoreApplication::processEvents();
            const int rows = table.model().rowCount();
            ASSERT_EQ(view.verticalHeader()->count(), rows);
            EXPECT_EQ(view.verticalHeader()->length(), rows * 36);
            // The bar counts pixels, not rows: 39 rows are 1404 high, and the range is that less
            // the viewport's height, or 0 when they all fit.
            EXPECT_EQ(view.verticalScrollBar()->maximum(), std::max(0, rows * 36 - view.viewport()->height()));
            const int offset = view.verticalScrollBar()->value();
            for (int r = 0; r < rows; ++r) {
                // visualRect also answers for rows scrolled away, with a place above or below the
                // viewport, so each row's position can be checked. indexAt is asked only about
                // rows that show.
                const QRect cell = view.visualRect(table.model().index(r, 1));
                ASSERT_EQ(cell.top(), r * 36 - offset) << "row " << r;
                ASSERT_EQ(cell.height(), 36);
                if (cell.bottom() >= 0 && cell.top() < view.viewport()->height()) {
                    ASSERT_EQ(view.indexAt(cell.center()).row(), r);
                }
            }
        };
        inStep("at the start");
        // One row goes from the middle and one from the front, which moves all the others up and
        // leaves 38.
        live->remove("120");
        live->remove("100");
        table.model().flushPendingChanges();
        inStep("two removed, one of them the first");
        // The view stands at its far end while the last row goes, so the offset and the new range
        // have to be brought together again.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        live->remove("139");
        live->upsert(Trade{"200", "TCS", "SELL", 1, 1, 1, {}});
        live->upsert(Trade{"201", "TCS", "SELL", 1, 1, 1, {}});
        table.model().flushPendingChanges();
        inStep("scrolled to the end, the last removed, two added");
        // 40 rows less the 3 removed plus the 2 added. New keys go to the end of the list, so 201
        // is last.
        EXPECT_EQ(table.model().rowCount(), 39);
        EXPECT_EQ(table.model().rowKey(table.model().rowCount() - 1), "201");
        // Three of these keys, 100, 120 and 139, are gone already, so removing a key the list does
        // not hold must change nothing.
        for (int i = 0; i < 40; ++i)
            live->remove(QString::number(100 + i));
        live->remove("200");
        live->remove("201");
        // No flush is called before this step, so the removals must reach the view through the
        // event loop alone.
        inStep("all removed");
        EXPECT_EQ(table.model().rowCount(), 0);
        EXPECT_TRUE(table.emptyState()->isVisible());
        live->upsert(Trade{"300", "SBIN", "BUY", 1, 1, 1, {}});
        inStep("one again");
    }
}

// The editors come from the columns: a column with an editor has one over its cell on each row in
// view, made for that row's key, and none on the rows scrolled out of view; a column without one
// has none. Scrolling moves the editors with the rows; a refresh reaches every placed editor
// through its own column, whichever rows it was made for.
TEST(ViewDataTableTest, CellEditorsStandOverTheRowsInViewOfTheColumnsThatHaveOne) {
    ViewDataTableOptions o;
    ViewTableColumn id{.id = "id", .label = "ID", .width = 80};
    ViewTableColumn qty{.id = "qty", .label = "QTY", .width = 120};
    QString mark = "made";
    // The object name records the row key an editor was made for, so the checks can tell a right
    // editor from one reused on another row. The refresh function may cast without a test, because
    // the widgets it gets for this column come from the make function above it.
    qty.editor = {.make =
                      [](const QString& rowKey, QWidget* parent) {
                          auto* field = new QLabel(rowKey, parent);
                          field->setObjectName("qty_" + rowKey);
                          return field;
                      },
                  .refresh = [&mark](const QString& rowKey,
                                     QWidget* editor) { static_cast<QLabel*>(editor)->setText(rowKey + ' ' + mark); }};
    o.columns = {id, qty};
    ViewDataTable table(o);
    table.resize(400, 300);
    table.setRows(tradeRows(60), 1);
    // The table owns it, so nothing here deletes it and a reference is enough.
    auto& editors = *new TableCellEditors(table); // the table's child
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QTableView& view = table.view();
    const auto placedOnRowsInView = [&](const char* step) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        // rowAt takes viewport pixels, so first and last include rows cut by the edges. The 60
        // rows are far higher than the table of 300, which keeps the lowest pixel on a row; below
        // the last row rowAt would give -1.
        const int first = view.rowAt(0);
        const int last = view.rowAt(view.viewport()->height() - 1);
        ASSERT_GE(first, 0);
        ASSERT_GT(last, first);
        // An editor left behind by a row that scrolled away would make this count too high, even
        // when the visible rows look right.
        EXPECT_EQ(editors.count(), last - first + 1);
        for (int row = 0; row < table.model().rowCount(); ++row) {
            const QString key = table.model().rowKey(row);
            EXPECT_EQ(editors.editor(key, "id"), nullptr) << "a column without an editor, row " << row;
            QWidget* editor = editors.editor(key, "qty");
            if (row < first || row > last) {
                EXPECT_EQ(editor, nullptr) << "row " << row << " is out of view";
                continue;
            }
            ASSERT_NE(editor, nullptr) << "row " << row;
            EXPECT_EQ(editor->objectName(), "qty_" + key);
            EXPECT_EQ(editor->geometry(), view.visualRect(table.model().index(row, 1)));
        }
    };
    placedOnRowsInView("at the top");
    // At halfway the rows seen first have left and others have come in, so editors must both go
    // and be made.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    placedOnRowsInView("scrolled halfway");

    // The refresh function holds mark by reference and so reads the new word. Until now the labels
    // showed the bare key, as made.
    mark = "refreshed";
    editors.refresh();
    int refreshed = 0;
    for (int row = 0; row < table.model().rowCount(); ++row) {
        const QString key = table.model().rowKey(row);
        if (auto* editor = qobject_cast<QLabel*>(editors.editor(key, "qty"))) {
            EXPECT_EQ(editor->text(), key + " refreshed") << "row " << row;
            ++refreshed;
        }
    }
    // Without this, the loop could find no editor to look at and still pass.
    EXPECT_EQ(refreshed, editors.count());
}

// Tab from a field placed in a cell goes on to the control after the table, and Shift+Tab back to
// it: the keyboard is never held in the field while the view's current cell goes round.
TEST(ViewDataTableTest, TabFromACellsEditorLeavesTheTable) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    ViewDataTableOptions o;
    ViewTableColumn qty{.id = "qty", .label = "QTY", .width = 120};
    qty.editor = {.make =
                      [](const QString& rowKey, QWidget* parent) {
                          auto* field = new QLineEdit(parent);
                          field->setObjectName("qty_" + rowKey);
                          return field;
                      },
                  .refresh = {}};
    o.columns = {ViewTableColumn{.id = "id", .label = "ID", .width = 80}, qty};
    auto* table = new ViewDataTable(o, &window);
    table->setRows(tradeRows(1), 1);
    new TableCellEditors(*table); // the table's child
    column->addWidget(table);
    auto* after = new QPushButton(QStringLiteral("Apply"), &window);
    column->addWidget(after);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus is held only by a widget of the active window, so the window is made active
    // before the field takes the focus.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    // The single row has key 1000, so the field is called qty_1000. It is looked up once the
    // events have run and the editor has been placed.
    auto* field = table->findChild<QLineEdit*>("qty_" + table->model().rowKey(0));
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Tab);
    // Which widget comes next is left open; it only has to be another one, outside the view.
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, field) << "Tab keeps the keyboard in the cell's field";
    EXPECT_FALSE(table->view().isAncestorOf(next));
    // Sent to the widget that now has the focus, as a real key press would be.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Tab goes on round the window to the control after the table.
    for (int press = 0; press < 4 && QApplication::focusWidget() != after; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop stops after four presses, so a focus chain that goes round without reaching the
    // button fails here and does not spin for ever.
    EXPECT_EQ(QApplication::focusWidget(), after) << "Tab never reaches the control after the table";
}

// A live change of a row's neighbouring cells, reported as one span, repaints those cells and no
// others (Qt's own span update paints a row and a column more); a change elsewhere in the same
// frame adds its own cell alone.
TEST(ViewDataTableTest, ChangedCellsRepaintThemselvesAlone) {
    ViewDataTableOptions o;
    o.columns = tradeColumns();
    ViewDataTable table(o);
    table.resize(900, 500);
    std::vector<Trade> start;
    for (int i = 0; i < 6; ++i)
        start.push_back(Trade{QString::number(100 + i), "INFY", "BUY", 1, 1500, 1, {}});
    QStringList painted;
    LiveTableRows<Trade>::Functions fn;
    fn.rowKey = [](const Trade& t) { return t.id; };
    // The text carries the value, so a new qty or price makes a different cell. The other columns
    // show only the id and stay equal when a trade is replaced under the same key.
    fn.cellBuilder = [&painted](const Trade& t, const ViewTableColumn& c) {
        const QString text = c.id == "qty" ? QString::number(t.qty) : c.id == "price" ? QString::number(t.price) : t.id;
        // The painter draws nothing and writes down its cell, for example 102/qty. It runs after
        // the builder has returned, so the name is put together now and kept as a string of its
        // own, with no reference to the trade.
        return CellContent::customCell(
            [&painted, at = QString(t.id + "/" + c.id)](QPainter&, const QRectF&, bool) { painted.append(at); }, text);
    };
    auto live = std::make_shared<LiveTableRows<Trade>>(std::move(start), fn);
    table.setRows(live, 1);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QCoreApplication::processEvents();
    // The first showing has painted its cells already; from here on only repaints caused by the
    // changes are collected.
    painted.clear();

    // Trade 102 goes from qty 1 and price 1500 to 2 and 1501. Its two cells are neighbours, which
    // is what makes them one span.
    live->upsert(Trade{"102", "INFY", "BUY", 2, 1501, 1, {}}); // qty and price, side by side
    live->upsert(Trade{"104", "INFY", "BUY", 1, 1502, 1, {}}); // price alone
    table.model().flushPendingChanges();
    QCoreApplication::processEvents();
    // The order in which cells are painted is not part of the check, so the list is sorted first.
    // A cell painted twice would still stand in it twice and fail.
    painted.sort();
    EXPECT_EQ(painted, (QStringList{"102/price", "102/qty", "104/price"}));
}

namespace {

// Rows whose SIDE cell holds two parts (edit on its left half, delete on its right) and whose
// ORDER cell is a link: what a press on each does is written down.
std::shared_ptr<TableRows<Trade>> tappableRows(QStringList& taps) {
    TableRows<Trade>::Functions fn;
    fn.rowKey = [](const Trade& t) { return t.id; };
    fn.cellBuilder = [&taps](const Trade& t, const ViewTableColumn& c) {
        if (c.id == "link")
            return CellContent::linkCell("View", [&taps, id = t.id] { taps << "link " + id; });
        if (c.id == "side") {
            CellContent cell = CellContent::textCell("Edit   Delete");
            // The point is measured from the cell's own corner. In a cell 80 wide, x = 20 is edit
            // and x = 60 is delete; the middle itself, x = 40, counts as delete.
            cell.onTapAt = [&taps, id = t.id](QPointF at, QSizeF size) {
                taps << (at.x() < size.width() / 2 ? "edit " : "delete ") + id;
            };
            // These rectangles must split the cell where the tap function above does. A key press
            // on a part ends in that same function, so a part that reached across the middle could
            // press the wrong half.
            cell.keyParts = [](QSizeF size) {
                return QList<QRectF>{QRectF(0, 0, size.width() / 2, size.height()),
                                     QRectF(size.width() / 2, 0, size.width() / 2, size.height())};
            };
            return cell;
        }
        return CellContent::textCell(t.id);
    };
    return std::make_shared<TableRows<Trade>>(
        std::vector<Trade>{{"1000", "INFY", "BUY", 1, 1, 0, {}}, {"1001", "TCS", "SELL", 1, 1, 0, {}}}, fn);
}

} // namespace

TEST(ViewDataTableTest, EnterAndSpacePressTheKeyboardsCellAsAClickDoes) {
    // The keys are pressed in turn on a fresh table, and taps is the whole list they must leave,
    // in order; an empty one means that nothing may be tapped.
    struct Case {
        const char* name;
        bool doubleTap;
        QList<int> keys;
        QStringList taps;
    };
    // Counted out for the link case: Down and End reach trade 1001 with the keyboard on the left
    // half of SIDE. The first Right goes to its right half, the next seven pass qty, price, pnl,
    // time, exch and client and reach the link, and the ninth finds no cell further on and stays.
    // In the plain cell case two Lefts lead over symbol to id, and neither Enter nor Space taps
    // anything there.
    const QList<Case> cases{
        // The first cell with a tap of its own is where the keyboard starts on a row.
        {"enter", false, {Qt::Key_Down, Qt::Key_Return}, {"edit 1000"}},
        {"space", false, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, {"edit 1001"}},
        // The arrows go through the parts of a cell, then on to the next cells, and back.
        {"parts",
         false,
         {Qt::Key_Down, Qt::Key_Right, Qt::Key_Enter, Qt::Key_Left, Qt::Key_Space},
         {"delete 1000", "edit 1000"}},
        {"link",
         false,
         {Qt::Key_Down, Qt::Key_End, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
          Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
         {"link 1001"}},
        {"plain cell", false, {Qt::Key_Down, Qt::Key_Left, Qt::Key_Left, Qt::Key_Return, Qt::Key_Space}, {}},
        // Enter keeps the double click's action where the screen has one; Space presses the cell.
        {"double tap", true, {Qt::Key_Down, Qt::Key_Return, Qt::Key_Space}, {"open 1000", "edit 1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList taps;
        auto o = options();
        o.footerBuilder = {};
        // Setting this callback is what changes the meaning of Enter, so it is set only for the
        // case that expects it.
        if (c.doubleTap)
            o.onRowDoubleTap = [&taps](int row) { taps << "open " + QString::number(1000 + row); };
        ViewDataTable table(o);
        table.resize(1000, 300);
        table.setRows(tappableRows(taps), 1);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        table.setFocus();
        // The keys go to the table itself and not to the view inside it, so the table's own key
        // handling is what gets tested.
        for (int key : c.keys)
            QTest::keyClick(&table, Qt::Key(key));
        EXPECT_EQ(taps, c.taps);
    }
}

TEST(ViewDataTableTest, TheKeyboardsCellWearsTheFocusRingInBothThemesWhileTheTableHasTheKeyboard) {
    QStringList taps;
    auto o = options();
    o.footerBuilder = {};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* table = new ViewDataTable(o, &window);
    // Gives the focus somewhere to go within the same window, so the table can lose the keyboard
    // while the window stays active.
    auto* other = new QLabel("elsewhere", &window);
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(table);
    layout->addWidget(other);
    window.resize(1000, 320);
    table->setRows(tappableRows(taps), 1);
    window.show();
    window.activateWindow();
    // In a window that is not active hasFocus() is false, so the activation has to be waited for
    // before the focus is checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    table->setFocus();
    ASSERT_TRUE(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Right); // the right half of the SIDE cell
    const QModelIndex side = table->model().index(0, test::columnWithId(table->model().columns(), "side"));
    const QRect cell = table->view().visualRect(side);
    // The top edges of the two halves, clear of the ring's rounded corners.
    const QPoint onRing(cell.left() + cell.width() * 3 / 4, cell.top() + 1);
    // In a cell 80 wide the two points lie at x = 60 and x = 20, each in the middle of its half,
    // one pixel below the cell's top.
    const QPoint leftHalf(cell.left() + cell.width() / 4, cell.top() + 1);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        table->setDark(dark);
        // The pass before left the focus on the other widget, so it is taken back here. No arrow
        // key is pressed again: the keyboard's place on the right half has to outlast both the
        // lost focus and the change of theme.
        table->setFocus();
        const QColor ring = ThemePalette(dark).role(VisualRole::focus);
        // grab() renders the viewport at once, so no events need to run after the change of theme
        // or focus.
        QImage shot = table->view().viewport()->grab().toImage();
        // rgb() compares the colour alone, while QColor's own equality also looks at the alpha and
        // at the form the colour is stored in.
        EXPECT_EQ(shot.pixelColor(onRing).rgb(), ring.rgb()) << "the part the keys stand on is ringed";
        EXPECT_NE(shot.pixelColor(leftHalf).rgb(), ring.rgb()) << "the other part is not";
        other->setFocus();
        shot = table->view().viewport()->grab().toImage();
        EXPECT_NE(shot.pixelColor(onRing).rgb(), ring.rgb()) << "no ring once the keyboard left";
    }
}
