/*
 * Keeps the loading, hover and spinner state shared by buttons that draw themselves, and filters
 * their presses. The owner switches loading on and off; mouse presses pass the repeat guard and
 * then hitButton, while Enter is judged in keyPressEvent. Changes of state end in update(), so a
 * subclass reads them back when it paints.
 */
#include "core/widgets/desktop/common/action_button_base.h"

#include "core/widgets/desktop/common/enter_presses_buttons.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QTimerEvent>

namespace brakenvale {

ActionButtonBase::ActionButtonBase(ActionButtonBehaviour behaviour, QWidget* parent)
    : QAbstractButton(parent), m_behaviour(std::move(behaviour)) {
    answersEnterItself(this);
}

void ActionButtonBase::setLoading(bool loading) {
    // Repeating the current value neither starts a second timer nor calls loadingChanged; it only
    // repaints.
    if (loading != m_loading) {
        m_loading = loading;
        if (m_behaviour.disableWhileLoading) {
            setEnabled(!loading);
            setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
        }
        if (m_behaviour.spinWhileLoading && loading && m_spinTimer == 0)
            m_spinTimer = startTimer(50);
        if (!loading && m_spinTimer != 0) {
            killTimer(m_spinTimer);
            m_spinTimer = 0;
        }
        loadingChanged(loading);
    }
    update();
}

QString ActionButtonBase::displayText() const {
    return m_loading ? m_behaviour.loadingText : text();
}

// QAbstractButton asks this before it takes a mouse press, so returning false here means no click
// from the mouse.
bool ActionButtonBase::hitButton(const QPoint& pos) const {
    if (m_loading && m_behaviour.ignorePressesWhileLoading)
        return false;
    return acceptsPress() && QAbstractButton::hitButton(pos);
}

void ActionButtonBase::mousePressEvent(QMouseEvent* event) {
    if (!m_presses.isNewPress(*event)) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void ActionButtonBase::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double press: a press again, judged as one.
    mousePressEvent(event);
}

void ActionButtonBase::keyPressEvent(QKeyEvent* event) {
    // Enter presses a focused button as Space does; held down it presses once.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter never passes through hitButton, so the same conditions are checked again here.
        if (!event->isAutoRepeat() && isEnabled() && acceptsPress() &&
            !(m_loading && m_behaviour.ignorePressesWhileLoading))
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ActionButtonBase::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButtonBase::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButtonBase::timerEvent(QTimerEvent* event) {
    // Timers other than the spinner's belong to the base class and must reach it.
    if (event->timerId() != m_spinTimer || m_spinTimer == 0)
        return QAbstractButton::timerEvent(event);
    // The angle wraps from 330 to 0, so twelve ticks, about 600 ms, make one turn.
    m_spinnerAngle = (m_spinnerAngle + 30) % 360;
    update();
}

} // namespace brakenvale
