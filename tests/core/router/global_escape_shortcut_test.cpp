/*
 * Presses Escape in real windows and checks what a single press does. Each press takes one step:
 * close an overlay entry that handles the key, else close the newest dialog, else pop a route,
 * else go back to the market watch. The fixture joins a window, a Navigator and a
 * GlobalEscapeShortcut, and the tests read the result from the open dialogs and the top route.
 * Exceptions are covered too: a window that keeps its own page, a modal dialog that may not be
 * closed, and the no-internet notice.
 */
#include "core/router/global_escape_shortcut.h"

#include "core/router/navigator.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// An overlay entry that closes itself on Escape, as the rail's pop-out menus do.
class EscapeClosedEntry : public QWidget {
public:
    explicit EscapeClosedEntry(QWidget* window) : QWidget(window) {
        // The property tells the shortcut that this widget deals with Escape itself; the key
        // handler below must then really do so.
        setProperty(GlobalEscapeShortcut::kClosesOnEscape, true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The base handler is not called, so the key event stays accepted and Qt does not pass it
        // on to the parent widget.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
            WindowContext::of(this)->overlay()->remove(this);
    }
};

class GlobalEscapeTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the shortcut is in place before the
    // routes are set and the window is shown.
    GlobalEscapeTest() {
        window.resize(1000, 700);
        RouteTable table;
        for (const char* name : {"/", "/market-watch", "/trades", "/deals"}) {
            table.add(QString::fromLatin1(name), [](const RouteInfo& route, Navigator&, QWidget* parent) {
                auto* page = new QWidget(parent);
                // The field starts with its route's name as text, which lets a test see whether
                // typed keys reached the page.
                auto* field = new QLineEdit(route.name, page);
                field->setObjectName(QStringLiteral("page_field"));
                (new QVBoxLayout(page))->addWidget(field);
                return page;
            });
        }
        navigator.setRoutes(std::move(table));
        (new QVBoxLayout(&window))->addWidget(navigator.view());
        window.show();
        // QApplication::focusWidget() is null unless a window of the application is active, and
        // pressEscape and the focus checks depend on it.
        QApplication::setActiveWindow(&window);
    }

    // Gives an empty text when the stack is empty, so a comparison fails cleanly instead of
    // reading a missing route.
    QString top() const { return navigator.topRoute() ? navigator.topRoute()->name : QString(); }

    // Escape as a person presses it: on the focused control of the window.
    void pressEscape(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Without a focused widget the key goes to the window itself.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window, Qt::Key_Escape, modifiers);
        // Lets work queued by the key press run before the test looks at the result.
        QCoreApplication::processEvents();
    }

    // The order of these three matters: the navigator and the shortcut refer to what stands above
    // them, and destruction runs in reverse, so the shortcut goes first and the window last.
    QWidget window;
    Navigator navigator{&window};
    GlobalEscapeShortcut escape{&window, navigator};
};

// Sets up everything Escape can act on at once, then peels it off one press at a time: menu,
// "Two", "One", /deals, and last /trades, which has no route beneath it and so gives way to
// /market-watch.
TEST_F(GlobalEscapeTest, ClosesMenuThenDialogsNewestFirstThenPopsThenReturnsToTheMarketWatch) {
    navigator.pushNamed("/trades");
    navigator.pushNamed("/deals");
    CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("One"), .content = new QLineEdit});
    CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("Two"), .content = new QLineEdit});
    auto* menu = new EscapeClosedEntry(&window);
    WindowContext::of(&window)->overlay()->insert(menu, true);
    // pressEscape sends the key to the focused widget, so the menu must hold the focus to get it.
    menu->setFocus();

    pressEscape(Qt::ControlModifier); // not plain Escape: nothing
    EXPECT_TRUE(WindowContext::of(&window)->overlay()->isMounted(menu));

    pressEscape();
    EXPECT_FALSE(WindowContext::of(&window)->overlay()->isMounted(menu));
    // Both dialogs are still open: the press that closed the menu did nothing more.
    ASSERT_EQ(CommonDialog::openDialogs(&window).size(), 2);
    pressEscape();
    ASSERT_EQ(CommonDialog::openDialogs(&window).size(), 1);
    EXPECT_EQ(CommonDialog::openDialogs(&window).first()->title(), QStringLiteral("One"));
    pressEscape();
    EXPECT_TRUE(CommonDialog::openDialogs(&window).isEmpty());
    EXPECT_EQ(top(), QStringLiteral("/deals"));
    pressEscape();
    EXPECT_EQ(top(), QStringLiteral("/trades"));
    pressEscape();
    EXPECT_EQ(top(), QStringLiteral("/market-watch"));
    // The market watch took the place of /trades instead of being pushed above it, so there is
    // nothing to pop back to.
    EXPECT_EQ(navigator.depth(), 1);
    pressEscape(); // nothing left to do on the market watch
    EXPECT_EQ(top(), QStringLiteral("/market-watch"));

    navigator.pushNamedAndRemoveAll("/");
    pressEscape(); // nor on the sign-in page
    EXPECT_EQ(top(), QStringLiteral("/"));
}

// A chart window's own page stays on Escape: its dialogs close, and then nothing happens.
TEST(GlobalEscapeWindowPageTest, AWindowOfItsOwnPageKeepsItOnEscape) {
    // /market-watch is in the route table although it is never pushed here, so a return to it
    // would work and would show in the last check.
    QWidget window;
    window.resize(800, 600);
    Navigator navigator{&window};
    RouteTable table;
    for (const char* name : {"/market-watch", "/chart-window"})
        table.add(QString::fromLatin1(name), [](const RouteInfo&, Navigator&, QWidget* parent) {
            auto* page = new QWidget(parent);
            (new QVBoxLayout(page))->addWidget(new QLineEdit(page));
            return page;
        });
    navigator.setRoutes(std::move(table));
    (new QVBoxLayout(&window))->addWidget(navigator.view());
    GlobalEscapeShortcut escape{&window, navigator, {.keepsOwnPage = true}};
    window.show();
    QApplication::setActiveWindow(&window);
    navigator.pushNamed("/chart-window");
    CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("Indicators"), .content = new QLineEdit});
    // The first press has the dialog to close; the further ones find only the page and would
    // reveal a shortcut that leaves it.
    for (int press = 0; press < 3; ++press) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(CommonDialog::openDialogs(&window).isEmpty()) << "the window's dialog closes";
    ASSERT_TRUE(navigator.topRoute());
    EXPECT_EQ(navigator.topRoute()->name, QStringLiteral("/chart-window"));
}

TEST_F(GlobalEscapeTest, DialogsTakeTheKeyboardAndModalOnesKeepEscapeAndInput) {
    navigator.pushNamed("/trades");
    auto* first = new QWidget;
    auto* name = new QLineEdit(first);
    name->setObjectName(QStringLiteral("dialog_first_field"));
    (new QVBoxLayout(first))->addWidget(name);
    // allowClose = false is what makes Escape fail here; a dialog that is modal but may be closed
    // does close on Escape.
    CommonDialog* dialog =
        CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("Form"), .content = first, .allowClose = false,
                                                 .modal = true});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), name) << "the first field has the keyboard";

    // The page's field neither keeps the focus nor takes keys.
    auto* pageField = navigator.topPage()->findChild<QLineEdit*>(QStringLiteral("page_field"));
    // Goes round the dialog twice: it asks for the focus directly and sends the keys straight to
    // the field. The text must still be the route's name.
    pageField->setFocus();
    QTest::keyClicks(pageField, "xyz");
    EXPECT_EQ(pageField->text(), QStringLiteral("/trades"));
    // The focus is checked only after the event loop has run, which leaves room for it to be
    // handed back to the dialog.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), name);

    // The key is used up: it neither closes the dialog nor falls through to pop a route beneath
    // it.
    pressEscape();
    EXPECT_EQ(CommonDialog::openDialogs(&window).size(), 1);
    EXPECT_EQ(top(), QStringLiteral("/trades"));
    // A picture of the window is saved only when the variable names a folder; the result of save
    // is not looked at, so it cannot fail the test.
    const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(QStringLiteral("modal_dialog.png")));

    // Gone, the page takes input again.
    CommonDialog::closeAll(&window);
    QCoreApplication::processEvents();
    pageField->setFocus();
    // Puts the cursor behind the text with nothing selected, so that "!" is appended to "/trades"
    // and replaces nothing.
    pageField->end(false);
    QTest::keyClicks(pageField, "!");
    EXPECT_EQ(pageField->text(), QStringLiteral("/trades!"));
}

// A modal dialog that may be closed (the order ticket) is closed by Escape like any other,
// though it holds the window's input; the page beneath stays.
TEST_F(GlobalEscapeTest, AModalDialogThatMayBeClosedClosesOnEscape) {
    navigator.pushNamed("/trades");
    auto* content = new QWidget;
    (new QVBoxLayout(content))->addWidget(new QLineEdit(content));
    bool removed = false;
    // allowClose is left at its default, which lets Escape close the dialog; onRemoved shows that
    // the close also reports back to the opener.
    CommonDialog* dialog = CommonDialog::show(
        navigator.topPage(), {.content = content, .onRemoved = [&] { removed = true; }, .modal = true});
    ASSERT_NE(dialog, nullptr);
    pressEscape();
    EXPECT_TRUE(CommonDialog::openDialogs(&window).isEmpty());
    EXPECT_TRUE(removed);
    EXPECT_EQ(top(), QStringLiteral("/trades"));
}

// Two routes are on the stack, so a press that was not ignored would pop to /trades and show.
TEST_F(GlobalEscapeTest, TheNoInternetNoticeIgnoresEscape) {
    navigator.pushNamed("/trades");
    navigator.pushNamed("/deals");
    WindowContext::of(&window)->noInternetShowing = true;
    pressEscape();
    EXPECT_EQ(top(), QStringLiteral("/deals"));
    WindowContext::of(&window)->noInternetShowing = false;
}

} // namespace
} // namespace brakenvale
