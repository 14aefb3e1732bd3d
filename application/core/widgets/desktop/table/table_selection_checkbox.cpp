/*
 * Draws a two-state tick box, as a widget that animates its changes and through static functions
 * for cells and headers that paint their own. Each route ends in one drawing routine, which takes
 * a progress from 0 to 1 and three inks; the public paint functions clamp the progress and choose
 * the inks from a palette. In the widget, a state change starts an animation that moves the
 * progress and asks for a repaint, so the painting reads the progress and not the checked flag.
 */
#include "core/widgets/desktop/table/table_selection_checkbox.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace {

constexpr double kRadius = 5;
constexpr double kBorder = 1.4;
constexpr double kMarkSize = 13;

QColor blend(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace

// The progress starts at its end value, so a box built checked shows its tick at once, without
// animation.
TableSelectionCheckbox::TableSelectionCheckbox(bool checked, QWidget* parent)
    : QWidget(parent), m_checked(checked), m_progress(checked ? 1 : 0),
      m_theme(new ThemeFollower(this, [this] { update(); })) {
    setObjectName(QStringLiteral("tableSelectionCheckbox"));
    setFixedSize(sizeHint());
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

void TableSelectionCheckbox::setChecked(bool checked) {
    // Setting the state it already has returns early, so an animation on its way there is not
    // restarted.
    if (checked == m_checked)
        return;
    m_checked = checked;
    m_animation.stop();
    // Starts from the progress now shown, so a change halfway does not jump: unticked at 0.4, the
    // box runs from 0.4 to 0, still over the full 140 ms.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(checked ? 1.0 : 0.0);
    m_animation.start();
}

QSize TableSelectionCheckbox::sizeHint() const {
    return QSize(int(kSize), int(kSize));
}

void TableSelectionCheckbox::paint(QPainter& p, const QRectF& area, double progress, bool dark) {
    paint(p, area, progress, ThemePalette(dark));
}

namespace {

// The box in given inks: `outline` while empty, `fill` once checked, `markInk` the tick.
void paintBox(QPainter& p, const QRectF& area, double t, const QColor& outline, const QColor& fill,
              const QColor& markInk) {
    // The box keeps its size of 18 whatever the area: in a cell 56 wide starting at 0 it spans 19
    // to 37.
    const QRectF box(area.center().x() - TableSelectionCheckbox::kSize / 2,
                     area.center().y() - TableSelectionCheckbox::kSize / 2, TableSelectionCheckbox::kSize,
                     TableSelectionCheckbox::kSize);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(blend(outline, fill, t), kBorder));
    p.setBrush(withOpacity(fill, fill.alphaF() * t));
    // A pen draws half its width either side of the path; moving the path in by 0.7 keeps the
    // outline of 1.4 inside the box.
    const QRectF inner = box.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    p.drawRoundedRect(inner, kRadius, kRadius);
    // At 0 the tick is skipped; above that it fades in at full size.
    if (t > 0) {
        const QRectF mark(box.center().x() - kMarkSize / 2, box.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
        QPainterPath path;
        path.moveTo(mark.left() + 0.18 * kMarkSize, mark.top() + 0.53 * kMarkSize);
        path.lineTo(mark.left() + 0.41 * kMarkSize, mark.top() + 0.75 * kMarkSize);
        path.lineTo(mark.left() + 0.84 * kMarkSize, mark.top() + 0.28 * kMarkSize);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(markInk, t), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    p.restore();
}

} // namespace

void TableSelectionCheckbox::paint(QPainter& p, const QRectF& area, double progress, const ThemePalette& palette) {
    const QColor accent = palette.color(ColorRole::accent);
    // The empty box's outline reads on a row and on the selected fill (the divider's tone would not).
    paintBox(p, area, std::clamp(progress, 0.0, 1.0), palette.color(ColorRole::mutedText), accent,
             palette.color(ColorRole::onAccent));
}

void TableSelectionCheckbox::paintOnHeader(QPainter& p, const QRectF& area, double progress, bool dark) {
    const ThemePalette palette(dark);
    // Outline and fill share this ink, so the border keeps its colour throughout and only the
    // filling and the tick change.
    const QColor ink = palette.color(ColorRole::onAccent);
    // The tick in the band's own deeper tone: the plain accent is too near the white fill in dark.
    paintBox(p, area, std::clamp(progress, 0.0, 1.0), ink, ink, palette.color(ColorRole::headerGradientEnd));
}

void TableSelectionCheckbox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), m_progress, m_theme->palette());
}

} // namespace brakenvale
