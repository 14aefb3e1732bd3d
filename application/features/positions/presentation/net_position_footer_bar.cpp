/*
 * Lays out and paints the account statistics under the net position table, next to a row of
 * buttons. setFigures turns the figures into a list of label and value pairs; naturalRects gives
 * each a box in a single row, and laidRects breaks that row to fit a width and aligns it right.
 * Height calculation, hit testing and painting all start from laidRects, so they agree as long as
 * they use the same width and the same vertical centring. The boxes are painted rather than being
 * child widgets, so cursor, clicks, keys, focus ring and accessible name are handled here by hand.
 */
#include "features/positions/presentation/net_position_footer_bar.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brakenvale {
namespace {

// The client box must hold the label and the value under it, including the taller value area of a
// clickable figure; larger fonts need a larger height here.
constexpr double kClientBoxHeight = 46;
constexpr double kInlineHeight = 35;
constexpr double kInlinePadding = 12;
// Also the horizontal gap between neighbouring boxes, which is where the divider is drawn.
constexpr double kDividerWidth = 1;
constexpr double kRowGap = 4;

// The inline layout is measured and painted with the same sizes and weights from here. Changing
// them in only one of the two places makes the text miss its box.
QFont marginFooterFont(double size, int weight) {
    return widget_tokens::openSans({.fontSize = size, .fontWeight = weight}).font;
}

QColor marginFooterValueColor(const ThemePalette& palette, const QString& value) {
    return palette.role(netPositionFooterValueNegative(value) ? VisualRole::negative : VisualRole::accentText);
}

} // namespace

NetPositionMarginFooterBar::NetPositionMarginFooterBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("netPositionMarginStats"));
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not appear on hover.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width, which lets the bar grow when its boxes
    // wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Colours are read from the palette during painting, so a repaint is enough after a theme
    // change.
    new ThemeFollower(this, [this] { update(); });
}

int NetPositionMarginFooterBar::clientFooterWidth(bool cfMargin, bool financed, bool margin, bool freeMargin) {
    // Three boxes are always there and each flag adds one. With two flags set that is 5 boxes of
    // 120 and 4 dividers of 1, or 604.
    const int n = 3 + int(cfMargin) + int(financed) + int(margin) + int(freeMargin);
    return n * clientStatWidth() + (n - 1) * int(kDividerWidth);
}

// Rebuilds the list from scratch, then compares it with the current one to decide whether a
// repaint or also a new layout is needed. The order in which entries are appended is the order on
// screen.
void NetPositionMarginFooterBar::setFigures(bool clientLayout, const NetPositionMarginFigures& f) {
    QList<NetPositionMarginStat> stats{
        {f.equityLabel, f.equity},
        {QStringLiteral("Credit"), f.credit},
        {QStringLiteral("Used Margin"), f.usedMargin, clientLayout && f.usedMarginAction}};
    // Financed belongs to both layouts, and a blank text counts as not given.
    if (f.financed && !f.financed->trimmed().isEmpty())
        stats << NetPositionMarginStat{QStringLiteral("Financed"), *f.financed};
    if (clientLayout) {
        if (f.cfMargin && !f.cfMargin->trimmed().isEmpty())
            stats << NetPositionMarginStat{QStringLiteral("CF Margin"), *f.cfMargin};
        // Free Margin and Margin are shown whenever they are present, with no test for blank text.
        if (f.freeMargin)
            stats << NetPositionMarginStat{QStringLiteral("Free Margin"), *f.freeMargin};
        if (f.margin)
            stats << NetPositionMarginStat{QStringLiteral("Margin"), *f.margin};
    }
    // The figures are painted: assistive tools read them from the name.
    QStringList spoken;
    for (const NetPositionMarginStat& stat : std::as_const(stats))
        spoken << stat.label + QStringLiteral(": ") + stat.value;
    setAccessibleName(spoken.join(QStringLiteral("; ")));
    // Unchanged figures cause neither a repaint nor a new layout.
    if (stats == m_stats && clientLayout == m_client)
        return;
    // Must be worked out before m_stats is replaced. Client boxes have a fixed width, so only
    // their number or a change of layout alters the size; inline boxes are as wide as their text,
    // so any change there counts.
    const bool resized = stats.size() != m_stats.size() || clientLayout != m_client || !clientLayout;
    m_stats = std::move(stats);
    m_client = clientLayout;
    const bool clickable =
        std::any_of(m_stats.cbegin(), m_stats.cend(), [](const NetPositionMarginStat& s) { return s.clickable; });
    // TabFocus rather than StrongFocus: the keyboard can reach the bar, but a mouse click does not
    // move the focus to it.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    if (resized)
        updateGeometry();
    update();
}

// Gives one box per statistic, in the order of m_stats, all in a single row starting at 0. Callers
// rely on the matching index.
QList<QRectF> NetPositionMarginFooterBar::naturalRects() const {
    QList<QRectF> out;
    double x = 0;
    if (m_client) {
        for (int i = 0; i < m_stats.size(); ++i) {
            out << QRectF(x, 0, clientStatWidth(), kClientBoxHeight);
            x += clientStatWidth() + kDividerWidth;
        }
        return out;
    }
    const QFontMetricsF label(marginFooterFont(12, 400));
    const QFontMetricsF value(marginFooterFont(12, 600));
    for (const NetPositionMarginStat& stat : m_stats) {
        const double w = label.horizontalAdvance(stat.label + QStringLiteral(": ")) +
                         value.horizontalAdvance(stat.value) + 2 * kInlinePadding;
        // Rounded up so that no fraction of the text is cut. Label 60.2, value 40.5 and padding 24
        // make 124.7, so the box is 125 wide and the next one starts 126 further on.
        out << QRectF(x, 0, std::ceil(w), kInlineHeight);
        x += std::ceil(w) + kDividerWidth;
    }
    return out;
}

QSize NetPositionMarginFooterBar::naturalSize() const {
    if (m_client) {
        const int n = int(m_stats.size());
        // Three client boxes give 362 by 46. The max keeps an empty list at width 0 instead of
        // letting the divider count go to -1.
        return QSize(n * clientStatWidth() + std::max(0, n - 1) * int(kDividerWidth), int(kClientBoxHeight));
    }
    const QList<QRectF> rects = naturalRects();
    return QSize(rects.isEmpty() ? 0 : int(std::ceil(rects.last().right())), int(kInlineHeight));
}

QSize NetPositionMarginFooterBar::sizeHint() const {
    return naturalSize();
}

QSize NetPositionMarginFooterBar::minimumSizeHint() const {
    // As narrow as its widest box: the boxes go on to further rows rather than shrink.
    double widest = 0;
    for (const QRectF& r : naturalRects())
        widest = std::max(widest, r.width());
    return QSize(int(std::ceil(widest)), naturalSize().height());
}

bool NetPositionMarginFooterBar::hasHeightForWidth() const {
    return true;
}

// Returns the bottom of the lowest row. Five client boxes in a width of 300 fit two to a row, so
// the rows start at 0, 50 and 100 and the height is 146. With no statistics it is 0.
int NetPositionMarginFooterBar::heightForWidth(int width) const {
    const QList<QRectF> rects = laidRects(width);
    double bottom = 0;
    for (const QRectF& r : rects)
        bottom = std::max(bottom, r.bottom());
    return int(std::ceil(bottom));
}

// Works in two passes: the first places boxes from the left and notes the index at which each row
// starts, the second moves each row to the right edge.
QList<QRectF> NetPositionMarginFooterBar::laidRects(int width) const {
    const QList<QRectF> natural = naturalRects();
    QList<QRectF> out;
    QList<qsizetype> rowStarts;
    double x = 0;
    double y = 0;
    for (const QRectF& r : natural) {
        // The first box never wraps, so a width smaller than that box does not leave an empty row
        // above it. At width 300 the third client box would end at 362 and therefore starts a new
        // row.
        if (!out.isEmpty() && x + r.width() > width) {
            x = 0;
            y += r.height() + kRowGap;
        }
        // x is 0 only for the first box of a row, since each placed box moves it on by its width
        // and a divider.
        if (x == 0)
            rowStarts << out.size();
        out << QRectF(x, y, r.width(), r.height());
        x += r.width() + kDividerWidth;
    }
    // Each row right-aligned, as the single row is.
    rowStarts << out.size();
    // The closing entry just added is the end of the last row, so each row runs from its own start
    // to the next entry.
    for (qsizetype row = 0; row + 1 < rowStarts.size(); ++row) {
        const qsizetype first = rowStarts[row];
        const qsizetype end = rowStarts[row + 1];
        if (first >= end)
            continue;
        // Two client boxes end at 241, so in a width of 300 they move right by 59. A box wider
        // than the bar is not moved left, and its beginning stays visible.
        const double shift = std::max(0.0, width - out[end - 1].right());
        for (qsizetype i = first; i < end; ++i)
            out[i].translate(shift, 0);
    }
    return out;
}

QRectF NetPositionMarginFooterBar::statRect(int index) const {
    const QList<QRectF> rects = laidRects(width());
    if (index < 0 || index >= rects.size())
        return {};
    // The same centring as in paintEvent; if they differed, clicks would land beside the painted
    // box. One client row in a height of 60 starts at 7. An index out of range has already
    // returned an empty rectangle.
    const double top = std::max(0.0, (height() - heightForWidth(width())) / 2.0);
    return rects[index].translated(0, top);
}

// Returns the index of the clickable box under the point, or -1. Boxes that are not clickable are
// passed over, so the mouse handlers need no further check.
int NetPositionMarginFooterBar::clickableAt(const QPointF& point) const {
    for (int i = 0; i < m_stats.size(); ++i)
        if (m_stats[i].clickable && statRect(i).contains(point))
            return i;
    return -1;
}

void NetPositionMarginFooterBar::mouseMoveEvent(QMouseEvent* event) {
    setCursor(clickableAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void NetPositionMarginFooterBar::mouseReleaseEvent(QMouseEvent* event) {
    // Only the place where the left button is released is tested.
    if (event->button() == Qt::LeftButton && clickableAt(event->position()) >= 0)
        Q_EMIT usedMarginClicked();
    QWidget::mouseReleaseEvent(event);
}

void NetPositionMarginFooterBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the number pad carries the keypad modifier, which is removed so that it counts as a
    // plain key press. Other modifiers remain and make the test below fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool clickable =
        std::any_of(m_stats.cbegin(), m_stats.cend(), [](const NetPositionMarginStat& s) { return s.clickable; });
    // Keys not meant for the bar go to the base class, so that they can reach the parent widget.
    if (!press || modifiers != Qt::NoModifier || !clickable) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key is accepted on each repeat but emits only once.
    if (!event->isAutoRepeat())
        Q_EMIT usedMarginClicked();
}

void NetPositionMarginFooterBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is part of the painting, so gaining or losing focus needs a repaint.
    update();
}

void NetPositionMarginFooterBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void NetPositionMarginFooterBar::paintEvent(QPaintEvent*) {
    if (m_stats.isEmpty())
        return;
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The boxes at their own size, each row of them framed: a window too narrow for one row
    // gets two, never smaller text.
    const QList<QRectF> laid = laidRects(width());
    // All drawing below uses the coordinates of laidRects; the vertical centring is applied once
    // here.
    p.translate(0, std::max(0.0, (height() - heightForWidth(width())) / 2.0));
    const auto frameRow = [&](qsizetype first, qsizetype last) {
        // Inset by half a pixel, so that the border, one pixel wide, falls on whole pixels instead
        // of blurring over two.
        const QRectF row(laid[first].left() + 0.5, laid[first].top() + 0.5, laid[last].right() - laid[first].left() - 1,
                         laid[first].height() - 1);
        p.setPen(QPen(palette.role(VisualRole::border), 1));
        p.setBrush(palette.role(VisualRole::surfaceRaised));
        p.drawRoundedRect(row, 10, 10);
    };
    qsizetype rowFirst = 0;
    // Runs one step past the end to frame the last row. The size test comes first, so laid[i] is
    // not read at that step. Frames are painted before the contents because their fill would cover
    // them.
    for (qsizetype i = 1; i <= laid.size(); ++i)
        if (i == laid.size() || laid[i].top() != laid[rowFirst].top()) {
            frameRow(rowFirst, i - 1);
            rowFirst = i;
        }
    const QList<QRectF>& rects = laid;
    for (int i = 0; i < m_stats.size(); ++i) {
        const NetPositionMarginStat& stat = m_stats[i];
        const QRectF r = rects[i];
        // A divider goes only between neighbours in the same row, in the gap left of the box and 6
        // short of its top and bottom. A box that starts a row has none.
        if (i > 0 && rects[i - 1].top() == r.top()) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.role(VisualRole::border));
            p.drawRect(QRectF(r.left() - kDividerWidth, r.top() + 6, kDividerWidth, r.height() - 12));
        }
        const QColor valueColor = marginFooterValueColor(palette, stat.value);
        if (m_client) {
            const QFont labelFont = marginFooterFont(10, 500);
            p.setFont(labelFont);
            p.setPen(palette.role(VisualRole::mutedText));
            const QRectF labelBox(r.left() + 4, r.top() + 5, r.width() - 8, QFontMetricsF(labelFont).height());
            p.drawText(labelBox, Qt::AlignCenter,
                       QFontMetricsF(labelFont).elidedText(stat.label, Qt::ElideRight, labelBox.width()));
            const QFont valueFont = marginFooterFont(12, 600); // Qt 6.4 offers no tabular-figure feature
            p.setFont(valueFont);
            p.setPen(valueColor);
            // A clickable value gets 4 more in height, which leaves room for its underline.
            const double valueHeight = stat.clickable ? 20 : 16;
            const QRectF valueBox(r.left() + 2, labelBox.bottom() + 2, r.width() - 4, valueHeight);
            // Client boxes have a fixed width, so a long value is shortened with an ellipsis. The
            // underline below is measured from this shortened text and so matches what is visible.
            const QString shown = QFontMetricsF(valueFont).elidedText(stat.value, Qt::ElideRight, valueBox.width());
            p.drawText(valueBox, Qt::AlignHCenter | Qt::AlignTop, shown);
            if (stat.clickable && widget_tokens::showsFocusRing(this))
                widget_tokens::paintFocusRing(p, r, 8, palette);
            if (stat.clickable) {
                const QFontMetricsF fm(valueFont);
                const double w = fm.horizontalAdvance(shown);
                const double y = valueBox.top() + fm.ascent() + 4;
                p.setPen(QPen(valueColor, 1.5));
                p.drawLine(QPointF(valueBox.center().x() - w / 2, y), QPointF(valueBox.center().x() + w / 2, y));
            }
        } else {
            const QFont labelFont = marginFooterFont(12, 400);
            const QFont valueFont = marginFooterFont(12, 600);
            const QString caption = stat.label + QStringLiteral(": ");
            double x = r.left() + kInlinePadding;
            p.setFont(labelFont);
            p.setPen(palette.role(VisualRole::mutedText));
            // Inline text needs no ellipsis, as naturalRects measured the box from this same
            // caption and value.
            p.drawText(QRectF(x, r.top(), r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft, caption);
            x += QFontMetricsF(labelFont).horizontalAdvance(caption);
            p.setFont(valueFont);
            p.setPen(valueColor);
            p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, stat.value);
        }
    }
}

NetPositionFooterBar::NetPositionFooterBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(16);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("netPositionFooterButtons"));
    // The fixed size keeps the layout from squeezing the buttons; lack of width is taken by the
    // statistics, which can wrap.
    buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_buttonRow = new QHBoxLayout(buttons);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(8);
    row->addWidget(buttons, 0, Qt::AlignVCenter);
    m_stats = new NetPositionMarginFooterBar(this);
    // The stretch of 1 gives the statistics all the remaining width. Only vertical alignment is
    // set, so the bar fills that width and laidRects does the right alignment inside it.
    row->addWidget(m_stats, 1, Qt::AlignVCenter);
}

// Buttons appear from left to right in the order of the calls, and the layout makes each a child
// of the button container.
void NetPositionFooterBar::addButton(QWidget* button) {
    m_buttonRow->addWidget(button);
}

} // namespace brakenvale
