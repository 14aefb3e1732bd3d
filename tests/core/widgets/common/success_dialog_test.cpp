/*
 * Shows success cards in a window and follows them until they take themselves away. A card hangs
 * on the window rather than on the widget that asked for it, so deleting that widget leaves the
 * card up until its duration runs out. Removal happens from the event loop, so it is awaited with
 * a two-second limit instead of being checked at once.
 */
#include "core/widgets/common/success_dialog.h"

#include "tests/support/run_task.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace std::chrono_literals;

QList<QWidget*> cards(const QWidget& window) {
    return window.findChildren<QWidget*>(QStringLiteral("successNotification"));
}

TEST(SuccessDialog, ShowsACornerCardThatOutlivesItsScreenAndRemovesItself) {
    QWidget window;
    window.resize(800, 600);
    auto* screen = new QWidget(&window);
    window.show();
    SuccessDialog::show(screen, QStringLiteral("Order Modified Successfully"), QStringLiteral("Successful !"), 60ms);
    ASSERT_EQ(cards(window).size(), 1);
    QWidget* card = cards(window).first();
    EXPECT_EQ(card->parentWidget(), &window);
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("successTitle"))->text(), QStringLiteral("Successful !"));
    // PlainText makes the label show markup characters in a message literally; QLabel's default
    // would detect and render rich text.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("successMessage"))->textFormat(), Qt::PlainText);
    // The card (without its 3-unit shadow) ends 16 from the right and 12 from the bottom.
    EXPECT_EQ(card->geometry().right() + 1 - 3, 800 - 16);
    // QRect::bottom() is top + height - 1, hence the + 1: a bottom() of 590 gives 590 + 1 - 3 =
    // 588 = 600 - 12.
    EXPECT_EQ(card->geometry().bottom() + 1 - 3, 600 - 12);
    EXPECT_EQ(card->width() - 3, 260);

    // A card already on show follows its window's resize, so its place is not fixed at the moment
    // it appears.
    window.resize(1000, 700);
    EXPECT_EQ(card->geometry().right() + 1 - 3, 1000 - 16);

    delete screen; // the screen closes; the card stays until its time is up
    EXPECT_EQ(cards(window).size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return cards(window).isEmpty(); }, 2s));
}

TEST(SuccessDialog, CardsInQuickSuccessionEachRemoveThemselves) {
    QWidget window;
    window.resize(400, 300);
    SuccessDialog::show(&window, QStringLiteral("one"), QStringLiteral("Successful !"), 40ms);
    SuccessDialog::show(&window, QStringLiteral("two"), QStringLiteral("Successful !"), 80ms);
    ASSERT_EQ(cards(window).size(), 2);
    // Equal geometry: cards shown together lie on top of each other and do not stack.
    EXPECT_EQ(cards(window).at(0)->geometry(), cards(window).at(1)->geometry());
    EXPECT_TRUE(test::waitUntil([&] { return cards(window).size() == 1; }, 2s));
    EXPECT_TRUE(test::waitUntil([&] { return cards(window).isEmpty(); }, 2s));
    SuccessDialog::show(nullptr, QStringLiteral("nowhere")); // no window: nothing, no crash
}

} // namespace
} // namespace brakenvale
