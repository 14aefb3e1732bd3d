// The quote table from the keyboard and the mouse: selection moves through rows and their
// spacer rows, clipboard and grid shortcuts, keys left to the page, the type-ahead jump,
// scrolling a selected row into view, clicks, double clicks, right clicks and load-more.
#include "tests/features/market_watch/quote_table_fixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace brakenvale::quote_table_test {
namespace {

using Sel = std::pair<QString, int>;

class QuoteTableKeysTest : public QuoteTableFixture {};

// The order on screen is the __top__ spacer row, AAA, BBB, its spacer rows 1 and 2, then CCC. Up
// and Home stop at AAA and do not enter the spacer row above it.
TEST_F(QuoteTableKeysTest, ArrowsHomeAndEndWalkRowsAndSpacerRows) {
    show({quoteRow("AAA"), quoteRow("BBB"), quoteRow("CCC")}, {{"BBB_1", 2}, {"__top__", 1}});
    struct Case {
        const char* name;
        std::optional<Sel> from; // none: nothing selected
        Qt::Key key;
        Sel expected;
    };
    const Case cases[] = {
        {"down without selection: first row", std::nullopt, Qt::Key_Down, {"AAA_1", 0}},
        {"up without selection: last row", std::nullopt, Qt::Key_Up, {"CCC_1", 0}},
        {"down into the first spacer row", Sel{"BBB_1", 0}, Qt::Key_Down, {"BBB_1", 1}},
        {"down to the second spacer row", Sel{"BBB_1", 1}, Qt::Key_Down, {"BBB_1", 2}},
        {"down from the last spacer row: next row", Sel{"BBB_1", 2}, Qt::Key_Down, {"CCC_1", 0}},
        {"up from the next row: lowest spacer row", Sel{"CCC_1", 0}, Qt::Key_Up, {"BBB_1", 2}},
        {"up on the first row: nothing", Sel{"AAA_1", 0}, Qt::Key_Up, {"AAA_1", 0}},
        {"down on the last row: nothing", Sel{"CCC_1", 0}, Qt::Key_Down, {"CCC_1", 0}},
        {"home: the first row itself", Sel{"CCC_1", 0}, Qt::Key_Home, {"AAA_1", 0}},
        {"end: the last row", Sel{"AAA_1", 0}, Qt::Key_End, {"CCC_1", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection carries over from case to case, so a case that starts without one loads
        // the same rows again: the fresh state has nothing selected.
        if (c.from)
            bloc->add(SelectMarketItemEvent{c.from->first, c.from->second});
        else
            show(loaded().filteredItems, loaded().expandedRowCounts);
        QCoreApplication::processEvents();
        QTest::keyClick(table.get(), c.key);
        EXPECT_EQ(selection(), c.expected);
        EXPECT_EQ(table->selectedSubIndex(), c.expected.second);
    }
}

// With spacer rows under the last row, the end of the list is the lowest of them: slot 3 here,
// against slot 0 for CCC in the test above, which has none.
TEST_F(QuoteTableKeysTest, UpWithoutSelectionTakesTheLowestSpacerRowOfTheLastRow) {
    show({quoteRow("AAA"), quoteRow("BBB")}, {{"BBB_1", 3}});
    QTest::keyClick(table.get(), Qt::Key_Up);
    EXPECT_EQ(selection(), (Sel{"BBB_1", 3}));
    QTest::keyClick(table.get(), Qt::Key_End);
    EXPECT_EQ(selection(), (Sel{"BBB_1", 3}));
}

TEST_F(QuoteTableKeysTest, ShortcutsReachTheHolderAndOtherKeysReachTheParent) {
    // Answers with all the text absorbed so far in upper case, so a letter leaking in from a Ctrl
    // shortcut would spoil the later jump: a stray X before the T would ask for XT and miss TCS.
    struct Recorder : QuoteTableTypeAhead {
        QStringList absorbed;
        int resets = 0;
        std::optional<QString> absorbCharacter(const QKeyEvent& e) override {
            absorbed << e.text();
            return absorbed.join(QString()).toUpper();
        }
        void reset() override { ++resets; }
    } typeAhead;
    table->setTypeAhead(&typeAhead);
    show({quoteRow("AAA"), quoteRow("TCS"), quoteRow("ZZZ")});
    const auto before = bloc->state();

    QTest::keyClick(table.get(), Qt::Key_X, Qt::ControlModifier); // nothing selected: nothing cut
    EXPECT_EQ(bloc->state(), before);
    EXPECT_TRUE(typeAhead.absorbed.isEmpty());

    const QImage plain = viewport()->grab().toImage();
    QTest::keyClick(table.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(loaded().showGrid);
    EXPECT_NE(viewport()->grab().toImage(), plain) << "the grid lines show";

    QSignalSpy paste(table.get(), &MarketDataTable::pasteRequested);
    QTest::keyClick(table.get(), Qt::Key_V, Qt::ControlModifier);
    // The last argument marks the event as an auto-repeat, which keyClick does not offer, so it is
    // built and sent by hand.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"), true);
    QCoreApplication::sendEvent(table.get(), &held);
    EXPECT_EQ(paste.count(), 1); // a held Ctrl+V pastes once

    QTest::keyClick(table.get(), Qt::Key_T);
    EXPECT_EQ(selection(), (Sel{"TCS_1", 0}));

    // The repeats of a held Escape leave the type-ahead alone; a fresh press resets it.
    QKeyEvent heldEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(table.get(), &heldEscape);
    EXPECT_EQ(typeAhead.resets, 0);
    QTest::keyClick(table.get(), Qt::Key_Escape);
    EXPECT_EQ(typeAhead.resets, 1);

    // A key event starts out accepted, so finding it not accepted afterwards shows that the table
    // declined the key.
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(table.get(), &f2);
    EXPECT_FALSE(f2.isAccepted()); // left to the page
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(table.get(), &del);
    EXPECT_FALSE(del.isAccepted());
}

// The selected row comes into view by the standard rule: from below it ends at the bottom of
// the viewport, from above it starts at the top, and a row in view does not scroll.
TEST_F(QuoteTableKeysTest, ScrollsASelectedRowIntoViewByTheStandardRule) {
    show(quoteRows(80), {{"__top__", 2}, {"SYM003_1", 1}});
    auto* bar = table->table().view().verticalScrollBar();
    const double h = table->rowHeight();
    const int viewportHeight = viewport()->height();
    // The in-view check needs this room: with the bottom of SYM040 at 44h on the viewport's lower
    // edge, SYM038 starts at 41h, so three whole rows must fit.
    ASSERT_GT(viewportHeight, 4 * h);
    // Counts the grid rows above: the two at the top, the rows before this one and, past index 3,
    // the spacer row of SYM003. So SYM003 starts at 5h, SYM010 at 13h and SYM040 at 43h.
    const auto topOf = [&](int index) { return h * (2 + index + (index > 3 ? 1 : 0)); };

    bloc->add(SelectMarketItemEvent{QStringLiteral("SYM040_1"), 0});
    QCoreApplication::processEvents(); // after the frame
    EXPECT_EQ(bar->value(), int(std::lround(topOf(40) + h - viewportHeight))) << "below: bottom aligned";

    const int inView = bar->value();
    bloc->add(SelectMarketItemEvent{QStringLiteral("SYM038_1"), 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), inView) << "in view: no scroll";

    bloc->add(SelectMarketItemEvent{QStringLiteral("SYM010_1"), 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), int(std::lround(topOf(10)))) << "above: top aligned";

    // Keys scroll by the same rule, counting the spacer row of the fourth row.
    bloc->add(SelectMarketItemEvent{QStringLiteral("SYM003_1"), 0});
    QCoreApplication::processEvents();
    // The viewport now starts at 5h and the spacer row spans 6h to 7h, so the key moves the
    // selection without a scroll.
    QTest::keyClick(table.get(), Qt::Key_Down); // the spacer row below SYM003
    EXPECT_EQ(selection(), (Sel{"SYM003_1", 1}));
    EXPECT_EQ(bar->value(), int(std::lround(topOf(3)))) << "the spacer row lies in view";
    // At the end of the list the selected spacer row lies above the view, so the call must bring
    // its own top, 6h, to the upper edge and not the 5h of its row.
    bar->setValue(bar->maximum());
    table->scrollToSelectedItem();
    EXPECT_EQ(bar->value(), int(std::lround(topOf(3) + h))) << "the spacer row's own top";
}

TEST_F(QuoteTableKeysTest, ClicksSelectDoubleClicksOpenAndRightClicksAskForTheMenu) {
    show({quoteRow("AAA"), quoteRow("BBB")}, {{"AAA_1", 1}});
    QSignalSpy opened(table.get(), &MarketDataTable::itemDoubleTapped);
    QSignalSpy menu(table.get(), &MarketDataTable::contextMenuRequested);
    const QPoint bbb = rowCentre(QStringLiteral("parent_BBB_1"));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, bbb);
    EXPECT_EQ(selection(), (Sel{"BBB_1", 0}));
    // Counted from the first click, the clicks on this row fall at 0, 399, 499 and 899 ms. The
    // second opens the item and uses up the pair, so the third counts as a first click, and the
    // fourth, 400 ms after it, is already too late.
    clock += 399;
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, bbb);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<MarketItem>().id, QStringLiteral("BBB_1"));
    clock += 100;
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, bbb); // a third click starts afresh
    EXPECT_EQ(opened.count(), 1);
    clock += 400;
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, bbb); // 400 ms apart: two selections
    EXPECT_EQ(opened.count(), 1);

    clock += 1000;
    // Both clicks belong to item AAA_1 and come 100 ms apart; they differ only in the slot, so the
    // same id is not enough for a double click.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(QStringLiteral("parent_AAA_1")));
    clock += 100;
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(QStringLiteral("sub_AAA_1_1")));
    EXPECT_EQ(opened.count(), 1) << "a row and then its spacer row is no double click";
    EXPECT_EQ(selection(), (Sel{"AAA_1", 1}));

    // The selection stood on the spacer row of AAA, so the check below shows that a right click
    // also moves it.
    QTest::mouseClick(viewport(), Qt::RightButton, {}, bbb);
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(selection(), (Sel{"BBB_1", 0}));
}

TEST_F(QuoteTableKeysTest, NearTheEndAsksForTheNextPageAtMostEvery250Ms) {
    show(quoteRows(120));
    QSignalSpy more(table.get(), &MarketDataTable::loadMoreRequested);
    auto* bar = table->table().view().verticalScrollBar();
    // A scroll bar clamps its value at 0, so the list has to scroll by more than 1800 pixels for
    // this to be a place that far from the end.
    bar->setValue(bar->maximum() - 1800);
    EXPECT_EQ(more.count(), 0);
    bar->setValue(bar->maximum() - 1000);
    EXPECT_EQ(more.count(), 1);
    clock += 100;
    bar->setValue(bar->maximum() - 900);
    EXPECT_EQ(more.count(), 1);
    // This makes 350 ms since the request that went out; the scroll at 100 ms fell inside the 250
    // ms and asked for nothing.
    clock += 250;
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.count(), 2);
}

} // namespace
} // namespace brakenvale::quote_table_test
