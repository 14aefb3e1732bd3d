/*
 * Drives the switch, the tab bar and Qt's standard controls with simulated clicks and keys, and
 * checks how server logo addresses are resolved. The switch and tab bar only report a choice by
 * signal, and what they show changes when their owner sets it, so signals and shown values are
 * checked apart. Focus rings are read from two grabs of the window, one with the keyboard on the
 * control and one after Tab has moved on. focusRingShortfall compares them, and an empty string
 * means nothing is lacking.
 */
#include "core/widgets/common/server_logo_avatar.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "tests/support/text_contrast.h"
#include "widget_test_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace brakenvale;
using brakenvale::test::makeWindow;

TEST(AppSwitch, ReportsNegatedValueAndWaitsForTheOwner) {
    auto win = makeWindow();
    auto* sw = new AppSwitch(false, {.activeColor = widget_tokens::navy()}, win.get());
    sw->show();
    QSignalSpy spy(sw, &AppSwitch::changed);
    QTest::mouseClick(sw, Qt::LeftButton);
    // Stops the test when no signal came, as reading the first entry of an empty spy is undefined.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy.first().first().toBool());
    EXPECT_FALSE(sw->value());                                  // display unchanged until set
    EXPECT_EQ(sw->activeColor(), widget_tokens::accent(false)); // the deep blue is drawn as the accent
    // The count must stay at 1: a disabled switch reports no click.
    sw->setSwitchEnabled(false);
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(spy.size(), 1);
}

TEST(AppTabBar, ClicksAndWrappingArrows) {
    auto win = makeWindow();
    auto* bar = new AppTabBar({"One", "Two", "Three"}, 0, {.enableKeyboard = true}, win.get());
    bar->resize(bar->sizeHint());
    bar->show();
    QSignalSpy spy(bar, &AppTabBar::tabChanged);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center().toPoint());
    EXPECT_EQ(spy.size(), 0); // the selected tab reports nothing
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center().toPoint());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 2);
    // The click on the third tab was only reported. Nobody set the index, so the first tab is
    // still the selected one.
    EXPECT_EQ(bar->selectedIndex(), 0);
    // From index 0, Left wraps round to the last tab, 2. takeFirst() also empties the spy, so the
    // next key is judged by its own signal.
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 2);
    // Plays the owner accepting the choice. From index 2, Right then wraps to 0.
    bar->setSelectedIndex(2);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 0);

    AppTabBar compact({"A", "B"}, 0, {.compact = true});
    // Even a one-letter label gets a compact tab at least 108 wide.
    EXPECT_GE(compact.tabRect(0).width(), 108);
}

TEST(AppTabBar, RelabelledTabsTakeTheWidthOfTheirNewLabels) {
    auto win = makeWindow();
    auto* bar = new AppTabBar({"Open", "Executed", "Rejected"}, 0, {}, win.get());
    // Far wider than the labels need, so the longer text set later is not held back by the bar's
    // width.
    bar->resize(2000, bar->sizeHint().height());
    bar->show();
    bar->grab(); // painted once with the first labels
    const double before = bar->tabRect(1).width();

    bar->setTabText(1, QStringLiteral("Executed (12,345)"));
    // Built with the final labels from the start and given the same size, so it shows what the
    // relabelled bar must match, tab by tab.
    AppTabBar fresh({"Open", "Executed (12,345)", "Rejected"}, 0);
    fresh.resize(bar->size());
    EXPECT_GT(bar->tabRect(1).width(), before);
    EXPECT_EQ(bar->sizeHint(), fresh.sizeHint());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->tabRect(i), fresh.tabRect(i)) << "tab " << i;
    QSignalSpy spy(bar, &AppTabBar::tabChanged);
    // The longer second label pushes the third tab along. A click at its new centre must report 2,
    // which shows that clicks follow the new layout as well as the painting.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center().toPoint());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 2);
}

// Every tab bar is reached by Tab and wears the focus ring on the tab its keys act on, in both
// themes: with keyboard switching the arrows choose the next tab at once; without it they move
// the ring, and Space or Enter chooses the ringed tab as a click does.
TEST(AppTabBar, IsATabStopWhoseTabsAreChosenByKeys) {
    struct Case {
        const char* name;
        AppTabBarOptions options;
    };
    const Case cases[] = {
        {"pill, keyboard switching", {.enableKeyboard = true}},
        {"pill", {}},
        {"underline", {.style = AppTabBarStyle::underline}},
    };
    for (const Case& c : cases) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dark ? ", dark" : ", light"));
            auto win = makeWindow({600, 200}, dark);
            auto* before = new QLineEdit(win.get());
            before->setGeometry(10, 10, 200, 30);
            before->show();
            auto* bar = new AppTabBar({"One", "Two", "Three"}, 0, c.options, win.get());
            bar->setGeometry(10, 80, bar->sizeHint().width(), bar->sizeHint().height());
            bar->show();
            // Keyboard focus belongs to the active window, so without this focusWidget() would not
            // name the controls below.
            QApplication::setActiveWindow(win.get());
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), bar) << "Tab reaches the bar";
            // The ring shows along `box` (in the bar) while the bar has the keyboard: the window
            // drawn with it and once Tab has moved on; the keyboard is brought back.
            const auto ringAt = [&](const QRectF& box) {
                const QImage on = win->grab().toImage();
                QTest::keyClick(bar, Qt::Key_Tab);
                const QImage off = win->grab().toImage();
                // Keeps only whole pixels inside the fractional box. A QRect built from two points
                // includes both, hence the -1: edges at 10.4 and 60.6 give pixels 11 to 59.
                const QRect whole(QPoint(qCeil(box.left()), qCeil(box.top())),
                                  QPoint(qFloor(box.right()) - 1, qFloor(box.bottom()) - 1));
                // The box is in the bar's coordinates and the grabs are in the window's. The bar
                // is a direct child of the window, so adding its position is enough.
                const QString shortfall = test::focusRingShortfall(on, off, whole.translated(bar->pos()));
                // The Tab reason brings the keyboard back as a key press would, so the bar is
                // again in the state the caller had reached.
                bar->setFocus(Qt::TabFocusReason);
                return shortfall;
            };
            QSignalSpy spy(bar, &AppTabBar::tabChanged);
            if (c.options.enableKeyboard) {
                // Round the whole track: the arrows switch tabs at once.
                EXPECT_EQ(ringAt(QRectF(QPointF(0, 0), QSizeF(bar->sizeHint()))), QString()) << "the track's ring";
                QTest::keyClick(bar, Qt::Key_Right);
                ASSERT_EQ(spy.size(), 1);
                EXPECT_EQ(spy.takeFirst().first().toInt(), 1) << "Right chooses the next tab";
                // The checks below are about a ring that moves apart from the chosen tab, which
                // does not happen when the arrows switch at once.
                continue;
            }
            EXPECT_EQ(ringAt(bar->tabRect(0)), QString()) << "the ring on the chosen tab";
            QTest::keyClick(bar, Qt::Key_Right);
            EXPECT_EQ(spy.size(), 0) << "Right only moves the ring";
            ASSERT_EQ(bar->keyboardTab(), 1);
            // Done step by step instead of through ringAt(), because the ring's return to the
            // chosen tab has to be checked while the keyboard is elsewhere.
            const QImage on = win->grab().toImage();
            QTest::keyClick(bar, Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), bar);
            EXPECT_EQ(bar->keyboardTab(), 0) << "leaving, the ring goes back to the chosen tab";
            const QImage off = win->grab().toImage();
            // Tab 1 wore the ring in the first grab only, since leaving moved the ring back to tab
            // 0. Rounded inwards as in ringAt().
            const QRectF tab = bar->tabRect(1);
            const QRect whole(QPoint(qCeil(tab.left()), qCeil(tab.top())),
                              QPoint(qFloor(tab.right()) - 1, qFloor(tab.bottom()) - 1));
            EXPECT_EQ(test::focusRingShortfall(on, off, whole.translated(bar->pos())), QString()) << "the moved ring";
            // The ring starts again on tab 0, so two Rights bring it to 2 and Space reports 2. The
            // index is never set in between, so the ring stays there and Left takes it to 1 for
            // Return.
            bar->setFocus(Qt::TabFocusReason);
            QTest::keyClick(bar, Qt::Key_Right);
            QTest::keyClick(bar, Qt::Key_Right);
            QTest::keyClick(bar, Qt::Key_Space);
            ASSERT_EQ(spy.size(), 1);
            EXPECT_EQ(spy.takeFirst().first().toInt(), 2) << "Space chooses the ringed tab";
            QTest::keyClick(bar, Qt::Key_Left);
            QTest::keyClick(bar, Qt::Key_Return);
            ASSERT_EQ(spy.size(), 1);
            EXPECT_EQ(spy.takeFirst().first().toInt(), 1) << "and Enter";
            // Now the chosen tab and the ringed tab are both 1, so Return has nothing new to
            // report.
            bar->setSelectedIndex(1);
            QTest::keyClick(bar, Qt::Key_Return);
            EXPECT_EQ(spy.size(), 0) << "the chosen tab reports nothing";
        }
    }
}

TEST(ServerLogoAvatar, ResolvesUploadsToTheApiHost) {
    const QString base = "https://api.example.test";
    struct Case {
        std::optional<QString> logo;
        QString base;
        std::optional<QString> expected;
    };
    // An uploads path takes the scheme and host of the base, with or without a leading slash and
    // whatever host it named, while a port in the logo address is kept. An address outside uploads
    // passes unchanged, a blank or absent logo gives no address, and slashes at the end of the
    // base are not doubled.
    const Case cases[] = {
        {"/uploads/logos/a.png", base, "https://api.example.test/uploads/logos/a.png"},
        {"uploads/logos/a.png", base, "https://api.example.test/uploads/logos/a.png"},
        {"http://old.host/uploads/logos/a.png", base, "https://api.example.test/uploads/logos/a.png"},
        {"http://old.host:8443/uploads/a.png", base, "https://api.example.test:8443/uploads/a.png"},
        {"https://cdn.other/pic.png", base, "https://cdn.other/pic.png"},
        {"   ", base, std::nullopt},
        {std::nullopt, base, std::nullopt},
        {"/uploads/a.png", "https://api.example.test///", "https://api.example.test/uploads/a.png"},
        {"https://old.host/uploads/a.png", "", "https://old.host/uploads/a.png"},
        {"/uploads/a.png", "", "/uploads/a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logo.value_or("<none>").toStdString());
        EXPECT_EQ(ServerLogoAvatar::resolveUrl(c.logo, c.base), c.expected);
    }
}

// The standard controls the style draws without a style sheet of their own (a plain button, a
// tool button, a box, a radio button, a list) wear the theme's focus ring once Tab brings the
// keyboard to them, in both themes, read from the window's pixels at 3:1 along their edge.
TEST(FocusRingStyle, PlainControlsWearTheThemesRingWhenTabbedTo) {
    struct Case {
        const char* name;
        // A factory rather than a finished widget, because each theme has its own window, which
        // owns the control and destroys it at the end of the pass.
        std::function<QWidget*(QWidget*)> make;
    };
    const Case cases[] = {
        {"push button", [](QWidget* p) { return new QPushButton(QStringLiteral("Retry"), p); }},
        {"tool button",
         [](QWidget* p) {
             auto* b = new QToolButton(p);
             b->setText(QStringLiteral("More"));
             // StrongFocus takes the keyboard by Tab and by click, so the tab stop does not rest
             // on the button's default policy.
             b->setFocusPolicy(Qt::StrongFocus);
             return b;
         }},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Remember me"), p); }},
        {"radio button", [](QWidget* p) { return new QRadioButton(QStringLiteral("Market"), p); }},
        {"combo box",
         [](QWidget* p) {
             auto* box = new QComboBox(p);
             box->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
             return box;
         }},
    };
    for (const Case& c : cases) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dark ? ", dark" : ", light"));
            auto win = makeWindow({600, 200}, dark);
            auto* before = new QLineEdit(win.get());
            before->setGeometry(10, 10, 200, 30);
            before->show();
            QWidget* control = c.make(win.get());
            // At least 120 wide, or wider if the control asks for it: a hint of 75 gives 120, a
            // hint of 140 gives 140.
            control->setGeometry(10, 80, std::max(120, control->sizeHint().width()), 32);
            control->show();
            // Gives Tab somewhere to go after the control. Tab order follows creation order here,
            // so this field has to be made last.
            auto* after = new QLineEdit(win.get());
            after->setGeometry(10, 140, 200, 30);
            after->show();
            QApplication::setActiveWindow(win.get());
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), control) << "Tab reaches the control";
            const QImage on = win->grab().toImage();
            QTest::keyClick(control, Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), control);
            const QImage off = win->grab().toImage();
            // The control is a direct child of the window, so its geometry is already in the
            // coordinates of the grabs.
            EXPECT_EQ(test::focusRingShortfall(on, off, control->geometry()), QString());
        }
    }
}
