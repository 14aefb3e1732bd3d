/*
 * Draws the dimmed block screen and fills its card from a threat state. The constructor builds the
 * fixed parts once and leaves the widget hidden; setState() then changes only the headline and the
 * list of message labels. Position, stacking, focus and visibility are left to the owner, which
 * sets the state before showing it.
 */
#include "core/security/vpn_gate_overlay.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace brakenvale {
namespace {

// Coordinates are fractions of the side, so the drawing scales: at 48 px the shield runs from y =
// 2.88 to its tip at y = 45.6.
QPixmap shieldIcon(int size, const QColor& color) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; without this the area around the shield could show
    // noise.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size;
    QPainterPath shield;
    shield.moveTo(w * 0.5, w * 0.06);
    shield.lineTo(w * 0.86, w * 0.2);
    shield.cubicTo(w * 0.86, w * 0.58, w * 0.7, w * 0.82, w * 0.5, w * 0.95);
    shield.cubicTo(w * 0.3, w * 0.82, w * 0.14, w * 0.58, w * 0.14, w * 0.2);
    shield.closeSubpath();
    painter.fillPath(shield, color);
    // An exclamation mark cut out of the shield.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The bar ends at 0.62 of the height and the dot starts at 0.68, which keeps a gap of 2.88 px
    // at size 48.
    painter.drawRoundedRect(QRectF(w * 0.46, w * 0.26, w * 0.08, w * 0.36), w * 0.04, w * 0.04);
    painter.drawEllipse(QPointF(w * 0.5, w * 0.73), w * 0.05, w * 0.05);
    return pixmap;
}

} // namespace

// m_headline takes m_card as its parent in the initialiser list, so m_card must stay declared
// before it. m_messages has no owner until addLayout() hands it to the card's layout.
VpnBlockOverlay::VpnBlockOverlay(QWidget* parent)
    : QWidget(parent), m_card(new QFrame(this)), m_headline(new QLabel(m_card)), m_messages(new QVBoxLayout) {
    setObjectName(QStringLiteral("vpnBlockOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);

    m_card->setObjectName(QStringLiteral("vpnBlockCard"));
    m_card->setMaximumWidth(maxCardWidth);
    // Without its own background the card would let the overlay's dimming show through behind the
    // text.
    m_card->setAutoFillBackground(true);
    m_card->setFrameShape(QFrame::StyledPanel);

    auto* icon = new QLabel(m_card);
    icon->setPixmap(shieldIcon(48, alertRed()));
    icon->setAlignment(Qt::AlignHCenter);

    QFont bold = m_headline->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_headline->setFont(bold);
    m_headline->setAlignment(Qt::AlignHCenter);
    m_headline->setWordWrap(true);

    auto* line = new QLabel(resolveLine(), m_card);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(icon);
    cardLayout->addWidget(m_headline);
    cardLayout->addWidget(line);
    cardLayout->addLayout(m_messages);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_card, 0);
    row->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    // An explicit hide() keeps the overlay from appearing together with its parent when that is
    // shown.
    hide();
}

void VpnBlockOverlay::setState(const DeviceSecurityState& state) {
    m_headline->setText(state.headline());
    const QStringList messages = state.messages();
    // Labels are reused between calls and only the difference is deleted or created. Deleting a
    // label also takes it out of the layout.
    while (m_messageLabels.size() > messages.size())
        delete m_messageLabels.takeLast();
    while (m_messageLabels.size() < messages.size()) {
        auto* label = new QLabel(m_card);
        label->setWordWrap(true);
        m_messages->addWidget(label);
        m_messageLabels.append(label);
    }
    // Both lists have the same length after the two loops, so the index fits both.
    for (qsizetype i = 0; i < messages.size(); ++i)
        m_messageLabels[i]->setText(QStringLiteral("• ") + messages[i]);
    update();
}

QString VpnBlockOverlay::headlineText() const { return m_headline->text(); }

// Lines come back as displayed, with the bullet that setState() puts in front.
QStringList VpnBlockOverlay::messageLines() const {
    QStringList out;
    for (const QLabel* label : m_messageLabels)
        out.append(label->text());
    return out;
}

void VpnBlockOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // 255 * 0.78 is 198.9, so the black is painted with alpha 199.
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * dimOpacity)));
}

// Nothing passes: no key (Escape included: there is no back action), no click, no scroll.
void VpnBlockOverlay::keyPressEvent(QKeyEvent* event) { event->accept(); }
void VpnBlockOverlay::keyReleaseEvent(QKeyEvent* event) { event->accept(); }
void VpnBlockOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void VpnBlockOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void VpnBlockOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void VpnBlockOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }
void VpnBlockOverlay::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

} // namespace brakenvale
