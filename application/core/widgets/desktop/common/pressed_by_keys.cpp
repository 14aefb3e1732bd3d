#include "core/widgets/desktop/common/pressed_by_keys.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QByteArray>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace brakenvale {

// The ring, a child laid over the whole control that takes no pointer and no keyboard: it
// paints only while the control shows its focus ring.
class PressedByKeysRing final : public QWidget {
public:
    PressedByKeysRing(QWidget* control, double radius) : QWidget(control), m_control(control), m_radius(radius) {
        setObjectName(QStringLiteral("pressed_by_keys_ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
    }

    void setDark(std::optional<bool> dark) {
        m_dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!widget_tokens::showsFocusRing(m_control))
            return;
        QPainter p(this);
        widget_tokens::paintFocusRing(p, QRectF(rect()), m_radius,
                                      m_dark ? ThemePalette(*m_dark) : ThemePalette::of(m_control));
    }

private:
    QWidget* m_control;
    double m_radius;
    std::optional<bool> m_dark; // none: the theme of the control's window
};

namespace {

constexpr char kActsOnPressProperty[] = "bvActsOnPress";

bool isKeyPressOfAClick(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const int k = key.key();
    return modifiers == Qt::NoModifier && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter);
}

} // namespace

PressedByKeys::PressedByKeys(QWidget* control, std::function<void()> press, double radius)
    : QObject(control), m_control(control), m_press(std::move(press)), m_ring(new PressedByKeysRing(control, radius)) {
    control->setFocusPolicy(Qt::TabFocus);
    markActsOnPress(control);
    control->installEventFilter(this);
    m_ring->show();
    m_ring->raise();
}

void PressedByKeys::setRingTheme(bool dark) {
    m_ring->setDark(dark);
}

void PressedByKeys::markActsOnPress(QWidget* control) {
    if (control)
        control->setProperty(kActsOnPressProperty, true);
}

bool PressedByKeys::actsOnPress(const QWidget* widget) {
    // Looked for among the dynamic properties: property() first walks every declared property of
    // the widget's classes, and the start rules ask this of every stop of a page.
    return widget && widget->dynamicPropertyNames().contains(QByteArray(kActsOnPressProperty));
}

PressedByKeys* PressedByKeys::install(QWidget* control, std::function<void()> press, double radius) {
    return new PressedByKeys(control, std::move(press), radius);
}

bool PressedByKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_control)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isKeyPressOfAClick(*key))
            break;
        key->accept();
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && m_control->isEnabled() && m_press) {
            // Copied before the call: the press may rebuild the control's owner and the control.
            const std::function<void()> press = m_press;
            press();
        }
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_ring->raise();
        m_ring->update();
        break;
    case QEvent::Resize:
        m_ring->setGeometry(m_control->rect());
        break;
    case QEvent::ChildAdded:
        m_ring->raise();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brakenvale
