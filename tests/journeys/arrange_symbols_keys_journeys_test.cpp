// The market watch's columns arranged without a mouse: in Arrange Symbols, opened from the row
// menu by keys, Ctrl+Down and Ctrl+Up move the column whose box has the keyboard, and the
// keyboard stays on that box as the rows are drawn again, also when Space hides the column.
#include "tests/journeys/role_journey.h"

#include "core/widgets/desktop/common/app_checkbox.h"
#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"
#include "tests/journeys/journey_harness_support.h"

#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using ArrangeSymbolsKeysJourney = RoleJourney;

// The boxes of the dialog's rows, top to bottom, by name.
QStringList rowBoxes(QWidget* dialog) {
    QStringList out;
    auto* list = dialog ? dialog->findChild<QListWidget*>(QStringLiteral("arrange_symbol_list")) : nullptr;
    for (int i = 0; list && i < list->count(); ++i)
        if (QWidget* row = list->itemWidget(list->item(i)))
            if (auto* box = row->findChild<AppCheckbox*>())
                out << box->objectName();
    return out;
}

QString focusedName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

TEST_P(ArrangeSymbolsKeysJourney, CtrlArrowsMoveTheFocusedColumnAndTheKeyboardStaysOnIt) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(waitForMarketRow(kGold));
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Menu);
    MarketWatchContextMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = window().findChild<MarketWatchContextMenu*>()) && menu->isVisible(); }));
    for (int press = 0; press < 20 && menu->currentKey() != QStringLiteral("arrange_symbol"); ++press)
        pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitForDialog(QStringLiteral("Arrange Symbols")));
    QWidget* dialog = dialogTitled(QStringLiteral("Arrange Symbols"));
    for (int press = 0; press < 40 && !qobject_cast<AppCheckbox*>(QApplication::focusWidget()); ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_TRUE(qobject_cast<AppCheckbox*>(QApplication::focusWidget())) << "Tab reaches a column's box";
    const QString box = focusedName();
    const QStringList before = rowBoxes(dialog);
    const qsizetype at = before.indexOf(box);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, before.size());

    pressKey(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return rowBoxes(dialog).indexOf(box) == at + 1; }))
        << "Ctrl+Down moves the column one row down: " << rowBoxes(dialog).join(u',').toStdString();
    EXPECT_EQ(focusedName(), box) << "the keyboard stays on the moved column's box";
    pressKey(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return rowBoxes(dialog) == before; })) << "Ctrl+Up moves it back";
    EXPECT_EQ(focusedName(), box);

    // The last column, which may be hidden (the first ones must show).
    const QString last = before.last();
    for (int press = 0; press < 40 && focusedName() != last; ++press)
        pressKey(Qt::Key_Tab);
    auto* shown = qobject_cast<AppCheckbox*>(QApplication::focusWidget());
    ASSERT_TRUE(shown && focusedName() == last);
    const bool ticked = shown->value();
    pressKey(Qt::Key_Space);
    settle();
    EXPECT_EQ(focusedName(), last) << "Space changes the column and the keyboard stays on its box, not on "
                                   << journeyDescribe(QApplication::focusWidget()).toStdString();
    if (auto* again = qobject_cast<AppCheckbox*>(QApplication::focusWidget())) {
        EXPECT_NE(again->value(), ticked);
    }
}

INSTANTIATE_TEST_SUITE_P(Client, ArrangeSymbolsKeysJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);

} // namespace
} // namespace brakenvale::test
