// The drawn controls that act on a click, without a mouse: every shown control of a screen that
// takes a click (the pointing hand over it) is a stop of the window's Tab ring, or holds one; each
// wears the theme's focus ring in both themes while the keyboard is on it, read from the window's
// pixels, and Space or Enter does what a click does.
#include "tests/journeys/user_wizard_journey.h"

#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/dashboard/presentation/desktop/report_card.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/trading_chart/presentation/desktop/chart_controls.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/text_contrast.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace brakenvale::test {
namespace {

// More Tab presses than any window's ring holds stops.
constexpr int kMostStops = 400;

// Each test signs in, opens a screen, waits for it to be still and then works one drawn control by
// keys. The helpers share one piece of state, the application's focus widget: tabUntil moves it to
// the wanted control, ringShortfall compares two pictures of the window around it and puts it
// back, and unreachedPressables goes round the whole ring to list the controls it misses. So a
// test must tab to a control before it asks about the ring there. The two theme helpers run such
// checks twice and leave the window in the dark theme, where the key actions that follow take
// place.
class PressedByKeysJourney : public UserWizardJourney {
protected:
    // Presses Tab (at most `presses` times) until `wanted` holds of the focused widget.
    bool tabUntil(const std::function<bool(QWidget*)>& wanted, int presses = kMostStops) {
        // The focus is tested before each press and once more after the last: with `presses` at 2
        // it is looked at three times and Tab is pressed twice. A control that already holds the
        // keyboard is accepted with no press.
        for (int press = 0; press <= presses; ++press) {
            // `wanted` is not called when nothing has focus, so the predicates may use their
            // widget without a null check.
            if (QWidget* focused = QApplication::focusWidget(); focused && wanted(focused))
                return true;
            if (press < presses)
                pressKey(Qt::Key_Tab);
            // An open popup receives the keys in place of the window, so the next Tab would not
            // move along the ring until it is closed.
            if (QApplication::activePopupWidget())
                pressKey(Qt::Key_Escape); // a list Tab opened on arrival
        }
        // The keyboard stays where the last press left it, and the tests' "Tab ends on" messages
        // report that place.
        return false;
    }

    // Stops at the first widget of that object name, counted from the one that has focus now, so
    // where several share a name the starting point decides which is found.
    bool tabToNamed(const QString& name) {
        return tabUntil([&](QWidget* w) { return w->objectName() == name; });
    }

    // Where the focus ring of the focused widget fails to show in `box` (its own coordinates):
    // the window drawn with the keyboard on it against the window once Tab has moved on; the
    // keyboard is brought back with Shift+Tab.
    QString ringShortfall(const QRect& box) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return QStringLiteral("nothing holds the keyboard");
        // The pictures are of the whole window, so the box is moved to window coordinates: a box
        // at (2, 3) in a control at (100, 40) is read at (102, 43), its size unchanged. The same
        // rectangle serves both pictures.
        const QRect inWindow(focused->mapTo(&window(), box.topLeft()), box.size());
        // A settle() comes before both pictures, because the ring is read from the difference
        // between them and any other change inside the box would blur it.
        settle();
        const QImage on = window().grab().toImage();
        pressKey(Qt::Key_Tab);
        if (QApplication::activePopupWidget())
            pressKey(Qt::Key_Escape);
        // Had the focus not moved, both pictures would show the control with the keyboard on it
        // and there would be nothing to compare.
        if (QApplication::focusWidget() == focused)
            return QStringLiteral("Tab does not leave ") + journeyDescribe(focused);
        settle();
        const QImage off = window().grab().toImage();
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        // Coming back is part of what callers rely on: a test may press Tab or an action key right
        // after this call and count on starting from the same control.
        if (QApplication::focusWidget() != focused)
            return QStringLiteral("Shift+Tab does not come back to ") + journeyDescribe(focused);
        settle();
        // With the variable set, both pictures are also saved, cropped to the box and 6 pixels
        // round it. The counter is static, so it runs on through all the calls of the process and
        // on1 pairs with off1. The result below does not depend on it.
        if (qEnvironmentVariableIsSet("BV_RING_SHOTS")) {
            static int shot = 0;
            ++shot;
            on.copy(inWindow.adjusted(-6, -6, 6, 6)).save(QStringLiteral("/tmp/kb2/on%1.png").arg(shot));
            off.copy(inWindow.adjusted(-6, -6, 6, 6)).save(QStringLiteral("/tmp/kb2/off%1.png").arg(shot));
        }
        // An empty string means the ring shows, which is why the tests compare with QString();
        // otherwise the text lands in the failure message.
        return focusRingShortfall(on, off, inWindow);
    }

    // Runs `check` in the light theme and again in the dark one (the theme switched by its
    // button, the keyboard moved again after the click).
    void inBothThemes(const std::function<void()>& check) {
        // The first pass takes the theme the window already has, and the button is clicked only
        // before the second. Nothing switches back, so whatever follows the call runs after that
        // click.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            if (dark) {
                QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
                ASSERT_TRUE(toggle);
                click(toggle);
                waitForStill();
                pressKey(Qt::Key_Tab);
            }
            check();
            // A failed ASSERT inside `check` returns from that lambda only, so the loop has to ask
            // for itself whether to go on to the next theme.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    // The shown controls of `surface` that take a click (the pointing hand set on them) which no
    // stop of the window's Tab ring is, holds or stands for (a frame that holds the control, a
    // scroll area, stands for nothing); the ring is gone round from the focused widget.
    QStringList unreachedPressables(QWidget* surface) {
        // Guarded pointers, since a stop may be destroyed while the keyboard moves on; it then
        // reads as null and is passed over in the search below.
        QList<QPointer<QWidget>> stops;
        QWidget* first = QApplication::focusWidget();
        if (first)
            stops << first;
        // From B in a ring of A, B and C the list becomes B, C, A, and the next press finds B
        // again and ends the walk with the keyboard where it began. The cap ends a walk that does
        // not come back to its start.
        for (int press = 0; press < kMostStops; ++press) {
            pressKey(Qt::Key_Tab);
            if (QApplication::activePopupWidget())
                pressKey(Qt::Key_Escape);
            QWidget* stop = QApplication::focusWidget();
            if (!stop || stop == first)
                break;
            // With nothing focused at the start there is no first stop to recognise, so the ring
            // may be gone round more than once; each stop is still listed once.
            if (!stops.contains(stop))
                stops << stop;
        }
        // The climb starts at the parent and ends below `surface`, so a table that is itself the
        // surface, or lies outside it, does not exclude anything.
        const auto insideATable = [surface](const QWidget* w) {
            for (const QWidget* at = w->parentWidget(); at && at != surface; at = at->parentWidget())
                if (qobject_cast<const QAbstractItemView*>(at))
                    return true;
            return false;
        };
        QStringList unreached;
        // findChildren leaves out `surface` itself, so a caller who wants that widget judged must
        // pass one that contains it.
        for (QWidget* w : surface->findChildren<QWidget*>()) {
            // WA_SetCursor is tested beside the shape because cursor() gives a child its parent's
            // cursor when it has none of its own: without the test, a plain label inside a
            // pressable frame would count as a control too.
            if (!w->isVisible() || !w->isEnabled() || w->size().isEmpty() || !w->testAttribute(Qt::WA_SetCursor) ||
                w->cursor().shape() != Qt::PointingHandCursor || w->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                insideATable(w))
                continue;
            // Three ways to be reached: the control is a stop, a stop lies inside it, or it hands
            // its focus to a stop through its focus proxy. The reverse, a control that lies inside
            // a stop, does not count.
            const bool reached = std::any_of(stops.cbegin(), stops.cend(), [w](const QPointer<QWidget>& stop) {
                return stop && (stop == w || w->isAncestorOf(stop) || w->focusProxy() == stop);
            });
            if (!reached)
                unreached << journeyDescribe(w);
        }
        return unreached;
    }

    // The client's Gold ticket from its market watch row's menu, once the screen is still.
    QWidget* openGoldTicket() {
        // The entry is chosen only if the row's menu opened. Either failure gives nullptr, which
        // the caller asserts on.
        if (!openRowMenu(QStringLiteral("GOLD")) || !chooseRowMenuEntry(QStringLiteral("Place Order")))
            return nullptr;
        QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
        waitForStill();
        return ticket;
    }

    // Runs `check` on a ticket opened in the light theme and on one opened in the dark theme
    // (the ticket covers the theme's switch: Escape closes it first).
    void inBothThemesOnATicket(const std::function<void()>& check) {
        // Each pass opens a ticket of its own, so widgets of the first are not to be kept for the
        // second. The second ticket is left open, and tests go on to use it after this returns.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            if (dark) {
                pressKey(Qt::Key_Escape);
                ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }));
                QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
                ASSERT_TRUE(toggle);
                click(toggle);
                waitForStill();
            }
            ASSERT_TRUE(openGoldTicket()) << "the ticket opens";
            check();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    // Looked up afresh at each call and null while the rail is not shown, hence the `rail() &&` in
    // the waits.
    QWidget* rail() const { return visibleNamed(QStringLiteral("common_app_bar")); }
    // Empty both when nothing has focus and when the focused widget has no name, so a comparison
    // with a real name simply fails.
    static QString focusedName() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }
};

TEST_F(PressedByKeysJourney, TheRailsLogoAndAvatarToggleTheLabelsByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    waitForStill();
    ASSERT_TRUE(rail());
    inBothThemes([&] {
        for (const char* name : {"nav_logo", "nav_user_avatar"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(tabToNamed(QString::fromLatin1(name)))
                << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
            EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString());
        }
    });
    // The labels are judged by the rail's width, and only relative to what was measured: wider
    // than `narrow` after Space, then less than `wide` after Enter, with no fixed sizes to keep up
    // to date.
    const int narrow = rail()->width();
    ASSERT_TRUE(tabToNamed(QStringLiteral("nav_logo")));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return rail() && rail()->width() > narrow; })) << "Space on the logo shows the labels";
    const int wide = rail()->width();
    ASSERT_TRUE(tabToNamed(QStringLiteral("nav_user_avatar")));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return rail() && rail()->width() < wide; })) << "Enter on the avatar hides them";
}

TEST_F(PressedByKeysJourney, TheDashboardsExchangeChipsAreChosenByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/dashboard"));
    waitForStill();
    ASSERT_TRUE(tabToNamed(QStringLiteral("report_card_filter_toggle")));
    pressKey(Qt::Key_Space);
    auto* chips = qobject_cast<ExchangeChips*>(waitForNamed(QStringLiteral("exchange_chips")));
    ASSERT_TRUE(chips) << "Space on the card's filter switch shows its filters";
    // The chips' names may come after the widget itself. Two are needed, as the steps below move
    // to the chip at index 1.
    ASSERT_TRUE(waitUntil([&] { return chips->names().size() >= 2; })) << "the exchanges' chips";
    waitForStill();
    EXPECT_EQ(unreachedPressables(&window()), QStringList());
    inBothThemes([&] {
        ASSERT_TRUE(tabToNamed(QStringLiteral("report_card_filter_toggle")));
        EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "the filter switch";
        ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == chips; }));
        // Expects the keyboard on chip 0 on arrival, so one Right gives 1. The Left at the end of
        // the check puts it back to 0 for the next pass and for the steps after it.
        pressKey(Qt::Key_Right);
        ASSERT_EQ(chips->keyboardChip(), 1) << "Right moves to the second chip";
        // The whole pixels of the chip's box (its edges fall between pixels).
        const QRectF chip = chips->chipRects(chips->width()).at(1);
        // Rounding goes inwards. A chip from 10.4 to 50.6 gives 11 on the left and 50 - 1 = 49 on
        // the right; a QRect built from two points includes both, so columns 11 to 49 are read,
        // all wholly inside the chip.
        const QRect whole(QPoint(qCeil(chip.left()), qCeil(chip.top())),
                          QPoint(qFloor(chip.right()) - 1, qFloor(chip.bottom()) - 1));
        EXPECT_EQ(ringShortfall(whole), QString()) << "the chip";
        pressKey(Qt::Key_Left);
        EXPECT_EQ(chips->keyboardChip(), 0);
    });
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == chips; }));
    pressKey(Qt::Key_Right);
    const QString second = chips->names().at(1);
    // The state is read first and the test asks only for a change and then a change back, so it
    // holds whether or not the chip starts out chosen.
    const bool was = chips->isSelected(second);
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return chips->isSelected(second) != was; })) << "Space chooses the chip";
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return chips->isSelected(second) == was; })) << "Enter chooses it again";
}

TEST_F(PressedByKeysJourney, TheStatementsColumnSwitchesActByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    QAbstractItemView* table = nullptr;
    // The rows may arrive after the page opens, so the tables are searched again at each try until
    // one holds the master's row.
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractItemView* view : visibleTables(&window()))
            if (findRow(view, {QStringLiteral("master [M - 40]")}) >= 0)
                table = view;
        return table != nullptr;
    })) << "no statement of the open period";
    waitForStill();
    EXPECT_EQ(unreachedPressables(&window()), QStringList());
    // The widget that takes the keyboard is a child of the named switch, so the name is looked for
    // on its parent. The name is captured by value because the inner lambda outlives the outer
    // one's parameter.
    const auto inToggle = [](const QString& toggle) {
        return [toggle](QWidget* w) { return w->parentWidget() && w->parentWidget()->objectName() == toggle; };
    };
    inBothThemes([&] {
        ASSERT_TRUE(tabUntil(inToggle(QStringLiteral("settlement_interest_toggle"))));
        EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "the Interest switch";
    });
    // Guards the check after Space, which looks for these letters anywhere in the joined headers:
    // a column called "Points" would match as well, and the test would then pass without the key
    // doing anything.
    ASSERT_FALSE(tableHeader(table).join(u'|').contains(QStringLiteral("INT"), Qt::CaseInsensitive));
    ASSERT_TRUE(tabUntil(inToggle(QStringLiteral("settlement_interest_toggle"))));
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] {
        // Looks through the visible tables again instead of using `table`, so it does not matter
        // whether the switch changes that table or puts another in its place.
        for (QAbstractItemView* view : visibleTables(&window()))
            if (tableHeader(view).join(u'|').contains(QStringLiteral("INT"), Qt::CaseInsensitive))
                return true;
        return false;
    })) << "Space on the Interest switch adds its column";
}

TEST_F(PressedByKeysJourney, ATablesHeaderSortsByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractItemView* view : visibleTables(&window()))
            if (findRow(view, {QStringLiteral("master [M - 40]")}) >= 0)
                return true;
        return false;
    })) << "no statement of the open period";
    waitForStill();
    // The header of a table of several rows.
    const auto header = [](QWidget* w) {
        if (!w->inherits("brakenvale::ViewTableHeader"))
            return false;
        // The header and its table are children of one parent, so the table is found through it.
        // One row would read the same in either sort order, so at least two are asked for.
        const auto* rows = w->parentWidget()->findChild<QAbstractItemView*>();
        return rows && tableRows(rows).size() >= 2;
    };
    inBothThemes([&] {
        ASSERT_TRUE(tabUntil(header));
        // The cast rests on `header`, which has just matched the focused widget by its class name.
        auto* focused = static_cast<ViewTableHeader*>(QApplication::focusWidget());
        // The column is optional and is dereferenced on the next line, so it must be present
        // first.
        ASSERT_TRUE(focused->keyColumn());
        EXPECT_EQ(ringShortfall(focused->columnRect(*focused->keyColumn()).toAlignedRect()), QString())
            << "the header's column";
    });
    // The header: the arrows move its keyboard column, Space sorts by it, and Space again sorts
    // the other way.
    ASSERT_TRUE(tabUntil(header));
    auto* columns = static_cast<ViewTableHeader*>(QApplication::focusWidget());
    QAbstractItemView* rows = nullptr;
    // Picks the table under the same parent as the focused header; the rows of another table on
    // the page would not show this header's sorting.
    for (QAbstractItemView* view : visibleTables(&window()))
        if (view->parentWidget() == columns->parentWidget())
            rows = view;
    ASSERT_TRUE(rows);
    // The keyboard must be on column 0 both here and after the Right and Left, because `shown`
    // reads the first cell of each row and so can only witness a sort by that column.
    ASSERT_EQ(columns->keyColumn(), std::optional<int>(0));
    pressKey(Qt::Key_Right);
    EXPECT_EQ(columns->keyColumn(), std::optional<int>(1));
    pressKey(Qt::Key_Left);
    ASSERT_EQ(columns->keyColumn(), std::optional<int>(0));
    const auto shown = [&] {
        QStringList texts;
        for (const QStringList& row : tableRows(rows))
            texts << row.value(0);
        return texts;
    };
    const QStringList before = shown();
    ASSERT_GE(before.size(), 2) << "rows to sort";
    // If all rows had the same name, both orders would read alike and the comparison of `once`
    // with `twice` could not tell them apart.
    ASSERT_EQ(QSet<QString>(before.cbegin(), before.cend()).size(), before.size()) << "one row a name";
    pressKey(Qt::Key_Space);
    settle();
    // Not compared with `before`, since the table may already stand in the order that the first
    // press gives.
    const QStringList once = shown();
    pressKey(Qt::Key_Return);
    settle();
    const QStringList twice = shown();
    // If the first press gives A, B, C, the second must give C, B, A exactly, and the third A, B,
    // C again: the header switches between two orders, with no unsorted step in between.
    QStringList reversed = once;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_NE(once, twice) << "Enter sorts the other way: " << once.join(u',').toStdString();
    EXPECT_EQ(twice, reversed);
    pressKey(Qt::Key_Space);
    settle();
    EXPECT_EQ(shown(), once) << "and Space back";
}

TEST_F(PressedByKeysJourney, TheClientsUsedMarginOpensItsHistoryByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    auto* stats = qobject_cast<NetPositionMarginFooterBar*>(waitForNamed(QStringLiteral("netPositionMarginStats")));
    ASSERT_TRUE(stats);
    int used = -1;
    ASSERT_TRUE(waitUntil([&] {
        // A figure still shown as "..." is waited out. -1 means none found yet, and if several
        // figures qualify the last one is kept.
        for (int i = 0; i < stats->stats().size(); ++i)
            if (stats->stats().at(i).clickable && stats->stats().at(i).value != QStringLiteral("..."))
                used = i;
        return used >= 0;
    })) << "the client's used margin, which opens its history";
    waitForStill();
    EXPECT_EQ(unreachedPressables(&window()), QStringList());
    inBothThemes([&] {
        // The bar as a whole is the Tab stop, while the ring is looked for round one figure inside
        // it, so focus is compared with the bar and the pixels with the figure's rectangle.
        ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == stats; }))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(ringShortfall(stats->statRect(used).toAlignedRect()), QString()) << "the used margin";
    });
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == stats; }));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitForDialog(QStringLiteral("Used Margin"))) << "Enter opens the used margin's history";
}

TEST_F(PressedByKeysJourney, ABooksExportUnfoldsAndFoldsByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    QWidget* exporter = waitForNamed(QStringLiteral("list_export"));
    ASSERT_TRUE(exporter);
    waitForStill();
    inBothThemes([&] {
        ASSERT_TRUE(tabToNamed(QStringLiteral("list_export")))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(ringShortfall(exporter->rect()), QString()) << "the folded export";
    });
    ASSERT_TRUE(tabToNamed(QStringLiteral("list_export")));
    pressKey(Qt::Key_Space);
    // Unfolding moves the keyboard by itself, with no Tab in between, so the focus is waited for.
    ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("export_pdf"); }))
        << "Space unfolds it with the keyboard on PDF, not on " << focusedName().toStdString();
    waitForStill();
    EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "PDF";
    // ringShortfall has put the keyboard back on PDF, so a single Tab must reach XLS and the next
    // one the close button.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), QStringLiteral("export_xls"));
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("export_close"));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("list_export"); }))
        << "Enter on its close folds it with the keyboard on the square, not on " << focusedName().toStdString();
}

TEST_F(PressedByKeysJourney, AMinimisedWizardsChipBringsItBackByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    // The mouse is used only to set the scene; what is tested is the way back from the chip.
    ASSERT_TRUE(clickButton(QStringLiteral("Minimize")));
    QWidget* chip = waitForNamed(QStringLiteral("create_user_draft_chip"));
    ASSERT_TRUE(chip);
    waitForStill();
    EXPECT_EQ(unreachedPressables(&window()), QStringList());
    inBothThemes([&] {
        ASSERT_TRUE(tabToNamed(QStringLiteral("create_user_draft_chip")))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(ringShortfall(chip->rect()), QString()) << "the chip";
    });
    ASSERT_TRUE(tabToNamed(QStringLiteral("create_user_draft_chip")));
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitForNamed(QStringLiteral("user_form_wizard"))) << "Space brings the wizard back";
}

TEST_F(PressedByKeysJourney, TheTicketsMarketDepthFoldsAndUnfoldsByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    inBothThemesOnATicket([&] {
        QWidget* board = visibleNamed(QStringLiteral("order_depth_board"));
        ASSERT_TRUE(board) << "the ticket shows its market depth";
        // Only controls inside the board are judged here, although the walk itself goes round
        // every stop Tab reaches.
        EXPECT_EQ(unreachedPressables(board), QStringList());
        ASSERT_TRUE(tabToNamed(QStringLiteral("order_depth_header")))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "the depth header";
    });
    // Fetched again because the board seen inside the check belonged to that pass; this one is on
    // the ticket left open by the last pass.
    QWidget* board = visibleNamed(QStringLiteral("order_depth_board"));
    ASSERT_TRUE(board);
    ASSERT_TRUE(tabToNamed(QStringLiteral("order_depth_header")));
    // The full height is the measure for both keys: Space must bring the board below it, and Enter
    // must restore exactly this value.
    const int unfolded = board->height();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return board->height() < unfolded; })) << "Space folds the levels away";
    EXPECT_EQ(focusedName(), QStringLiteral("order_depth_header")) << "the keyboard stays on the header";
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return board->height() == unfolded; })) << "Enter unfolds them";
}

TEST_F(PressedByKeysJourney, ALiveAlertsRowOpensItsPageByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The alert is pushed live, so the client's surveillance socket has to be connected before the
    // request is made.
    ASSERT_TRUE(waitUntil([this] { return !sandbox().sockets(QStringLiteral("/ws/v1/surveillance")).isEmpty(); }));
    {
        // The sandbox's test control pushes one live alert.
        QNetworkAccessManager network;
        QUrl url = baseUrl();
        url.setPath(QStringLiteral("/api/v1/test/surveillance/alerts"));
        url.setQuery(QStringLiteral("type=OPPOSITE_TRADES&count=1"));
        QNetworkReply* reply = network.post(QNetworkRequest(url), QByteArray());
        // Waited for inside the block, while the network manager that carries the request still
        // exists.
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
    // Opens a different surveillance page from the one the pushed alert leads to, so the route
    // checked at the end can only come from a real move.
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Same IP Address")}));
    ASSERT_TRUE(waitForNamed(QStringLiteral("surveillance_alert_button")));
    waitForStill();
    ASSERT_TRUE(tabToNamed(QStringLiteral("surveillance_alert_button")))
        << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
    pressKey(Qt::Key_Space);
    QWidget* panel = waitForNamed(QStringLiteral("surveillance_alert_panel"));
    ASSERT_TRUE(panel) << "Space on the button opens the panel";
    waitForStill();
    EXPECT_EQ(focusedName(), QStringLiteral("surveillance_alert_button")) << "the keyboard stays on the button";
    EXPECT_EQ(unreachedPressables(panel), QStringList());
    // The panel is not opened again for the second theme, so it must also stay open through the
    // click on the theme button for its row to be reached.
    inBothThemes([&] {
        ASSERT_TRUE(tabToNamed(QStringLiteral("surveillance_alert_button")));
        EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "the alert button";
        ASSERT_TRUE(tabToNamed(QStringLiteral("surveillance_alert_row")))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "the alert's row";
    });
    ASSERT_TRUE(tabToNamed(QStringLiteral("surveillance_alert_row")));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([this] { return topRoute() == u"/surveillance/opposite-trades"; }))
        << "Enter on the row opens its page, not " << topRoute().toStdString();
}

TEST_F(PressedByKeysJourney, TheTicketsChartTimeframeIsChosenByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    // The bar is recognised by its class, not by an object name, which also makes the static_cast
    // below valid.
    const auto onTimeframes = [](QWidget* w) { return qobject_cast<ChartTimeframeBar*>(w) != nullptr; };
    inBothThemesOnATicket([&] {
        QWidget* chart = waitForNamed(QStringLiteral("order_ticket_chart"));
        ASSERT_TRUE(chart) << "the ticket shows its chart";
        EXPECT_EQ(unreachedPressables(chart), QStringList());
        ASSERT_TRUE(tabUntil(onTimeframes))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString()) << "the timeframe";
    });
    ASSERT_TRUE(tabUntil(onTimeframes));
    auto* timeframes = static_cast<ChartTimeframeBar*>(QApplication::focusWidget());
    const qint64 before = timeframes->current();
    pressKey(Qt::Key_Space);
    // Waits for the bar's own menu to be the active popup, because Down and Enter are meant for
    // the menu and would otherwise go to the bar.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == timeframes->menu(); }))
        << "Space opens the timeframes";
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    // Both conditions matter: a menu closed without a choice leaves the value as it was, and a new
    // value with the menu still open would keep the keyboard from returning.
    EXPECT_TRUE(waitUntil([&] { return timeframes->current() != before && !timeframes->isMenuOpen(); }))
        << "the arrows and Enter choose another";
    EXPECT_EQ(QApplication::focusWidget(), timeframes) << "the keyboard comes back to the timeframe";
}

TEST_F(PressedByKeysJourney, AnAnnouncementsButtonsKeepTheKeyboardAndWearTheRing) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    waitForStill();
    // The sandbox's test control sends a live announcement.
    const auto announce = [&](const QString& id) {
        QNetworkAccessManager network;
        QUrl url = baseUrl();
        url.setPath(QStringLiteral("/api/v1/test/feed/announcement"));
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QJsonObject item{{QStringLiteral("id"), id},
                               {QStringLiteral("title"), QStringLiteral("Maintenance")},
                               {QStringLiteral("body"), QStringLiteral("Tonight at ten")}};
        QNetworkReply* reply = network.post(request, QJsonDocument(item).toJson());
        // If no answer comes in time, the status attribute is unset and reads as 0, so the lambda
        // returns false. It returns true only once the card is on the screen as well.
        const bool answered = waitUntil([reply] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return answered && status == 200 && waitForNamed(QStringLiteral("announcementCard"));
    };
    // The popup's barrier covers the theme's switch: an announcement comes in each theme.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
            ASSERT_TRUE(toggle);
            click(toggle);
            waitForStill();
        }
        ASSERT_TRUE(announce(dark ? QStringLiteral("dark-note") : QStringLiteral("light-note")));
        waitForStill();
        QWidget* card = visibleNamed(QStringLiteral("announcementCard"));
        ASSERT_TRUE(card);
        EXPECT_EQ(unreachedPressables(card), QStringList());
        // Two buttons, three steps: the third Tab must come back to the first button, which shows
        // that the ring stays within the popup. Each ring check returns to its button, so every
        // step moves on by one.
        for (const char* name : {"announcementClose", "announcementAction", "announcementClose"}) {
            SCOPED_TRACE(name);
            pressKey(Qt::Key_Tab);
            ASSERT_EQ(focusedName(), QString::fromLatin1(name)) << "Tab goes round the popup's buttons";
            EXPECT_EQ(ringShortfall(QApplication::focusWidget()->rect()), QString());
        }
        // The loop ends on the close button, so one step back goes round the end of the ring to
        // the action button, which the next key presses.
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusedName(), QStringLiteral("announcementAction")) << "and Shift+Tab back";
        // The two passes share the keys between them: Enter in the light one, Space in the dark
        // one.
        pressKey(dark ? Qt::Key_Space : Qt::Key_Return);
        // The card has to be gone before the next pass, which clicks the theme button beneath it.
        EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("announcementCard")); }))
            << "Got it closes the popup";
    }
}

TEST_F(PressedByKeysJourney, TheTradesBooksMarketTabsAreChosenByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    auto* tabs = qobject_cast<AppTabBar*>(waitForNamed(QStringLiteral("trades_tabs")));
    ASSERT_TRUE(tabs);
    waitForStill();
    inBothThemes([&] {
        ASSERT_TRUE(tabToNamed(QStringLiteral("trades_tabs")))
            << "Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        const QRectF tab = tabs->tabRect(tabs->keyboardTab());
        // Rounded inwards as for the exchange chips: a tab from 0.5 to 80.25 is read from column 1
        // to column 79, leaving out the columns it only partly covers.
        const QRect whole(QPoint(qCeil(tab.left()), qCeil(tab.top())),
                          QPoint(qFloor(tab.right()) - 1, qFloor(tab.bottom()) - 1));
        EXPECT_EQ(ringShortfall(whole), QString()) << "the ringed tab";
    });
    ASSERT_TRUE(tabToNamed(QStringLiteral("trades_tabs")));
    // The ring and the selection are separate. Both start at 0, so Right must take the ring to 1
    // while the selection stays, and only Space brings the selection after it.
    ASSERT_EQ(tabs->selectedIndex(), 0);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(tabs->selectedIndex(), 0) << "Right only moves the ring";
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return tabs->selectedIndex() == 1; })) << "Space chooses Equity";
    // Left takes the ring back to the first tab, and Enter then has to change the selection from 1
    // to 0.
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return tabs->selectedIndex() == 0; })) << "Enter chooses Future again";
}

} // namespace
} // namespace brakenvale::test
