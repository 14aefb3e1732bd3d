/*
 * Opens a panel under a field in the window's overlay, fades it in, and takes it away after a fade
 * out. An outside press arrives either through a click-catching layer or through an
 * application-wide event filter, and both lead to close(). That only starts the closing fade; the
 * entries are removed when it finishes, or by the destructor.
 */
#include "core/widgets/desktop/common/anchored_popup.h"

#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace brakenvale {

namespace {

// Swallows every press that reaches it and asks for the popup to close.
class ClickCatcher : public QWidget {
public:
    ClickCatcher(std::function<void()> onPress) : m_onPress(std::move(onPress)) {
        setObjectName(QStringLiteral("popup_click_catcher"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        m_onPress();
    }

private:
    std::function<void()> m_onPress;
};

} // namespace

AnchoredPopup::AnchoredPopup(QWidget* field, QWidget* panel, Options options)
    : QObject(field), m_window(field->window()), m_panel(panel) {
    OverlayHost* host = WindowContext::of(field)->overlay();
    if (options.absorbOutsideClicks) {
        m_catcher = new ClickCatcher([this] { close(); });
        host->insert(m_catcher, true);
    } else {
        qApp->installEventFilter(this);
    }
    // The inset is subtracted so that the visible box, not its transparent margin, lines up with
    // the field. With a field 36 high, gap 3 and inset 8, the panel starts at (-8, 31) from the
    // field and its box at (0, 39).
    const QPoint topLeft = field->mapTo(m_window, QPoint(0, field->height() + options.gap)) -
                          QPoint(options.inset, options.inset);
    panel->adjustSize();
    host->insert(panel);
    panel->move(topLeft);
    m_effect = new QGraphicsOpacityEffect(panel);
    m_effect->setOpacity(0);
    panel->setGraphicsEffect(m_effect);
    m_fade = new QPropertyAnimation(m_effect, "opacity", this);
    m_fade->setDuration(options.fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The opening fade finishes here too, and m_closing tells the two apart.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_closing)
            return;
        removeEntries();
        Q_EMIT closed();
    });
    m_fade->start();
}

AnchoredPopup::~AnchoredPopup() { removeEntries(); }

void AnchoredPopup::close() {
    if (m_closing)
        return;
    m_closing = true;
    m_fade->stop();
    // Starting from the current opacity avoids a jump: a popup closed at 0.4 while opening fades
    // from 0.4.
    m_fade->setStartValue(m_effect->opacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void AnchoredPopup::removeEntries() {
    // Removing a filter that was never installed does nothing, so both modes can share this path.
    qApp->removeEventFilter(this);
    if (!m_window)
        return;
    OverlayHost* host = WindowContext::of(m_window)->overlay();
    if (m_catcher)
        host->remove(m_catcher);
    if (m_panel)
        host->remove(m_panel);
}

bool AnchoredPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_panel && !m_closing) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == m_window) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // The test uses the position, not the receiver, so presses on the panel's children and
            // on its inset count as inside.
            if (!m_panel->rect().contains(m_panel->mapFromGlobal(global)))
                close();
        }
    }
    return false;
}

} // namespace brakenvale
