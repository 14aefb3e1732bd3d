#include "core/widgets/desktop/common/app_radio_button.h"

#include "core/widgets/desktop/common/widget_tokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kRing = 20;
constexpr double kRadioGap = 8;
TextStyle labelStyle(const QColor& color) { return wt::openSans({.color = color, .fontSize = 13, .fontWeight = 500}); }
} // namespace

AppRadioButton::AppRadioButton(QVariant value, QVariant groupValue, QString label, Options options, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_groupValue(std::move(groupValue)), m_label(std::move(label)),
      m_options(options) {
    setObjectName(QStringLiteral("AppRadioButton-%1").arg(m_value.toString()));
    setAccessibleName(m_label);
    setCursor(Qt::PointingHandCursor);
}

void AppRadioButton::setGroupValue(QVariant groupValue) {
    m_groupValue = std::move(groupValue);
    update();
}

QSize AppRadioButton::sizeHint() const {
    const QFontMetricsF fm(labelStyle(wt::black()).font);
    return {qCeil(kRing + kRadioGap + fm.horizontalAdvance(m_label)) + 1, qCeil(std::max(kRing, fm.height()))};
}

void AppRadioButton::paintRing(QPainter& p, const QRectF& ring, bool selected, const QColor& ringColor,
                               const QColor& dotColor) {
    p.setPen(QPen(ringColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring.adjusted(1, 1, -1, -1));
    if (!selected)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor);
    const QSizeF dot = ring.size() / 2;
    p.drawEllipse(QRectF(ring.center() - QPointF(dot.width() / 2, dot.height() / 2), dot));
}

void AppRadioButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT chosen(m_value);
}

void AppRadioButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor active = m_options.activeColor.value_or(wt::navy());
    const bool selected = isSelected();
    const QRectF ring(0, (height() - kRing) / 2, kRing, kRing);
    paintRing(p, ring, selected, selected ? active : wt::inactiveGrey(), active);
    const auto style = labelStyle(selected ? active : m_options.inactiveColor.value_or(wt::inactiveGrey()));
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(kRing + kRadioGap, 0, width() - kRing - kRadioGap, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace brakenvale
