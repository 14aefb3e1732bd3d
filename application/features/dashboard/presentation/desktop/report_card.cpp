/*
 * Draws a dashboard report card and runs its behaviour: a painted header, a filter panel that
 * slides open, and a stacked area that swaps a loader for the chart. Data enters through
 * setInputs, which refills the dropdowns, hands the exchange names to the chips and picks the
 * page. Choices leave through callbacks, and a chip changes its look once new inputs name it as
 * selected. The slide, hover, mark and fade animations each supply a value that layout or painting
 * reads, and finishAnimations brings them to their ends together. The card's surface is painted
 * from a small cached picture where the pixel grid permits.
 */
#include "features/dashboard/presentation/desktop/report_card.h"

#include "core/themes/theme_palette.h"
#include "core/utils/json_readers.h"
#include "core/utils/user_roles.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/dashboard_motion.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brakenvale {

namespace {

// Used as the column's top margin, because the header is painted and not laid out. The icon tile
// ends at y 54 (4 + 14 + 36), which leaves 10 pixels above the first laid-out widget.
constexpr int kCardHeaderHeight = 64;
// A row of chips advances by height plus gap, 34 pixels, and the same gap separates neighbours
// within a row.
constexpr double kChipHeight = 28;
constexpr double kChipGap = 6;

// The 34 x 34 toggle at the header's right end: blue while the panel shows.
class CardFilterToggle final : public QAbstractButton {
public:
    explicit CardFilterToggle(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("report_card_filter_toggle"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(34, 34);
        setAttribute(Qt::WA_Hover);
    }
    // Sets the look and the tooltip without emitting clicked, so the card can bring the toggle in
    // line when its filters are opened from elsewhere.
    void setShown(bool shown) {
        m_shown = shown;
        setToolTip(shown ? QStringLiteral("Hide filters") : QStringLiteral("Show filters"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DashboardColors colors = DashboardColors::forTheme(ThemePalette::of(this));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel border on whole pixels: a 34-pixel side is
        // outlined from 0.5 to 33.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_shown) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, colors.accent);
            g.setColorAt(1, QColor(0x6E5BFF));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            QColor fill = colors.accent;
            // WA_Hover, set in the constructor, brings the repaint on enter and leave that makes
            // this hover tint appear and go.
            fill.setAlphaF(underMouse() ? 0.12 : 0.04);
            p.setPen(QPen(colors.cardBorder, 1));
            p.setBrush(fill);
        }
        p.drawRoundedRect(box, 10, 10);
        SvgIcon::paintGlyph(p, box, m_shown ? QStringLiteral("filter_alt_off") : QStringLiteral("tune"), 18,
                            m_shown ? QColor(Qt::white) : colors.muted);
        if (widget_tokens::showsFocusRing(this))
            widget_tokens::paintFocusRing(p, QRectF(rect()), 6, ThemePalette::of(this));
    }

private:
    bool m_shown = false;
};

// A chosen chip shows a check mark (a glyph of the icon font, as wide as the text is high) and
// a gap before its name.
double chipCheckWidth(const QFontMetricsF& metrics) {
    return metrics.height();
}

// The room for the mark is counted for unselected chips too, so selecting one does not change its
// width and push the chips after it along.
double chipLabelWidth(const QFontMetricsF& metrics, const QString& name) {
    return chipCheckWidth(metrics) + metrics.horizontalAdvance(QStringLiteral("  ")) + metrics.horizontalAdvance(name);
}

} // namespace

namespace {

// The card's shadow (layers of a soft box 8 below), border and fill.
void paintCardDecorationLayers(QPainter& p, const QRectF& box, const QColor& shadow, int blur, const QColor& border,
                               const QColor& fill) {
    // With blur 20 this draws five layers (i = 10, 8, 6, 4, 2), each at a tenth of the shadow's
    // alpha, so the darkness builds up inwards where they overlap. With blur 26 it draws seven,
    // from i = 13 down to 1, reaching 6.5 pixels past the sides and the bottom.
    for (int i = blur / 2; i > 0; i -= 2) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() * 2.0 / blur);
        p.setPen(Qt::NoPen);
        p.setBrush(layer);
        p.drawRoundedRect(box.adjusted(-i / 2.0, 8 - i / 2.0, i / 2.0, i / 2.0), 20 + i / 2.0, 20 + i / 2.0);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 20, 20);
}

// How far the decoration reaches out of the box (the shadow's widest layer and its soft edge),
// and how far in from each edge its corners curve (the widest layer's radius, 8 below).
constexpr int kDecorationMargin = 8;
// Must be at least as deep as the furthest curve. A layer's top edge lies 8 - i/2 down and its
// radius is 20 + i/2, so the curve ends 28 pixels in whatever i is. Raising the radius or the
// offset in paintCardDecorationLayers means raising this too.
constexpr int kDecorationCorner = 32;

// The decoration of a box of the smallest size whose edges run straight for a pixel, kept per look:
// a larger box is drawn from its corners, its straight edges and its fill, stretched. Five soft
// layers of the full box cost a millisecond a card and more, on each of the dashboard's cards in
// its first frame and under each frame of its charts.
const QImage& cardDecorationPatch(const QColor& shadow, int blur, const QColor& border, const QColor& fill) {
    struct Patch {
        QRgb shadow;
        int blur;
        QRgb border;
        QRgb fill;
        QImage image;
    };
    static std::vector<Patch> patches;
    for (const Patch& patch : patches)
        if (patch.shadow == shadow.rgba() && patch.blur == blur && patch.border == border.rgba() &&
            patch.fill == fill.rgba())
            return patch.image;
    // A look per card accent, hovered or not, in the theme shown: a few dozen at most.
    if (patches.size() >= 32)
        patches.clear();
    // The side is 65: two corners of 32 and one straight pixel between them. With the margin on
    // both sides the picture measures 81 by 81.
    constexpr int side = 2 * kDecorationCorner + 1;
    QImage image(side + 2 * kDecorationMargin, side + 2 * kDecorationMargin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardDecorationLayers(painter, QRectF(kDecorationMargin, kDecorationMargin, side, side), shadow, blur, border,
                              fill);
    painter.end();
    // Kept as a copy: the picture painted on holds its painter's engine, which must not outlive
    // the application at the program's end.
    patches.push_back({shadow.rgba(), blur, border.rgba(), fill.rgba(), image.copy()});
    return patches.back().image;
}

// Draws the decoration of the whole-pixel box `box` from its patch: each of the three columns and
// rows of the patch (the corners' reach, one straight pixel, the corners' reach) onto its part of
// the box, the middle ones stretched.
void paintCardDecorationFromPatch(QPainter& p, const QRect& box, const QImage& patch) {
    const int m = kDecorationMargin;
    const int c = kDecorationCorner;
    // These are the cuts 0, 40, 41 and 81 for the 81-pixel patch, so the middle strip is a single
    // pixel. A box at left 6 and 300 wide maps them to -2, 38, 274 and 314: the outer strips keep
    // their 40 pixels and the middle one stretches to 236.
    const int sourceEdges[4] = {0, m + c, m + c + 1, patch.width()};
    // The far edges are computed as left + width, because QRect::right() lies one pixel short of
    // that.
    const int columns[4] = {box.left() - m, box.left() + c, box.left() + box.width() - c, box.left() + box.width() + m};
    const int rows[4] = {box.top() - m, box.top() + c, box.top() + box.height() - c, box.top() + box.height() + m};
    p.save();
    // Smooth scaling could blend the stretched pixel with the corner pixels beside it and show
    // seams.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // A QRect built from two points includes both of them, hence the - 1 at the far ends.
            // Without it neighbouring cells would overlap by a pixel, and translucent shadow would
            // be laid down twice there.
            const QRect source(QPoint(sourceEdges[column], sourceEdges[row]),
                               QPoint(sourceEdges[column + 1] - 1, sourceEdges[row + 1] - 1));
            const QRect target(QPoint(columns[column], rows[row]), QPoint(columns[column + 1] - 1, rows[row + 1] - 1));
            // An opaque middle is one flat colour, so a plain fill replaces scaling a pixel over
            // the card's largest part. A translucent middle is drawn from the patch like the other
            // cells.
            if (row == 1 && column == 1 && qAlpha(patch.pixel(source.topLeft())) == 255)
                p.fillRect(target, QColor::fromRgba(patch.pixel(source.topLeft())));
            else
                p.drawImage(target, patch, source);
        }
    p.restore();
}

} // namespace

// The glow colour tints shadow and border only when the card is hovered and a glow is given.
// Hovering without one still widens the blur from 20 to 26, but keeps the black shadow and the
// normal border.
void paintDashboardCardDecoration(QPainter& p, const QRectF& box, const DashboardColors& colors,
                                  std::optional<QColor> glow, bool hovered) {
    QColor shadow = hovered && glow ? *glow : QColor(Qt::black);
    shadow.setAlphaF(hovered && glow ? colors.cardGlowShadow : colors.cardShadow);
    const int blur = hovered ? 26 : 20;
    QColor border = hovered && glow ? *glow : colors.cardBorder;
    if (hovered && glow)
        border.setAlphaF(0.45);
    // The patch serves a box on whole pixels, drawn unscaled and unturned, large enough to have
    // straight edges; any other is drawn whole.
    const QRect whole = box.toRect();
    const QTransform& transform = p.transform();
    // A fractional offset, a scale or a denser screen would put the patch's pixels between device
    // pixels and blur the border, so each of these falls back to the full drawing.
    const bool onPixels = QRectF(whole) == box && transform.type() <= QTransform::TxTranslate &&
                          transform.dx() == std::round(transform.dx()) &&
                          transform.dy() == std::round(transform.dy()) && p.device() &&
                          p.device()->devicePixelRatio() == 1;
    // At 64 pixels the two corners would meet and leave the middle strip empty; 65 is the smallest
    // side that the patch can serve.
    if (onPixels && whole.width() > 2 * kDecorationCorner && whole.height() > 2 * kDecorationCorner) {
        paintCardDecorationFromPatch(p, whole, cardDecorationPatch(shadow, blur, border, colors.cardFill));
        // Left as the whole drawing leaves them, for what the card draws next.
        p.setPen(QPen(border, 1));
        p.setBrush(colors.cardFill);
    } else {
        paintCardDecorationLayers(p, box, shadow, blur, border, colors.cardFill);
    }
}

// --- Chips ---

ExchangeChips::ExchangeChips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("exchange_chips"));
    // Without tracking, move events arrive only while a button is held, and the hover look would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so clicking a chip does not move the keyboard
    // focus here.
    setFocusPolicy(Qt::TabFocus);
    PressedByKeys::markActsOnPress(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_mark = new DashboardTween(
        200, [this] { update(); }, this);
    // Puts the mark at full size from the start, so markGrowth reads 1 until a selection first
    // changes.
    m_mark->setTarget(1);
    m_mark->finish();
}

double ExchangeChips::markGrowth() const {
    return m_mark->value();
}

void ExchangeChips::finishAnimations() {
    m_mark->finish();
}

// The early return matters because the card passes its lists on with each new input. Running on
// with equal lists would find nothing newly selected, empty m_growing and make a mark that is
// still growing jump to full size.
void ExchangeChips::setChips(QStringList names, QStringList selected) {
    if (names == m_names && selected == m_selected)
        return;
    // Must be worked out before m_selected is replaced. Going from {A} to {A, B} gives {B}, so A's
    // mark stays at full size while B's grows.
    m_growing.clear();
    for (const QString& name : selected)
        if (!m_selected.contains(name))
            m_growing.append(name);
    m_names = std::move(names);
    m_selected = std::move(selected);
    if (!m_growing.isEmpty()) {
        // The marks of newly selected chips grow in from nothing.
        m_mark->finish();
        // Finishing at 0 gives the next target a full distance to run, even if the mark stood at 1
        // or partway. Chips outside m_growing are painted at scale 1 and ignore this reset.
        m_mark->setTarget(0);
        m_mark->finish();
        m_mark->setTarget(1);
    }
    // Other names can take more or fewer rows, so the layout has to ask for the height again.
    updateGeometry();
    update();
}

// Places chips left to right and wraps like text. Painting, hit testing and the height all use
// this result, so they agree. Everything is measured in bold, the selected chip's font, to keep
// widths steady. At width 200, chips 90, 80 and 60 wide start at x 0 and 96, and the third, which
// would end at 242, goes to (0, 34).
QList<QRectF> ExchangeChips::chipRects(int width) const {
    QList<QRectF> out;
    QFont font = this->font();
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    double x = 0;
    double y = 0;
    for (const QString& name : m_names) {
        const double w = chipLabelWidth(metrics, name) + 24;
        // The x > 0 test keeps a chip wider than the whole row where it is instead of leaving an
        // empty row above it; such a chip runs past the right edge.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipHeight + kChipGap;
        }
        out.append(QRectF(x, y, w, kChipHeight));
        x += w + kChipGap;
    }
    return out;
}

int ExchangeChips::heightForWidth(int width) const {
    const QList<QRectF> rects = chipRects(width);
    // Rows only move down, so the last chip has the lowest bottom edge: 28 for one row, 62 for
    // two. Without chips the height is 0.
    return rects.isEmpty() ? 0 : int(std::ceil(rects.last().bottom()));
}

QSize ExchangeChips::sizeHint() const {
    // The height is worked out for at least 300 pixels, so a widget still narrow before its first
    // layout does not ask for a tall stack of single chips.
    return {300, heightForWidth(std::max(width(), 300))};
}

void ExchangeChips::paintEvent(QPaintEvent*) {
    const DashboardColors colors = DashboardColors::forTheme(ThemePalette::of(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(12);
    const QList<QRectF> rects = chipRects(width());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QString& name = m_names.at(i);
        const bool selected = m_selected.contains(name);
        const QRectF box = rects.at(i).adjusted(0.5, 0.5, -0.5, -0.5);
        if (selected) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, colors.accent);
            g.setColorAt(1, QColor(0x6E5BFF));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            QColor fill = colors.accent;
            fill.setAlphaF(i == m_hovered ? 0.10 : 0.03);
            p.setPen(QPen(i == m_hovered ? colors.accent : colors.cardBorder, 1));
            p.setBrush(fill);
        }
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // The key position is an index of its own, apart from hover and selection, so the ring can
        // stand on an unselected chip.
        if (i == m_keyChip && widget_tokens::showsFocusRing(this)) {
            // On whole pixels (a chip's width falls between them, and a line across two pixels
            // reads faint), and squarer than the pill: its corners stand on the card, clear of a
            // chosen chip's fill.
            const QRectF chip = rects.at(i);
            const QRectF ring(QPointF(std::ceil(chip.left()), std::ceil(chip.top())),
                              QPointF(std::floor(chip.right()), std::floor(chip.bottom())));
            widget_tokens::paintFocusRing(p, ring, 6, ThemePalette::of(this));
        }
        font.setBold(selected);
        p.setFont(font);
        p.setPen(selected ? QColor(Qt::white) : (i == m_hovered ? colors.accent : colors.muted));
        if (!selected) {
            p.drawText(box, Qt::AlignCenter, name);
            continue;
        }
        // The check mark and the name, the mark scaled while it grows in.
        const QFontMetricsF metrics(font);
        // Mark, gap and name are centred as one group. A chip centred at x 60 with a group 72 wide
        // has its mark start at 24.
        const double left = box.center().x() - chipLabelWidth(metrics, name) / 2;
        const double markWidth = chipCheckWidth(metrics);
        p.drawText(QRectF(left + markWidth + metrics.horizontalAdvance(QStringLiteral("  ")), box.top(), box.width(),
                          box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, name);
        const double scale = m_growing.contains(name) ? m_mark->value() : 1.0;
        // At scale 0 there is nothing to see, and the transform would have no inverse.
        if (scale > 0) {
            p.save();
            // Moving the origin to the mark's centre makes it grow from the middle instead of
            // sliding away from the chip's corner.
            p.translate(left + markWidth / 2, box.center().y());
            p.scale(scale, scale);
            SvgIcon::paintGlyph(p, QRectF(-markWidth, -box.height() / 2, 2 * markWidth, box.height()),
                                QStringLiteral("check"), markWidth, p.pen().color());
            p.restore();
        }
    }
}

// Reports the chip under the pointer without changing the selection here; the look changes when
// setChips brings a new list. A release in a gap between chips does nothing.
void ExchangeChips::mouseReleaseEvent(QMouseEvent* event) {
    const QList<QRectF> rects = chipRects(width());
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(event->position())) {
            Q_EMIT toggled(m_names.at(i));
            return;
        }
}

void ExchangeChips::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry their own modifier, which is dropped so that its Enter key
    // works like Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const int count = int(m_names.size());
    if (modifiers != Qt::NoModifier || count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The list may have become shorter since the last key: with m_keyChip at 5 and three names
    // left, this gives 2. The count check above keeps the clamp's upper bound from going below 0.
    const int at = std::clamp(m_keyChip, 0, count - 1);
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up: {
        const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
        // Up and Down step to the previous and next chip as Left and Right do, not to another row,
        // and the position stops at either end instead of wrapping round.
        m_keyChip = std::clamp(at + (forward ? 1 : -1), 0, count - 1);
        update();
        event->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        m_keyChip = at;
        // A held key is accepted but reported once; otherwise its repeats would flip the exchange
        // on and off.
        if (!event->isAutoRepeat())
            Q_EMIT toggled(m_names.at(at));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ExchangeChips::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ExchangeChips::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ExchangeChips::mouseMoveEvent(QMouseEvent* event) {
    const QList<QRectF> rects = chipRects(width());
    int hit = -1;
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(event->position()))
            hit = int(i);
    // Repaints only when the pointer crosses to another chip or into a gap, not on each move.
    if (hit != m_hovered) {
        m_hovered = hit;
        update();
    }
}

void ExchangeChips::leaveEvent(QEvent* event) {
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

// --- Card ---

ReportCard::ReportCard(ReportCardInputs inputs, ReportCardCallbacks callbacks, QWidget* chart, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_callbacks(std::move(callbacks)), m_chart(chart),
      m_fade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("report_card"));
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, kCardHeaderHeight, 16, 14);
    column->setSpacing(8);

    auto* toggle = new CardFilterToggle(this);
    toggle->setShown(false);
    connect(toggle, &QAbstractButton::clicked, this, [this] { toggleFilters(); });
    m_toggle = toggle;

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("report_card_filters"));
    // The panel has no layout of its own, so its resizes are watched in eventFilter to give the
    // body the new width.
    m_panel->installEventFilter(this);
    // Positioned by hand in applyPanelSlide: the body keeps its full height and moves up while the
    // panel around it is shorter and clips it.
    m_panelBody = new QWidget(m_panel);
    auto* panelColumn = new QVBoxLayout(m_panelBody);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(8);
    auto* dropdownHolder = new QWidget(m_panelBody);
    m_dropdownRow = new QHBoxLayout(dropdownHolder);
    m_dropdownRow->setContentsMargins(0, 0, 0, 0);
    m_dropdownRow->setSpacing(10);
    auto* scroller = new QScrollArea(m_panelBody);
    scroller->setFrameShape(QFrame::NoFrame);
    // The row of dropdowns fills the width when there is room and scrolls sideways when there is
    // not.
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(dropdownHolder);
    scroller->setFixedHeight(64);
    scroller->viewport()->setAutoFillBackground(false);
    dropdownHolder->setAutoFillBackground(false);
    panelColumn->addWidget(scroller);
    m_chips = new ExchangeChips(m_panelBody);
    connect(m_chips, &ExchangeChips::toggled, this, [this](const QString& name) {
        if (m_callbacks.onExchangeToggled)
            m_callbacks.onExchangeToggled(name);
    });
    panelColumn->addWidget(m_chips);
    m_panel->setFixedHeight(0);
    m_panel->hide();
    column->addWidget(m_panel);
    // The panel slides down from 15% of its height above its place while fading in and growing
    // from the top, and leaves the same way.
    m_slide = new DashboardTween(
        280, [this] { applyPanelSlide(); }, this);
    m_hover = new DashboardTween(
        250, [this] { update(); }, this);

    auto* divider = new QWidget(this);
    // This widget reserves the place; paintEvent finds it by its object name and draws the line at
    // its geometry, so the two names must match.
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("report_card_divider"));
    column->addWidget(divider);

    m_area = new QStackedWidget(this);
    CardLoaderOptions loader;
    loader.itemCount = 2;
    loader.padding = QMarginsF();
    m_loader = new CardLoaderList(loader, m_area);
    // The first page added becomes the current one, so the setInputs call at the end of the
    // constructor finds the card loading. The card is not visible yet, so no fade starts there.
    m_area->addWidget(m_loader);
    // Adding the chart makes the stack its parent, so it is destroyed along with the card.
    m_area->addWidget(m_chart);
    column->addWidget(m_area, 1);
    // The chart comes in over 350 ms when the card stops loading.
    m_fade->setDuration(350);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_fadeEffect)
            m_fadeEffect->setOpacity(v.toDouble());
    });
    // The fade's natural end runs the whole of finishAnimations, which removes the opacity effect
    // and also brings the slide, the hover and the chip marks to their ends.
    connect(m_fade, &QVariantAnimation::finished, this, [this] { finishAnimations(); });
    setInputs(m_in);
}

double ReportCard::panelSlide() const {
    return m_slide->value();
}

double ReportCard::hoverStrength() const {
    return m_hover->value();
}

// Lays the panel out for the current slide value. With a full height of 120 and a value of 0.5 the
// panel is 60 high, the body sits at y -9 (0.15 x 120 x 0.5 above its place) and its opacity is
// 0.5.
void ReportCard::applyPanelSlide() {
    const double v = m_slide->value();
    const int w = m_panel->width();
    QLayout* body = m_panelBody->layout();
    // The chips wrap, so the height can depend on the width; the plain hint would ignore extra
    // rows.
    const int full = body->hasHeightForWidth() ? body->totalHeightForWidth(w) : body->totalSizeHint().height();
    // The target is checked too, because an opening panel also starts at 0 and must not be hidden
    // then.
    if (v <= 0 && m_slide->target() <= 0) {
        m_panel->setFixedHeight(0);
        m_panel->hide();
    } else {
        // Changing the height can send a resize that comes back here through eventFilter. It
        // settles, because the second pass asks for the same height.
        m_panel->setFixedHeight(int(std::lround(full * v)));
    }
    m_panelBody->setGeometry(0, int(std::lround(-0.15 * full * (1 - v))), w, full);
    if (v < 1) {
        if (!m_panelFade) {
            m_panelFade = new QGraphicsOpacityEffect(m_panelBody);
            m_panelBody->setGraphicsEffect(m_panelFade);
        }
        m_panelFade->setOpacity(v);
    } else if (m_panelFade) {
        // Removing the effect deletes it, so the pointer is cleared with it and the next slide
        // creates a new one.
        m_panelBody->setGraphicsEffect(nullptr);
        m_panelFade = nullptr;
    }
}

bool ReportCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Resize)
        applyPanelSlide();
    return QWidget::eventFilter(watched, event);
}

void ReportCard::finishAnimations() {
    m_slide->finish();
    applyPanelSlide();
    m_hover->finish();
    m_chips->finishAnimations();
    // Stopping leaves the opacity where it was; taking the effect off afterwards is what shows the
    // area in full.
    m_fade->stop();
    // No effect stays on the chart once it is in: it would route every repaint through a pixmap.
    m_area->setGraphicsEffect(nullptr);
    m_fadeEffect = nullptr;
}

QPair<QColor, QColor> ReportCard::accent() const {
    if (m_in.accent)
        return *m_in.accent;
    return {DashboardColors::forTheme(ThemePalette::of(this)).accent, QColor(0x6E5BFF)};
}

// The choice is hidden only for a known role that counts as a client session. A role that is not
// set leaves it shown.
bool ReportCard::userChoiceShown() const {
    return !(m_in.role && UserRoles::isClientSessionRole(*m_in.role));
}

bool ReportCard::chartShown() const {
    return m_area->currentWidget() == m_chart;
}

// Looks the name up as written, then in lower case: "ClientA" finds an entry stored as "clienta"
// and returns "ClientA" with that entry's id. An unknown name is returned without an id, and a
// value that normalizes to no filter gives two empty results.
std::pair<std::optional<QString>, std::optional<qint64>>
ReportCard::clientChoice(const QString& value, const QHash<QString, qint64>& profileIdByUserName) {
    const std::optional<QString> n = normalizeFilterValue(value);
    if (!n)
        return {std::nullopt, std::nullopt};
    if (auto it = profileIdByUserName.constFind(*n); it != profileIdByUserName.constEnd())
        return {n, *it};
    if (auto it = profileIdByUserName.constFind(n->toLower()); it != profileIdByUserName.constEnd())
        return {n, *it};
    return {n, std::nullopt};
}

// The callback is given as a pointer to a member, so one function serves both period and top, and
// m_callbacks is read when the choice changes.
AppDropdown* ReportCard::addChoiceDropdown(const QString& label, const char* objectName, const QColor& labelColor,
                                           ChoiceCallback ReportCardCallbacks::*callback) {
    AppDropdownOptions o;
    o.label = label;
    o.hint = label;
    o.width = 140;
    o.labelColor = labelColor;
    auto* dropdown = new AppDropdown(o);
    dropdown->setObjectName(QString::fromLatin1(objectName));
    // An emptied choice is not passed on.
    connect(dropdown, &AppDropdown::changed, this, [this, callback](const QString& value) {
        if (!value.isEmpty() && m_callbacks.*callback)
            (m_callbacks.*callback)(value);
    });
    m_dropdownRow->addWidget(dropdown);
    return dropdown;
}

// Dropdowns are created again only when the set to show changes; otherwise they just get new items
// and values, so the widget a user is working in survives an ordinary update.
void ReportCard::rebuildDropdowns() {
    const bool wantUser = userChoiceShown();
    const bool wantTop = !m_in.topOptions.isEmpty() && bool(m_callbacks.onTopChanged);
    const QColor labelColor = DashboardColors::forTheme(ThemePalette::of(this)).muted;
    if (!m_period || bool(m_user) != wantUser || bool(m_top) != wantTop) {
        // takeAt hands over the layout item but not its widget, so both are deleted. The stretch
        // has no widget, and deleting null does nothing.
        while (QLayoutItem* item = m_dropdownRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (wantUser) {
            AppDropdownOptions o;
            o.type = AppDropdownType::search;
            o.label = QStringLiteral("User");
            o.hint = QStringLiteral("User");
            o.searchHint = QStringLiteral("Search User");
            o.showAllOption = true;
            o.width = 140;
            o.labelColor = labelColor;
            m_user = new AppDropdown(o);
            m_user->setObjectName(QStringLiteral("report_card_user"));
            connect(m_user, &AppDropdown::changed, this, [this](const QString& value) {
                // Unlike the other dropdowns, this one passes on a cleared choice too, as two
                // empty values. The ids come from m_in at the moment of the change, so they match
                // the latest inputs.
                const auto [client, profile] = clientChoice(value, m_in.profileIdByUserName);
                if (m_callbacks.onClientChanged)
                    m_callbacks.onClientChanged(client, profile);
            });
            m_dropdownRow->addWidget(m_user);
        }
        m_period = addChoiceDropdown(QStringLiteral("Show"), "report_card_period", labelColor,
                                     &ReportCardCallbacks::onPeriodChanged);
        if (wantTop)
            m_top = addChoiceDropdown(QStringLiteral("Top"), "report_card_top", labelColor,
                                      &ReportCardCallbacks::onTopChanged);
        m_dropdownRow->addStretch(1);
    }
    if (m_user) {
        m_user->setItems(m_in.clientNames);
        m_user->setValue(dropdownFilterValue(m_in.selectedClient));
    }
    m_period->setItems(m_in.periodOptions);
    m_period->setValue(m_in.selectedPeriod);
    if (m_top) {
        QStringList tops;
        for (int t : std::as_const(m_in.topOptions))
            tops.append(QString::number(t));
        m_top->setItems(tops);
        m_top->setValue(m_in.selectedTop ? std::optional<QString>(QString::number(*m_in.selectedTop)) : std::nullopt);
    }
}

void ReportCard::setInputs(ReportCardInputs inputs) {
    m_in = std::move(inputs);
    rebuildDropdowns();
    m_chips->setChips(m_in.exchangeNames, m_in.selectedExchanges);
    // Read before the page is switched, since afterwards the end of loading could no longer be
    // told from an ordinary update.
    const bool wasLoading = m_area->currentWidget() == m_loader;
    m_area->setCurrentWidget(m_in.loading ? m_loader : m_chart);
    if (wasLoading && !m_in.loading && isVisible()) {
        m_fadeEffect = new QGraphicsOpacityEffect(m_area);
        // Set before the effect is installed, so the chart does not flash at full strength for a
        // frame.
        m_fadeEffect->setOpacity(0);
        m_area->setGraphicsEffect(m_fadeEffect);
        m_fade->stop();
        m_fade->start();
    } else if (m_in.loading) {
        // Ends a fade still running from an earlier load, so the loader is not drawn half
        // transparent. An open or closing panel jumps to its end as well.
        finishAnimations();
    }
    update();
}

void ReportCard::setFiltersShown(bool shown) {
    if (shown == m_filtersShown)
        return;
    m_filtersShown = shown;
    // The cast holds because the constructor stores a CardFilterToggle in m_toggle.
    static_cast<CardFilterToggle*>(m_toggle)->setShown(shown);
    // The target first: showing the panel delivers its pending resize, which lays it out by the
    // slide and must not read a closed panel.
    m_slide->setTarget(shown ? 1 : 0);
    // Closing does not hide the panel here: it has to stay visible while it slides, and
    // applyPanelSlide hides it on reaching 0.
    if (shown)
        m_panel->show();
}

bool ReportCard::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
        // Follows the window's switch from its next change on; its value now is not read.
        if (!m_switch) {
            if (WindowContext* context = WindowContext::of(this))
                m_switch = connect(context, &WindowContext::headerFiltersVisibleChanged, this,
                                   [this](bool visible) { setFiltersShown(visible); });
        }
        break;
    case QEvent::HoverEnter:
        m_hovered = true;
        m_hover->setTarget(1);
        break;
    case QEvent::HoverLeave:
        m_hovered = false;
        m_hover->setTarget(0);
        break;
    case QEvent::Resize:
        // The toggle is in no layout, so each resize places it: a card 400 wide puts it at x 350,
        // 16 from the right.
        m_toggle->move(width() - 16 - m_toggle->width(), 15);
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void ReportCard::paintEvent(QPaintEvent*) {
    const DashboardColors colors = DashboardColors::forTheme(ThemePalette::of(this));
    const QPair<QColor, QColor> pair = accent();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The uneven margins leave room inside the widget for the shadow, most of it below, where the
    // shadow falls.
    const QRectF box = QRectF(rect()).adjusted(6, 4, -6, -12);
    // The hover strengthens the surface, the glow, the accent bar and the icon tile together.
    const double hover = m_hover->value();
    // The decoration switches once, halfway through the hover, instead of blending. Intermediate
    // colours would each need a cached patch of their own.
    paintDashboardCardDecoration(p, box, colors, pair.first, hover >= 0.5);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, 20, 20);
    // The glow and the bar are plain rectangles, so the clip keeps them inside the card's rounded
    // corners.
    p.setClipPath(clip);
    QRadialGradient glow(QPointF(box.right() - 50, box.top() + 20), 140);
    QColor inner = pair.first;
    inner.setAlphaF(colors.cardInnerGlow * (0.7 + 0.3 * hover));
    QColor outer = pair.first;
    outer.setAlphaF(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRect(box);
    // The accent bar grows from 112 pixels at rest to 192 at full hover.
    const double barLength = 112 + 80 * hover;
    QLinearGradient bar(box.left() + 18, 0, box.left() + 18 + barLength, 0);
    bar.setColorAt(0, pair.first);
    bar.setColorAt(1, pair.second);
    p.setBrush(bar);
    p.drawRect(QRectF(box.left() + 18, box.top(), barLength, 3));
    // Besides the clip, this undoes the missing pen: the border pen left by the decoration is back
    // and outlines the icon tile.
    p.restore();

    const double tile = 36 * (1 + 0.06 * hover);
    // Half of the growth goes to each side, so the tile swells about its centre: at full hover it
    // is 38.16 wide and starts 1.08 further left and up.
    const QRectF tileBox(box.left() + 12 + (36 - tile) / 2, box.top() + 14 + (36 - tile) / 2, tile, tile);
    QLinearGradient g(tileBox.topLeft(), tileBox.bottomRight());
    g.setColorAt(0, pair.first);
    g.setColorAt(1, pair.second);
    p.setBrush(g);
    p.drawRoundedRect(tileBox, tile * 0.32, tile * 0.32);
    SvgIcon::paintGlyph(p, tileBox, m_in.icon, 18, Qt::white);

    const double textLeft = box.left() + 60;
    // The 60 pixels kept free on the right clear the toggle, whose left edge lies 44 in from the
    // box. The lower bound keeps the width positive on a very narrow card.
    const double textWidth = std::max(10.0, box.right() - 60 - textLeft);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colors.text);
    p.drawText(QRectF(textLeft, box.top() + 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_in.title, Qt::ElideRight, textWidth));
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.setPen(colors.muted);
    p.drawText(QRectF(textLeft, box.top() + 32, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_in.subtitle, Qt::ElideRight, textWidth));

    // The divider above the chart area: the border colour fading out to the right.
    const QWidget* divider = findChild<QWidget*>(QStringLiteral("report_card_divider"));
    if (divider) {
        // The divider is a direct child, so its geometry is already in the card's coordinates. It
        // is read at each paint because the line moves as the panel above it opens.
        const QRectF line = QRectF(divider->geometry());
        QLinearGradient fade(line.topLeft(), line.topRight());
        QColor clear = colors.cardBorder;
        clear.setAlphaF(0);
        fade.setColorAt(0, colors.cardBorder);
        fade.setColorAt(1, clear);
        p.fillRect(line, fade);
    }
}

} // namespace brakenvale
