/*
 * Lays out, paints and hit-tests a row of numbered nodes, and turns a left press or Space/Enter on
 * a tappable node into `nodeTapped`. A tap does not move the current step here: whoever listens
 * must call `setNodes` or `setCurrentStep`. Slot widths and circle positions are computed afresh
 * from the titles and the widget's width at each use, so painting, mouse and keyboard share one
 * geometry. Tappability depends on both the nodes and the current index, so a change to either
 * must also renew the focus policy.
 */
#include "core/widgets/desktop/screens/wizard_stepper.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace {

constexpr double kStepperNode = 26;
constexpr double kStepperConnector = 28;
constexpr double kStepperTitleGap = 6;
constexpr double kStepperPadX = 16;
constexpr double kStepperPadY = 14;

QFont stepperTitleFont(bool current) {
    return widget_tokens::openSans({.fontSize = 11, .fontWeight = current ? 700 : 500}).font;
}

} // namespace

WizardStepper::WizardStepper(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wizard_stepper"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, Qt sends move events only while a button is held, and the hover cursor
    // would not follow the pointer.
    setMouseTracking(true);
    PressedByKeys::markActsOnPress(this);
}

void WizardStepper::setNodes(QList<WizardStepperNode> nodes, int current) {
    m_nodes = std::move(nodes);
    // Clamped against the new list, so `m_nodes` is assigned first. For an empty list `count() -
    // 1` is -1; the inner `max` keeps the upper bound at 0, as `std::clamp` needs low <= high.
    m_current = std::clamp(current, 0, std::max(0, count() - 1));
    updateFocusPolicy();
    updateGeometry();
    update();
}

// No `updateGeometry` is needed: slot widths do not depend on which node is current.
void WizardStepper::setCurrentStep(int current) {
    m_current = std::clamp(current, 0, std::max(0, count() - 1));
    updateFocusPolicy();
    update();
}

void WizardStepper::updateFocusPolicy() {
    setFocusPolicy(keyboardNode() >= 0 ? Qt::TabFocus : Qt::NoFocus);
}

int WizardStepper::keyboardNode() const {
    // `m_keyNode` may be -1 or left over from an earlier list; `isTappable` rejects both, so
    // `setNodes` need not reset it.
    if (isTappable(m_keyNode))
        return m_keyNode;
    for (int i = 0; i < count(); ++i)
        if (isTappable(i))
            return i;
    return -1;
}

QRectF WizardStepper::nodeSlot(int index) const {
    const QRectF circle = nodeRect(index);
    // Returns before `slotWidth`, which indexes `m_nodes` without a range check.
    if (circle.isEmpty())
        return {};
    const double slot = slotWidth(index);
    return {circle.center().x() - slot / 2, 2, slot, height() - 4.0};
}

void WizardStepper::keyPressEvent(QKeyEvent* event) {
    const int at = keyboardNode();
    // The keypad flag is dropped so that the numeric pad's Enter and arrows count as unmodified
    // keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (at < 0 || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        // Steps over nodes that may not be tapped and does not wrap. With node 2 current and its
        // neighbours tappable, Right from 1 lands on 3; with no tappable node further on, the
        // keyboard stays where it is.
        for (int i = at + step; i >= 0 && i < count(); i += step)
            if (isTappable(i)) {
                m_keyNode = i;
                update();
                break;
            }
        event->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Stored before the signal, since a listener may change the nodes at once. It also pins a
        // node that `keyboardNode` had only fallen back to.
        m_keyNode = at;
        // A held key taps once; its repeats are accepted but do nothing.
        if (!event->isAutoRepeat())
            Q_EMIT nodeTapped(at);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void WizardStepper::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void WizardStepper::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QString WizardStepper::title(int index) const {
    return index >= 0 && index < count() ? m_nodes[index].title : QString();
}

// The range test comes first, so the -1 of `nodeAt` or `keyboardNode` can be passed straight in.
bool WizardStepper::isTappable(int index) const {
    return index >= 0 && index < count() && index != m_current && m_nodes[index].tappable;
}

double WizardStepper::slotWidth(int index) const {
    // Measured in the bold font for every node, so the row does not shift when another title
    // becomes the bold one. The slot is at least 26 + 8 = 34 wide.
    const QFontMetricsF fm(stepperTitleFont(true));
    return std::max(kStepperNode + 8, fm.horizontalAdvance(m_nodes[index].title) + 8);
}

double WizardStepper::rowWidth() const {
    double width = 0;
    // A connector follows each node but the last: slots of 34, 50 and 40 give 124 + 2 * 28 = 180.
    for (int i = 0; i < count(); ++i)
        width += slotWidth(i) + (i + 1 < count() ? kStepperConnector : 0);
    return width;
}

double WizardStepper::rowLeft() const {
    // A row of 180 in a width of 400 starts at 110; in a width of 190 centring would give 5, so
    // the padding of 16 wins.
    return std::max(kStepperPadX, (width() - rowWidth()) / 2);
}

QRectF WizardStepper::nodeRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    double x = rowLeft();
    for (int i = 0; i < index; ++i)
        x += slotWidth(i) + kStepperConnector;
    const double slot = slotWidth(index);
    // The circle is centred in its slot. With the row starting at 110 and slots of 34 and 50, node
    // 1's slot starts at 110 + 34 + 28 = 172 and its circle at 184.
    return {x + (slot - kStepperNode) / 2, kStepperPadY, kStepperNode, kStepperNode};
}

QSize WizardStepper::sizeHint() const {
    const QFontMetricsF fm(stepperTitleFont(true));
    // 14 * 2 + 26 + 6 = 60 plus one title line, rounded up so the text is not cut.
    const int height = int(std::ceil(kStepperPadY * 2 + kStepperNode + kStepperTitleGap + fm.height()));
    if (count() == 0)
        return {0, 0};
    return {int(std::ceil(rowWidth() + kStepperPadX * 2)), height};
}

int WizardStepper::nodeAt(const QPointF& point) const {
    for (int i = 0; i < count(); ++i) {
        const QRectF circle = nodeRect(i);
        const double slot = slotWidth(i);
        // The full height of the slot counts, title included; the connectors between slots belong
        // to no node.
        const QRectF area(circle.center().x() - slot / 2, 0, slot, height());
        if (area.contains(point))
            return i;
    }
    return -1;
}

void WizardStepper::mousePressEvent(QMouseEvent* event) {
    const int index = nodeAt(event->position());
    if (event->button() == Qt::LeftButton && isTappable(index))
        Q_EMIT nodeTapped(index);
    QWidget::mousePressEvent(event);
}

void WizardStepper::mouseMoveEvent(QMouseEvent* event) {
    setCursor(isTappable(nodeAt(event->position())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void WizardStepper::paintEvent(QPaintEvent*) {
    if (count() == 0)
        return;
    const ThemePalette palette = ThemePalette::of(this);
    const QColor done = palette.role(VisualRole::accentDeep);
    const QColor line = palette.role(VisualRole::border);
    const QColor grey = palette.role(VisualRole::mutedText);
    const QColor band = palette.role(VisualRole::surface);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), band);
    for (int i = 0; i < count(); ++i) {
        const QRectF circle = nodeRect(i);
        if (i + 1 < count()) {
            const QRectF nextCircle = nodeRect(i + 1);
            // The connector runs from slot edge to slot edge, not circle to circle, and takes its
            // colour from the node on its left.
            const double from = circle.center().x() + slotWidth(i) / 2;
            const double to = nextCircle.center().x() - slotWidth(i + 1) / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(isDone(i) ? done : line);
            p.drawRect(QRectF(from, circle.center().y() - 1, to - from, 2));
        }
        const bool current = i == m_current;
        QColor fill = band;
        QColor border = line;
        QColor text = grey;
        if (isDone(i)) {
            fill = border = done;
            // The done step's title is text on the band: the accent deep enough to read there.
            text = palette.role(VisualRole::accentText);
        } else if (current) {
            fill = border = palette.role(VisualRole::accentFill);
            text = palette.role(VisualRole::accentText);
        }
        p.setPen(QPen(border, 1.5));
        p.setBrush(fill);
        // Inset by half the 1.5 pen, so the outline stays inside `nodeRect`.
        p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        const QColor onFill = palette.color(ColorRole::onAccent);
        if (isDone(i)) {
            QPainterPath check;
            const QPointF c = circle.center();
            check.moveTo(c + QPointF(-5, 0));
            check.lineTo(c + QPointF(-1.5, 3.5));
            check.lineTo(c + QPointF(5, -3.5));
            p.setPen(QPen(onFill, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
        } else {
            p.setPen(current ? onFill : grey);
            p.setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 700}).font);
            p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }
        p.setPen(text);
        p.setFont(stepperTitleFont(current));
        const double slot = slotWidth(i);
        const QRectF titleBox(circle.center().x() - slot / 2, circle.bottom() + kStepperTitleGap, slot,
                              height() - circle.bottom() - kStepperTitleGap);
        p.drawText(titleBox, int(Qt::AlignHCenter | Qt::AlignTop), m_nodes[i].title);
    }
    // Painted last, so that no circle or title covers the ring.
    if (const int at = keyboardNode(); at >= 0 && widget_tokens::showsFocusRing(this))
        widget_tokens::paintFocusRing(p, nodeSlot(at), 8, palette);
}

} // namespace brakenvale
