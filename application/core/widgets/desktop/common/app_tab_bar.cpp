/*
 * Lays out, paints and hit-tests a row of text tabs and reports which one the user asks for.
 * tabWidth measures the labels into a cache, tabRect turns those widths into rectangles, and
 * painting, clicks and tooltips all read tabRect, so they agree on where a tab is. Two indexes are
 * kept: m_selected, which changes through setSelectedIndex, and m_keyTab, the tab the arrows have
 * reached when they do not switch tabs. User input emits tabChanged and leaves m_selected to the
 * owner.
 */
#include "core/widgets/desktop/common/app_tab_bar.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kTrackPadding = 3;
}

AppTabBar::AppTabBar(QStringList tabs, int selectedIndex, Options options, QWidget* parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_selected(selectedIndex), m_options(options) {
    setMouseTracking(true);
    // A full-size bar is 32 + 2 * 3 = 38 high, a compact one 28 + 6 = 34.
    setFixedHeight(qRound(tabHeight() + 2 * kTrackPadding));
    m_keyTab = m_selected;
    if (m_options.enableKeyboard) {
        setFocusPolicy(Qt::StrongFocus);
    } else {
        // Without keyboard switching the bar is still a Tab stop: the arrows move the ringed
        // tab and Space or Enter chooses it, as a click does.
        setFocusPolicy(Qt::TabFocus);
        PressedByKeys::markActsOnPress(this);
    }
}

// Moves the keyboard's tab along with the selection, so the next arrow starts from the new tab. It
// emits nothing, so it can be called from a tabChanged handler.
void AppTabBar::setSelectedIndex(int index) {
    m_selected = index;
    m_keyTab = index;
    update();
}

void AppTabBar::setTabText(int index, const QString& text) {
    if (index < 0 || index >= m_tabs.size() || m_tabs[index] == text)
        return;
    m_tabs[index] = text;
    // All widths are dropped, not just this one, since tabWidth refills the cache as a whole. The
    // size hint depends on them, so the layout is told as well.
    m_widths.clear();
    updateGeometry();
    update();
}

double AppTabBar::tabHeight() const {
    if (m_options.style == Style::underline)
        return m_options.compact ? 28 : 32;
    // Gives 28 or 32, the same heights as the underline style.
    return (m_options.compact ? 36 : 40) - 8;
}

// Fills the cache for all tabs on the first request and answers from it afterwards. A cache whose
// size differs from the tab count counts as stale, which is why clearing it is enough to force a
// new measurement. An index outside the row has width 0.
double AppTabBar::tabWidth(int index) const {
    if (index < 0 || index >= m_tabs.size())
        return 0;
    if (m_widths.size() == m_tabs.size())
        return m_widths[index];
    const bool underline = m_options.style == Style::underline;
    const double padding = underline ? (m_options.compact ? 14 : 18) : (m_options.compact ? 18 : 8);
    const double size = underline ? (m_options.compact ? 11.5 : 12.5) : 11;
    // Measured in the selected tab's bold weight, although the others are drawn lighter, so that
    // selecting a tab does not shift its neighbours.
    const QFontMetricsF metrics(wt::openSans({.fontSize = size, .fontWeight = 700}).font);
    m_widths.clear();
    m_widths.reserve(m_tabs.size());
    for (const QString& tab : m_tabs) {
        double w = metrics.horizontalAdvance(tab) + 2 * padding;
        // Short labels in a compact pill row still get a tab at least 108 wide; expanded rows skip
        // this because their tabs split the bar evenly.
        if (m_options.style == Style::pill && m_options.compact && !m_options.expand)
            w = std::max(w, 108.0);
        m_widths.append(w);
    }
    return m_widths[index];
}

double AppTabBar::naturalWidth() const {
    double natural = 0;
    for (int i = 0; i < m_tabs.size(); ++i)
        natural += tabWidth(i);
    return natural;
}

QRectF AppTabBar::tabRect(int index) const {
    const double gap = m_options.compact && m_options.style == Style::pill ? 4 : 2;
    if (m_options.style == Style::pill && m_options.expand && !m_tabs.isEmpty()) {
        // Equal shares of what is left after padding and gaps. Three tabs with a gap of 2 in a bar
        // of 310 get (310 - 6 - 4) / 3 = 100 each, starting at 3, 105 and 207, and the last ends 3
        // short of the edge.
        const double share = (width() - 2 * kTrackPadding - gap * (m_tabs.size() - 1)) / m_tabs.size();
        return {kTrackPadding + index * (share + gap), kTrackPadding, share, tabHeight()};
    }
    // A row wider than the bar shares the bar's width in proportion: every tab stays on screen
    // to click, its label elided (the whole label is its tooltip).
    const double natural = naturalWidth();
    const double room = width() - 2 * kTrackPadding - gap * std::max<qsizetype>(0, m_tabs.size() - 1);
    // Labels needing 200 in a room of 150 are scaled by 0.75. Only the tabs shrink; the gaps keep
    // their size, which is why room has them taken off already. A row that fits is never
    // stretched.
    const double scale = natural > 0 && room > 0 && natural > room ? room / natural : 1.0;
    double x = kTrackPadding;
    for (int i = 0; i < index; ++i)
        x += tabWidth(i) * scale + gap;
    return {x, kTrackPadding, tabWidth(index) * scale, tabHeight()};
}

bool AppTabBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::ScreenChangeInternal:
        // These events can change how wide the text is, so the cached widths are dropped before
        // the base class handles the event.
        m_widths.clear();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < m_tabs.size(); ++i) {
            const QRectF r = tabRect(i);
            // A tooltip is shown only for a tab narrower than its label wants. The half pixel
            // keeps rounding from counting as a shortened tab.
            if (r.contains(help->pos()) && r.width() + 0.5 < tabWidth(i)) {
                QToolTip::showText(help->globalPos(), m_tabs[i], this, r.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

QSize AppTabBar::sizeHint() const {
    const QRectF last = m_tabs.isEmpty() ? QRectF() : tabRect(int(m_tabs.size()) - 1);
    // An expanded row takes its tabs from the bar's present width, so the hint comes back as that
    // same width. Without tabs it is just the padding.
    if (m_tabs.isEmpty() || (m_options.style == Style::pill && m_options.expand))
        return {qCeil(last.right() + kTrackPadding), qRound(tabHeight() + 2 * kTrackPadding)};
    const double gap = m_options.compact && m_options.style == Style::pill ? 4 : 2;
    // Summed from the unscaled widths instead of from tabRect, so a squeezed bar still asks for
    // the full width its labels need.
    const double natural = 2 * kTrackPadding + gap * double(m_tabs.size() - 1) + naturalWidth();
    return {qCeil(natural), qRound(tabHeight() + 2 * kTrackPadding)};
}

QSize AppTabBar::minimumSizeHint() const {
    // A minimum width of zero lets a layout squeeze the bar below its hint, where tabRect starts
    // scaling the tabs.
    return {0, qRound(tabHeight() + 2 * kTrackPadding)};
}

void AppTabBar::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_tabs.size(); ++i) {
        // A release in a gap or on the padding hits no tab and does nothing.
        if (!tabRect(i).contains(event->position()))
            continue;
        if (i != m_selected) {
            Q_EMIT tabChanged(i);
            if (m_options.enableKeyboard)
                setFocus();
        }
        return;
    }
}

void AppTabBar::keyPressEvent(QKeyEvent* event) {
    const int n = int(m_tabs.size());
    if (n == 0)
        return QWidget::keyPressEvent(event);
    if (m_options.enableKeyboard) {
        // Repeats of a held key are passed on, so holding an arrow moves one tab per press.
        if (event->isAutoRepeat())
            return QWidget::keyPressEvent(event);
        if (event->key() == Qt::Key_Right)
            Q_EMIT tabChanged((m_selected + 1) % n);
        else if (event->key() == Qt::Key_Left)
            Q_EMIT tabChanged((m_selected + n - 1) % n);
        else
            QWidget::keyPressEvent(event);
        return;
    }
    // The number pad's keys carry the keypad modifier, so its Enter must still count as
    // unmodified.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    // The owner may have set an index outside the row, such as -1 for no selection; the keys then
    // work from the nearest real tab.
    const int at = std::clamp(m_keyTab, 0, n - 1);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        // The ring stops at either end here, unlike the wrapping arrows of keyboard switching, and
        // nothing is emitted until the tab is chosen.
        m_keyTab = std::clamp(at + (event->key() == Qt::Key_Right ? 1 : -1), 0, n - 1);
        update();
        event->accept();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted before the checks, so a repeat or a press on the selected tab is also used up
        // here and does not reach the parent.
        event->accept();
        m_keyTab = at;
        if (!event->isAutoRepeat() && at != m_selected)
            Q_EMIT tabChanged(at);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AppTabBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void AppTabBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The keyboard comes back to the chosen tab.
    m_keyTab = m_selected;
    update();
}

void AppTabBar::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = m_options.style == Style::pill && m_options.compact ? 8 : 10;
    // The half-pixel inset puts the one-pixel border on whole pixels. An expanded pill track fills
    // the bar; otherwise the track ends with the tabs, even when the bar is wider.
    const QRectF track = m_options.expand && m_options.style == Style::pill
                             ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)
                             : QRectF(0.5, 0.5, std::min(sizeHint().width(), width()) - 1, height() - 1);
    p.setPen(QPen(palette.role(VisualRole::tabTrackBorder), 1));
    p.setBrush(palette.role(VisualRole::tabTrackFill));
    p.drawRoundedRect(track, radius + 3, radius + 3);
    const double size = m_options.style == Style::underline ? (m_options.compact ? 11.5 : 12.5) : 11;
    for (int i = 0; i < m_tabs.size(); ++i) {
        const QRectF r = tabRect(i);
        const bool selected = i == m_selected;
        if (selected) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, palette.role(VisualRole::accentFill));
            g.setColorAt(1, palette.role(VisualRole::accentFillDeep));
            p.setPen(Qt::NoPen);
            p.setBrush(palette.role(VisualRole::tabSelectedShadow));
            // The shadow is the same shape two pixels lower and has to be painted before the
            // gradient that covers most of it.
            p.drawRoundedRect(r.translated(0, 2), radius, radius);
            p.setBrush(g);
            p.drawRoundedRect(r, radius, radius);
        }
        const auto style = wt::openSans({.color = selected ? wt::white() : palette.role(VisualRole::muted),
                                         .fontSize = size,
                                         .fontWeight = selected ? 700 : 600,
                                         .letterSpacing = 0.2});
        p.setFont(style.font);
        p.setPen(style.color);
        // Four pixels are held back so that a shortened label does not touch the tab's edges.
        p.drawText(r, Qt::AlignCenter, QFontMetricsF(style.font).elidedText(m_tabs[i], Qt::ElideRight, r.width() - 4));
    }
    if (!wt::showsFocusRing(this))
        return;
    if (m_options.enableKeyboard) {
        // The arrows switch the chosen tab at once: the ring goes round the whole track.
        wt::paintFocusRing(p, track.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 3, palette);
        return;
    }
    // Else round the tab the arrows have moved to, on whole pixels, where a line reads at full
    // strength. On the chosen tab's fill, the same blue in both themes, the light theme's ring,
    // whose white inner line reads on it.
    if (m_keyTab >= 0 && m_keyTab < m_tabs.size()) {
        const QRectF r = tabRect(m_keyTab);
        // Rounded inwards: a tab from 3.4 to 99.7 gets a ring from 4 to 99, which stays inside the
        // tab.
        const QRectF ring(QPointF(std::ceil(r.left()), std::ceil(r.top())),
                          QPointF(std::floor(r.right()), std::floor(r.bottom())));
        const bool onFill = m_keyTab == m_selected;
        // Squarer than the chosen tab's pill, so that its white line runs along the fill's edge
        // up to the corners.
        wt::paintFocusRing(p, ring, onFill ? 6 : radius, onFill ? ThemePalette(false) : palette);
    }
}

} // namespace brakenvale
