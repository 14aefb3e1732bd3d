// A radio group without a mouse: on the operations' announcement form, Tab reaches the roll type
// group, which wears the focus ring on its chosen option, and the arrow keys choose the option
// beside the chosen one.
#include "tests/journeys/journey_harness.h"

#include "core/widgets/desktop/common/app_radio_group.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/text_contrast.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

using RadioGroupKeysJourney = JourneyTest;

TEST_F(RadioGroupKeysJourney, TabReachesTheRollTypeAndTheArrowsChooseItsOptions) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Message")}));
    auto* roll = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("announcementRollType")));
    ASSERT_TRUE(roll);
    for (int press = 0; press < 40 && QApplication::focusWidget() != roll; ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), roll)
        << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();

    // The ring, read from the window's pixels round the chosen option's label (right of its 20 px
    // radio ring and half the 8 px gap): the group with the keyboard against the same group once
    // Tab has moved on.
    const int start = std::max(0, roll->selectedIndex());
    const QRect box =
        roll->optionRect(start).adjusted(24, 0, 0, 0).toAlignedRect().translated(roll->mapTo(&window(), QPoint(0, 0)));
    settle();
    const QImage focused = window().grab().toImage();
    pressKey(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), roll);
    settle();
    EXPECT_EQ(focusRingShortfall(focused, window().grab().toImage(), box, 3), QString());
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), roll);

    if (roll->selectedIndex() < 0) {
        pressKey(Qt::Key_Space);
        EXPECT_EQ(roll->selectedIndex(), 0) << "Space chooses the first option when none is";
    }
    // From the last option Left goes first, then Right; else the other way round.
    const int chosen = roll->selectedIndex();
    const bool last = roll->optionRect(chosen + 1).isEmpty();
    pressKey(last ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_EQ(roll->selectedIndex(), last ? chosen - 1 : chosen + 1) << "an arrow chooses the option beside";
    pressKey(last ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(roll->selectedIndex(), chosen) << "the other arrow chooses it back";
    EXPECT_EQ(QApplication::focusWidget(), roll) << "the keyboard stays on the group";
}

} // namespace
} // namespace brakenvale::test
