/*
 * Builds an indicator's title box and the icon buttons inside it, drawn with QPainter. The inputs
 * drive everything: setInputs passes them to the buttons, resizes the label to its size hint and
 * then places the buttons, while clicks leave as toggleHidden and swap signals. Width, button
 * positions and title are all measured with the same font, so they must change together. The theme
 * is kept as a bare pointer and read at each paint, so it must stay alive until setTheme replaces
 * it.
 */
#include "chart/entry/indicator_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brakenvale::chart {

namespace {

constexpr int kLabelPadding = 4;
constexpr int kLabelButton = 24; // 16 px icon, 4 px padding on each side
constexpr int kLabelGap = 8;

} // namespace

ChartIconButton::ChartIconButton(Icon icon, QColor color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kLabelButton, kLabelButton);
}

void ChartIconButton::setIcon(Icon icon) {
    m_icon = icon;
    update();
}

void ChartIconButton::setColor(QColor color) {
    m_color = std::move(color);
    update();
}

void ChartIconButton::paintEvent(QPaintEvent*) {
    // The strokes are kept as a picture until the icon, its colour, the press or the pixel ratio
    // changes: each label has three buttons and a chart frame repaints them all.
    const PictureKey key{m_icon, m_color.rgba(), isDown(), devicePixelRatioF()};
    if (!m_pictureKey || !(*m_pictureKey == key)) {
        // At a pixel ratio of 2 this is a 48 x 48 image; setting the ratio on it before the
        // painter opens lets paintIcon keep drawing in 24 x 24 units.
        m_picture = QImage(QSize(kLabelButton, kLabelButton) * key.ratio, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(key.ratio);
        // A new QImage has uninitialised pixels, so it must be cleared before the strokes go on.
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        paintIcon(picture, m_icon, m_color, key.down);
        m_pictureKey = key;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_picture);
}

// Changes the painter's pen, brush and render hint without restoring them. The pressed disc goes
// first so that the strokes lie on top of it.
void ChartIconButton::paintIcon(QPainter& p, Icon iconKind, const QColor& color, bool down) {
    p.setRenderHint(QPainter::Antialiasing);
    if (down) {
        p.setPen(Qt::NoPen);
        QColor ink = color;
        ink.setAlphaF(0.2);
        p.setBrush(ink);
        p.drawEllipse(QRect(0, 0, kLabelButton, kLabelButton));
    }
    const QRectF icon(4, 4, 16, 16);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // Drops the brush the pressed disc may have left, which would otherwise fill the eye.
    p.setBrush(Qt::NoBrush);
    switch (iconKind) {
    case Icon::visible:
    case Icon::hidden: {
        QPainterPath eye;
        eye.moveTo(icon.left() + 1, icon.center().y());
        // The control point is at y = 5 and both ends at y = 12, so the lid peaks at 8.5, just
        // clear of the pupil's top at 9.5.
        eye.quadTo(icon.center().x(), icon.top() + 1, icon.right() - 1, icon.center().y());
        eye.quadTo(icon.center().x(), icon.bottom() - 1, icon.left() + 1, icon.center().y());
        p.drawPath(eye);
        p.drawEllipse(icon.center(), 2.5, 2.5);
        if (iconKind == Icon::hidden)
            p.drawLine(QPointF(icon.left() + 2, icon.bottom() - 2), QPointF(icon.right() - 2, icon.top() + 2));
        break;
    }
    case Icon::up:
    case Icon::down: {
        // y grows downwards: for up, dir is -1, the shaft runs from y = 17 to a tip at 7, and the
        // two wings start at 11.
        const double dir = iconKind == Icon::up ? -1 : 1;
        const QPointF c = icon.center();
        p.drawLine(QPointF(c.x(), c.y() - 5 * dir), QPointF(c.x(), c.y() + 5 * dir));
        p.drawLine(QPointF(c.x() - 4, c.y() + 1 * dir), QPointF(c.x(), c.y() + 5 * dir));
        p.drawLine(QPointF(c.x() + 4, c.y() + 1 * dir), QPointF(c.x(), c.y() + 5 * dir));
        break;
    }
    }
}

IndicatorLabel::IndicatorLabel(const ChartTheme* theme, Inputs inputs, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_inputs(std::move(inputs)),
      m_visibility(new ChartIconButton(ChartIconButton::Icon::visible, theme->base01Color(), this)),
      m_up(new ChartIconButton(ChartIconButton::Icon::up, theme->base01Color(), this)),
      m_down(new ChartIconButton(ChartIconButton::Icon::down, theme->base01Color(), this)) {
    connect(m_visibility, &QAbstractButton::clicked, this, &IndicatorLabel::toggleHidden);
    connect(m_up, &QAbstractButton::clicked, this, [this] { Q_EMIT swap(-1); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { Q_EMIT swap(1); });
    // The argument is a copy of the member, so moving it back into the member is harmless.
    setInputs(m_inputs);
}

QFont IndicatorLabel::titleFont() const {
    QFont font(QStringLiteral("IBMPlexSans"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

// With a 50 px title and both arrows: 8 + 50 + 3 x 32 = 154 wide. The height is always 32.
QSize IndicatorLabel::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    int buttons = kLabelButton + kLabelGap;
    if (m_inputs.showMoveUpIcon)
        buttons += kLabelButton + kLabelGap;
    if (m_inputs.showMoveDownIcon)
        buttons += kLabelButton + kLabelGap;
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(m_inputs.title)));
    return QSize(kLabelPadding * 2 + text + buttons, kLabelPadding * 2 + kLabelButton);
}

void IndicatorLabel::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    m_visibility->setIcon(m_inputs.isHidden ? ChartIconButton::Icon::hidden : ChartIconButton::Icon::visible);
    // Visibility has to be settled before layoutButtons, which skips hidden arrows so that the
    // rest close up.
    m_up->setVisible(m_inputs.showMoveUpIcon);
    m_down->setVisible(m_inputs.showMoveDownIcon);
    resize(sizeHint());
    layoutButtons();
    update();
}

void IndicatorLabel::setTheme(const ChartTheme* theme) {
    m_theme = theme;
    for (ChartIconButton* button : {m_visibility, m_up, m_down})
        button->setColor(theme->base01Color());
    update();
}

void IndicatorLabel::layoutButtons() {
    const QFontMetricsF metrics(titleFont());
    int x = kLabelPadding + static_cast<int>(std::ceil(metrics.horizontalAdvance(m_inputs.title))) + kLabelGap;
    for (ChartIconButton* button : {m_visibility, m_up, m_down}) {
        // isHidden, unlike isVisible, doesn't depend on the label being shown. A new child widget
        // counts as hidden until it is shown, and the eye gets no setVisible call here, so it is
        // exempt from the test.
        if (button->isHidden() && button != m_visibility)
            continue;
        button->move(x, kLabelPadding);
        x += kLabelButton + kLabelGap;
    }
}

void IndicatorLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_theme->crosshairInformationBoxContainerGlassColor());
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setFont(titleFont());
    p.setPen(m_theme->base01Color());
    const QFontMetricsF metrics(titleFont());
    // drawText takes the baseline, not the top: with a height of 32, a font height of 16 and an
    // ascent of 12, it is 8 + 12 = 20.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    p.drawText(QPointF(kLabelPadding, baseline), m_inputs.title);
}

} // namespace brakenvale::chart
