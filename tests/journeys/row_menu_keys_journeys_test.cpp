// A row's menu and its details without a mouse: the menu key (or Shift+F10) on the market watch's
// selected row opens the row menu holding the keyboard, whose entries the arrows walk and Enter
// runs, and Escape gives the keyboard back to the table; on a book, the same key on the selected
// row opens what a right click on it opens.
#include "tests/journeys/role_journey.h"

#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"
#include "tests/journeys/journey_harness_support.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using RowMenuKeysJourney = RoleJourney;

MarketWatchContextMenu* shownRowMenu(QWidget& window) {
    for (auto* menu : window.findChildren<MarketWatchContextMenu*>())
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// The entry the keys stand on, as the menu draws it.
QString currentEntry(MarketWatchContextMenu* menu) {
    if (!menu)
        return {};
    for (auto* item : menu->findChildren<MarketWatchMenuItem*>())
        if (item->isCurrent())
            return item->accessibleName();
    return {};
}

bool focusInside(const QWidget* widget) {
    const QWidget* focused = QApplication::focusWidget();
    return widget && focused && (focused == widget || widget->isAncestorOf(focused));
}

TEST_P(RowMenuKeysJourney, TheMenuKeyOpensTheMarketWatchRowMenuWhoseEntriesTheKeysRun) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(waitForMarketRow(kGold));
    QWidget* table = visibleNamed(QStringLiteral("market_watch_table"), &window());
    ASSERT_TRUE(table);
    ASSERT_TRUE(waitUntil([&] { return focusInside(table); })) << "the market watch starts on its table";
    pressKey(Qt::Key_Home);

    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        SCOPED_TRACE(key == Qt::Key_Menu ? "menu key" : "Shift+F10");
        pressKey(key, modifiers);
        MarketWatchContextMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = shownRowMenu(window())) != nullptr; })) << "the row menu opens";
        EXPECT_TRUE(focusInside(menu)) << "the open menu holds the keyboard";
        EXPECT_EQ(currentEntry(menu), QStringLiteral("Place Order")) << "the keys start on its first entry";
        EXPECT_TRUE(dialogTitles().isEmpty()) << "nothing else opens: " << dialogTitles().join(u',').toStdString();
        pressKey(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return shownRowMenu(window()) == nullptr; })) << "Escape closes it";
        EXPECT_TRUE(focusInside(table)) << "the keyboard is back on the table, not lost";
    }

    // Down walks the entries to one that only the menu offers; Enter runs it.
    pressKey(Qt::Key_Menu);
    MarketWatchContextMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = shownRowMenu(window())) != nullptr; }));
    for (int press = 0; press < 20 && currentEntry(menu) != QStringLiteral("Symbol Info"); ++press)
        pressKey(Qt::Key_Down);
    ASSERT_EQ(currentEntry(menu), QStringLiteral("Symbol Info"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitForDialog(QStringLiteral("Symbol Info")));
    EXPECT_TRUE(waitUntil([&] { return shownRowMenu(window()) == nullptr; })) << "the entry closes the menu";

    // The dialog closed, the keyboard is where it was before the dialog opened.
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
    EXPECT_TRUE(focusInside(table)) << "the keyboard is back on the table, on "
                                    << journeyDescribe(QApplication::focusWidget()).toStdString();
    pressKey(Qt::Key_Menu);
    EXPECT_TRUE(waitUntil([&] { return shownRowMenu(window()) != nullptr; })) << "the table answers keys again";
}

INSTANTIATE_TEST_SUITE_P(Client, RowMenuKeysJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);

using BookRowKeysJourney = RoleJourney;

// The client's pending order: its details open only from the row's menu, which the keys reach.
TEST_P(BookRowKeysJourney, TheMenuKeyOnABooksSelectedRowOpensWhatARightClickOpens) {
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Pending Orders"), {kGold}), 0);
    QAbstractItemView* view = pageTable();
    ASSERT_TRUE(view);
    QWidget* table = view->parentWidget();
    ASSERT_TRUE(waitUntil([&] { return focusInside(table); })) << "the book starts on its table";
    pressKey(Qt::Key_Down);
    EXPECT_TRUE(dialogTitles().isEmpty()) << "selecting the row opens nothing for the client";
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        SCOPED_TRACE(key == Qt::Key_Menu ? "menu key" : "Shift+F10");
        pressKey(key, modifiers);
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        EXPECT_TRUE(showsText(kGold, dialogTitled(QStringLiteral("Trade Details"))));
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        EXPECT_TRUE(focusInside(table)) << "the keyboard is back on the table, on "
                                        << journeyDescribe(QApplication::focusWidget()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Client, BookRowKeysJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);

} // namespace
} // namespace brakenvale::test
