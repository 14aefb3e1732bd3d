/*
 * Draws the P&L formula as five labelled fields with four operators between them. New figures
 * become value texts, the texts set the widths of one layout, and that layout, passed through one
 * transform, serves both the painting and the rectangles given to callers. Nothing of the layout
 * is stored: it is measured again from the current figures at each call, so sizes, rectangles and
 * drawing agree. The size hints come from the same layout, which is why a change of texts has to
 * announce new geometry.
 */
#include "features/positions/presentation/net_position_pnl_formula_bar.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace brakenvale {
namespace {

constexpr double kFormulaLabelHeight = 18;
constexpr double kFormulaFieldHeight = 30;
// Label, a gap of 2 and field add up to 50, the height at full scale.
constexpr double kFormulaHeight = kFormulaLabelHeight + 2 + kFormulaFieldHeight;
constexpr double kFormulaMinBox = 84;
constexpr double kFormulaGap = 8;
constexpr double kFormulaResultGap = 12;
// The least the drawing is scaled down to fit its room: its 12-point labels stay readable, and
// the bar asks for the room this scale needs (the filters beside it scroll instead).
constexpr double kFormulaLeastScale = 0.85;

QFont formulaFont(double size, int weight) {
    return widget_tokens::openSans({.fontSize = size, .fontWeight = weight}).font;
}

// The result has a blank label. Operator i stands between fields i and i + 1, so the loops rely on
// there being one operator fewer than fields.
const std::array<const char*, 5> kFormulaLabels{"Realised P&L", "M2M", "Brokerage", "Interest", " "};
const std::array<const char*, 4> kFormulaOperators{"+", "-", "-", "="};

struct FormulaLayout {
    std::array<double, 5> boxLeft{};
    std::array<double, 5> boxWidth{};
    std::array<double, 4> operatorLeft{};
    std::array<double, 4> operatorWidth{};
    double width = 0;
};

FormulaLayout formulaLayoutOf(const QStringList& values) {
    // Values are measured at the result's weight of 600; the other four are drawn at 500. These
    // fonts must stay in step with paintEvent or texts may outgrow their fields.
    const QFontMetricsF value(formulaFont(13, 600));
    const QFontMetricsF label(formulaFont(12, 600));
    const QFontMetricsF op(formulaFont(18, 600));
    FormulaLayout l;
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            // The wider gap goes on both sides of the "=", setting the result apart.
            const double gap = i == 4 ? kFormulaResultGap : kFormulaGap;
            x += gap;
            l.operatorLeft[std::size_t(i - 1)] = x;
            l.operatorWidth[std::size_t(i - 1)] = op.horizontalAdvance(QString::fromLatin1(kFormulaOperators[i - 1]));
            x += l.operatorWidth[std::size_t(i - 1)] + gap;
        }
        // The widest need wins: a value 70 wide asks for 94, while one 50 wide asks for 74 and
        // gets the minimum of 84, if the label needs no more.
        const double w = std::max({kFormulaMinBox, value.horizontalAdvance(values[i]) + 24,
                                   label.horizontalAdvance(QString::fromLatin1(kFormulaLabels[std::size_t(i)])) + 4});
        l.boxLeft[std::size_t(i)] = x;
        // Rounded up so that each field takes a whole number of units; x advances by the same
        // rounded width to keep the next field clear.
        l.boxWidth[std::size_t(i)] = std::ceil(w);
        x += std::ceil(w);
    }
    l.width = std::ceil(x);
    return l;
}

} // namespace

NetPositionPnlFormulaBar::NetPositionPnlFormulaBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("netPositionPnlFormula"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Colours are looked up at each paint, so a repaint is all a theme change needs.
    new ThemeFollower(this, [this] { update(); });
}

void NetPositionPnlFormulaBar::setFigures(const NetPositionFormulaFigures& figures) {
    if (figures == m_figures)
        return;
    // Taken before the assignment because valueTexts reads m_figures.
    const QStringList before = valueTexts();
    m_figures = figures;
    const bool resized = valueTexts() != before;
    if (resized)
        updateGeometry();
    // Repainted even when the texts are equal, since a figure can change sign, and so colour,
    // within the same rounded text.
    update();
}

QStringList NetPositionPnlFormulaBar::valueTexts() const {
    // Rounded once, from the figure's decimal value, as every money text is (never "-0.00").
    const auto text = [](double v) { return realToFixed(v); };
    return {text(m_figures.realised), text(m_figures.m2m), text(m_figures.brokerage), text(m_figures.interest),
            text(m_figures.result())};
}

VisualState NetPositionPnlFormulaBar::valueState(int index) const {
    // The sign comes from the figure itself, not from its rounded text, and zero counts as
    // positive.
    const auto bySign = [](double v) { return v < 0 ? VisualState::negative : VisualState::positive; };
    switch (index) {
    case 0:
        return bySign(m_figures.realised);
    case 1:
        return bySign(m_figures.m2m);
    case 4:
        return bySign(m_figures.result());
    // Covers brokerage and interest, and any index outside 0 to 4.
    default:
        return VisualState::neutral;
    }
}

// The bar's drawing is the natural layout scaled down to the width (never below the least scale)
// and centred in the height.
QTransform NetPositionPnlFormulaBar::drawingTransform(double layoutWidth) const {
    // A layout of 600 in a width of 540 is scaled by 0.9; in 480 the ratio of 0.8 is raised to
    // 0.85. The test for a positive layout width keeps the division from meeting zero.
    const double scale =
        layoutWidth > 0 && width() < layoutWidth ? std::max(kFormulaLeastScale, double(width()) / layoutWidth) : 1;
    QTransform transform;
    // Translating before scaling keeps the offset in widget pixels. The drawing is held to the
    // right edge: 510 wide in a width of 480 it starts at -30, so the left end is cut and the
    // result stays in view.
    transform.translate(width() - layoutWidth * scale, (height() - kFormulaHeight * scale) / 2);
    transform.scale(scale, scale);
    return transform;
}

QRectF NetPositionPnlFormulaBar::fieldRect(int index) const {
    const FormulaLayout l = formulaLayoutOf(valueTexts());
    // An index out of range is held to the nearest field, so -1 gives the first and 9 the result.
    const auto i = std::size_t(std::clamp(index, 0, 4));
    return drawingTransform(l.width).mapRect(
        QRectF(l.boxLeft[i], kFormulaLabelHeight + 2, l.boxWidth[i], kFormulaFieldHeight));
}

QRectF NetPositionPnlFormulaBar::labelRect(int index) const {
    const FormulaLayout l = formulaLayoutOf(valueTexts());
    const auto i = std::size_t(std::clamp(index, 0, 4));
    return drawingTransform(l.width).mapRect(QRectF(l.boxLeft[i], 0, l.boxWidth[i], kFormulaLabelHeight));
}

QSize NetPositionPnlFormulaBar::sizeHint() const {
    return QSize(int(formulaLayoutOf(valueTexts()).width), int(kFormulaHeight));
}

QSize NetPositionPnlFormulaBar::minimumSizeHint() const {
    // Uses the same least scale as drawingTransform, so at this width the whole drawing just fits:
    // 600 becomes 510. The height is not reduced.
    return QSize(int(std::ceil(sizeHint().width() * kFormulaLeastScale)), int(kFormulaHeight));
}

void NetPositionPnlFormulaBar::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const QStringList values = valueTexts();
    const FormulaLayout l = formulaLayoutOf(values);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on all coordinates are those of the unscaled layout.
    p.setTransform(drawingTransform(l.width));
    const double fieldTop = kFormulaLabelHeight + 2;
    for (int i = 0; i < 4; ++i) {
        p.setFont(formulaFont(18, 600));
        p.setPen(palette.role(VisualRole::mutedText));
        // The box starts 6 above the fields, which lifts the operator a little over their middle.
        p.drawText(
            QRectF(l.operatorLeft[std::size_t(i)], fieldTop - 6, l.operatorWidth[std::size_t(i)], kFormulaFieldHeight),
            Qt::AlignCenter, QString::fromLatin1(kFormulaOperators[std::size_t(i)]));
    }
    for (int i = 0; i < 5; ++i) {
        // Half a unit in on every side, so a border 1 wide stays inside the box the layout gave.
        const QRectF field(l.boxLeft[std::size_t(i)] + 0.5, fieldTop + 0.5, l.boxWidth[std::size_t(i)] - 1,
                           kFormulaFieldHeight - 1);
        p.setFont(formulaFont(12, 600));
        p.setPen(palette.role(VisualRole::mutedText));
        p.drawText(QRectF(field.left(), 0, field.width(), kFormulaLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(kFormulaLabels[std::size_t(i)]));
        const VisualState state = valueState(i);
        QColor text;
        // The result field has no border and is filled by sign; its text takes the same colour on
        // either fill.
        if (i == 4) {
            p.setPen(Qt::NoPen);
            if (state == VisualState::negative) {
                p.setBrush(palette.role(VisualRole::negativeFill));
            } else {
                QLinearGradient fill(field.topLeft(), field.bottomRight());
                fill.setColorAt(0, palette.role(VisualRole::accentFill));
                fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
                p.setBrush(fill);
            }
            text = palette.color(ColorRole::onAccent);
            p.setFont(formulaFont(13, 600));
        } else {
            p.setPen(QPen(palette.role(VisualRole::border), 1));
            p.setBrush(palette.role(VisualRole::surfaceRaised));
            text = state == VisualState::neutral
                       ? palette.role(VisualRole::text)
                       : palette.role(state == VisualState::negative ? VisualRole::negative : VisualRole::accentText);
            p.setFont(formulaFont(13, 500));
        }
        p.drawRoundedRect(field, 8, 8);
        // The pen was last set for the field's outline, or to none for the result, so the text
        // needs its own.
        p.setPen(text);
        p.drawText(field, Qt::AlignCenter, values[i]);
    }
}

} // namespace brakenvale
