/*
 * Opens dialogs through CommonDialog::show() in a test window and checks which of them are open,
 * where their cards lie and what has the focus. A dialog is recorded for its own window, and its
 * widget sits in that window's overlay, whose last entry is the topmost one; the tests read both
 * to tell the order. Changes of layout arrive through the event loop and are awaited with
 * waitUntil(), while clicks, moves and closes are checked at once. One entrance test stops the
 * animations and steps the frames itself.
 */
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/common_dialog_internal.h"

#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/window_context.h"
#include "tests/support/run_task.h"
#include "widget_test_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace brakenvale;
using brakenvale::test::makeWindow;

namespace {

// Titles come in the order of openDialogs(), with the dialog brought to the front last.
QStringList titles(QWidget* w) {
    QStringList out;
    for (auto* d : CommonDialog::openDialogs(w))
        out << d->title();
    return out;
}

// Gives null when the dialog has no such button, which is how a missing close cross is detected.
QAbstractButton* button(CommonDialog* d, const char* name) {
    return d->findChild<QAbstractButton*>(QLatin1String(name));
}

} // namespace

// Dialogs count as duplicates by title here. With preventDuplicate unset the new dialog replaces
// the open one, with true the open one is raised and returned, and with false both stay open.
TEST(CommonDialog, DuplicateRuleReplacesBringsToFrontOrAllowsCopies) {
    auto win = makeWindow();
    int firstClosed = 0;
    CommonDialog::show(win.get(), {.title = "A", .onClose = [&] { ++firstClosed; }});
    auto* second = CommonDialog::show(win.get(), {.title = "A"});
    EXPECT_EQ(titles(win.get()), QStringList{"A"});
    EXPECT_EQ(CommonDialog::openDialogs(win.get()).first(), second);
    EXPECT_EQ(firstClosed, 1);

    CommonDialog::show(win.get(), {.title = "B"});
    auto* again = CommonDialog::show(win.get(), {.title = "A", .preventDuplicate = true});
    EXPECT_EQ(again, second);
    EXPECT_EQ(titles(win.get()), (QStringList{"B", "A"}));
    EXPECT_EQ(WindowContext::of(win.get())->overlay()->entries().last(), second);
    // The content made for a refused copy is nobody's: it goes, and the open dialog keeps its own.
    QPointer<QWidget> spare = new QWidget;
    EXPECT_EQ(CommonDialog::show(win.get(), {.title = "A", .content = spare, .preventDuplicate = true}), second);
    EXPECT_TRUE(spare.isNull());
    EXPECT_EQ(titles(win.get()), (QStringList{"B", "A"}));

    CommonDialog::show(win.get(), {.title = "C", .preventDuplicate = false});
    CommonDialog::show(win.get(), {.title = "C", .preventDuplicate = false});
    EXPECT_EQ(titles(win.get()), (QStringList{"B", "A", "C", "C"}));
    // Copies are not entered under their title, so the key map holds no entry for C although two
    // are open.
    EXPECT_FALSE(WindowContext::of(win.get())->openByDuplicateKey.contains("C"));
}

TEST(CommonDialog, ClosingPathsRunTheRightCallbacks) {
    auto win = makeWindow();
    QStringList calls;
    auto options = [&](bool autoPop) {
        return CommonDialogOptions{.title = "D",
                                   .onCancel = [&] { calls << "cancel"; },
                                   .onSave = [&] { calls << "save"; },
                                   .onClose = [&] { calls << "close"; },
                                   .onRemoved = [&] { calls << "removed"; },
                                   .autoPop = autoPop};
    };
    auto* d = CommonDialog::show(win.get(), options(true));
    button(d, "dialog_save")->click();
    // onRemoved comes before onClose: the dialog is taken out first and its closing is reported
    // last.
    EXPECT_EQ(calls, (QStringList{"save", "removed", "close"}));
    EXPECT_TRUE(titles(win.get()).isEmpty());

    calls.clear();
    d = CommonDialog::show(win.get(), options(true));
    button(d, "dialog_close")->click();
    EXPECT_EQ(calls, (QStringList{"cancel", "removed", "close"}));

    calls.clear();
    d = CommonDialog::show(win.get(), options(false));
    // Without autoPop the button runs its callback and leaves the dialog open; closing is then up
    // to the caller.
    button(d, "dialog_cancel")->click();
    EXPECT_EQ(calls, QStringList{"cancel"});
    EXPECT_EQ(titles(win.get()), QStringList{"D"});

    // Registry closes run no dialog callback, only the removal notice.
    calls.clear();
    EXPECT_TRUE(CommonDialog::closeRecent(win.get()));
    EXPECT_EQ(calls, QStringList{"removed"});
    EXPECT_FALSE(CommonDialog::closeRecent(win.get()));
}

TEST(CommonDialog, AllowCloseFalseOnlyClosesThroughBuilderOrRegistry) {
    auto win = makeWindow();
    std::function<void()> close;
    int saved = 0;
    auto* d = CommonDialog::show(win.get(), {.title = "Locked",
                                             .contentBuilder = [&](std::function<void()> c) {
                                                 // The builder's close function is kept, because it
                                                 // is the way out once the cross is gone and saving
                                                 // leaves the dialog open.
                                                 close = c;
                                                 return new QLabel("body");
                                             },
                                             .onSave = [&] { ++saved; },
                                             .allowClose = false});
    EXPECT_EQ(button(d, "dialog_close"), nullptr);
    button(d, "dialog_save")->click();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(titles(win.get()), QStringList{"Locked"});
    close();
    EXPECT_TRUE(titles(win.get()).isEmpty());
}

TEST(CommonDialog, CloseAllAndExclusiveKeys) {
    auto win = makeWindow();
    for (const char* t : {"Change Password", "Intraday Square off", "Exchange Wise Position Limit", "Other"})
        CommonDialog::show(win.get(), {.title = t});
    // Three of these dialogs exclude one another: the one passed in stays, the other two close.
    // Other is not part of that group and is left alone.
    CommonDialog::closeByDuplicateKeysExcept(win.get(), "Change Password");
    EXPECT_EQ(titles(win.get()), (QStringList{"Change Password", "Other"}));
    CommonDialog::closeAll(win.get());
    EXPECT_TRUE(titles(win.get()).isEmpty());
    EXPECT_TRUE(WindowContext::of(win.get())->openByDuplicateKey.isEmpty());
}

TEST(CommonDialog, TwoWindowsKeepSeparateRegistries) {
    auto a = makeWindow();
    auto b = makeWindow();
    CommonDialog::show(a.get(), {.title = "Same"});
    CommonDialog::show(b.get(), {.title = "Same"});
    EXPECT_EQ(titles(a.get()), QStringList{"Same"});
    EXPECT_EQ(titles(b.get()), QStringList{"Same"});
    // Equal titles do not replace one another across windows, and closing one window's dialogs
    // leaves the other's open.
    CommonDialog::closeAll(a.get());
    EXPECT_EQ(titles(b.get()), QStringList{"Same"});
    EXPECT_NE(WindowContext::of(a.get()), WindowContext::of(b.get()));
}

TEST(CommonDialog, ResizableOnlyWithHeightAndDragsStayInside) {
    auto win = makeWindow();
    auto* resizable = CommonDialog::show(win.get(), {.title = "R", .height = 300});
    EXPECT_TRUE(resizable->isResizable());
    auto* fixed = CommonDialog::show(win.get(), {.title = "F", .width = 500, .height = 300, .resizable = false});
    EXPECT_FALSE(fixed->isResizable());
    fixed->moveBy({-5000, -5000});
    // 120 px of the card's width stay in view on the left, so x stops at 120 - 500 = -380; the top
    // edge may not leave the window, so y stops at 0.
    EXPECT_EQ(fixed->frameRect().topLeft(), QPointF(120 - 500, 0));
    fixed->resizeBy(ResizeEdge::right, {100, 0});
    EXPECT_EQ(fixed->frameRect().width(), 500);
    const double before = resizable->frameRect().width();
    // A request just 0.4 px wider is too small to change the width.
    resizable->requestPreferredWidth(before + 0.4);
    EXPECT_EQ(resizable->frameRect().width(), before);
}

// The window's size is read on every change: the card is pulled back inside a smaller
// window, and comes back to its stored place when the window grows again.
TEST(CommonDialog, ShrinkingTheWindowClampsTheMovedCardAgain) {
    for (bool resizable : {false, true}) {
        SCOPED_TRACE(resizable ? "resizable" : "fixed");
        auto win = makeWindow({1280, 800});
        CommonDialogOptions o{.title = "M", .width = 500};
        if (resizable)
            o.height = 300;
        auto* d = CommonDialog::show(win.get(), o);
        d->moveBy({5000, 5000});
        const QPointF stored = d->frameRect().topLeft();
        // Far to the bottom right, 120 px of width and 40 px of height stay in view: x = 1160, y =
        // 760.
        EXPECT_EQ(stored, QPointF(1280 - 120, 800 - 40));
        win->resize(700, 500);
        // 40 (h) scales by 700 / 500 in a window under 700 high.
        const QPointF pulledIn(700 - 120, 500 - 40 * (700.0 / 500));
        // With the window at 700 by 500 the 40 becomes 40 * 1.4 = 56, so the card's corner goes to
        // (580, 444).
        ASSERT_TRUE(test::waitUntil([&] { return d->frameRect().topLeft() == pulledIn; }));
        EXPECT_TRUE(QRectF(0, 0, 700, 500).intersects(d->frameRect()));
        // The widget of a resizable dialog is 14 px wider than its card, 7 px a side for the
        // resize handles; the card keeps its 500.
        EXPECT_EQ(d->geometry().width() - (resizable ? 14 : 0), 500);
        win->resize(1280, 800);
        // The pull-in must not overwrite the stored place, or the card would stay at its
        // smaller-window position.
        ASSERT_TRUE(test::waitUntil([&] { return d->frameRect().topLeft() == stored; }));
    }
}

TEST(CommonDialog, WithoutAHeightTheCardFollowsItsContent) {
    auto win = makeWindow();
    auto* grows = new QLabel("one line");
    auto* d = CommonDialog::show(win.get(), {.title = "C", .content = grows});
    auto* kept = new QLabel("one line");
    auto* fixed = CommonDialog::show(win.get(), {.title = "H", .content = kept, .height = 300, .resizable = false});
    const double before = d->frameRect().height();
    const double fixedBefore = fixed->frameRect().height();
    grows->setText("1\n2\n3\n4\n5\n6\n7\n8");
    kept->setText("1\n2\n3\n4\n5\n6\n7\n8");
    // The new text reaches the card's height through a later layout pass, hence the wait; seven
    // extra lines must add more than 50 px.
    ASSERT_TRUE(test::waitUntil([&] { return d->frameRect().height() > before + 50; }));
    EXPECT_EQ(fixed->frameRect().height(), fixedBefore) << "a given height is kept";
    grows->setText("short again");
    ASSERT_TRUE(test::waitUntil([&] { return d->frameRect().height() == before; }));
}

// A form that replaces its short loader once its data came: the card grows within the window,
// centred, and one the person moved keeps its place.
TEST(CommonDialog, ACardThatGrowsAfterOpeningStaysInsideTheWindow) {
    for (bool scrollable : {false, true}) {
        SCOPED_TRACE(scrollable ? "scrollable" : "plain");
        auto win = makeWindow({1440, 900});
        auto* content = new QLabel("Loading...");
        content->setFixedHeight(220);
        auto* d = CommonDialog::show(win.get(), {.title = "G", .content = content, .scrollable = scrollable});
        const double opened = d->frameRect().height();
        // 700 fits into the 900 high window, while 1400 does not, so that card has to stop at the
        // margins.
        content->setFixedHeight(scrollable ? 1400 : 700);
        ASSERT_TRUE(test::waitUntil([&] { return d->frameRect().height() > opened + 300; }));
        const QRectF card = d->frameRect();
        EXPECT_GE(card.top(), 28);
        EXPECT_LE(card.bottom(), 900 - 28);
        EXPECT_NEAR(card.center().y(), 450, 1);

        auto* moved = new QLabel("Loading...");
        moved->setFixedHeight(220);
        auto* m = CommonDialog::show(win.get(), {.title = "M", .content = moved, .scrollable = scrollable});
        // This move marks the place as chosen. Recentring after the growth of 80 px would lift the
        // top edge by about 40, which the last check would catch.
        m->moveBy({0, -40});
        const double top = m->frameRect().top();
        moved->setFixedHeight(300);
        ASSERT_TRUE(test::waitUntil([&] { return m->frameRect().height() > opened + 50; }));
        EXPECT_EQ(m->frameRect().top(), top);
    }
}

TEST(CommonDialog, ResizeHandlesAreCentredOnTheEdges) {
    auto win = makeWindow();
    auto* d = CommonDialog::show(win.get(), {.title = "R", .width = 500, .height = 400});
    const QRectF card = d->frameRect();
    const QPoint origin = d->mapTo(win.get(), QPoint(0, 0));
    const int w = int(card.width()), h = int(card.height());
    struct Case {
        const char* name;
        QRect expected; // relative to the card's top-left corner
        Qt::CursorShape cursor;
    };
    // Edge strips are 8 px thick, half outside the card, and stop 16 px short of the corners;
    // corner squares are 14 px. For a 500 by 400 card the left strip is (-4, 16, 8, 368) and the
    // bottom-right square starts at (493, 393).
    const Case cases[] = {
        {"left", {-4, 16, 8, h - 32}, Qt::SizeHorCursor},     {"right", {w - 4, 16, 8, h - 32}, Qt::SizeHorCursor},
        {"top", {16, -4, w - 32, 8}, Qt::SizeVerCursor},      {"bottom", {16, h - 4, w - 32, 8}, Qt::SizeVerCursor},
        {"topLeft", {-7, -7, 14, 14}, Qt::SizeFDiagCursor},   {"topRight", {w - 7, -7, 14, 14}, Qt::SizeBDiagCursor},
        {"bottomLeft", {-7, h - 7, 14, 14}, Qt::SizeBDiagCursor},
        {"bottomRight", {w - 7, h - 7, 14, 14}, Qt::SizeFDiagCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* handle = d->findChild<QWidget*>(QStringLiteral("dialog_resize_") + c.name);
        ASSERT_TRUE(handle);
        const QRect inWindow(handle->mapTo(win.get(), QPoint(0, 0)), handle->size());
        EXPECT_EQ(inWindow.translated(-card.topLeft().toPoint()), c.expected);
        EXPECT_EQ(handle->cursor().shape(), c.cursor);
    }
    // The dialog widget begins 7 px above and left of its card, because Qt clips a child to its
    // parent and the outer half of a handle has to lie inside the widget.
    EXPECT_EQ(origin, (card.topLeft() - QPointF(7, 7)).toPoint());
    // Dragging the bottom-right corner grows the card.
    auto* corner = d->findChild<QWidget*>("dialog_resize_bottomRight");
    // The middle of the 14 px handle, which is the card's corner itself.
    const QPointF at(7, 7);
    QMouseEvent press(QEvent::MouseButtonPress, at, corner->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(corner, &press);
    // A move event names no button of its own; the held left button is passed in the buttons
    // argument.
    QMouseEvent move(QEvent::MouseMove, at + QPointF(40, 30), corner->mapToGlobal(at) + QPointF(40, 30),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(corner, &move);
    EXPECT_EQ(d->frameRect().size(), card.size() + QSizeF(40, 30));
    EXPECT_FALSE(CommonDialog::show(win.get(), {.title = "F", .width = 300})->findChild<QWidget*>("dialog_resize_left"))
        << "a dialog that is not resizable has no handles";
}

TEST(CommonDialog, EntranceFadesAndGrowsOnce) {
    auto win = makeWindow();
    auto* d = CommonDialog::show(win.get(), {.title = "E"});
    EXPECT_LT(d->entranceProgress(), 1.0);
    EXPECT_TRUE(d->graphicsEffect());
    ASSERT_TRUE(test::waitUntil([&] { return d->entranceProgress() == 1.0; }));
    EXPECT_FALSE(d->graphicsEffect()) << "drawn plainly once it has played";
    auto* other = CommonDialog::show(win.get(), {.title = "S"});
    other->finishEntrance();
    EXPECT_EQ(other->entranceProgress(), 1.0);
}

TEST(CommonDialog, EntranceDrawsTheCardAgainOnlyWhenItsWidgetsChange) {
    auto win = makeWindow();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("First line")));
    auto* d = CommonDialog::show(win.get(), {.title = "E", .content = content});
    // The effect exists while the entrance plays and is removed at its end, so it has to be
    // fetched now.
    auto* effect = dynamic_cast<DialogEntranceEffect*>(d->graphicsEffect());
    ASSERT_TRUE(effect);
    // The frames are stepped by hand here.
    for (auto* animation : d->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        animation->stop();
    // Events left over from building the dialog are delivered first, so that they do not count as
    // changes in the frames below.
    QCoreApplication::sendPostedEvents();
    // The frame at no opacity shows nothing, and the turn that built the dialog does not draw it.
    effect->setProgress(0.0);
    win->grab();
    EXPECT_EQ(effect->snapshotsTaken(), 0);

    effect->setProgress(0.3);
    win->grab();
    const int first = effect->snapshotsTaken();
    EXPECT_GE(first, 1);
    effect->setProgress(0.6);
    win->grab();
    effect->setProgress(1.0);
    const QImage without = win->grab().toImage();
    EXPECT_EQ(effect->snapshotsTaken(), first) << "a frame that only moves the entrance reuses the picture";

    // Content built while the entrance plays is in what its frames show.
    auto* late = new QLabel(QStringLiteral("Arrived later"));
    late->setMinimumHeight(24);
    column->addWidget(late);
    // Runs the posted layout, so that the label has its place before the window is drawn.
    QCoreApplication::sendPostedEvents();
    const QImage entering = win->grab().toImage();
    EXPECT_GT(effect->snapshotsTaken(), first);
    d->finishEntrance();
    const QImage plain = win->grab().toImage();
    const QRect shown(late->mapTo(win.get(), QPoint()), late->size());
    EXPECT_EQ(entering.copy(shown), plain.copy(shown)) << "the entrance's last frame shows the card as drawn plainly";
    // Shows that the rectangle really contains the label: two equal but empty areas would pass the
    // check before it.
    EXPECT_NE(without.copy(shown), plain.copy(shown));
}

namespace {

// Being a coroutine, it stores the exception in the task, so a failure shows up where the task is
// awaited and not at the call. The value is taken by copy and lives in the coroutine's frame.
QCoro::Task<std::optional<int>> pickerAnswer(std::optional<int> value, bool fail) {
    if (fail)
        throw std::runtime_error("the picker broke");
    co_return value;
}

} // namespace

TEST(CommonDialog, PickerOnTopShowsAboveTheDialogsAndAlwaysCleansUp) {
    auto win = makeWindow();
    CommonDialog::show(win.get(), {.title = "Under"});
    auto* overlay = WindowContext::of(win.get())->overlay();
    struct Case {
        const char* name;
        std::optional<int> answer;
        bool fail;
    };
    for (const Case& c : {Case{"a date", 7, false}, Case{"cancelled", std::nullopt, false},
                          Case{"the picker fails", 7, true}}) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> host;
        bool onTop = false;
        std::function<QCoro::Task<std::optional<int>>(QWidget*)> picker = [&](QWidget* h) {
            host = h;
            onTop = overlay->entries().last() == h;
            return pickerAnswer(c.answer, c.fail);
        };
        const auto result = test::runTask(CommonDialog::showPickerOnTop<int>(win.get(), picker));
        // The outer optional is runTask()'s, the inner one is the picker's answer; a cancelled and
        // a failing picker both give an empty inner one.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.fail ? std::nullopt : c.answer);
        // The host object still exists at this point although it is no longer mounted.
        ASSERT_TRUE(host);
        EXPECT_TRUE(onTop) << "above every dialog";
        EXPECT_FALSE(overlay->isMounted(host)) << "the host is removed";
    }
    std::function<QCoro::Task<std::optional<int>>(QWidget*)> never = [](QWidget*) {
        ADD_FAILURE() << "no picker without a context";
        return pickerAnswer(1, false);
    };
    const auto none = test::runTask(CommonDialog::showPickerOnTop<int>(nullptr, never));
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
}

// A focused control of the content that gives way to what it loaded hands the keyboard to where
// the dialog starts (its first field, shown just after), never to the header's close cross that
// follows the body's end in the ring.
TEST(CommonDialog, AHiddenFocusedControlHandsTheKeyboardToTheFirstFieldNotTheCross) {
    auto win = makeWindow();
    // A widget gets the keyboard focus only inside the active window.
    QApplication::setActiveWindow(win.get());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* loading = new QPushButton("Retry", content);
    auto* field = new QLineEdit(content);
    field->hide();
    column->addWidget(loading);
    column->addWidget(field);
    auto* d = CommonDialog::show(win.get(), {.title = "Loads", .content = content, .showButtons = false});
    ASSERT_TRUE(d);
    loading->setFocus();
    ASSERT_TRUE(loading->hasFocus());
    // Hidden before the field is shown, so for a moment the content has nothing to take the focus.
    // A handover decided at once could fall to the header's cross.
    loading->hide();
    field->show();
    EXPECT_NE(QApplication::focusWidget(), button(d, "dialog_close"));
    // The field may receive the focus in a later turn of the event loop, so this waits.
    EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
}
