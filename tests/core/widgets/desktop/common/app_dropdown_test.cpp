/*
 * Exercises a dropdown field, the card it opens in the window's overlay, and the rules behind
 * multiple selection. A single choice closes the list at once but reaches the owner on a later
 * pass of the event loop, and the field shows it only after the owner sets the value; the tests
 * therefore call settle() between an action and its signal. Multiple selection instead keeps a
 * working selection that changes and reports immediately while the list stays open. Open state
 * belongs to the window, so opening one list closes another in the same window only.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"
#include "widget_test_window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace brakenvale;
using brakenvale::test::makeWindow;

namespace {

using Type = AppDropdownType;

// Runs the steps deferred to after the current frame.
void settle() {
    // Several passes, because a deferred step may itself queue another one for the next pass.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct DropdownWindow {
    // Declared before the column, since members are initialised in this order and the layout is
    // constructed with the window as its parent.
    std::unique_ptr<QWidget> window = makeWindow({800, 600});
    QVBoxLayout* column = new QVBoxLayout(window.get());

    DropdownWindow() {
        window->activateWindow();
        // Focus and key handling depend on an active window, so the constructor waits for it.
        // EXPECT is used because a fatal assertion cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    AppDropdown* add(AppDropdownOptions options) {
        // Gives a fixed width where the case names none, so positions do not depend on the text.
        if (!options.width)
            options.width = 220;
        auto* dropdown = new AppDropdown(std::move(options));
        column->addWidget(dropdown);
        dropdown->show();
        // Lays the column out now, so that the field has its final geometry before a test clicks
        // it or compares positions.
        window->layout()->activate();
        return dropdown;
    }
};

void clickRow(AppDropdown* dropdown, int row) {
    ASSERT_TRUE(dropdown->card());
    AppDropdownList* list = dropdown->card()->list();
    // Rows are painted parts of one list widget, not widgets of their own, so the click is aimed
    // with rowRect(). Row numbers include an "All" row, which is row 0 where it is listed.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
}

// The selection signal carries the whole list as its first argument, not just the value that
// changed.
QStringList texts(const QList<QVariant>& args) {
    return args.first().toStringList();
}

} // namespace

TEST(DropdownMultiSelect, SummaryText) {
    const QStringList items{"A", "B", "C", "D", "E"};
    struct Case {
        QStringList selected;
        QString expected;
    };
    const Case cases[] = {
        {{}, "Exchange"},           {{"C"}, "C"},
        {{"B", "D"}, "2 Selected"}, {items, "All Selected"},
        {{"Z", "Y"}, "2 Selected"}, // values outside the items count only when none is ticked
        {{"A", "Z"}, "A"},          {{" ", ""}, "Exchange"},
    };
    // The hint stands for an empty selection, and blank values such as " " do not count. One value
    // shows itself, several show a count, and the full set shows "All Selected". {"A", "Z"} gives
    // "A", since Z is not an item and A is ticked.
    for (const Case& c : cases)
        EXPECT_EQ(DropdownMultiSelect::summaryText("Exchange", items, c.selected), c.expected)
            << c.selected.join(',').toStdString();
}

TEST(DropdownMultiSelect, LockedRefusedAndSelectAllRules) {
    const QStringList items{"NSE", "BSE", "MCX"};
    DropdownMultiSelect::Rules rules{.lockedValues = {"MCX"},
                                     .canSelect = [](const QString& item, bool) -> std::optional<bool> {
                                         // No answer leaves the decision to the ordinary rules;
                                         // here only BSE gets an explicit refusal.
                                         return item == "BSE" ? std::optional(false) : std::nullopt;
                                     }};
    // BSE starts ticked although ticking it is refused, so the first toggle can show that
    // unticking is still allowed.
    QStringList selected{"BSE"};
    EXPECT_FALSE(DropdownMultiSelect::toggle(selected, "MCX", rules)); // locked
    EXPECT_TRUE(DropdownMultiSelect::toggle(selected, "BSE", rules));  // unticking needs no consent
    EXPECT_FALSE(DropdownMultiSelect::toggle(selected, "BSE", rules)); // ticking is refused
    // A refused item that is already ticked keeps its tick, but its row is disabled.
    EXPECT_EQ(DropdownMultiSelect::rowState("BSE", {"BSE"}, rules),
              (DropdownMultiSelect::RowState{.ticked = true, .enabled = false, .locked = false}));
    // A locked value shows as ticked even though the selection passed in is empty.
    EXPECT_EQ(DropdownMultiSelect::rowState("MCX", {}, rules),
              (DropdownMultiSelect::RowState{.ticked = true, .enabled = false, .locked = true}));

    EXPECT_TRUE(DropdownMultiSelect::selectAll(selected, true, items, rules));
    // Select All takes in the refused BSE too: canSelect is not applied here, and the result is
    // the full item list.
    EXPECT_EQ(selected, items);
    EXPECT_TRUE(DropdownMultiSelect::selectAll(selected, false, items, rules));
    EXPECT_EQ(selected, QStringList{"MCX"}); // locked values among the items stay
    rules.allowSelectAll = false;
    EXPECT_FALSE(DropdownMultiSelect::selectAll(selected, true, items, rules));
    // MCX is in the selection at this point, but a locked value cannot be removed.
    EXPECT_FALSE(DropdownMultiSelect::remove(selected, "MCX", rules));
}

TEST(AppDropdown, CardHeight) {
    // A row is 26, the search box 32 and the frame 4: 5 * 26 + 32 + 4 = 166. At most six rows add
    // height, so 11 rows give 6 * 26 + 32 + 4 = 192.
    EXPECT_EQ(AppDropdown::listCardHeight(Type::search, 5, false, true), 166);
    EXPECT_EQ(AppDropdown::listCardHeight(Type::search, 11, false, true), 192);
    // Rows with subtitles are 36 high, and a simple list has no search box.
    EXPECT_EQ(AppDropdown::listCardHeight(Type::simple, 2, true, true), 2 * 36 + 4);
    // An empty list still gets the height of one row, so the card never shrinks to the search box
    // alone.
    EXPECT_EQ(AppDropdown::listCardHeight(Type::multiSelect, 0, false, true), 32 + 26 + 4);
    EXPECT_EQ(AppDropdown::listCardHeight(Type::multiSelectRightNoSearch, 3, false, true), 3 * 26 + 4);
}

// The search box shows its whole height however few rows the list holds, none included: the
// list gives up its room first.
TEST(AppDropdown, TheSearchBoxKeepsItsHeightOverAShortOrEmptyList) {
    DropdownWindow w;
    // Covers no rows, a single row and more than the six that add height.
    for (const int rows : {0, 1, 8}) {
        SCOPED_TRACE(rows);
        QStringList items;
        for (int i = 0; i < rows; ++i)
            items << QStringLiteral("Master %1").arg(i + 1);
        auto* dd = w.add({.type = Type::search, .hint = "Master", .items = items, .height = 35});
        QTest::mouseClick(dd, Qt::LeftButton);
        settle();
        ASSERT_TRUE(dd->card());
        QWidget* box = dd->card()->searchBox()->parentWidget();
        EXPECT_EQ(box->height(), 26);
        // visibleRegion() leaves out what the parents clip, so a squeezed box would fail here even
        // though height() still says 26.
        EXPECT_EQ(box->visibleRegion().boundingRect().height(), 26) << "nothing of the box is cut off";
        EXPECT_EQ(dd->card()->list()->rows().size(), rows);
        // Closes the list before the next pass adds another dropdown to the same window.
        QTest::keyClick(dd->card()->searchBox(), Qt::Key_Escape);
        settle();
    }
}

TEST(AppDropdown, ClickChoosesAndWaitsForTheOwner) {
    DropdownWindow w;
    auto* dd = w.add(
        {.type = Type::search, .hint = "Exchange", .value = "all", .items = {"NSE", "BSE"}, .showAllOption = true});
    EXPECT_EQ(dd->displayText(), "All");
    QSignalSpy changed(dd, &AppDropdown::changed);
    QTest::mouseClick(dd, Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    auto* overlay = WindowContext::of(dd)->overlay();
    EXPECT_TRUE(overlay->isMounted(dd->card()));
    // Three rows, "All" and the two items: 3 * 26 + 32 + 4 = 114, without the inset that holds the
    // shadow on both sides.
    EXPECT_EQ(dd->card()->height() - 2 * AppDropdownCard::kShadowInset, 3 * 26 + 32 + 4);
    EXPECT_TRUE(dd->card()->list()->rows().first().chosen); // the all-value tints the "All" row
    EXPECT_EQ(dd->highlighted(), 0);
    // The card hangs 1 below the field's bottom-left corner.
    const QPoint corner = dd->mapTo(w.window.get(), QPoint(0, dd->height()));
    EXPECT_EQ(dd->card()->geometry().topLeft() + QPoint(AppDropdownCard::kShadowInset, AppDropdownCard::kShadowInset),
              corner + QPoint(0, 1));

    // Row 0 is "All" and row 1 is NSE, so row 2 is BSE.
    clickRow(dd, 2);
    EXPECT_FALSE(dd->isOpen());
    EXPECT_EQ(changed.size(), 0); // delivered after the frame
    settle();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.takeFirst().first().toString(), "BSE");
    EXPECT_EQ(dd->displayText(), "All"); // unchanged until the owner sets it
    // The owner's answer to the signal; without it the field would go on showing "All".
    dd->setValue("BSE");
    EXPECT_EQ(dd->displayText(), "BSE");

    QTest::mouseClick(dd, Qt::LeftButton);
    clickRow(dd, 0);
    settle();
    EXPECT_EQ(changed.takeFirst().first().toString(), ""); // the "All" row reports the empty text

    QTest::mouseClick(dd, Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    // The barrier takes presses outside the card while the list is open, so the press closes the
    // list and does not reach what lies beneath.
    auto* barrier = test::find<QWidget>(w.window.get(), "AppDropdown-barrier");
    ASSERT_TRUE(barrier);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, {700, 500}); // outside the card
    EXPECT_FALSE(dd->isOpen());
    settle();
    EXPECT_EQ(changed.size(), 0);
    // isOpen() is false straight away, but the overlay keeps the card until it has faded, so the
    // empty overlay has to be awaited.
    EXPECT_TRUE(test::waitUntil([&] { return overlay->entries().isEmpty(); })) << "the card leaves after its fade";
}

TEST(AppDropdown, SearchFiltersLocallyOrLeavesItToTheServer) {
    DropdownWindow w;
    auto* local = w.add({.type = Type::search, .hint = "Symbol", .items = {"gold", "silver", "goldm"}});
    QTest::mouseClick(local, Qt::LeftButton);
    settle();
    QLineEdit* search = local->card()->searchBox();
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->hasFocus());
    QTest::keyClicks(search, "ILV");
    // Matching ignores case and finds the letters anywhere in the item: "ILV" finds "silver". The
    // first match is highlighted, ready for Enter.
    EXPECT_EQ(local->filtered(), QStringList{"silver"});
    EXPECT_EQ(local->highlighted(), 0);
    QTest::keyClicks(search, "x");
    // "ILVx" matches nothing, and -1 means that no row is highlighted, so Enter has nothing to
    // choose.
    EXPECT_EQ(local->highlighted(), -1);
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(local->filtered().size(), 3);
    EXPECT_EQ(local->highlighted(), 0);

    auto* remote = w.add({.type = Type::search, .hint = "User", .items = {"ann", "bob"}, .serverSearch = true});
    QSignalSpy edits(remote, &AppDropdown::serverSearchEdited);
    QTest::mouseClick(remote, Qt::LeftButton);
    EXPECT_FALSE(local->isOpen()); // opening one closes the other at once
    settle();
    QTest::keyClicks(remote->card()->searchBox(), "zo ");
    // One signal for each typed character. The list stays at two entries, because with server
    // search the field does not filter by itself.
    ASSERT_EQ(edits.size(), 3);
    EXPECT_EQ(edits.last().first().toString(), "zo "); // as typed, untrimmed
    EXPECT_EQ(remote->filtered().size(), 2);
    remote->setItems({"zoe"}); // the owner narrows the list
    EXPECT_EQ(remote->filtered(), QStringList{"zoe"});

    // An item is found by its search key too: a symbol by its ticker as well as its title.
    const QHash<QString, QString> tickers{{"TATA CONSULTANCY SERVICES", "TCS"}, {"INFOSYS", "INFY"}};
    AppDropdownOptions keyed{.type = Type::search, .hint = "Symbol", .items = tickers.keys()};
    // The lambda holds its own copy of the table, so the key lookup does not depend on the local
    // variable's lifetime.
    keyed.searchKey = [tickers](const QString& item) { return tickers.value(item); };
    auto* titled = w.add(keyed);
    QTest::mouseClick(titled, Qt::LeftButton);
    settle();
    QTest::keyClicks(titled->card()->searchBox(), "tcs");
    // "tcs" is not a run of letters in the title; the item is found through its ticker, while
    // "tata" below still finds it through the title.
    EXPECT_EQ(titled->filtered(), QStringList{"TATA CONSULTANCY SERVICES"});
    titled->card()->searchBox()->clear();
    QTest::keyClicks(titled->card()->searchBox(), "tata");
    EXPECT_EQ(titled->filtered(), QStringList{"TATA CONSULTANCY SERVICES"});
    // Closes whatever is open in this window, so the next dropdown starts with no other list
    // around.
    AppDropdown::dismissAnyOpen(w.window.get());
    settle();

    // Under an "All" row, typed letters go to the first entry holding them, which Enter chooses.
    auto* users =
        w.add({.type = Type::search, .hint = "Username", .items = {"admin", "client", "demo"}, .showAllOption = true});
    QSignalSpy chosen(users, &AppDropdown::changed);
    QTest::mouseClick(users, Qt::LeftButton);
    settle();
    ASSERT_TRUE(users->card() && users->card()->searchBox());
    QTest::keyClicks(users->card()->searchBox(), "li");
    EXPECT_EQ(users->filtered(), QStringList{"client"});
    // The "All" row stays on top as row 0 and is not part of filtered(), so the match "client" is
    // row 1. Highlighting row 0 would make Enter choose "All".
    EXPECT_EQ(users->highlighted(), 1);
    QTest::keyClick(users->card()->searchBox(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen.value(0).value(0).toString(), QStringLiteral("client"));
}

TEST(AppDropdown, KeyboardChoosesOnceAndMovesFocus) {
    DropdownWindow w;
    auto* first =
        w.add({.type = Type::search, .hint = "Exchange", .items = {"NSE", "BSE", "MCX"}, .keyboardSelect = true});
    auto* second = w.add({.type = Type::simple, .hint = "Type", .items = {"Buy", "Sell"}});
    auto* button = new QPushButton("Go");
    w.column->addWidget(button);
    button->show();
    QSignalSpy changed(first, &AppDropdown::changed);
    QSignalSpy keyboard(first, &AppDropdown::keyboardSelected);

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Down); // opens
    settle();
    ASSERT_TRUE(first->isOpen());
    QLineEdit* search = first->card()->searchBox();
    QTest::keyClick(search, Qt::Key_Up); // at the first row nothing moves
    EXPECT_EQ(first->highlighted(), 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(search, Qt::Key_Down);
    // Starting at row 0, the four presses go to 1, 2 and then stay: the highlight stops at the end
    // and does not wrap round.
    EXPECT_EQ(first->highlighted(), 2); // at the last row nothing moves
    QTest::keyClick(search, Qt::Key_Return);
    QTest::keyClick(search, Qt::Key_Enter); // a second Enter on its way is dropped
    settle();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().toString(), "MCX");
    // Enter reports the choice twice over, as a change and as a keyboard choice, and each of them
    // just once despite the second Enter.
    ASSERT_EQ(keyboard.size(), 1);
    EXPECT_TRUE(first->hasFocus()); // focus back on the field, list not reopened
    EXPECT_FALSE(first->isOpen());

    QTest::keyClick(first, Qt::Key_Space);
    settle();
    QTest::keyClick(first->card()->searchBox(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(first->hasFocus());
    // Escape closes without a choice, so the count from the earlier Enter stands.
    EXPECT_EQ(changed.size(), 1);

    // Tab in the open list chooses the highlighted row and travels to the next dropdown, which opens.
    QTest::keyClick(first, Qt::Key_Down);
    settle();
    QTest::keyClick(first->card()->searchBox(), Qt::Key_Tab);
    settle();
    // The second settle() covers the longer chain: Tab closes this list, moves the focus, and the
    // arrival of the focus then opens the next list.
    settle();
    // The owner never set a value, so the choice by Tab is reported as a second change.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(keyboard.size(), 1); // Tab is not a keyboard choice
    EXPECT_TRUE(second->isOpen());
    EXPECT_FALSE(first->isOpen());

    // Escape, then Arrow Right on the closed field moves on; a plain button does not keep the
    // travel flag for a later mouse focus.
    QTest::keyClick(second->card()->list(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Right);
    settle();
    EXPECT_TRUE(button->hasFocus());
    // The flag lets a dropdown open when the focus travels to it. It has to be used up on arrival
    // at the button too, or a later focus by mouse would open a list unasked.
    EXPECT_FALSE(WindowContext::of(button)->openOnFocusArrival);
    QTest::keyClick(button, Qt::Key_Left);
    // Mouse focus by itself must not open the list; only the travelling keys do that.
    first->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(first->isOpen());
}

// A field that steps as a combo box does reports the neighbouring entry on Down and Up, "All"
// included where it is listed, and opens only on Alt+Down, Enter or Space.
TEST(AppDropdown, AStepperFieldReportsTheNextAndPreviousEntryWithoutOpening) {
    DropdownWindow w;
    struct Case {
        const char* what;
        bool all;
        std::optional<QString> value;
        Qt::Key key;
        std::optional<QString> reported; // none: nothing reported
    };
    const Case cases[] = {
        {"the next", false, "B", Qt::Key_Down, "C"},
        {"the previous", false, "B", Qt::Key_Up, "A"},
        {"past the last", false, "C", Qt::Key_Down, std::nullopt},
        {"before the first", false, "A", Qt::Key_Up, std::nullopt},
        {"from no value", false, std::nullopt, Qt::Key_Down, "A"},
        {"from a value not listed", false, "Z", Qt::Key_Up, std::nullopt},
        {"from All", true, "all", Qt::Key_Down, "A"},
        {"up to All", true, "A", Qt::Key_Up, ""},
    };
    // From B, Down reports C and Up reports A; at either end nothing is reported. With no value
    // Down starts at A, but a value that is not listed gives no starting point for Up. "All" is a
    // stop of its own and reports the empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* field = w.add({.type = Type::simple,
                             .hint = "Kind",
                             .value = c.value,
                             .items = {"A", "B", "C"},
                             .showAllOption = c.all,
                             .arrowKeysStep = true});
        QSignalSpy changed(field, &AppDropdown::changed);
        field->setFocus();
        QTest::keyClick(field, c.key);
        settle();
        EXPECT_FALSE(field->isOpen());
        // Asserted, because the line below reads the first signal and would have nothing to read
        // if none had come.
        ASSERT_EQ(changed.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(changed.first().first().toString(), *c.reported);
        }
        // Alt+Down opens the list where plain Down only steps.
        QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
        settle();
        EXPECT_TRUE(field->isOpen());
        field->close();
        settle();
        // Leaves just one dropdown in the window for the next case.
        delete field;
    }
}

TEST(AppDropdown, ArrowRightOpensTheNextDropdown) {
    DropdownWindow w;
    auto* first = w.add({.type = Type::simple, .hint = "Exchange", .items = {"NSE"}});
    auto* second = w.add({.type = Type::simple, .hint = "Type", .items = {"Buy"}});
    first->setFocus();
    // Arrow Right on a closed field travels as Tab does, and the field it reaches opens by itself.
    QTest::keyClick(first, Qt::Key_Right);
    settle();
    ASSERT_TRUE(second->isOpen());
    EXPECT_TRUE(second->card()->list()->hasFocus()); // a list without search box takes the keys
}

TEST(AppDropdown, OpenListsArePerWindow) {
    DropdownWindow a;
    DropdownWindow b;
    auto* left = a.add({.type = Type::simple, .hint = "A", .items = {"1"}});
    auto* right = b.add({.type = Type::simple, .hint = "B", .items = {"2"}});
    // Opens both by calling open() directly; a click could bring the other window's state into
    // play.
    left->open();
    right->open();
    EXPECT_TRUE(left->isOpen());
    EXPECT_TRUE(right->isOpen());
    // The widget passed in only names the window: the list in its window closes and the one in the
    // other window stays.
    AppDropdown::dismissAnyOpen(right);
    EXPECT_TRUE(left->isOpen());
    EXPECT_FALSE(right->isOpen());
}

TEST(AppDropdown, MultiSelectTicksSelectAllAndSummary) {
    DropdownWindow w;
    const QStringList items{"NSE", "BSE", "MCX", "NCDEX", "CDS"};
    auto* dd = w.add({.type = Type::multiSelect, .hint = "Exchange", .items = items, .lockedValues = {"CDS"}});
    QSignalSpy selection(dd, &AppDropdown::selectionChanged);
    dd->open();
    settle();
    clickRow(dd, 0);
    clickRow(dd, 2);
    EXPECT_TRUE(dd->isOpen()); // stays open
    ASSERT_EQ(selection.size(), 2);
    // The locked CDS is not in the reported selection, although its row shows a tick; it joins
    // once Select All has taken in the items.
    EXPECT_EQ(texts(selection.last()), (QStringList{"NSE", "MCX"}));
    EXPECT_EQ(dd->displayText(), "2 Selected");
    clickRow(dd, 4); // locked
    // The locked row takes the click without any report, so the count stays at 2.
    EXPECT_EQ(selection.size(), 2);

    // "Select All" with a search active selects the hidden items too.
    QTest::keyClicks(dd->card()->searchBox(), "bs");
    AppDropdownList* all = dd->card()->selectAllRow();
    ASSERT_TRUE(all);
    QTest::mouseClick(all, Qt::LeftButton, {}, all->rowRect(0).center());
    // The search leaves only BSE on view, yet the report holds all five items.
    EXPECT_EQ(texts(selection.last()), items);
    EXPECT_EQ(dd->displayText(), "All Selected");
    QTest::mouseClick(all, Qt::LeftButton, {}, all->rowRect(0).center());
    // The second press clears the selection but for the locked CDS, again without regard to the
    // search.
    EXPECT_EQ(texts(selection.last()), QStringList{"CDS"});

    // The owner passing the same set back leaves the working selection alone.
    dd->setSelectedValues({"BSE"});
    EXPECT_EQ(dd->selected(), QStringList{"BSE"});
    // The search text "bs" is still in place, so BSE is the highlighted row.
    QTest::keyClick(dd->card()->searchBox(), Qt::Key_Return); // toggles the highlighted row "BSE"
    EXPECT_TRUE(dd->selected().isEmpty());
    // The set is compared with the one the owner passed last, not with the working selection. BSE
    // was passed before, so the call changes nothing and the user's unticking stands.
    dd->setSelectedValues({"BSE"});
    EXPECT_TRUE(dd->selected().isEmpty());
}

TEST(AppDropdown, RightCheckboxModeHasNoSearchNorSelectAll) {
    DropdownWindow w;
    auto* dd = w.add({.type = Type::multiSelectRightNoSearch, .hint = "Symbols", .items = {"A", "B"}});
    dd->open();
    EXPECT_FALSE(dd->card()->searchBox());
    EXPECT_FALSE(dd->card()->selectAllRow());
    // Just the two rows and the frame, 2 * 26 + 4 = 56; there is no 32 for a search box.
    EXPECT_EQ(dd->card()->height() - 2 * AppDropdownCard::kShadowInset, 2 * 26 + 4);
}

TEST(AppDropdown, ChipsGrowTheFieldAndRemoveValues) {
    DropdownWindow w;
    auto* dd = w.add({.type = Type::multiSelect,
                      .hint = "Symbols",
                      .selectedValues = QStringList{"GOLD", "SILVER", "COPPER", "ZINC"},
                      .items = {"GOLD", "SILVER", "COPPER", "ZINC"},
                      .width = 180,
                      .chipsInField = true});
    EXPECT_FALSE(dd->stackedLabelShown());
    // Four chips do not fit on one line of a field 180 wide, so they wrap and the field grows
    // beyond its ordinary 38.
    EXPECT_GT(dd->height(), 38);
    QSignalSpy selection(dd, &AppDropdown::selectionChanged);
    // The close button of chip 0 is pressed each time, because the remaining chips move up after a
    // removal. Its rectangle is asked for anew on every pass.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(dd, Qt::LeftButton, {}, dd->chipCloseRect(0).center().toPoint());
    EXPECT_EQ(selection.size(), 4);
    EXPECT_FALSE(dd->isOpen()); // a chip's close button does not open the list
    EXPECT_EQ(dd->displayText(), "Symbols");
    // Without chips the field falls back to the hint and to its ordinary height.
    EXPECT_EQ(dd->height(), 38);
}

TEST(AppDropdown, LeadingElementsMakeRowsTallerAndShowBeforeTheValue) {
    struct Case {
        Type type;
        int rows;
        bool subtitles;
        double height;
    };
    // A leading element makes a row 32 high instead of 26, and 42 instead of 36 with a subtitle.
    // The cap of six rows still holds: eight rows in a search list give 6 * 32 + 32 + 4 = 228.
    for (const Case& c : {Case{Type::simple, 4, false, 4 * 32 + 4}, Case{Type::search, 8, false, 6 * 32 + 32 + 4},
                          Case{Type::simple, 2, true, 2 * 42 + 4}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(AppDropdown::listCardHeight(c.type, c.rows, c.subtitles, true, true), c.height);
    }
    DropdownWindow w;
    const auto leading = [](const QString& item) {
        QPixmap pm(16, 16);
        // Each element is one solid colour, so a single pixel tells which item's element was
        // drawn.
        pm.fill(item == "NSE" ? Qt::red : Qt::green);
        return pm;
    };
    auto* dd = w.add({.type = Type::simple,
                      .hint = "Exchange",
                      .value = "NSE",
                      .items = {"NSE", "BSE", "MCX"},
                      .stackedLabel = false,
                      .leadingBuilder = leading});
    const QImage field = dd->grab().toImage();
    const QRectF box = dd->fieldBox();
    // The text would start 20 inside the box, and 8 is half of the 16-wide pixmap, so the pixel
    // read is the middle of the element.
    EXPECT_EQ(field.pixelColor(int(box.left()) + 20 + 8, int(box.center().y())), QColor(Qt::red))
        << "the value's element sits where the text would start";
    QTest::mouseClick(dd, Qt::LeftButton);
    ASSERT_TRUE(dd->card());
    EXPECT_EQ(dd->card()->list()->rowHeight(), 32);
    EXPECT_EQ(dd->card()->height() - 2 * AppDropdownCard::kShadowInset, 3 * 32 + 4);
    EXPECT_FALSE(dd->card()->list()->rows()[1].leading.isNull());
}

TEST(AppDropdown, TheOpenCardFollowsItsFieldAndAnimates) {
    DropdownWindow w;
    auto* holder = new QWidget;
    w.column->addWidget(holder);
    // The holder has no layout, so the test can move the field itself; in the column the layout
    // would put it back.
    auto* dd = new AppDropdown({.type = Type::simple, .hint = "Side", .items = {"BUY", "SELL"}, .width = 200}, holder);
    dd->move(30, 10);
    dd->show();
    w.window->layout()->activate();
    QTest::mouseClick(dd, Qt::LeftButton);
    ASSERT_TRUE(dd->isOpen());
    // Guarded, because the card is deleted on its own schedule after closing while the test still
    // refers to it.
    QPointer<AppDropdownCard> card = dd->card();
    EXPECT_LT(card->revealProgress(), 1.0) << "the card fades in";
    ASSERT_TRUE(test::waitUntil([&] { return card->revealProgress() == 1.0; }));
    // The card's widget is larger than the card you see by the shadow inset, so the inset is added
    // before comparing corners.
    const auto cardCorner = [&] {
        return card->geometry().topLeft() + QPoint(AppDropdownCard::kShadowInset, AppDropdownCard::kShadowInset);
    };
    const auto fieldCorner = [&] { return dd->mapTo(w.window.get(), QPoint(0, dd->height())) + QPoint(0, 1); };
    dd->move(90, 40); // the field moves inside its parent
    // Checked without a wait: the card follows a move of the field within the same call.
    EXPECT_EQ(cardCorner(), fieldCorner());
    w.window->resize(500, 900); // the layout moves the parent
    // Here the field does not move inside its parent; the layout moves the parent, which takes
    // passes of the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return cardCorner() == fieldCorner(); }));

    auto* overlay = WindowContext::of(dd)->overlay();
    QTest::keyClick(card->list(), Qt::Key_Escape);
    EXPECT_FALSE(dd->isOpen()) << "closed at once";
    // The field lets go of its card on closing, while the overlay keeps that card mounted until
    // the fade has ended.
    EXPECT_FALSE(dd->card());
    EXPECT_TRUE(overlay->isMounted(card)) << "while its card fades out";
    ASSERT_TRUE(test::waitUntil([&] { return !overlay->isMounted(card); }));
}

namespace brakenvale {
namespace {

// A field's label reads in both themes, on the page's own surface and on the report frame's
// filter card.
TEST(AppDropdown, TheLabelReadsOnThePageAndOnTheFilterCard) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto win = test::makeWindow({600, 300}, dark);
        // The window has to paint its own background, or the label's contrast would not be
        // measured against the page colour set below.
        win->setAutoFillBackground(true);
        QPalette pal = win->palette();
        pal.setColor(QPalette::Window, dark ? QColor::fromRgba(0xFF101010) : QColor::fromRgba(0xFFF5F7FB));
        win->setPalette(pal);
        auto* onPage = new AppDropdown(
            {.hint = QStringLiteral("Exchange"), .width = 200, .label = QStringLiteral("Exchange")}, win.get());
        onPage->move(20, 20);
        onPage->show();
        auto* inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        auto* onCard = new AppDropdown(
            {.hint = QStringLiteral("Username"), .width = 200, .label = QStringLiteral("Username")}, inner);
        innerLayout->addWidget(onCard);
        // The card covers the area right of the page field, from x = 260, so the two labels lie on
        // different surfaces within one window.
        auto* card = new HeaderFilterCard(inner, win.get());
        card->setGeometry(260, 20, 320, 140);
        card->show();
        // Lets the layout inside the card run, so that mapTo() below gives the label's final
        // place.
        QApplication::processEvents();
        // The label sits at the field's top-left corner. The area starts 4 to the left and 2 above
        // it, is 82 wide, and is one line of the 12-size font plus 4 high, so it holds the label
        // and little else.
        const auto labelArea = [&](AppDropdown* field) {
            const QPoint at = field->mapTo(win.get(), QPoint(0, 0));
            const double label = QFontMetricsF(widget_tokens::openSans({.fontSize = 12}).font).height();
            return QRect(at - QPoint(4, 2), QSize(82, int(label) + 4));
        };
        EXPECT_TRUE(test::textsReadable(win.get(), {{QStringLiteral("page label"), labelArea(onPage)}}));
        // The label on the filter card is measured by the helper for text on a fill, the page
        // label by the one for text on the window.
        EXPECT_TRUE(test::textsOnFillReadable(win.get(), {{QStringLiteral("card label"), labelArea(onCard)}}));
    }
}

} // namespace
} // namespace brakenvale
