/*
 * Tests the strip of open page chips as a real widget in a small window, driven with made-up
 * wheel, mouse and key events. The list of pages is the shared state: tests change it with open
 * and activate, and the bar follows once the event loop has run, so settle belongs between a
 * change and a check. The navigator knows a route for each chip, which lets a test see whether a
 * gesture changed the page. Widgets are found by object name, so renaming them in the bar breaks
 * these tests.
 */
#include "core/navigation/desktop_open_pages_bar.h"

#include "core/navigation/desktop_open_pages.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <utility>

namespace brakenvale {
namespace {

class OpenPagesBarTest : public ::testing::Test {
protected:
    OpenPagesBarTest() {
        RouteTable table;
        for (int i = 0; i < 10; ++i) {
            table.add(route(i),
                      [](const RouteInfo& info, Navigator&, QWidget* parent) { return new QLabel(info.name, parent); });
        }
        navigator.setRoutes(std::move(table));
        navigator.pushNamed(route(0));
        // The window is narrow on purpose: ten chips must overflow it, while three or four short
        // ones are used where scrolling does not matter.
        window.resize(420, 60);
        bar = new DesktopOpenPagesBar(pages, navigator, &window);
        (new QVBoxLayout(&window))->addWidget(bar);
        window.show();
    }

    static QString route(int i) { return QStringLiteral("/page-%1").arg(i); }
    // Several passes are made because handling one event can post another, as when the deferred
    // change signal leads to new chips and these to a new layout.
    void settle() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    QWidget* named(const QString& name) const { return window.findChild<QWidget*>(name); }
    // Gives null when the route has no chip. Look the chip up again after a change to the list,
    // because the bar may have replaced the old widget.
    QWidget* chip(int i) const { return named(QStringLiteral("open_page_chip_") + route(i)); }

    QWidget window;
    Navigator navigator;
    DesktopOpenPages pages;
    DesktopOpenPagesBar* bar = nullptr;
};

TEST_F(OpenPagesBarTest, KeepsTheActiveChipInViewAndShowsWhereMoreChipsAre) {
    for (int i = 0; i < 10; ++i)
        pages.open(route(i), QStringLiteral("Page number %1").arg(i));
    settle();
    ASSERT_GT(bar->maximumScrollOffset(), 0) << "ten chips overflow the strip";
    EXPECT_EQ(bar->scrollOffset(), bar->maximumScrollOffset()) << "the newest, active chip is in view";
    EXPECT_TRUE(named("open_pages_more_left")->isVisible());
    EXPECT_FALSE(named("open_pages_more_right")->isVisible());

    // Moving to the first page must bring the strip back to its start, which swaps the two arrows:
    // nothing more on the left, more on the right.
    pages.activate(route(0));
    settle();
    EXPECT_EQ(bar->scrollOffset(), 0);
    EXPECT_FALSE(named("open_pages_more_left")->isVisible());
    EXPECT_TRUE(named("open_pages_more_right")->isVisible());

    QTest::mouseClick(named("open_pages_more_right"), Qt::LeftButton);
    // Checked without settling, so the click has to move the strip at once and not through an
    // animation.
    EXPECT_GT(bar->scrollOffset(), 0);
    // With the variable set, a picture of the strip is saved into that folder for viewing; without
    // it nothing is written.
    const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(QStringLiteral("open_pages_strip.png")));
}

TEST_F(OpenPagesBarTest, TheVerticalWheelAndADragScrollWithoutPickingAChip) {
    for (int i = 0; i < 10; ++i)
        pages.open(route(i), QStringLiteral("Page number %1").arg(i));
    pages.activate(route(0));
    settle();
    ASSERT_EQ(bar->scrollOffset(), 0);

    QWidget* first = chip(0);
    const QPointF at(20, 16);
    // One notch of an ordinary wheel is 120 units, and a negative y turns it towards the person.
    // The x part is 0, so the strip has to turn a vertical movement into a sideways one.
    QWheelEvent wheel(at, first->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(first, &wheel);
    const int afterWheel = bar->scrollOffset();
    EXPECT_GT(afterWheel, 0);

    QWidget* start = chip(2);
    QTest::mousePress(start, Qt::LeftButton, {}, QPoint(30, 16));
    // The pointer goes from x 30 to x -50, 80 pixels to the left, well past the distance at which
    // a press becomes a drag. The left button is given as held, since a move without it would be
    // mere hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(-50, 16), start->mapToGlobal(QPointF(-50, 16)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(start, &move);
    // A press and a release on the same chip would normally count as a click, so this is the case
    // where the drag has to suppress it.
    QTest::mouseRelease(start, Qt::LeftButton, {}, QPoint(30, 16)); // over the chip it started on
    settle();
    EXPECT_GT(bar->scrollOffset(), afterWheel);
    EXPECT_EQ(pages.activeRoute(), route(0)) << "the drag picked nothing";
    EXPECT_EQ(navigator.topRoute()->name, route(0));
}

// A chip closed by Delete leaves the keyboard on the chip that takes its place (the next one, or
// the one before it at the end of the strip), so the person goes on closing or choosing by keys.
TEST_F(OpenPagesBarTest, DeleteOnAChipLeavesTheKeyboardOnItsNeighbour) {
    for (int i = 0; i < 4; ++i)
        pages.open(route(i), QStringLiteral("P%1").arg(i));
    pages.activate(route(0));
    settle();
    // Qt reports a focus widget only for the active window, so the window is made active here and
    // not left to the platform.
    QApplication::setActiveWindow(&window);
    struct Step {
        int closed;
        int focused;
    };
    // Of the chips 0 to 3, closing 1 moves the keyboard to 2, the next one. Then 0, 2 and 3 are
    // left; closing 3 at the end moves it back to 2.
    for (const Step step : {Step{1, 2}, Step{3, 2}}) {
        SCOPED_TRACE(step.closed);
        chip(step.closed)->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), chip(step.closed));
        QTest::keyClick(chip(step.closed), Qt::Key_Delete);
        settle();
        // Processing events does not by itself carry out a deleteLater made outside a running
        // event loop, so the deletions are delivered by hand. Otherwise the lookup below could
        // still find the closed chip.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old chips go
        ASSERT_EQ(chip(step.closed), nullptr) << "the chip is closed";
        EXPECT_EQ(QApplication::focusWidget(), chip(step.focused));
    }
}

// The chip that has the keyboard wears a ring of 3:1 along all its edge, the corners too,
// whether or not it is the active page's (whose fill is near the ring's colour).
TEST_F(OpenPagesBarTest, AChipTheKeyboardIsOnWearsTheRingAlongItsWholeEdge) {
    for (int i = 0; i < 3; ++i)
        pages.open(route(i), QStringLiteral("P%1").arg(i));
    pages.activate(route(0));
    settle();
    QApplication::setActiveWindow(&window);
    auto* theme = new ThemeController(false);
    theme->attachTo(&window);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme->setDark(dark);
        // Chip 0 is the active page's and chip 1 is not, so both fills are tested. The second chip
        // of each pair holds the focus for the comparison picture.
        for (const auto& [ringed, other] : {std::pair{0, 1}, std::pair{1, 2}}) {
            SCOPED_TRACE(ringed);
            chip(other)->setFocus(Qt::TabFocusReason);
            widget_tokens::showFocusRings();
            settle();
            // Both pictures are taken with the same theme and pages, so within the chip's box the
            // difference between them is the ring.
            const QImage unfocused = window.grab().toImage();
            chip(ringed)->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(QApplication::focusWidget(), chip(ringed));
            const QImage focused = window.grab().toImage();
            const QRect box(chip(ringed)->mapTo(&window, QPoint()), chip(ringed)->size());
            // An empty text means that no part of the edge falls short; otherwise the text appears
            // in the failure.
            EXPECT_EQ(test::focusRingShortfall(focused, unfocused, box), QString());
        }
    }
}

} // namespace
} // namespace brakenvale
