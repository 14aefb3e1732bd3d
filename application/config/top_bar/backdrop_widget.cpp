#include "config/top_bar/backdrop_widget.h"

#include <QEvent>
#include <QList>
#include <QPainter>

namespace brakenvale {

namespace {

// What lies beneath `widget`, at its pixel ratio: from the window down to its parent, each
// ancestor draws itself in the widget's rectangle, none of its other children, as a repaint of
// that rectangle would before the widget.
QPixmap pictureBeneath(const QWidget& widget) {
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap picture(widget.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QList<QWidget*> chain;
    for (QWidget* w = widget.parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    for (QWidget* w : std::as_const(chain)) {
        const QWidget::RenderFlags flags =
            w->isWindow() || w->autoFillBackground() ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
        w->render(&painter, QPoint(0, 0), QRegion(QRect(widget.mapTo(w, QPoint(0, 0)), widget.size())), flags);
    }
    return picture;
}

} // namespace

void BackdropWidget::keepBackdrop() {
    if (!m_backdrop.isNull() && m_backdrop.devicePixelRatio() != devicePixelRatioF())
        dropBackdrop();
    if (!m_backdrop.isNull() || !isVisible() || size().isEmpty())
        return;
    m_backdrop = pictureBeneath(*this);
    backdropChanged();
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void BackdropWidget::dropBackdrop() {
    if (m_backdrop.isNull())
        return;
    m_backdrop = QPixmap();
    backdropChanged();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void BackdropWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    dropBackdrop(); // shown again, the rail may have been laid out anew
}

void BackdropWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ParentChange)
        dropBackdrop();
}

void BackdropWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    dropBackdrop();
}

void BackdropWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dropBackdrop();
}

} // namespace brakenvale
