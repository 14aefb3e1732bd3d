#include "core/widgets/desktop/common/popup_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brakenvale {

PopupPanel::PopupPanel(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QVBoxLayout(this);
    const int margin = kInset + m_look.padding;
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PopupPanel::setContent(QWidget* content) {
    // The old content may be running the click that asked for this rebuild: detach it now,
    // delete it once that click has returned.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = content;
    content->setFixedWidth(m_look.width - 2 * m_look.padding);
    m_layout->addWidget(content);
    adjustSize();
}

// Presses inside the box stay with the popup: they neither reach the page nor close it.
void PopupPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PopupPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    paintShadow(p, box, m_look.radius, m_look.shadow);
    p.setPen(m_look.border ? QPen(*m_look.border, 1) : Qt::NoPen);
    p.setBrush(m_look.fill);
    p.drawRoundedRect(m_look.border ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, m_look.radius, m_look.radius);
}

} // namespace brakenvale
