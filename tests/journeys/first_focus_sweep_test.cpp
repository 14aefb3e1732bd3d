// Where the keyboard stands when a page opens: on every route each role reaches, the first focused
// widget is the page's own table or one of its fields, never a button (which, on a book, acts on
// every row at once: Enter on a focused "Cancel All Orders" asked to cancel every order) and never
// a control of the window around the page. Every kind of window of its own (the chart window,
// the binary-trading window) starts the same way, on what it shows.
#include "tests/journeys/contrast_sweep.h"

#include "features/chart_windows/domain/chart_window_args.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>
#include <iostream>

namespace brakenvale::test {
namespace {

bool inWindowControls(const QWidget* widget, const QWidget* page) {
    for (const QWidget* at = widget; at != nullptr && at != page; at = at->parentWidget())
        if (at->inherits("brakenvale::CommonAppBar") || at->objectName() == QLatin1String("app_bar_strip_row") ||
            at->objectName() == QLatin1String("dialog_close") || at->objectName() == QLatin1String("dialog_minimize"))
            return true;
    return false;
}

// Empty when the keyboard stands where a person starts on `page` (its table or a field of it), or
// when a dialog shows over the page and the keyboard is inside it, neither on a window control nor
// on its frame; else what it stands on instead.
QString misplacedFocus(QWidget* page, QWidget* dialog) {
    QWidget* focus = QApplication::focusWidget();
    const QString name = journeyDescribe(focus);
    if (focus && inWindowControls(focus, page))
        return QStringLiteral("the window's control ") + name;
    if (dialog) {
        // A dialog over the page starts inside itself, on a stop of its own: from its frame, or
        // from nothing, the first Tab lands on its header's ✕. Where inside it is the Tab sweep's
        // to judge.
        if (!focus)
            return QStringLiteral("nothing, under a dialog");
        if (focus == dialog)
            return QStringLiteral("the frame of the dialog ") + name;
        return {};
    }
    if (!focus)
        return QStringLiteral("nothing");
    if (!page || !page->isAncestorOf(focus))
        return QStringLiteral("%1, outside the page").arg(name);
    if (qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QCheckBox*>(focus) ||
        qobject_cast<QRadioButton*>(focus))
        return {};
    if (qobject_cast<QAbstractButton*>(focus) || qobject_cast<QAbstractScrollArea*>(focus))
        return name;
    return {};
}

class FirstFocusSweepTest : public ContrastSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam(), false, 1, 2}; }
};

TEST_P(FirstFocusSweepTest, EveryPageOpensWithTheKeyboardOnItsTableOrFirstField) {
    ASSERT_TRUE(signIn(QString::fromLatin1(GetParam())));
    QStringList faults;
    int pages = 0;
    for (const QString& route : walkedRoutes()) {
        navigator()->pushNamedAndRemoveAll(route);
        settle();
        if (topRoute() != route)
            continue; // refused to the role
        settleScreen();
        if (!navigator()->topPage() || !navigator()->topPage()->isVisible()) {
            // The route's page stands on top but something else shows in its place.
            std::cout << "[ focus ] " << GetParam() << " " << route.toStdString() << ": its page is not shown"
                      << std::endl;
            continue;
        }
        ++pages;
        const QString misplaced = misplacedFocus(navigator()->topPage(), topDialog());
        std::cout << "[ focus ] " << GetParam() << " " << route.toStdString() << ": "
                  << journeyDescribe(QApplication::focusWidget()).section(QStringLiteral(" in "), 0, 1).toStdString()
                  << std::endl;
        if (!misplaced.isEmpty())
            faults << QStringLiteral("%1 opens with the keyboard on %2").arg(route, misplaced);
        closeDialogs();
    }
    EXPECT_GT(pages, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRole, FirstFocusSweepTest,
                         ::testing::Values("superadmin", "admin", "master", "broker", "client"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The page a window of its own shows in its navigator (a chart window's chart), else null.
QWidget* pageOfWindow(QWidget* window) {
    auto* view = window ? window->findChild<QStackedWidget*>(QStringLiteral("navigator_view")) : nullptr;
    return view ? view->currentWidget() : nullptr;
}

// Empty when the keyboard stands where a person starts in a window whose page is `page`: as on a
// page, and not on the page's own frame while it shows stops of its own, from which the first Tab
// lands on the first of them whatever it is (a chart window's back button).
QString misplacedInWindow(QWidget* page) {
    QString misplaced = misplacedFocus(page, nullptr);
    QWidget* focus = QApplication::focusWidget();
    if (!misplaced.isEmpty() || !page || focus != page)
        return misplaced;
    const QList<QWidget*> parts = page->findChildren<QWidget*>();
    const bool stops = std::any_of(parts.cbegin(), parts.cend(), [](const QWidget* part) {
        return part->isVisible() && part->isEnabled() && (part->focusPolicy() & Qt::TabFocus) && !part->focusProxy();
    });
    return stops ? QStringLiteral("the frame of its page ") + journeyDescribe(focus) : QString();
}

class WindowFirstFocusSweepTest : public ContrastSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override {
        return SweepPart{"client", false,
                         qstrcmp(GetParam(), ChartWindowArgs::kBinaryTrade) == 0 ? kBinaryWindows : kChartWindows, 1};
    }

    // Empty when the widget that has the keyboard in `window` wears a focus ring, read from the
    // window's pixels: its edge as drawn while it has the keyboard against the same edge once Tab
    // has taken the keyboard on, at 3:1; Shift+Tab brings the keyboard back. Else what is wrong.
    // (The window's other look comes only from its own theme switch, which the main window lies
    // over here; the chart's tests read the ring in both looks.)
    QStringList focusRingFaults(QWidget* window) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window)
            return {QStringLiteral("the keyboard is not in the window")};
        const QRect box(focus->mapTo(window, QPoint(0, 0)), focus->size());
        const QImage focused = window->grab().toImage();
        pressKey(Qt::Key_Tab);
        settleScreen();
        if (QApplication::focusWidget() == focus)
            return {QStringLiteral("Tab keeps the keyboard on %1").arg(journeyDescribe(focus))};
        QStringList faults;
        const QString shortfall = test::focusRingShortfall(focused, window->grab().toImage(), box);
        if (!shortfall.isEmpty())
            faults << QStringLiteral("%1 shows %2").arg(journeyDescribe(focus), shortfall);
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        settleScreen();
        if (QApplication::focusWidget() != focus)
            faults << QStringLiteral("Shift+Tab does not bring the keyboard back to %1").arg(journeyDescribe(focus));
        return faults;
    }
};

// Every kind of window the program opens beside the main one, opened from the market watch as a
// person opens it, for each role that opens it: the keyboard starts on what the window shows (a
// field of the binary ticket, the chart), never on its frame (whose first Tab gives the back
// button) nor on a button; and the chart, which has no caret nor outline of its own, shows that it
// holds the keyboard by its focus ring.
TEST_P(WindowFirstFocusSweepTest, EveryWindowOpensWithTheKeyboardOnWhatItShows) {
    const QString kind = QString::fromLatin1(GetParam());
    QStringList faults;
    for (const char* account : {"admin", "master", "client"}) {
        ASSERT_TRUE(signIn(QString::fromLatin1(account)));
        QWidget* opened = openMarketWatchWindow(kind);
        ASSERT_NE(opened, nullptr) << account;
        const QString misplaced = misplacedInWindow(pageOfWindow(opened));
        std::cout << "[ focus ] " << account << " " << kind.toStdString() << " window: "
                  << journeyDescribe(QApplication::focusWidget()).section(QStringLiteral(" in "), 0, 1).toStdString()
                  << std::endl;
        if (!misplaced.isEmpty())
            faults << QStringLiteral("%1's %2 window opens with the keyboard on %3")
                          .arg(QString::fromLatin1(account), kind, misplaced);
        // The chart holds the keyboard with nothing else to mark it: it shows a ring of its own.
        else if (kind == QLatin1String(ChartWindowArgs::kChart))
            for (const QString& fault : focusRingFaults(opened))
                faults << QStringLiteral("%1's %2 window: %3").arg(QString::fromLatin1(account), kind, fault);
        ASSERT_TRUE(signOut());
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WindowFirstFocusSweepTest, ::testing::ValuesIn(ChartWindowArgs::kKinds),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class PendingOrdersKeysTest : public ContrastSweep {
protected:
    SweepPart sweepPart() const override { return SweepPart{"client", true, 1, 2}; }
};

// The client's Pending Orders, opened from its menu in both themes: the keyboard is on the book,
// not on "Cancel All Orders", and three presses of Enter leave the resting order resting.
TEST_F(PendingOrdersKeysTest, EnterOnTheOpenedPageCancelsNothing) {
    const int client = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    ASSERT_FALSE(sandbox::TradingEngine::of(sandbox())->pendingOrders(client).isEmpty());
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setTheme(dark);
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Pending Orders")}));
        settleScreen();
        EXPECT_EQ(misplacedFocus(navigator()->topPage(), topDialog()), QString());
        for (int press = 0; press < 3; ++press) {
            pressKey(Qt::Key_Return);
            settleScreen();
        }
        EXPECT_FALSE(sandbox::TradingEngine::of(sandbox())->pendingOrders(client).isEmpty());
        EXPECT_FALSE(showsText(QStringLiteral("Delete All Orders?")));
        closeDialogs();
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    }
}

} // namespace
} // namespace brakenvale::test
