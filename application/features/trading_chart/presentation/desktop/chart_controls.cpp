/*
 * Draws the small controls that lie on and around a trading chart, and writes its timeframe labels
 * and India clock texts. The host hands the widgets their texts, colours and callbacks; the
 * setters store them and refresh what depends on them. Painting reads what was stored and, in the
 * legend, also records where the title and the back arrow were drawn, which the mouse handlers
 * then test. User actions leave through the callbacks or a signal. The functions at the end return
 * widgets as their abstract view types.
 */
#include "features/trading_chart/presentation/desktop/chart_controls.h"

#include "core/themes/open_sans.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_follower.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"

#include <QActionGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <array>
#include <cmath>

namespace brakenvale {

namespace {

// The chart's own colours: they carry meaning (rise, fall, the accent of the chart controls) and
// are the same in both window themes, so they are not roles of the application's palette.
constexpr QColor kCtlRise(0x4A, 0x86, 0xB8);
constexpr QColor kCtlFall(0xD6, 0x60, 0x52);
constexpr QColor kCtlBadge(0x1F, 0x4A, 0x66);

// Sizes are in pixels, and `setPixelSize` takes a whole number, so a fractional size is rounded to
// the nearest one. Code that measures a text must ask for the same size and weight as the code
// that paints it, or the text no longer fits its box.
QFont chartControlFont(double pixelSize, int weight) {
    useOpenSans();
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// `QString::number` writes a point as the decimal sign in every locale. The count of decimals is
// held to 0 to 12, so a pip size of -1 gives none and one of 20 gives 12.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', std::clamp(decimals, 0, 12));
}

// `kind` is the `glyph` number of the entries in `ChartZoomControls::rebuild`: 0 to 3 have their
// own case and 4 falls to the default. A new glyph needs its case here and its number there.
QIcon chartGlyphIcon(int kind, const QColor& color) {
    QPixmap pixmap(32, 32);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are given on a 16 by 16 grid and drawn at twice that size, which keeps them sharp
    // on dense screens when the button shows them at 16 pixels.
    p.scale(2, 2);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (kind) {
    case 0: // target
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.drawLine(QPointF(8, 1), QPointF(8, 4));
        p.drawLine(QPointF(8, 12), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(4, 8));
        p.drawLine(QPointF(12, 8), QPointF(15, 8));
        break;
    case 1: // forward arrow
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        p.drawLine(QPointF(9, 4), QPointF(13, 8));
        p.drawLine(QPointF(9, 12), QPointF(13, 8));
        break;
    case 2: // minus
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case 3: // plus
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        break;
    default: // fit to screen
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(2, 2), QPointF(6, 2)}));
        p.drawPolyline(QPolygonF({QPointF(10, 2), QPointF(14, 2), QPointF(14, 6)}));
        p.drawPolyline(QPolygonF({QPointF(14, 10), QPointF(14, 14), QPointF(10, 14)}));
        p.drawPolyline(QPolygonF({QPointF(6, 14), QPointF(2, 14), QPointF(2, 10)}));
        break;
    }
    return QIcon(pixmap);
}

void paintBadge(QPainter& p, const QRectF& rect, const QString& text) {
    QPainterPath path;
    path.addRoundedRect(rect, 3, 3);
    p.fillPath(path, kCtlBadge);
    p.setPen(Qt::white);
    p.setFont(chartControlFont(10, 700));
    p.drawText(rect, Qt::AlignCenter, text);
}

// Measures with the font that `paintBadge` draws with; the two must change together. The 12 extra
// pixels leave 6 on each side of the centred text.
QSizeF badgeSize(const QString& text) {
    const QFontMetricsF metrics(chartControlFont(10, 700));
    return QSizeF(metrics.horizontalAdvance(text) + 12, metrics.height() * 1.2 / 1.0 + 4 - 2);
}

} // namespace

// ---- themes ----

chart::CandleStyle CorvantisChartLightTheme::candleStyle() const {
    // Bodies and lines share the rise and fall tones, so a candle reads as one colour. These are
    // the fixed chart colours, not roles of a palette.
    chart::CandleStyle style;
    style.positiveColor = kCtlRise;
    style.negativeColor = kCtlFall;
    style.neutralColor = QColor::fromRgb(0x6E6E6E);
    style.positiveLineColor = kCtlRise;
    style.negativeLineColor = kCtlFall;
    return style;
}

// ---- legend ----

ChartLegendBar::ChartLegendBar(ChartLegendInputs inputs, QWidget* parent)
    : ChartLegendBarView(parent), m_inputs(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear on a plain hover.
    setMouseTracking(true);
}

void ChartLegendBar::setInputs(ChartLegendInputs inputs) {
    m_inputs = std::move(inputs);
    // The size hint depends on the inputs (header, candle, change line), so the layout has to ask
    // for it again, not only repaint.
    updateGeometry();
    update();
}

QString ChartLegendBar::changeText(const std::optional<OhlcCandle>& candle, int pipSize) {
    if (!candle || candle->open == 0)
        return QString();
    const double diff = candle->close - candle->open;
    const QString sign = diff >= 0 ? QStringLiteral("+") : QString();
    return sign + fixed(diff, pipSize) + QStringLiteral(" (") + sign + fixed(diff / candle->open * 100, 2) +
           QStringLiteral("%)");
}

QString ChartLegendBar::titleText() const {
    const QString symbol = m_inputs.symbol.trimmed();
    return (symbol.isEmpty() ? QStringLiteral("—") : symbol) + QStringLiteral(" · ") + m_inputs.timeframeLabel;
}

// Adds up the rows that `paintEvent` draws, so a change to a row's height belongs in both. A full
// legend needs 2 + 18 + 2 + 16 + 16 = 54 pixels: margins, header, gap, values and change. A
// compact one with a candle needs 2 + 16 = 18, since it has no header and its change stands on the
// row of values.
QSize ChartLegendBar::sizeHint() const {
    const bool header = !m_inputs.compact && (m_inputs.showTitle || m_inputs.onBack);
    const bool values = m_inputs.candle.has_value();
    const bool change = !changeText(m_inputs.candle, m_inputs.pipSize).isEmpty() && !m_inputs.compact;
    int h = 2;
    if (header)
        h += 18;
    if (header && values)
        h += 2;
    if (values)
        h += 16;
    if (change)
        h += 16;
    return QSize(360, std::max(h, 4));
}

void ChartLegendBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor titleColor = m_inputs.palette.role(VisualRole::chartInk);
    const QColor labelColor = m_inputs.palette.role(VisualRole::chartLabel);
    const std::optional<OhlcCandle>& candle = m_inputs.candle;
    // The rise and fall tones as text, deep enough to read on the chart of either theme.
    const QColor rise = m_inputs.palette.role(VisualRole::tradingWin);
    // A candle that closes where it opened counts as a rise, as `changeText` gives it a plus sign.
    // No candle takes the rise tone too, but nothing is drawn with it then.
    const QColor direction =
        !candle || candle->close >= candle->open ? rise : m_inputs.palette.role(VisualRole::tradingLoss);
    const QString change = changeText(candle, m_inputs.pipSize);
    // The legend lies over the plot, where candles pass under it: each text stands on a plate of
    // the surface, so it reads on whatever the chart draws there.
    const QColor plate = withOpacity(m_inputs.palette.role(VisualRole::surface), 0.88);
    const auto plateUnder = [&p, plate](const QRectF& text) { p.fillRect(text.adjusted(-2, 0, 2, 0), plate); };
    double x = 2;
    double y = 1;
    // Both hit areas start empty in each paint and are set only when their part is drawn. An empty
    // rectangle contains no point, so a title or arrow that is gone stops answering the mouse.
    m_titleRect = QRectF();
    m_backRect = QRectF();
    if (!m_inputs.compact && (m_inputs.showTitle || m_inputs.onBack)) {
        if (m_inputs.onBack) {
            // The area is 16 pixels square, larger than the arrow inside it, to make it easier to
            // hit. The title then starts 20 pixels further right.
            m_backRect = QRectF(x, y + 1, 16, 16);
            p.setPen(QPen(titleColor, 1.6));
            p.drawLine(QPointF(x + 12, y + 9), QPointF(x + 3, y + 9));
            p.drawLine(QPointF(x + 7, y + 5), QPointF(x + 3, y + 9));
            p.drawLine(QPointF(x + 7, y + 13), QPointF(x + 3, y + 9));
            x += 20;
        }
        if (m_inputs.showTitle) {
            const QFont font = chartControlFont(12, 700);
            p.setFont(font);
            p.setPen(titleColor);
            const QString title = titleText();
            const double w = QFontMetricsF(font).horizontalAdvance(title);
            m_titleRect = QRectF(x, y, w, 18);
            plateUnder(m_titleRect);
            p.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        }
        // The gap of 2 is added only when a row of values follows, as in `sizeHint`.
        y += 18 + (candle ? 2 : 0);
    }
    if (candle) {
        x = 2;
        // The order here is the order on screen. Each item moves `x` on by the width of its letter
        // and value plus 8, so longer prices push the later ones to the right.
        const std::array<std::pair<QString, double>, 4> items{{{QStringLiteral("O"), candle->open},
                                                               {QStringLiteral("H"), candle->high},
                                                               {QStringLiteral("L"), candle->low},
                                                               {QStringLiteral("C"), candle->close}}};
        const QFont letterFont = chartControlFont(11, 600);
        const QFont valueFont = chartControlFont(11, 700);
        for (const auto& [letter, value] : items) {
            const QString text = fixed(value, m_inputs.pipSize);
            const double lw = QFontMetricsF(letterFont).horizontalAdvance(letter);
            const double vw = QFontMetricsF(valueFont).horizontalAdvance(text);
            plateUnder(QRectF(x, y, lw + vw + 1, 16));
            p.setFont(letterFont);
            p.setPen(labelColor);
            p.drawText(QRectF(x, y, lw + 1, 16), Qt::AlignLeft | Qt::AlignVCenter, letter);
            x += lw;
            p.setFont(valueFont);
            // The high keeps the rise tone even in a falling candle; open, low and close take the
            // candle's direction.
            p.setPen(letter == u"H" ? rise : direction);
            p.drawText(QRectF(x, y, vw + 1, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += vw + 8;
        }
        if (m_inputs.compact && !change.isEmpty()) {
            // In the compact form the change follows the close on the same row. The painter still
            // holds the value font from the loop, so that font measures it, and the plate ends at
            // the widget's edge when the text is wider than the room left.
            plateUnder(QRectF(x, y, std::min(width() - x, QFontMetricsF(p.font()).horizontalAdvance(change) + 1), 16));
            p.setPen(direction);
            p.drawText(QRectF(x, y, width() - x, 16), Qt::AlignLeft | Qt::AlignVCenter, change);
        }
        y += 16;
        if (!m_inputs.compact && !change.isEmpty()) {
            p.setFont(valueFont);
            plateUnder(
                QRectF(2, y, std::min(width() - 4.0, QFontMetricsF(valueFont).horizontalAdvance(change) + 1), 16));
            p.setPen(direction);
            p.drawText(QRectF(2, y, width() - 4, 16), Qt::AlignLeft | Qt::AlignVCenter, change);
        }
    }
}

// The hand shows only over a part that has both a callback and a drawn area. The areas come from
// the last paint.
void ChartLegendBar::mouseMoveEvent(QMouseEvent* event) {
    const bool overTitle = m_inputs.onTitleTap && m_titleRect.contains(event->position());
    const bool overBack = m_inputs.onBack && m_backRect.contains(event->position());
    setCursor(overTitle || overBack ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ChartLegendBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_inputs.onBack && m_backRect.contains(event->position())) {
        m_inputs.onBack();
        // The back arrow goes first and ends the handling, so one click runs at most one callback.
        return;
    }
    if (m_inputs.onTitleTap && m_titleRect.contains(event->position()))
        m_inputs.onTitleTap();
}

// ---- crosshair target ----

ChartCrosshairTargetOverlay::ChartCrosshairTargetOverlay(QWidget* parent) : QWidget(parent) {
    // The overlay covers the chart, so pointer events must pass through it to reach the chart
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ChartCrosshairTargetOverlay::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    update();
}

// A missing price and a NaN both show as a dash, so "nan" does not appear in the badge.
QString ChartCrosshairTargetOverlay::formatPrice(std::optional<double> price, int decimals) {
    if (!price || std::isnan(*price))
        return QStringLiteral("—");
    return fixed(*price, decimals);
}

// The badge sits 4 pixels in from the right edge, its top 12 above the crosshair line but at least
// 4 from the top of the chart: a crosshair at y 100 puts it at 88, one at y 10 puts it at 4.
QRectF ChartCrosshairTargetOverlay::priceBadgeRect() const {
    const QSizeF size = badgeSize(m_inputs.priceLabel);
    const double top = std::max(4.0, m_inputs.position.y() - 12);
    return QRectF(width() - 4 - size.width(), top, size.width(), size.height());
}

// Stands 4 pixels above the bottom edge and starts 36 to the left of the vertical line, but at
// least 4 from the left: a crosshair at x 100 gives 64, one at x 20 gives 4.
QRectF ChartCrosshairTargetOverlay::timeBadgeRect() const {
    const QSizeF size = badgeSize(m_inputs.timeLabel);
    const double left = std::max(4.0, m_inputs.position.x() - 36);
    return QRectF(left, height() - 4 - size.height(), size.width(), size.height());
}

void ChartCrosshairTargetOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = m_inputs.palette.role(VisualRole::chartCrosshair);
    const QColor ring = m_inputs.palette.role(VisualRole::chartCrosshairRing);
    const QPointF at = m_inputs.position;
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(0, at.y()), QPointF(width(), at.y()));
    p.drawLine(QPointF(at.x(), 0), QPointF(at.x(), height()));
    p.setBrush(line);
    p.setPen(QPen(ring, 1.2));
    p.drawEllipse(at, 3.5, 3.5);
    // The badges come last, so that they cover the ends of the crosshair lines.
    paintBadge(p, priceBadgeRect(), m_inputs.priceLabel);
    paintBadge(p, timeBadgeRect(), m_inputs.timeLabel);
}

// ---- zoom controls ----

ChartZoomControls::ChartZoomControls(Inputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs)) {
    // The row must exist before `rebuild`, which takes it back from `layout()` by a static cast.
    // Its margins of 1 keep the buttons off the painted border at the sides.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 0, 1, 0);
    row->setSpacing(0);
    setFixedHeight(28);
    rebuild();
}

void ChartZoomControls::setInputs(Inputs inputs) {
    // Compared before the new inputs replace the old. Functions cannot be compared with each
    // other, so only their presence is: it decides which buttons exist. Zoom in and zoom out are
    // left out since their buttons are there in any case. When the shape is the same the buttons
    // stay, and with them their hover and focus.
    const bool sameShape = bool(inputs.onFitChart) == bool(m_inputs.onFitChart) &&
                           bool(inputs.onScrollToLatest) == bool(m_inputs.onScrollToLatest) &&
                           bool(inputs.onToggleCrosshairTarget) == bool(m_inputs.onToggleCrosshairTarget) &&
                           inputs.crosshairTargetOn == m_inputs.crosshairTargetOn && inputs.palette == m_inputs.palette;
    m_inputs = std::move(inputs);
    if (!sameShape)
        rebuild();
}

void ChartZoomControls::rebuild() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // A layout item does not own its widget, so the widget is deleted first and then the item that
    // leads to it.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_buttons.clear();
    m_dividers = 0;
    const QColor iconColor = m_inputs.palette.role(VisualRole::chartInk);
    struct ZoomEntry {
        QString tip;
        int glyph;
        QColor color;
        // A pointer to the member of `Inputs` that holds the action, not a copy of the action
        // itself.
        std::function<void()> ChartZoomControls::Inputs::*action;
    };
    QList<ZoomEntry> entries;
    if (m_inputs.onToggleCrosshairTarget)
        entries.append({m_inputs.crosshairTargetOn ? QStringLiteral("Hide crosshair target")
                                                   : QStringLiteral("Show crosshair target"),
                        0, m_inputs.crosshairTargetOn ? m_inputs.palette.role(VisualRole::accentText) : iconColor,
                        &Inputs::onToggleCrosshairTarget});
    if (m_inputs.onScrollToLatest)
        entries.append({QStringLiteral("Scroll to latest"), 1, iconColor, &Inputs::onScrollToLatest});
    entries.append({QStringLiteral("Zoom out"), 2, iconColor, &Inputs::onZoomOut});
    entries.append({QStringLiteral("Zoom in"), 3, iconColor, &Inputs::onZoomIn});
    if (m_inputs.onFitChart)
        entries.append({QStringLiteral("Fit chart"), 4, iconColor, &Inputs::onFitChart});
    // A divider stands before each button but the first. All five entries make 5 * 28 + 4 + 2 =
    // 146 pixels with the dividers and side margins; the two zoom buttons alone make 59.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            auto* divider = new QWidget(this);
            divider->setFixedSize(1, 16);
            divider->setObjectName(QStringLiteral("zoomDivider"));
            row->addWidget(divider, 0, Qt::AlignVCenter);
            ++m_dividers;
        }
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFixedSize(28, 28);
        button->setIconSize(QSize(16, 16));
        button->setIcon(chartGlyphIcon(entries[i].glyph, entries[i].color));
        button->setToolTip(entries[i].tip);
        button->setAccessibleName(entries[i].tip);
        // The action is looked up in `m_inputs` at the click. This is why `setInputs` may swap
        // callbacks without a rebuild: the old button runs the new function. An empty one is
        // passed over.
        auto member = entries[i].action;
        connect(button, &QToolButton::clicked, this, [this, member] {
            const std::function<void()>& action = m_inputs.*member;
            if (action)
                action();
        });
        row->addWidget(button);
        m_buttons.append(button);
    }
    adjustSize();
}

QStringList ChartZoomControls::buttonTips() const {
    QStringList tips;
    for (QToolButton* b : m_buttons)
        tips.append(b->toolTip());
    return tips;
}

// Matches the tip exactly and gives null when there is no such button. The crosshair button's tip
// changes with its state, so the same button answers to a different text after a toggle.
QToolButton* ChartZoomControls::buttonWithTip(const QString& tip) const {
    for (QToolButton* b : m_buttons)
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

void ChartZoomControls::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_inputs.palette.role(VisualRole::surface);
    const QColor border = m_inputs.palette.role(VisualRole::chartControlBorder);
    QPainterPath path;
    // A stroke 1 pixel wide lies half on each side of its path. Half a pixel inwards puts it on
    // whole pixels inside the widget, so the border is neither blurred nor cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
    // The dividers are plain widgets that hold a place in the row; their line is drawn here, in
    // the border colour of the palette. They are found by the object name that `rebuild` gives
    // them.
    for (QWidget* child : findChildren<QWidget*>(QStringLiteral("zoomDivider"), Qt::FindDirectChildrenOnly))
        p.fillRect(child->geometry(), border);
}

// ---- timeframe bar ----

ChartTimeframeBar::ChartTimeframeBar(qint64 currentMs, bool dark, QWidget* parent)
    : ChartTimeframeBarView(parent), m_current(currentMs), m_dark(dark), m_menu(new QMenu(this)) {
    setCursor(Qt::PointingHandCursor);
    ThemeController::themePopup(m_menu, m_dark);
    fillMenu();
    // A Tab stop: Space or Enter opens the list as a click does; its arrows, Enter and Escape
    // are the menu's own.
    m_keys = PressedByKeys::install(
        this, [this] { toggleMenu(); }, 4);
    m_keys->setRingTheme(m_dark);
}

// `popup` returns at once, unlike `exec`, so the choice comes back later through the action's
// `triggered`. The list opens at the bar's lower left corner.
void ChartTimeframeBar::toggleMenu() {
    if (m_menu->isVisible()) {
        m_menu->hide();
        return;
    }
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

// The menu is filled anew to move the check mark, and the size hint asked for again because the
// label's width changes, as from "M5" to "M15".
void ChartTimeframeBar::setCurrent(qint64 intervalMs) {
    m_current = intervalMs;
    fillMenu();
    updateGeometry();
    update();
}

void ChartTimeframeBar::setDark(bool dark) {
    m_dark = dark;
    ThemeController::themePopup(m_menu, m_dark);
    m_keys->setRingTheme(m_dark);
    update();
}

bool ChartTimeframeBar::isMenuOpen() const {
    return m_menu->isVisible();
}

// Builds the whole list from `m_current`. An interval that is not among the options leaves every
// entry unchecked, though the bar still shows its label.
void ChartTimeframeBar::fillMenu() {
    m_menu->clear();
    static const qint64 kOptions[] = {60'000, 300'000, 900'000, 1'800'000, 3'600'000, 14'400'000};
    for (const qint64 option : kOptions) {
        const bool current = option == m_current;
        // The current choice carries the style's check mark, a drawn shape rather than a glyph
        // that a machine without a font for it shows as a box.
        QAction* action = m_menu->addAction(chartTimeframeLabelFor(option));
        action->setCheckable(true);
        action->setChecked(current);
        if (current) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        action->setData(option);
        // The menu is hidden before the signal, so a receiver finds `isMenuOpen` false. The choice
        // is not stored here: the bar keeps its label until `setCurrent` is called.
        connect(action, &QAction::triggered, this, [this, option] {
            m_menu->hide();
            Q_EMIT selected(option);
        });
    }
}

QSize ChartTimeframeBar::sizeHint() const {
    const QFontMetrics metrics(chartControlFont(12, 700));
    // The 34 pixels are the 10 before the text and the 20 kept for the arrow in `paintEvent`, with
    // 4 to spare.
    return QSize(metrics.horizontalAdvance(chartTimeframeLabelFor(m_current)) + 34, 26);
}

void ChartTimeframeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ThemePalette(m_dark).role(VisualRole::surface);
    fill.setAlphaF(0.92f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, fill);
    const QColor text = ThemePalette(m_dark).role(VisualRole::chartInk);
    p.setPen(text);
    p.setFont(chartControlFont(12, 700));
    p.drawText(rect().adjusted(10, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, chartTimeframeLabelFor(m_current));
    const double cx = width() - 13;
    const double cy = height() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(cx - 4, cy - 2);
    arrow.lineTo(cx + 4, cy - 2);
    arrow.lineTo(cx, cy + 3);
    arrow.closeSubpath();
    p.fillPath(arrow, text);
}

void ChartTimeframeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    toggleMenu();
}

// ---- buy and sell chips ----

ChartBuySellOverlay::ChartBuySellOverlay(ChartBuySellInputs inputs, QWidget* parent)
    : ChartBuySellOverlayView(parent), m_inputs(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // `paintEvent` reads the palette of the window each time, so a change of theme needs nothing
    // but a repaint.
    new ThemeFollower(this, [this] { update(); });
}

void ChartBuySellOverlay::setInputs(ChartBuySellInputs inputs) {
    m_inputs = std::move(inputs);
    updateGeometry();
    update();
}

// Both chips take the width of the wider price, at least 40, plus 20 of padding, with a gap of 4
// between them. Prices 52 and 48 wide give chips of 72 and a hint of 148 by 40.
QSize ChartBuySellOverlay::sizeHint() const {
    const QFontMetrics metrics(chartControlFont(13, 700));
    const int w = std::max({metrics.horizontalAdvance(m_inputs.sellPriceText),
                            metrics.horizontalAdvance(m_inputs.buyPriceText), 40}) +
                  20;
    return QSize(2 * w + 4, 40);
}

// Shares its width formula with `buyRect`; painting and clicks both use these rectangles. An odd
// width leaves one column free at the right edge.
QRect ChartBuySellOverlay::sellRect() const {
    const int w = (width() - 4) / 2;
    return QRect(0, 0, w, height());
}

QRect ChartBuySellOverlay::buyRect() const {
    const int w = (width() - 4) / 2;
    return QRect(w + 4, 0, w, height());
}

void ChartBuySellOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fills that carry white text in the theme of the window: the chart's own rise and fall
    // tones are too light under it.
    const ThemePalette palette = ThemePalette::of(this);
    // A chip with no action is not dimmed: a lighter fill would no longer carry its white text.
    auto chip = [&](const QRect& r, const QColor& color, const QString& price, const QString& label) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(r).adjusted(0, 1, 0, 1), 4, 4);
        // The shadow is 1 pixel lower than the chip, and the chip ends 1 short of the bottom,
        // which leaves the shadow visible as a thin edge below it.
        p.fillPath(shadow, QColor(0, 0, 0, 40));
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(0, 0, 0, -1), 4, 4);
        p.fillPath(path, color);
        p.setPen(palette.color(ColorRole::onAccent));
        p.setFont(chartControlFont(13, 700));
        p.drawText(QRect(r.x(), r.y() + 3, r.width(), r.height() / 2), Qt::AlignCenter, price);
        p.setFont(chartControlFont(9, 500));
        p.drawText(QRect(r.x(), r.y() + r.height() / 2, r.width(), r.height() / 2 - 3), Qt::AlignCenter, label);
    };
    chip(sellRect(), palette.role(VisualRole::negativeFill), m_inputs.sellPriceText, QStringLiteral("SELL"));
    chip(buyRect(), palette.role(VisualRole::accentFillDeep), m_inputs.buyPriceText, QStringLiteral("BUY"));
}

void ChartBuySellOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // The rectangles do not overlap, and the gap between them belongs to neither. A chip without a
    // callback lets its click pass with no effect.
    if (sellRect().contains(at) && m_inputs.onSell)
        m_inputs.onSell();
    else if (buyRect().contains(at) && m_inputs.onBuy)
        m_inputs.onBuy();
}

// ---- candle-close countdown ----

ChartBinaryCandleCloseTimer::ChartBinaryCandleCloseTimer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("binary-chart-candle-close-timer"));
}

// The timer sizes itself to its text, 6 pixels on each side, so whoever places it has only to move
// it. The same text again costs neither a resize nor a repaint. The font must be the one in
// `paintEvent`.
void ChartBinaryCandleCloseTimer::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    QFont font = chartControlFont(10, 800);
    const int w = QFontMetrics(font).horizontalAdvance(text) + 12;
    resize(w, 20);
    update();
}

void ChartBinaryCandleCloseTimer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QColor fill = QColor::fromRgb(0x131722);
    fill.setAlphaF(0.8f);
    p.fillPath(path, fill);
    QColor border(Qt::white);
    border.setAlphaF(0.28f);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
    QFont font = chartControlFont(10, 800);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- order guide handle ----

OrderGuideDragHandle::OrderGuideDragHandle(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

// Takes the guide's place in the chart's pixels, the chart's size and the colour. During a drag
// the dragged position wins, so an update from the host cannot pull the handle from under the
// pointer; the new guide is still kept for the release. Without a position, or with a NaN or one
// outside the chart, the handle hides.
void OrderGuideDragHandle::place(std::optional<double> guideY, QSize chart, QColor color) {
    m_guideY = guideY;
    m_chart = chart;
    if (color != m_color) {
        m_color = color;
        update();
    }
    const std::optional<double> y = m_dragY ? m_dragY : m_guideY;
    if (!y || std::isnan(*y) || *y < 0 || *y > chart.height()) {
        hide();
        return;
    }
    layoutAt(*y);
    show();
    // Puts the handle above its siblings, where it can be grabbed.
    raise();
}

void OrderGuideDragHandle::layoutAt(double y) {
    // A move repaints what it uncovers and covers; a quote that leaves the guide where it is
    // repaints nothing.
    const QRect band(0, int(std::lround(y - kBandHeight / 2.0)), std::max(0, m_chart.width() - 70), kBandHeight);
    if (band != geometry())
        setGeometry(band);
}

void OrderGuideDragHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pill is centred in the height of the band, so it sits on the guide that `layoutAt`
    // centres the band on.
    const QRectF pill(8, kBandHeight / 2.0 - 10, 44, 20);
    QColor shadow = m_color;
    shadow.setAlphaF(0.45f);
    QPainterPath glow;
    glow.addRoundedRect(pill.adjusted(-2, -1, 2, 3), 11, 11);
    p.fillPath(glow, shadow);
    QPainterPath path;
    path.addRoundedRect(pill, 10, 10);
    p.fillPath(path, m_color);
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    // A drag grip and up-down arrows.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(14, pill.top() + 6 + i * 4), QPointF(24, pill.top() + 6 + i * 4));
    const double ax = 38;
    p.drawLine(QPointF(ax, pill.top() + 4), QPointF(ax, pill.bottom() - 4));
    p.drawLine(QPointF(ax - 3, pill.top() + 7), QPointF(ax, pill.top() + 4));
    p.drawLine(QPointF(ax + 3, pill.top() + 7), QPointF(ax, pill.top() + 4));
    p.drawLine(QPointF(ax - 3, pill.bottom() - 7), QPointF(ax, pill.bottom() - 4));
    p.drawLine(QPointF(ax + 3, pill.bottom() - 7), QPointF(ax, pill.bottom() - 4));
}

void OrderGuideDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_guideY)
        return;
    // Holding a value in `m_dragY` is what marks a drag. It starts from the guide, not from the
    // pointer, so a press off the centre of the band does not make the guide jump.
    m_dragY = *m_guideY;
    m_pressGlobalY = event->globalPosition().y();
    m_pressDragY = *m_dragY;
}

void OrderGuideDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragY)
        return;
    const double y =
        std::clamp(m_pressDragY + (event->globalPosition().y() - m_pressGlobalY), 0.0, double(m_chart.height()));
    m_dragY = y;
    layoutAt(y);
    if (onDragY)
        onDragY(y);
}

void OrderGuideDragHandle::mouseReleaseEvent(QMouseEvent*) {
    // Cleared before `place`, which would otherwise keep using the dragged position. The handle
    // then returns to the last guide it was given, so a drag that the host did not take up springs
    // back.
    m_dragY.reset();
    if (m_guideY)
        place(m_guideY, m_chart, m_color);
}

// ---- texts ----

QString chartTimeframeLabelFor(qint64 intervalMs) {
    struct Option {
        qint64 ms;
        const char* label;
    };
    static constexpr Option options[] = {{60'000, "M1"},     {300'000, "M5"},   {900'000, "M15"},
                                         {1'800'000, "M30"}, {3'600'000, "H1"}, {14'400'000, "H4"}};
    for (const Option& o : options)
        if (o.ms == intervalMs)
            return QLatin1String(o.label);
    // Intervals outside the table: 7'200'000 is 120 minutes and gives "H2", while 5'400'000 is 90,
    // no whole number of hours, and gives "M90".
    const qint64 minutes = intervalMs / 60'000;
    if (minutes >= 60 && minutes % 60 == 0)
        return u'H' + QString::number(minutes / 60);
    return u'M' + QString::number(minutes);
}

ChartIstParts chartIstPartsFromEpochMs(qint64 epochMs) {
    // 19'800'000 ms are the 5:30 hours. C++ division rounds towards zero, so a negative remainder
    // takes off one more second to round down, which instants before 1970 need.
    const qint64 local = (epochMs + 19'800'000) / 1000 - ((epochMs + 19'800'000) % 1000 < 0 ? 1 : 0);
    // The second modulo brings a negative remainder into 0 to 86'399: a local time of -1 becomes
    // 86'399, which reads 23:59:59 of the day before.
    const qint64 daySeconds = ((local % 86'400) + 86'400) % 86'400;
    return ChartIstParts{int(daySeconds / 3600), int((daySeconds / 60) % 60), int(daySeconds % 60)};
}

QString chartIstFormatHms(std::optional<qint64> epochMs, bool includeZoneLabel) {
    if (!epochMs || *epochMs <= 0)
        return QStringLiteral("—");
    // An instant of 36'727'000 is 10:12:07 UTC; with 19'800 seconds added it is 56'527 seconds
    // into the day and reads "15:42:07".
    const ChartIstParts parts = chartIstPartsFromEpochMs(*epochMs);
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(parts.hour, 2, 10, QLatin1Char('0'))
                             .arg(parts.minute, 2, 10, QLatin1Char('0'))
                             .arg(parts.second, 2, 10, QLatin1Char('0'));
    return includeZoneLabel ? text + QStringLiteral(" IST") : text;
}

QString chartIstFormatNowClock() {
    return chartIstFormatHms(QDateTime::currentMSecsSinceEpoch(), true);
}

// As with any widget, a parent given here deletes it in the end; without one that is up to the
// caller. The same holds for the two functions below.
ChartLegendBarView* createChartLegendBar(ChartLegendInputs inputs, QWidget* parent) {
    return new ChartLegendBar(std::move(inputs), parent);
}

ChartTimeframeBarView* createChartTimeframeBar(qint64 currentIntervalMs, bool dark, QWidget* parent) {
    return new ChartTimeframeBar(currentIntervalMs, dark, parent);
}

ChartBuySellOverlayView* createChartBuySellOverlay(ChartBuySellInputs inputs, QWidget* parent) {
    return new ChartBuySellOverlay(std::move(inputs), parent);
}

} // namespace brakenvale
