/*
 * Draws the controls around a pro trading chart: a header with candle figures, theme switch and
 * timeframe chips, a pair of SELL and BUY boxes, and a clock bar. State flows down and events flow
 * up. An owner hands a whole Inputs value to the header or the trade bar, whose render() writes it
 * into the child widgets; a click only emits a signal or runs a callback, and the chosen chip or
 * theme changes once the owner passes the new value back. Colours are looked up from the dark flag
 * each time, so each widget has to be told of a theme change.
 */
#include "features/chart_windows/presentation/chart_trading_chrome.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_readers.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {
namespace {

QString colourRule(const QColor& colour) {
    return QStringLiteral("color: %1;").arg(colour.name());
}

// The background goes first and the line over it, in the last pixel row: at a height of 60 that is
// y = 59, since rows count from 0.
void paintSeparatorAtBottom(QWidget* widget, const ChartChromeLook& look) {
    QPainter painter(widget);
    painter.fillRect(widget->rect(), look.background);
    painter.fillRect(QRect(0, widget->height() - 1, widget->width(), 1), look.separator);
}

} // namespace

ChartChromeLook ChartChromeLook::of(bool dark) {
    const ThemePalette palette(dark);
    // The values fill the struct by position, in the order its fields are declared. All six are
    // QColor, so reordering the fields or this list would swap colours without a compile error.
    return {palette.role(VisualRole::tradingSurface), palette.role(VisualRole::tradingText),
            palette.role(VisualRole::tradingBorder),  palette.role(VisualRole::tradingWin),
            palette.role(VisualRole::tradingLoss),    palette.role(VisualRole::tradingNeutral)};
}

// Integer division drops the remainder, so the tests run from the longest unit down. 14'400'000 ms
// is 0 days, 4 hours and 240 minutes, giving "4H"; 5'400'000 ms is 1 hour but 90 minutes, which
// isn't a multiple of 60, giving "90m". Ten days still reads "W", and anything under a minute
// reads "0m".
QString chartChromeTimeframeLabel(qint64 intervalMs) {
    const qint64 days = intervalMs / 86'400'000;
    if (days >= 7)
        return QStringLiteral("W");
    if (days >= 1)
        return QStringLiteral("D");
    const qint64 hours = intervalMs / 3'600'000;
    const qint64 minutes = intervalMs / 60'000;
    if (hours >= 1 && minutes % 60 == 0)
        return QString::number(hours) + QLatin1Char('H');
    return QString::number(minutes) + QLatin1Char('m');
}

QString chartChromeChangeText(const OhlcCandle& candle, int pipSize) {
    // The open is the divisor of the percentage, so a zero open has no change to show; the header
    // hides its label on the empty text.
    if (candle.open == 0)
        return {};
    const double change = candle.close - candle.open;
    const double percent = change / candle.open * 100;
    // Only the plus is added by hand, as a negative number brings its own minus. Open 100 and
    // close 100.5 give a change of 0.5 and 0.5 percent; an unchanged candle counts as positive and
    // starts with "+".
    const QString sign = change >= 0 ? QStringLiteral("+") : QString();
    // A negative pip size is raised to 0 and so prints whole numbers.
    return sign + QString::number(change, 'f', std::max(0, pipSize)) + QStringLiteral(" (") + sign +
           realToFixed(percent) + QStringLiteral("%)");
}

// ---- theme switch ------------------------------------------------------------------------

ChartThemeToggle::ChartThemeToggle(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark) {
    setObjectName(QStringLiteral("chart_theme_toggle"));
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    // A Tab stop that Space or Enter switches as a click does, ringed in the chart's own look.
    m_keys = PressedByKeys::install(
        this, [this] { Q_EMIT toggled(!m_dark); }, 14);
    // Has to come after m_keys is set, because setDark() writes to it.
    setDark(dark);
}

// There is no early return for an unchanged value: the constructor passes the value m_dark already
// holds, and relies on this call for the first tooltip and ring theme.
void ChartThemeToggle::setDark(bool dark) {
    m_dark = dark;
    setToolTip(ThemePalette(dark).themeSwitchTip());
    m_keys->setRingTheme(dark);
    update();
}

void ChartThemeToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ChartChromeLook look = ChartChromeLook::of(m_dark);
    painter.setPen(look.separator);
    painter.setBrush(look.background);
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    // A moon while dark, a sun while light.
    SvgIcon::paintGlyph(painter, QRectF(rect()), m_dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"),
                        16, look.text);
}

void ChartThemeToggle::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the switch and let go outside does nothing. The signal carries
    // the opposite of m_dark, but m_dark itself stays until the owner calls setDark().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT toggled(!m_dark);
}

// ---- timeframe chips ---------------------------------------------------------------------

const QList<std::pair<QString, qint64>>& ChartTimeframeChips::entries() {
    // Built once and shared by all instances. The order matters: it is the order of the chips on
    // screen, and restyle() pairs entry i with chip i.
    static const QList<std::pair<QString, qint64>> list{
        {QStringLiteral("1m"), 60'000},     {QStringLiteral("5m"), 300'000},    {QStringLiteral("15m"), 900'000},
        {QStringLiteral("1H"), 3'600'000},  {QStringLiteral("4H"), 14'400'000}, {QStringLiteral("D"), 86'400'000},
        {QStringLiteral("W"), 604'800'000},
    };
    return list;
}

ChartTimeframeChips::ChartTimeframeChips(qint64 currentMs, bool dark, QWidget* parent)
    : QWidget(parent), m_current(currentMs), m_dark(dark) {
    setObjectName(QStringLiteral("chart_timeframe_chips"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const auto& [label, ms] : entries()) {
        auto* chip = new QToolButton(this);
        chip->setText(label);
        chip->setObjectName(QStringLiteral("chart_tf_chip_") + label);
        chip->setAutoRaise(true);
        chip->setCursor(Qt::PointingHandCursor);
        // A structured binding can't be captured by a lambda before C++20, so the duration goes
        // into a plain local, which each chip's handler then keeps as its own copy.
        const qint64 duration = ms;
        connect(chip, &QToolButton::clicked, this, [this, duration] { Q_EMIT selected(duration); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    row->addStretch(1);
    restyle();
}

// This is the only way the selection moves after construction: a click on a chip emits selected()
// and leaves m_current alone. Setting the current value again skips the restyling of all chips.
void ChartTimeframeChips::setCurrent(qint64 currentMs) {
    if (m_current == currentMs)
        return;
    m_current = currentMs;
    restyle();
}

void ChartTimeframeChips::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    restyle();
}

// A timeframe without a chip is allowed: 1'800'000 ms (30 minutes) matches no entry, so no chip is
// highlighted and this returns an empty string.
QString ChartTimeframeChips::selectedLabel() const {
    for (const auto& [label, ms] : entries()) {
        if (ms == m_current)
            return label;
    }
    return {};
}

void ChartTimeframeChips::restyle() {
    const ChartChromeLook look = ChartChromeLook::of(m_dark);
    const QColor accent = ChartChromeLook::rising();
    // While Tab has the keyboard on a chip it wears the theme's ring, its padding narrowed by the
    // ring's width so that the chip keeps its size.
    const QString ring = QStringLiteral("QToolButton:focus { border: 2px solid %1; border-radius: 4px; "
                                        "padding: 0px 6px; }")
                             .arg(ThemePalette(m_dark).role(VisualRole::focus).name());
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool chosen = entries()[i].second == m_current;
        m_chips[i]->setProperty("selected", chosen);
        // The sums behind the ring: 2px of border with 0px and 6px of padding equals the 2px and
        // 8px of padding used without it. The accent is laid on at alpha 56 of 255, about 22
        // percent, so that the background shows through the chosen chip.
        m_chips[i]->setStyleSheet(
            (chosen ? QStringLiteral("QToolButton { color: %1; background: rgba(%2,%3,%4,56); border-radius: 4px; "
                                     "padding: 2px 8px; font-weight: 600; }")
                          .arg(look.risingText.name())
                          .arg(accent.red())
                          .arg(accent.green())
                          .arg(accent.blue())
                    : QStringLiteral("QToolButton { color: %1; background: transparent; padding: 2px 8px; }")
                          .arg(look.mutedText.name())) +
            ring);
    }
}

// ---- header ------------------------------------------------------------------------------

ChartProTradingHeader::ChartProTradingHeader(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("chart_pro_header"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("chart_pro_back"));
    AppFonts::showIcon(m_back, IconGlyph::arrowBack, 20);
    m_back->setToolTip(QStringLiteral("Back to Brakenvale"));
    m_back->setAccessibleName(QStringLiteral("Back to Brakenvale"));
    m_back->setMinimumSize(36, 36);
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, &ChartProTradingHeader::backRequested);
    first->addWidget(m_back);
    m_title = makePlainLabel(
        QString(), {.pixelSize = 13, .weight = QFont::Bold, .objectName = QStringLiteral("chart_pro_title")}, this);
    first->addWidget(m_title);
    // The labels are appended in the order O, H, L, C, and render() addresses them by that index.
    for (const char* name : {"O", "H", "L", "C"}) {
        auto* item = makePlainLabel(
            QString(), {.pixelSize = 12, .objectName = QStringLiteral("chart_pro_ohlc_") + QString::fromLatin1(name)},
            this);
        item->setTextFormat(Qt::PlainText);
        m_ohlc.append(item);
        first->addWidget(item);
    }
    m_change = makePlainLabel(QString(), {.pixelSize = 12, .objectName = QStringLiteral("chart_pro_change")}, this);
    first->addWidget(m_change);
    m_spinner = new QProgressBar(this);
    // An empty range makes QProgressBar show a busy indicator with no percentage, as the amount
    // still to load isn't known.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 4);
    first->addWidget(m_spinner);
    first->addStretch(1);
    m_theme = new ChartThemeToggle(m_inputs.dark, this);
    // The switch's signal is passed straight on. The header doesn't flip its own theme; the owner
    // answers by calling setInputs() with the new dark value.
    connect(m_theme, &ChartThemeToggle::toggled, this, &ChartProTradingHeader::themeToggled);
    first->addWidget(m_theme);
    column->addLayout(first);
    m_chips = new ChartTimeframeChips(m_inputs.timeframeMs, m_inputs.dark, this);
    connect(m_chips, &ChartTimeframeChips::selected, this, &ChartProTradingHeader::timeframeSelected);
    column->addWidget(m_chips);
    // Last, because render() writes to every child made above.
    render();
}

// Replaces the whole set and merges nothing: a field the caller leaves out goes back to its
// default, so an absent candle clears the figures.
void ChartProTradingHeader::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    render();
}

QString ChartProTradingHeader::titleText() const {
    return m_title->text();
}

QString ChartProTradingHeader::ohlcText() const {
    QStringList parts;
    for (QLabel* label : m_ohlc) {
        // isVisibleTo() asks whether the label would show if the header did, so the text can be
        // read before the window is on screen. A full result looks like "O 100.00 H 101.00 L 99.50
        // C 100.50 +0.50 (+0.50%)".
        if (label->isVisibleTo(this))
            parts.append(label->text());
    }
    if (m_change->isVisibleTo(this) && !m_change->text().isEmpty())
        parts.append(m_change->text());
    return parts.join(QLatin1Char(' '));
}

// Brings every child in line with m_inputs. It can run any number of times, as it only sets
// properties and creates nothing.
void ChartProTradingHeader::render() {
    const ChartChromeLook look = ChartChromeLook::of(m_inputs.dark);
    m_back->setVisible(m_inputs.hasBack);
    m_back->setStyleSheet(colourRule(look.text));
    m_title->setText(m_inputs.symbol + QStringLiteral(" · ") + chartChromeTimeframeLabel(m_inputs.timeframeMs));
    m_title->setStyleSheet(colourRule(look.text));
    const bool withCandle = m_inputs.candle.has_value();
    // Without a candle an empty one stands in, so the lines below need no branches; its figures
    // are written to labels that stay hidden.
    const OhlcCandle candle = m_inputs.candle.value_or(OhlcCandle{});
    // A candle that closes where it opened takes the rising colour, in line with the "+" its
    // change text gets.
    const QColor colour = candle.close >= candle.open ? look.risingText : look.fallingText;
    const double values[] = {candle.open, candle.high, candle.low, candle.close};
    const char* names[] = {"O", "H", "L", "C"};
    for (int i = 0; i < 4; ++i) {
        m_ohlc[i]->setVisible(withCandle);
        m_ohlc[i]->setText(QString::fromLatin1(names[i]) + QLatin1Char(' ') +
                           QString::number(values[i], 'f', std::max(0, m_inputs.pipSize)));
        // The high is always blue.
        m_ohlc[i]->setStyleSheet(colourRule(i == 1 ? look.risingText : colour));
    }
    const QString change = withCandle ? chartChromeChangeText(candle, m_inputs.pipSize) : QString();
    // Goes by the text and not by the candle: a candle with a zero open still shows its four
    // figures, but no change.
    m_change->setVisible(!change.isEmpty());
    m_change->setText(change);
    m_change->setStyleSheet(colourRule(colour));
    m_spinner->setVisible(m_inputs.loadingMore);
    m_theme->setDark(m_inputs.dark);
    m_chips->setCurrent(m_inputs.timeframeMs);
    m_chips->setDark(m_inputs.dark);
    // The background and separator are painted from m_inputs.dark, so a theme change needs a
    // repaint besides the new style sheets.
    update();
}

void ChartProTradingHeader::paintEvent(QPaintEvent*) {
    paintSeparatorAtBottom(this, ChartChromeLook::of(m_inputs.dark));
}

// ---- quick trade bar ---------------------------------------------------------------------

double ChartProQuickTradeBar::parseDisplayedPrice(const QString& text) {
    // A dash of any length ("-", "–", "—") is no price and reads as no number.
    return realFromText(text, NumberText::grouped).value_or(0);
}

ChartProQuickTradeBar::ChartProQuickTradeBar(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("chart_quick_trade_bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_sell = new QToolButton(this);
    m_sell->setObjectName(QStringLiteral("chart_quick_sell"));
    m_buy = new QToolButton(this);
    m_buy->setObjectName(QStringLiteral("chart_quick_buy"));
    for (QToolButton* box : {m_sell, m_buy}) {
        box->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(box);
    }
    // The handler reads m_inputs at the time of the tap, so setInputs() can swap prices and
    // callbacks without connecting again. Calling an empty std::function would throw, hence the
    // test.
    connect(m_sell, &QToolButton::clicked, this, [this] {
        if (m_inputs.onSell)
            m_inputs.onSell(sellTapPrice());
    });
    connect(m_buy, &QToolButton::clicked, this, [this] {
        if (m_inputs.onBuy)
            m_inputs.onBuy(buyTapPrice());
    });
    render();
}

void ChartProQuickTradeBar::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    render();
}

// The side's own number comes first, then the other side's, and the displayed text only when
// neither is above 0. With sellPrice 0 and buyPrice 101.5 a SELL tap passes 101.5; with both at 0
// and the text "1,234.50" it passes 1234.5. If the text is a dash the callback receives 0.
double ChartProQuickTradeBar::sellTapPrice() const {
    if (m_inputs.sellPrice > 0)
        return m_inputs.sellPrice;
    if (m_inputs.buyPrice > 0)
        return m_inputs.buyPrice;
    return parseDisplayedPrice(m_inputs.sellText);
}

// The mirror image of sellTapPrice(): the BUY price, then the SELL price, then the BUY text.
double ChartProQuickTradeBar::buyTapPrice() const {
    if (m_inputs.buyPrice > 0)
        return m_inputs.buyPrice;
    if (m_inputs.sellPrice > 0)
        return m_inputs.sellPrice;
    return parseDisplayedPrice(m_inputs.buyText);
}

void ChartProQuickTradeBar::render() {
    const ChartChromeLook look = ChartChromeLook::of(m_inputs.dark);
    const QColor ring = ThemePalette(m_inputs.dark).role(VisualRole::focus);
    // Capturing look and ring by reference is fine here because the lambda is called only within
    // render().
    const auto style = [&look, &ring](QToolButton* box, const QString& label, const QString& price, const QColor& side,
                                      bool tappable) {
        box->setText(label + QStringLiteral("  ") + price);
        // A side without a callback is greyed out of use: it takes no clicks or keyboard focus,
        // and its cursor stays an arrow.
        box->setEnabled(tappable);
        box->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QColor fill = look.background;
        fill.setAlphaF(0.92);
        // Each arg() call fills every occurrence of the lowest marker left, so the first one sets
        // both the text and the border colour, and the calls must stay in the order of the
        // numbers. The alpha goes in on the 0 to 255 scale, where 0.92 is about 235.
        box->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; background: rgba(%2,%3,%4,%5); border: 1.25px solid %1;"
                           " border-radius: 4px; padding: 4px 10px; font-weight: 800; font-size: 12px; }"
                           // While Tab has the keyboard on it the side's outline gives way to the
                           // theme's ring, the padding narrowed so that the box keeps its size.
                           " QToolButton:focus { border: 2px solid %6; padding: 3px 9px; }")
                .arg(side.name())
                .arg(fill.red())
                .arg(fill.green())
                .arg(fill.blue())
                .arg(fill.alpha())
                .arg(ring.name()));
    };
    style(m_sell, QStringLiteral("SELL"), m_inputs.sellText, look.fallingText, bool(m_inputs.onSell));
    style(m_buy, QStringLiteral("BUY"), m_inputs.buyText, look.risingText, bool(m_inputs.onBuy));
}

// ---- status bar --------------------------------------------------------------------------

ChartProStatusBar::ChartProStatusBar(bool dark, std::function<qint64()> nowMs, QWidget* parent)
    : QWidget(parent), m_dark(dark), m_nowMs(std::move(nowMs)) {
    setObjectName(QStringLiteral("chart_pro_status_bar"));
    // Has to precede the first tick(), which calls m_nowMs without a test. A caller can pass its
    // own clock to control the time shown.
    if (!m_nowMs)
        m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->addStretch(1);
    m_clock = makePlainLabel(QString(),
                             {.color = ChartChromeLook::of(m_dark).mutedText,
                              .pixelSize = 11,
                              .objectName = QStringLiteral("chart_pro_clock")},
                             this);
    row->addWidget(m_clock);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ChartProStatusBar::tick);
    // Fills the clock at once; the timer's first timeout comes only a second after start().
    tick();
    m_timer->start();
}

ChartProStatusBar::~ChartProStatusBar() {
    // The timer is a child and would be deleted later by QObject's destructor; stopping it here
    // ends the ticks before the members go.
    m_timer->stop();
}

void ChartProStatusBar::setDark(bool dark) {
    m_dark = dark;
    // The label got its colour at construction, so a theme change has to restyle it, while
    // update() below repaints the bar itself.
    m_clock->setStyleSheet(colourRule(ChartChromeLook::of(dark).mutedText));
    update();
}

QString ChartProStatusBar::clockLabel() const {
    return m_clock->text();
}
bool ChartProStatusBar::ticking() const {
    return m_timer->isActive();
}

// Reads the time afresh on each tick instead of adding a second, so late or skipped timeouts don't
// add up to a wrong clock.
void ChartProStatusBar::tick() {
    m_clock->setText(chartIstFormatHms(m_nowMs(), true));
}

void ChartProStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ChartChromeLook look = ChartChromeLook::of(m_dark);
    painter.fillRect(rect(), look.background);
    // The line is on the top row here, unlike the header's, which is at the bottom.
    painter.fillRect(QRect(0, 0, width(), 1), look.separator);
}

} // namespace brakenvale
