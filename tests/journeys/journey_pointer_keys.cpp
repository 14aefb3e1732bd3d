// The journey harness's pointer and keyboard: clicks, drags and wheel turns where a person would make
// them, on what stands uncovered there, and typing, keys and buttons.
#include "tests/journeys/journey_harness.h"

#include "tests/journeys/journey_harness_support.h"

namespace brakenvale::test {

namespace {

QLineEdit* journeyLineEditOf(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    return field ? field->findChild<QLineEdit*>() : nullptr;
}

// Whether a scroll bar is still moving: its value changes between two turns of the loop.
bool journeyScrollGliding(QScrollBar* bar) {
    const int before = bar->value();
    JourneyTest::settle();
    return bar->value() != before;
}

// The scroll areas that hold `widget`, nearest first.
QList<QAbstractScrollArea*> journeyScrollAreasOf(QWidget* widget) {
    QList<QAbstractScrollArea*> areas;
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(widget))
            areas << area;
    return areas;
}

// A point of `viewport` where the wheel reaches `scroller` itself, not a scroll area inside it
// (a table on a scrolled page takes the wheel over its rows): the centre when nothing nested
// lies there, else the first such point of a grid over the viewport.
QPoint journeyWheelPoint(QAbstractScrollArea* scroller, QWidget* viewport) {
    const auto reaches = [&](const QPoint& at) {
        QWidget* under = journeyWidgetAt(viewport->mapToGlobal(at));
        if (under != viewport && !viewport->isAncestorOf(under))
            return false;
        for (QWidget* up = under; up && up != viewport; up = up->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(up) && up != scroller)
                return false;
        return true;
    };
    const QRect area = viewport->rect();
    if (reaches(area.center()))
        return area.center();
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) {
            const QPoint at(area.left() + area.width() * x / 8, area.top() + area.height() * y / 8);
            if (reaches(at))
                return at;
        }
    return area.center();
}

} // namespace

void JourneyTest::click(QWidget* widget) {
    if (!widget) {
        ADD_FAILURE() << "nothing to click";
        return;
    }
    if (auto clicked = clickAt(widget, widget->rect().center()); !clicked)
        ADD_FAILURE() << clicked.message();
}

bool JourneyTest::wheelIntoView(QWidget* widget, const QRect& area) {
    QPointer<QWidget> target = widget;
    QList<QPointer<QAbstractScrollArea>> scrollers;
    for (QAbstractScrollArea* scroller : journeyScrollAreasOf(widget))
        scrollers << scroller;
    for (const QPointer<QAbstractScrollArea>& scroller : scrollers) {
        if (!scroller)
            continue;
        QPointer<QWidget> viewport = scroller->viewport();
        for (int turn = 0; turn < 400; ++turn) {
            if (!target || !viewport || !scroller || !viewport->isAncestorOf(target))
                return false;
            const QRect inView(target->mapTo(viewport, area.topLeft()), area.size());
            const QRect shown = viewport->rect();
            const int below = inView.bottom() - shown.bottom();
            const int above = shown.top() - inView.top();
            const int right = inView.right() - shown.right();
            const int left = shown.left() - inView.left();
            const bool vertical = (below > 0 && above <= 0) || (above > 0 && below <= 0);
            const bool sideways = !vertical && ((right > 0 && left <= 0) || (left > 0 && right <= 0));
            if (!vertical && !sideways)
                break;
            QScrollBar* bar = vertical ? scroller->verticalScrollBar() : scroller->horizontalScrollBar();
            const int before = bar->value();
            const int distance = vertical ? (below > 0 ? below : -above) : (right > 0 ? right : -left);
            // One notch first; then as many as the distance takes at the step the first showed.
            const int step = std::max(1, bar->singleStep() * QApplication::wheelScrollLines());
            const int notches = std::clamp(distance / step + (distance > 0 ? 1 : -1), -40, 40);
            wheelOver(viewport, journeyWheelPoint(scroller, viewport), turn == 0 ? (distance > 0 ? -1 : 1) : -notches,
                      sideways);
            // A scroll that glides moves the bar over a few frames; a busy machine may serve the
            // first of them late: the wait is for the bar to move, for as long as that takes.
            if (!waitUntil([&] { return !bar || bar->value() != before; }, 5s))
                return false;
            waitUntil([&] { return !bar || !journeyScrollGliding(bar); }, 1s);
        }
    }
    return true;
}

::testing::AssertionResult JourneyTest::clickAt(QWidget* target, const QPoint& at, Qt::MouseButton button,
                                                Qt::KeyboardModifiers modifiers, bool doubleClick) {
    if (!target)
        return ::testing::AssertionFailure() << "nothing to click";
    QPointer<QWidget> alive = target;
    wheelIntoView(target, QRect(at, QSize(1, 1)));
    if (!alive)
        return ::testing::AssertionFailure() << "the target went while scrolling to it";
    auto result =
        journeyMouse(target, at, doubleClick ? JourneyMouse::DoubleClick : JourneyMouse::Click, button, modifiers);
    settle();
    return result;
}

::testing::AssertionResult JourneyTest::dragWithin(QWidget* target, const QPoint& from, const QPoint& to) {
    if (auto pressed = journeyMouse(target, from, JourneyMouse::Press); !pressed)
        return pressed;
    QPointer<QWidget> alive = target;
    // A few steps on the way, as a hand moves: past the start distance first.
    const QPoint way = to - from;
    for (int step = 1; step <= 4 && alive; ++step) {
        journeyMouse(target, from + way * step / 4, JourneyMouse::Move);
        settle();
    }
    if (!alive)
        return ::testing::AssertionFailure() << "the dragged widget went";
    journeyMouse(target, to, JourneyMouse::Release);
    settle();
    return ::testing::AssertionSuccess();
}

void JourneyTest::wheelOver(QWidget* target, const QPoint& at, int notches, bool sideways) {
    if (!target || !target->window()->windowHandle())
        return;
    const QPoint global = target->mapToGlobal(at);
    const QPoint angle = sideways ? QPoint(120 * notches, 0) : QPoint(0, 120 * notches);
    // As the window does with a wheel's event: the widget under the pointer has it first, and
    // each holder in turn while none has taken it.
    QPointer<QWidget> under = journeyWidgetAt(global);
    if (!under || under->window() != target->window())
        return;
    while (under) {
        QWheelEvent wheel(under->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(under, &wheel);
        if (!under || wheel.isAccepted() || under->isWindow() || under->testAttribute(Qt::WA_NoMousePropagation))
            break;
        under = under->parentWidget();
    }
    settle();
}

QWindow* JourneyTest::keyWindow() {
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->windowHandle())
        return popup->windowHandle();
    if (QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    if (QWidget* active = QApplication::activeWindow(); active && active->windowHandle())
        return active->windowHandle();
    return nullptr;
}

void JourneyTest::typeKeys(const QString& text) {
    for (const QChar ch : text) {
        QWindow* window = keyWindow();
        if (!window) {
            ADD_FAILURE() << "no window takes the keyboard";
            return;
        }
        const char latin = ch.toLatin1();
        const Qt::Key key = latin && ch.unicode() < 0x80 ? Qt::Key(QTest::asciiToKey(latin)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
        journeyRunDeferredDeletes();
    }
}

QString JourneyTest::focusName() {
    return journeyDescribe(QApplication::focusWidget());
}

::testing::AssertionResult JourneyTest::pressWithEnter(const QString& text, QWidget* scope) {
    QWidget* target = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : journeyVisibleWidgets(scope)) {
                if (w->isEnabled() && qobject_cast<QAbstractButton*>(w) && journeyWidgetTexts(w).contains(text))
                    return (target = w) != nullptr;
            }
            return false;
        },
        10s);
    if (!target)
        return ::testing::AssertionFailure() << "no enabled button \"" << text.toStdString() << "\"";
    QPointer<QWidget> button = target;
    // Round the focus chain each way at most once (a dialog keeps its Tab inside it).
    for (const bool back : {false, true}) {
        for (int i = 0; i < 80 && button && QApplication::focusWidget() != button; ++i)
            pressKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        if (!button || QApplication::focusWidget() == button)
            break;
    }
    if (!button)
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" went while Tab looked for it";
    if (QApplication::focusWidget() != button)
        return ::testing::AssertionFailure()
               << "Tab never reaches \"" << text.toStdString() << "\" (focus on " << focusName().toStdString() << ")";
    pressKey(Qt::Key_Return);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::clickButton(const QString& text, QWidget* scope) {
    QWidget* target = nullptr;
    const auto find = [&] {
        waitUntil(
            [&] {
                for (QWidget* w : journeyVisibleWidgets(scope)) {
                    if (!w->isEnabled() || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w))
                        continue;
                    if (journeyWidgetTexts(w).contains(text))
                        return (target = w) != nullptr;
                }
                return false;
            },
            10s);
    };
    find();
    // A button made anew while the press waited (its row drawn again for new state) is looked
    // for again, as a person's eye finds the button where it shows now; a few times at most.
    for (int look = 0; target && look < 5; ++look) {
        QPointer<QWidget> alive = target;
        auto clicked = clickAt(target, target->rect().center());
        if (clicked) {
            settle();
            return ::testing::AssertionSuccess();
        }
        if (alive && alive->isVisible()) {
            ADD_FAILURE() << clicked.message();
            settle();
            return ::testing::AssertionSuccess();
        }
        target = nullptr;
        find();
    }
    if (!target) {
        QStringList shown;
        for (QWidget* w : journeyVisibleWidgets(scope))
            if (qobject_cast<QAbstractButton*>(w))
                shown << journeyWidgetTexts(w).join(u'/') + (w->isEnabled() ? QString() : QStringLiteral("(off)"));
        shown.removeAll(QString());
        return ::testing::AssertionFailure() << "no enabled button \"" << text.toStdString() << "\" among "
                                             << shown.join(u',').left(1500).toStdString();
    }
    return ::testing::AssertionFailure() << "the button \"" << text.toStdString()
                                         << "\" was made anew under every press";
}

::testing::AssertionResult JourneyTest::typeInto(QWidget* field, const QString& text) {
    QWidget* box = journeyLineEditOf(field);
    if (!box) {
        // A text box of several lines takes the text as typed, after its own.
        box = qobject_cast<QPlainTextEdit*>(field) || qobject_cast<QTextEdit*>(field) ? field : nullptr;
        if (!box && field) {
            if (auto* plain = field->findChild<QPlainTextEdit*>())
                box = plain;
            else if (auto* rich = field->findChild<QTextEdit*>())
                box = rich;
        }
        if (!box)
            return ::testing::AssertionFailure() << "no text field";
    }
    const bool oneLine = qobject_cast<QLineEdit*>(box) != nullptr;
    const auto focusedHere = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == box || box->isAncestorOf(focus));
    };
    // Focus comes from a click on the field, as a person gives it.
    if (!focusedHere()) {
        QWidget* clickOn = oneLine ? box : static_cast<QAbstractScrollArea*>(box)->viewport();
        if (auto clicked = clickAt(clickOn, clickOn->rect().center()); !clicked)
            return clicked;
        // A field drawn again under the click (its list read anew) is clicked once more, as a
        // person does when the caret does not show.
        if (!waitUntil(focusedHere, 300ms) && clickOn->isVisible()) {
            if (auto clicked = clickAt(clickOn, clickOn->rect().center()); !clicked)
                return clicked;
        }
        if (!focusedHere())
            return ::testing::AssertionFailure() << "a click on " << journeyDescribe(box).toStdString()
                                                 << " left the focus on " << focusName().toStdString();
    }
    QPointer<QWidget> alive = box;
    if (oneLine) {
        // Typed over the selected old text, as a person replaces a value: End, then Shift+Home (a
        // window's own Ctrl+A shortcut may take the select-all chord).
        pressKey(Qt::Key_End);
        pressKey(Qt::Key_Home, Qt::ShiftModifier);
        if (text.isEmpty())
            pressKey(Qt::Key_Backspace);
    } else {
        pressKey(Qt::Key_End, Qt::ControlModifier); // after the box's own text
    }
    for (const QChar ch : text) {
        if (!alive)
            return ::testing::AssertionFailure() << "the field went while typing \"" << text.toStdString() << "\"";
        if (!focusedHere())
            return ::testing::AssertionFailure()
                   << "the focus moved from " << journeyDescribe(box).toStdString() << " to "
                   << focusName().toStdString() << " while typing \"" << text.toStdString() << "\"";
        typeKeys(QString(ch));
    }
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::typeInto(const QString& objectName, const QString& text, QWidget* scope) {
    QWidget* field = waitForNamed(objectName, scope);
    if (!field)
        return ::testing::AssertionFailure() << "no field " << objectName.toStdString();
    return typeInto(field, text);
}

QString JourneyTest::fieldText(const QString& objectName, QWidget* scope) {
    const QLineEdit* edit = journeyLineEditOf(visibleNamed(objectName, scope));
    return edit ? edit->text() : QStringLiteral("<no field %1>").arg(objectName);
}

void JourneyTest::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* window = keyWindow();
    if (!window) {
        ADD_FAILURE() << "no window takes the keyboard";
        return;
    }
    QTest::keyClick(window, key, modifiers);
    settle();
}

} // namespace brakenvale::test
