/*
 * Draws and handles one labelled radio button, and supplies the static painters that a radio group
 * can share. A click or Space only emits the value; the dot moves once the owner answers with
 * setGroupValue. For painting, paintEvent lays out ring and label, paintOption picks the colours
 * and paintRing draws the shapes. Measuring and painting use the same ring, gap and font size, so
 * the label fits the hinted width.
 */
#include "core/widgets/desktop/common/app_radio_button.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kRing = 20;
constexpr double kRadioGap = 8;
constexpr double kLabelSize = 13;
TextStyle labelStyle(const QColor& color) {
    return wt::openSans({.color = color, .fontSize = kLabelSize, .fontWeight = 500});
}
} // namespace

AppRadioButton::AppRadioButton(QVariant value, QVariant groupValue, QString label, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_groupValue(std::move(groupValue)), m_label(std::move(label)) {
    // Reads m_value because the parameter has been moved from. A value of 3 gives the name
    // AppRadioButton-3.
    setObjectName(QStringLiteral("AppRadioButton-%1").arg(m_value.toString()));
    setAccessibleName(m_label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void AppRadioButton::setGroupValue(QVariant groupValue) {
    m_groupValue = std::move(groupValue);
    update();
}

QSize AppRadioButton::sizeHint() const {
    // The colour has no effect on measuring; any would do here.
    const QFontMetricsF fm(labelStyle(wt::black()).font);
    // A label 60.2 wide gives 88.2, rounded up to 89, plus one spare pixel: 90.
    return {qCeil(kRing + kRadioGap + fm.horizontalAdvance(m_label)) + 1, qCeil(std::max(kRing, fm.height()))};
}

void AppRadioButton::paintRing(QPainter& p, const QRectF& ring, bool selected, const QColor& ringColor,
                               const QColor& dotColor) {
    p.setPen(QPen(ringColor, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 puts the outer edge exactly on
    // `ring`.
    p.drawEllipse(ring.adjusted(1, 1, -1, -1));
    if (!selected)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor);
    // A 20 x 20 ring gets a 10 x 10 dot, set 5 in from each side.
    const QSizeF dot = ring.size() / 2;
    p.drawEllipse(QRectF(ring.center() - QPointF(dot.width() / 2, dot.height() / 2), dot));
}

void AppRadioButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT chosen(m_value);
}

void AppRadioButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Holding Space reports the value once; the repeats are accepted but emit nothing.
    if (!event->isAutoRepeat())
        Q_EMIT chosen(m_value);
}

void AppRadioButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void AppRadioButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Positions come only from the arguments, so AppRadioGroup can draw several options on one
// painter. The painter's font, pen and brush are not restored afterwards.
void AppRadioButton::paintOption(QPainter& p, const ThemePalette& palette, const QRectF& ring, const QRectF& labelArea,
                                 bool selected, const QString& label, double fontSize) {
    const QColor accent = palette.role(VisualRole::accent);
    paintRing(p, ring, selected, selected ? accent : palette.role(VisualRole::muted), accent);
    const auto style = wt::openSans({.color = palette.role(selected ? VisualRole::accentText : VisualRole::text),
                                     .fontSize = fontSize,
                                     .fontWeight = 500});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(labelArea, Qt::AlignLeft | Qt::AlignVCenter, label);
}

void AppRadioButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the ring vertically when a layout makes the widget taller: at height 24 it starts at
    // y 2.
    const QRectF ring(0, (height() - kRing) / 2, kRing, kRing);
    const ThemePalette palette = ThemePalette::of(this);
    paintOption(p, palette, ring, QRectF(kRing + kRadioGap, 0, width() - kRing - kRadioGap, height()), isSelected(),
                m_label, kLabelSize);
    if (wt::showsFocusRing(this))
        wt::paintFocusRing(p, QRectF(rect()), 4, palette);
}

} // namespace brakenvale
