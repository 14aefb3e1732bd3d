#pragma once

// The journey harness's own helpers, shared by its files: what a person can see of a widget, and
// where the pointer lands.

#include "tests/journeys/journey_harness.h"

#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/security/memory_secure_storage.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/socket/trade_sound_player.h"
#include "core/themes/theme_controller.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_table_delegate.h"
#include "desktop_session.h"
#include "host/main_window.h"
#include "host/window_hub.h"
#include "injection_container.h"
#include "main.h"
#include "root/root_view.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/core/export/export_test_support.h"
#include "tests/host/program_window_entry.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/program_stores.h"
#include "tests/support/run_task.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace brakenvale::test {

using namespace std::chrono_literals;

// Every widget under `scope`, or under every top-level window when `scope` is null, that is
// visible on screen now.
inline QList<QWidget*> journeyVisibleWidgets(QWidget* scope) {
    QList<QWidget*> roots;
    if (scope)
        roots << scope;
    else
        roots = JourneyTest::visibleWindows();
    QList<QWidget*> out;
    for (QWidget* root : roots) {
        if (!root->isVisible())
            continue;
        out << root;
        for (QWidget* child : root->findChildren<QWidget*>())
            if (child->isVisible())
                out << child;
    }
    return out;
}

// The texts a widget shows a person: its own text and its accessible name.
inline QStringList journeyWidgetTexts(const QWidget* widget) {
    QStringList texts;
    if (!widget->accessibleName().isEmpty())
        texts << widget->accessibleName();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        texts << label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts << button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        texts << edit->text();
    return texts;
}

// A widget as a failure names it: its class and object name, and those of a few holders.
inline QString journeyDescribe(const QObject* object) {
    if (!object)
        return QStringLiteral("nothing");
    QStringList parts;
    int depth = 0;
    for (const QObject* o = object; o && depth < 4; o = o->parent(), ++depth) {
        QString part = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            part += u'"' + o->objectName() + u'"';
        parts << part;
    }
    return parts.join(QStringLiteral(" in "));
}

// The widget a press at `global` reaches. The offscreen screen is smaller than the main window,
// so where `QApplication::widgetAt` finds no screen the windows are asked in the order a window
// manager stacks them: an open popup, other windows over the main one, then the main window.
inline QWidget* journeyWidgetAt(const QPoint& global) {
    if (QWidget* under = QApplication::widgetAt(global))
        return under;
    QList<QWidget*> windows;
    if (QWidget* popup = QApplication::activePopupWidget())
        windows << popup;
    QList<QWidget*> rest = JourneyTest::visibleWindows();
    // The main window (the one without a parent that holds the others' owner) goes last: windows
    // with a transient parent or of a popup, tool or tooltip kind stack over it.
    std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
        const auto over = [](const QWidget* w) {
            return w->parentWidget() != nullptr || (w->windowFlags() & (Qt::Popup | Qt::Tool | Qt::ToolTip)) != 0;
        };
        return over(a) && !over(b);
    });
    windows << rest;
    for (QWidget* window : windows) {
        if (!window->isVisible() || !window->geometry().contains(global) ||
            window->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        QWidget* child = window->childAt(window->mapFromGlobal(global));
        return child ? child : window;
    }
    return nullptr;
}

// Events the harness delivers straight from the journey (outside any event loop) may make a
// widget `deleteLater` itself; Qt runs such a deletion only once control is back at the level
// that asked for it, which the journeys' waits (an event loop one level in) never are. A window
// that has dropped a card would keep showing it to every later wait: the deletions asked for
// while the harness delivered are run before the journey looks again.
inline void journeyRunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Mouse events go to the window at a point: what a press there reaches is the widget under it.
enum class JourneyMouse { Click, DoubleClick, Press, Move, Release };

// Where `target` stands on the screen: its place and size, in global coordinates.
inline QRect journeyGlobalRect(const QWidget* target) {
    return {target->mapToGlobal(QPoint(0, 0)), target->size()};
}

// Whether an animation of `target`'s window moves `target` or a holder of it (a dialog or card
// sliding in).
inline bool journeyMovedByAnimation(const QWidget* target) {
    for (const QPropertyAnimation* animation : target->window()->findChildren<QPropertyAnimation*>()) {
        const auto* moved = qobject_cast<const QWidget*>(animation->targetObject());
        if (animation->state() == QAbstractAnimation::Running && moved &&
            (moved == target || moved->isAncestorOf(target)))
            return true;
    }
    return false;
}

// A widget lying over a target as a failure names it: a toast by what it says too.
inline std::string journeyDescribeCover(const QWidget* under) {
    std::string out = journeyDescribe(under).toStdString();
    for (const QWidget* up = under; up; up = up->parentWidget())
        if (const auto* toast = qobject_cast<const ModernToastCard*>(up))
            return out + " (a toast: \"" +
                   QString(toast->options().title + u' ' + toast->options().message).toStdString() + "\")";
    return out;
}

// The longest a press waits for what lies over its target to go. What lies there a while by
// itself and then goes is waited for past its whole life: a toast shows for 4 s, an order's
// result card for 2 s (4 s when refused), a list or a calendar fades out. The wait ends as soon
// as the point is free; only a press that stays covered waits it out, and then fails.
constexpr std::chrono::milliseconds kPassingCoverLimit = 10s;

// Waits, as a person's eye does before the hand presses, until `target` stands still at `at`
// with nothing over it there. Standing still is judged after the window has done the work it
// has queued: a layout it asked for, a dialog placing itself once its content grew, a card
// that moves on the next turn of the loop. A target that was seen moving (by an animation or
// between two looks) must stand for a moment more. What passes over the point (a list or a
// toast fading out) is waited for; what stays there fails the press, naming it. A target hidden
// meanwhile is waited for too (a panel shown again); one that stays hidden fails as gone from the
// screen, not as covered by what shows in its place (a row of tabs made anew, a page replaced):
// that is a new widget, for the journey to look at again.
inline ::testing::AssertionResult journeyWaitUntilStanding(QWidget* target, const QPoint& at) {
    QWidget* top = target->window();
    QPointer<QWidget> alive = target;
    QWidget* under = nullptr;
    std::optional<QRect> last;
    bool moved = false;
    QElapsedTimer still;
    still.start();
    waitUntil(
        [&] {
            if (!alive)
                return true;
            const QRect before = journeyGlobalRect(alive);
            for (int turn = 0; turn < 3 && alive; ++turn)
                QCoreApplication::processEvents();
            if (!alive)
                return true;
            const QRect now = journeyGlobalRect(alive);
            if (now != before || (last && *last != now) || journeyMovedByAnimation(alive)) {
                moved = true;
                still.restart();
            }
            last = now;
            under = journeyWidgetAt(alive->mapToGlobal(at));
            return now == before && (!moved || still.elapsed() >= 20) && (under == alive || alive->isAncestorOf(under));
        },
        kPassingCoverLimit);
    if (!alive)
        return ::testing::AssertionFailure() << "the target went before it was clicked";
    if (!alive->isVisible())
        return ::testing::AssertionFailure()
               << journeyDescribe(target).toStdString() << " left the screen before it was clicked";
    if (!under) {
        const QPoint inTop = top->mapFromGlobal(target->mapToGlobal(at));
        // The outermost holder that reaches past the window: what a person cannot scroll to.
        const QWidget* past = nullptr;
        for (const QWidget* up = target; up && up != top; up = up->parentWidget()) {
            const QRect inWindow(up->mapTo(top, QPoint(0, 0)), up->size());
            if (!top->rect().contains(inWindow))
                past = up;
        }
        return ::testing::AssertionFailure()
               << journeyDescribe(target).toStdString() << " at (" << at.x() << ", " << at.y()
               << ") lies outside its window: (" << inTop.x() << ", " << inTop.y() << ") of a window of "
               << top->width() << " x " << top->height() << "; "
               << (past ? journeyDescribe(past).toStdString() + " reaches past the window"
                        : std::string("nothing reaches past the window"));
    }
    if (under != target && !target->isAncestorOf(under))
        return ::testing::AssertionFailure()
               << journeyDescribeCover(under) << " lies over " << journeyDescribe(target).toStdString() << " at ("
               << at.x() << ", " << at.y() << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult journeyMouse(QWidget* target, const QPoint& at, JourneyMouse kind,
                                               Qt::MouseButton button = Qt::LeftButton,
                                               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!target)
        return ::testing::AssertionFailure() << "nothing to click";
    if (!target->isVisible())
        return ::testing::AssertionFailure() << journeyDescribe(target).toStdString() << " is not on screen";
    QWidget* top = target->window();
    QPointer<QWindow> window = top->windowHandle();
    if (!window)
        return ::testing::AssertionFailure() << "no window holds " << journeyDescribe(target).toStdString();
    const auto inWindow = [&] { return window->mapFromGlobal(target->mapToGlobal(at)); };
    if (kind == JourneyMouse::Move || kind == JourneyMouse::Release) {
        if (kind == JourneyMouse::Move)
            QTest::mouseMove(window, inWindow());
        else
            QTest::mouseRelease(window, button, modifiers, inWindow());
        journeyRunDeferredDeletes();
        return ::testing::AssertionSuccess();
    }
    // A press on a window that is not the active one makes it active, as the desktop's window
    // manager does (the offscreen screen has none): after a separate window such as the file
    // dialog has closed, the next click brings the keyboard back to the window clicked.
    if (!QApplication::activePopupWidget() && top->windowType() != Qt::Popup && !top->isActiveWindow() &&
        !QApplication::modalWindow()) {
        QApplication::setActiveWindow(top);
        QCoreApplication::processEvents();
    }
    // The hand moves to the point first; the events of that move (an entered button growing, a
    // layout the window had queued) may move the target, and then the press waits for it to
    // stand again and goes where it stands then, not where it stood before.
    QPointer<QWidget> alive = target;
    for (int reach = 0;; ++reach) {
        if (auto standing = journeyWaitUntilStanding(target, at); !standing)
            return standing;
        const QPoint global = target->mapToGlobal(at);
        QTest::mouseMove(window, window->mapFromGlobal(global));
        if (!alive || !window)
            return ::testing::AssertionFailure() << "the target went before it was clicked";
        QWidget* under = journeyWidgetAt(global);
        if (target->mapToGlobal(at) == global && (under == target || target->isAncestorOf(under)))
            break;
        if (reach == 5)
            return ::testing::AssertionFailure()
                   << journeyDescribe(target).toStdString() << " kept moving away from the pointer";
    }
    switch (kind) {
    case JourneyMouse::Click:
        QTest::mouseClick(window, button, modifiers, inWindow());
        break;
    case JourneyMouse::DoubleClick:
        QTest::mouseDClick(window, button, modifiers, inWindow());
        break;
    default:
        QTest::mousePress(window, button, modifiers, inWindow());
        break;
    }
    journeyRunDeferredDeletes();
    return ::testing::AssertionSuccess();
}

} // namespace brakenvale::test
