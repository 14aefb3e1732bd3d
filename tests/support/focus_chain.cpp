/*
 * Moves the keyboard focus with simulated Tab keys and compares pictures of a widget with and
 * without it. Pending events are processed after each move, so that focus and painting have caught
 * up before anything is read. The names recorded while walking the tab order can be passed on to
 * find the stops that show no ring.
 */
#include "tests/support/focus_chain.h"

#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMetaObject>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace brakenvale::test {

// Falls back from object name to accessible name to class and text, as in "QPushButton(Save)"; "-"
// stands for no focus.
QString focusName(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("-");
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->placeholderText();
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('(') + text + QLatin1Char(')');
}

namespace {

// Several passes, because handling one event may post another.
void settleFocusChain() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Gives `steps` + 1 names, the starting widget's first, or none when `first` is null.
QStringList tabChain(QWidget* first, int steps, bool backwards) {
    QStringList names;
    if (!first)
        return names;
    QApplication::setActiveWindow(first->window());
    first->setFocus(Qt::TabFocusReason);
    settleFocusChain();
    names << focusName(QApplication::focusWidget());
    for (int i = 0; i < steps; ++i) {
        // With no widget in focus the key goes to the window, so the walk can continue.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : first->window();
        QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        settleFocusChain();
        names << focusName(QApplication::focusWidget());
    }
    return names;
}

bool drawsFocusRing(QWidget* widget, QWidget* elsewhere) {
    if (!widget || !elsewhere)
        return false;
    // Reached with Tab, as a person does, so that the control knows the keyboard brought it.
    elsewhere->setFocus(Qt::OtherFocusReason);
    settleFocusChain();
    // The bound ends the search when the widget is not in the tab order.
    for (int i = 0; i < 64 && !widget->hasFocus(); ++i) {
        QWidget* current = QApplication::focusWidget();
        if (!current)
            return false;
        QTest::keyClick(current, Qt::Key_Tab);
        settleFocusChain();
    }
    if (!widget->hasFocus())
        return false;
    // A text field's caret blinks; its ring is the frame, so the caret is kept out of the picture.
    auto* edit = qobject_cast<QLineEdit*>(widget);
    const int blink = QApplication::cursorFlashTime();
    if (edit)
        QApplication::setCursorFlashTime(0);
    const QImage focused = widget->grab().toImage();
    QTest::keyClick(widget, Qt::Key_Tab);
    settleFocusChain();
    const QImage unfocused = widget->grab().toImage();
    if (edit)
        QApplication::setCursorFlashTime(blink);
    // If Tab did not move the focus away, both pictures show the focused state and prove nothing.
    return !widget->hasFocus() && focused != unfocused;
}

// Returns 0 when the widget cannot be reached, and otherwise at least 1.
double focusRingContrast(QWidget* widget, QWidget* elsewhere) {
    if (!widget || !elsewhere)
        return 0;
    QApplication::setActiveWindow(widget->window());
    elsewhere->setFocus(Qt::OtherFocusReason);
    settleFocusChain();
    for (int i = 0; i < 64 && !widget->hasFocus(); ++i) {
        QWidget* current = QApplication::focusWidget();
        if (!current)
            return 0;
        QTest::keyClick(current, Qt::Key_Tab);
        settleFocusChain();
    }
    if (!widget->hasFocus())
        return 0;
    QWidget* window = widget->window();
    // The window is grabbed with a margin of 4 pixels, because a ring may be drawn outside the
    // widget's own edges.
    const QRect area = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-4, -4, 4, 4);
    const QImage focused = window->grab(area).toImage();
    elsewhere->setFocus(Qt::TabFocusReason);
    settleFocusChain();
    const QImage unfocused = window->grab(area).toImage();
    // Equal colours have a ratio of 1, so an unchanged picture gives 1. The single pixel that
    // changes most decides the result.
    double best = 1;
    for (int y = 0; y < std::min(focused.height(), unfocused.height()); ++y)
        for (int x = 0; x < std::min(focused.width(), unfocused.width()); ++x)
            best = std::max(best, contrastRatio(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))));
    return best;
}

// A name with no visible widget is reported as missing its ring too.
QStringList stopsWithoutRing(QWidget* root, const QStringList& names) {
    QStringList unique;
    for (const QString& name : names)
        if (!unique.contains(name))
            unique << name;
    // The shown widget of that name: a view rebuilt a moment ago may leave its old one behind.
    const auto lookUp = [root](const QString& name) -> QWidget* {
        for (QWidget* scope : {root, root->window()})
            for (QWidget* found : scope->findChildren<QWidget*>(name))
                if (found->isVisible())
                    return found;
        return nullptr;
    };
    QStringList missing;
    for (qsizetype i = 0; i < unique.size(); ++i) {
        QWidget* widget = lookUp(unique[i]);
        // The next stop serves as the place to come from, and the last wraps round to the first:
        // of three, index 2 uses index 0.
        QWidget* elsewhere = lookUp(unique[(i + 1) % unique.size()]);
        if (!drawsFocusRing(widget, elsewhere))
            missing << unique[i];
    }
    return missing;
}

} // namespace brakenvale::test
