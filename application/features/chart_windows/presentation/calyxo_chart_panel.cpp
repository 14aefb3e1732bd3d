/*
 * Shows one symbol's chart with either a floating header or a full trading layout around it,
 * chosen once at construction. A price change in the market feed is compared with the last prices
 * followed, queued on the event loop and handed to the cubit, whose state changes lead to
 * renderChrome. That method fills the controls around the chart, while the chart takes its
 * settings from chartInputs, so a changed option shows only after the matching one of the two has
 * run. The hold on live quotes is taken just after construction and given back at destruction.
 */
#include "features/chart_windows/presentation/calyxo_chart_panel.h"

#include "core/themes/theme_palette.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/presentation/chart_binary_trade_overlay.h"
#include "features/chart_windows/presentation/chart_trading_chrome.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/trading_chart/domain/chart_live_feed.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/domain/trading_chart_services.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

// The order matters: the options are adjusted before a layout reads them, the cubit exists before
// the chart is built on it, and renderChrome follows the layouts because it fills the controls
// they create.
CalyxoChartPanel::CalyxoChartPanel(Options options, Services services, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_services(services) {
    setObjectName(QStringLiteral("calyxo_chart_panel"));
    m_symbol = chartPanelSymbol(m_options.symbol);
    m_live = isLiveChartSymbol(m_symbol);
    if (m_options.proTradingChrome) {
        // The pro layout has controls of its own.
        m_options.showTimeframeBar = false;
        m_options.showLegend = false;
        m_options.showBuySellOverlay = false;
    }
    m_cubit = m_services.charts->createCubit(m_symbol, m_options.initialTimeframeMs, this);
    auto loading = m_cubit->load();
    // Read once load has been started, so onChartState can recognise the end of this first load
    // although the signal is connected only afterwards.
    m_wasLoading = m_cubit->state().isLoading;
    connect(m_cubit.get(), &StateHolder::stateChanged, this, &CalyxoChartPanel::onChartState);
    if (m_services.marketWatch)
        connect(m_services.marketWatch, &OrderMarketFeed::changed, this, &CalyxoChartPanel::onMarketWatchChanged);
    if (m_options.proTradingChrome)
        buildPro();
    else
        buildPlain();
    renderChrome();
    // The subscription after the first frame.
    QTimer::singleShot(0, this, &CalyxoChartPanel::subscribe);
}

// Gives back exactly what subscribe took. The holds are reached through a weak pointer and may be
// gone already, in which case nothing is left to release.
CalyxoChartPanel::~CalyxoChartPanel() {
    if (std::shared_ptr<LiveQuoteHolds> holds = m_services.holds.lock(); holds && !m_subscribed.isEmpty())
        holds->release(m_subscribed);
    m_subscribed.clear();
    if (m_cubit)
        auto closing = m_cubit->close();
}

// Built from the options given at construction, not from the current state, so the key stays the
// same when the user switches the timeframe.
QString CalyxoChartPanel::key() const {
    return chartPanelKey(m_options.symbol, m_options.initialTimeframeMs);
}

// Builds the complete settings anew on each call. The setters change m_options first and then pass
// a fresh set to the chart, so no field survives from the previous one.
TradingChartInputs CalyxoChartPanel::chartInputs() const {
    TradingChartInputs inputs;
    inputs.showZoomControls = m_options.showZoomControls;
    inputs.showCrosshairTarget = m_options.showCrosshairTarget;
    // The trading layout has a theme switch of its own and so ignores the application's theme
    // here.
    inputs.palette = ThemePalette(m_options.proTradingChrome ? m_proDark : m_options.appDark);
    inputs.orderGuidePrice = m_options.orderGuidePrice;
    inputs.orderGuideKind = m_options.orderGuideKind;
    inputs.orderGuideIsSell = m_options.orderGuideIsSell;
    inputs.onOrderGuidePriceChanged = m_options.onOrderGuidePriceChanged;
    inputs.crosshairTargetEnabled = m_options.crosshairTargetEnabled;
    inputs.showMovingAverage = m_options.showMovingAverage;
    inputs.pendingOrderGuides = m_options.pendingOrderGuides;
    inputs.binaryTradeSpans = m_options.binaryTradeSpans;
    inputs.binaryTradeResults = m_options.binaryTradeResults;
    inputs.onBinaryResultDismissed = m_options.onBinaryResultDismissed;
    // The method is const but the callback has to reach onHover, hence the cast. The QPointer
    // turns a late call into nothing once the panel is destroyed.
    QPointer<CalyxoChartPanel> self(const_cast<CalyxoChartPanel*>(this));
    inputs.onInspectedCandleChanged = [self](const std::optional<OhlcCandle>& candle) {
        if (self)
            self->onHover(candle);
    };
    return inputs;
}

// The chart fills the layout, while the header is a plain child laid over it that placeFloating
// has to size by hand. Its controls start nearly empty and get their values from the first
// renderChrome.
void CalyxoChartPanel::buildPlain() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chart = createTradingChart(m_cubit.get(), chartInputs(), this);
    attachBinaryOverlay();
    layout->addWidget(m_chart);
    // An unset option means shown. With legend, price chips and timeframe bar all off the method
    // stops early and m_floating stays null, which placeFloating allows for.
    const bool legend = m_options.showLegend.value_or(true);
    const bool chips = m_options.showBuySellOverlay.value_or(true);
    if (!legend && !chips && !m_options.showTimeframeBar)
        return;
    m_floating = new QWidget(this);
    m_floating->setObjectName(QStringLiteral("chart_panel_header"));
    auto* column = new QVBoxLayout(m_floating);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QPointer<CalyxoChartPanel> self(this);
    if (legend) {
        ChartLegendInputs inputs;
        inputs.onBack = m_options.onBack;
        inputs.onTitleTap = m_options.onSymbolTap;
        m_legend = createChartLegendBar(inputs, m_floating);
        column->addWidget(m_legend);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (m_options.showTimeframeBar) {
        m_timeframes = createChartTimeframeBar(m_options.initialTimeframeMs, m_options.appDark, m_floating);
        connect(m_timeframes, &ChartTimeframeBarView::selected, this, &CalyxoChartPanel::selectTimeframe);
        row->addWidget(m_timeframes);
    }
    if (chips) {
        m_chips = createChartBuySellOverlay(ChartBuySellInputs{}, m_floating);
        row->addWidget(m_chips);
    }
    row->addStretch(1);
    column->addLayout(row);
    m_floating->raise();
}

// Stacks header, chart area and status bar. The quick bar is a child of the chart area but not in
// its layout, so it floats over the chart at 10, 10 and has to be raised above it.
void CalyxoChartPanel::buildPro() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ChartProTradingHeader::Inputs header;
    header.symbol = m_symbol;
    header.timeframeMs = m_options.initialTimeframeMs;
    header.hasBack = bool(m_options.onBack);
    m_header = new ChartProTradingHeader(header, this);
    connect(m_header, &ChartProTradingHeader::timeframeSelected, this, &CalyxoChartPanel::selectTimeframe);
    connect(m_header, &ChartProTradingHeader::backRequested, this, [this] {
        if (m_options.onBack)
            m_options.onBack();
    });
    // Changes this panel's theme only and leaves the application's setting alone. The chart gets
    // the new palette through its inputs and the controls through renderChrome, so both calls are
    // needed.
    connect(m_header, &ChartProTradingHeader::themeToggled, this, [this](bool dark) {
        if (dark == m_proDark)
            return;
        m_proDark = dark;
        if (m_chart)
            m_chart->setInputs(chartInputs());
        renderChrome();
        update();
    });
    layout->addWidget(m_header);
    m_chartArea = new QWidget(this);
    m_chartArea->setObjectName(QStringLiteral("chart_panel_area"));
    auto* area = new QVBoxLayout(m_chartArea);
    area->setContentsMargins(0, 0, 0, 0);
    m_chart = createTradingChart(m_cubit.get(), chartInputs(), m_chartArea);
    // The chart is what the window shows: the keyboard starts on it (a window's first focus is
    // never a button), and Tab goes from it to SELL, BUY and the zoom controls before coming
    // round to the header's back button, theme switch and timeframe chips.
    m_chart->setFocusPolicy(Qt::StrongFocus);
    attachBinaryOverlay();
    area->addWidget(m_chart);
    m_quickBar = new ChartProQuickTradeBar(ChartProQuickTradeBar::Inputs{}, m_chartArea);
    m_quickBar->move(10, 10);
    m_quickBar->raise();
    // The stretch of 1 gives the chart area the height that header and status bar leave over.
    layout->addWidget(m_chartArea, 1);
    m_status = new ChartProStatusBar(m_proDark, {}, this);
    layout->addWidget(m_status);
}

// Needs m_chart, so both layouts call it right after creating the chart. The dismiss callback is
// looked up in the options when a result is dismissed, and a call after the panel's end does
// nothing.
void CalyxoChartPanel::attachBinaryOverlay() {
    ChartBinaryTradeOverlay* overlay = ChartBinaryTradeOverlay::attach(m_chart);
    QPointer<CalyxoChartPanel> self(this);
    overlay->setDismiss([self](const QString& tradeId) {
        if (self && self->m_options.onBinaryResultDismissed)
            self->m_options.onBinaryResultDismissed(tradeId);
    });
}

std::optional<TradeMarketSnapshot> CalyxoChartPanel::marketSnapshot() const {
    if (!m_services.marketWatch)
        return std::nullopt;
    return m_services.marketWatch->snapshot();
}

// Comparing with m_subscribed keeps a repeated call from holding the symbol twice, so the single
// release in the destructor balances it. If the holds are gone, the current quote is still
// applied.
void CalyxoChartPanel::subscribe() {
    if (!m_live)
        return;
    const QStringList wanted{m_symbol};
    if (std::shared_ptr<LiveQuoteHolds> holds = m_services.holds.lock(); holds && m_subscribed != wanted) {
        if (!m_subscribed.isEmpty())
            holds->release(m_subscribed);
        m_subscribed = wanted;
        holds->hold(wanted);
    }
    applyQuote();
}

// Merges requests: however many arrive before the event loop comes round, one timer is set and one
// quote applied, read from the feed at that moment. The panel is the timer's context, so the call
// is dropped if the panel goes first.
void CalyxoChartPanel::scheduleQuoteApply() {
    if (m_quoteApplyScheduled || !m_live)
        return;
    m_quoteApplyScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the quote is applied, so a request raised during that call gets a pass of
        // its own instead of being swallowed.
        m_quoteApplyScheduled = false;
        applyQuote();
    });
}

// Tells two kinds of nothing apart: false means there is no feed to read, while true with empty
// prices means the feed was read and yielded none for this symbol.
bool CalyxoChartPanel::readFollowedPrices(std::optional<ChartPanelPrices>& prices) const {
    if (!m_live)
        return false;
    const std::optional<TradeMarketSnapshot> snapshot = marketSnapshot();
    if (!snapshot)
        return false;
    prices = chartLivePricesFor(*snapshot, normalizedChartSymbol(m_symbol));
    return true;
}

void CalyxoChartPanel::applyQuote() {
    std::optional<ChartPanelPrices> prices;
    if (!readFollowedPrices(prices))
        return;
    // Remembered even when empty: once prices come back they differ from it, and
    // onMarketWatchChanged schedules them.
    m_lastFollowed = prices;
    if (!prices)
        return;
    ++m_quoteApplications;
    m_cubit->applyLiveQuote(prices->ask, prices->bid, prices->last);
}

void CalyxoChartPanel::onMarketWatchChanged() {
    // Only a change of this symbol's prices counts.
    std::optional<ChartPanelPrices> prices;
    if (readFollowedPrices(prices) && prices != m_lastFollowed)
        scheduleQuoteApply();
}

void CalyxoChartPanel::onChartState() {
    const TradingChartState& state = m_cubit->state();
    // A symbol without history still shows its live price.
    if (m_wasLoading && !state.isLoading && state.candles.isEmpty())
        applyQuote();
    // Follows each state, so the quote above is applied at the step from loading to loaded and not
    // on every later change of an empty chart.
    m_wasLoading = state.isLoading;
    renderChrome();
}

void CalyxoChartPanel::onHover(const std::optional<OhlcCandle>& candle) {
    // Candles are the same when timeMs and close agree. If the close of the hovered candle moves
    // from 1.10 to 1.11 the legend is redrawn; a pointer move within an unchanged candle costs
    // nothing.
    const bool same = (!candle && !m_hover) ||
                      (candle && m_hover && candle->timeMs == m_hover->timeMs && candle->close == m_hover->close);
    if (same)
        return;
    m_hover = candle;
    renderChrome();
}

// Asks the cubit and tells the owner, but touches no control: the bars show the new choice when
// renderChrome reads the timeframe from the state.
void CalyxoChartPanel::selectTimeframe(qint64 intervalMs) {
    auto switching = m_cubit->setTimeframe(intervalMs);
    if (m_options.onTimeframeChanged)
        m_options.onTimeframeChanged(intervalMs);
}

// For a symbol that is not live, or without a market feed, the snapshot is null and only the
// cubit's state is left to take prices from.
std::pair<double, double> CalyxoChartPanel::displayBidAsk() const {
    const std::optional<TradeMarketSnapshot> snapshot = m_live ? marketSnapshot() : std::nullopt;
    return chartDisplayBidAsk(snapshot ? &*snapshot : nullptr, m_cubit->state(), m_symbol);
}

std::optional<OhlcCandle> CalyxoChartPanel::legendCandle() const {
    return chartLegendCandle(m_cubit->state().candles, m_hover);
}

// Replaces the three values together: an argument left empty clears its part of the guide and does
// not keep the old one.
void CalyxoChartPanel::setOrderGuide(std::optional<double> price, std::optional<ChartOrderGuideKind> kind,
                                     std::optional<bool> isSell) {
    m_options.orderGuidePrice = price;
    m_options.orderGuideKind = kind;
    m_options.orderGuideIsSell = isSell;
    if (m_chart)
        m_chart->setInputs(chartInputs());
}

// In the trading layout the value is only stored, since chart and controls there follow the
// panel's own switch.
void CalyxoChartPanel::setAppDark(bool dark) {
    if (dark == m_options.appDark)
        return;
    m_options.appDark = dark;
    if (m_options.proTradingChrome)
        return;
    if (m_chart)
        m_chart->setInputs(chartInputs());
    if (m_timeframes)
        m_timeframes->setDark(dark);
    renderChrome();
    update();
}

// An equal list ends here, so a caller may pass its guides again and again without the chart's
// inputs being rebuilt.
void CalyxoChartPanel::setPendingOrderGuides(QList<ChartPendingOrderGuide> guides) {
    if (guides == m_options.pendingOrderGuides)
        return;
    m_options.pendingOrderGuides = std::move(guides);
    if (m_chart)
        m_chart->setInputs(chartInputs());
}

// The controls hold copies of these callbacks and would go on calling the previous ones until
// renderChrome hands out the new.
void CalyxoChartPanel::setTradeActions(std::function<void(double)> onBuy, std::function<void(double)> onSell) {
    m_options.onBuy = std::move(onBuy);
    m_options.onSell = std::move(onSell);
    renderChrome();
}

// Fills whichever controls exist: legend, timeframe bar and chips in the plain layout, header,
// quick bar and status bar in the trading one. The null checks let one method serve both, also
// when single controls are switched off.
void CalyxoChartPanel::renderChrome() {
    const TradingChartState& state = m_cubit->state();
    const auto [bid, ask] = displayBidAsk();
    const QString sellText = chartFormatQuote(ask, state.pipSize);
    const QString buyText = chartFormatQuote(bid, state.pipSize);
    QPointer<CalyxoChartPanel> self(this);
    std::function<void(double)> onSell = m_options.onSell;
    std::function<void(double)> onBuy = m_options.onBuy;
    if (m_legend) {
        ChartLegendInputs legend;
        legend.symbol = m_symbol;
        legend.timeframeLabel = chartTimeframeLabelFor(state.timeframeMs);
        legend.candle = legendCandle();
        legend.pipSize = state.pipSize;
        legend.palette = ThemePalette(m_options.appDark);
        legend.onBack = m_options.onBack;
        legend.onTitleTap = m_options.onSymbolTap;
        m_legend->setInputs(legend);
    }
    if (m_timeframes)
        m_timeframes->setCurrent(state.timeframeMs);
    if (m_chips) {
        ChartBuySellInputs chips;
        chips.sellPriceText = sellText;
        chips.buyPriceText = buyText;
        // The callback copies both prices, so a tap works from the pair the chips were drawn with,
        // not from a newer quote. Without an action it stays unset.
        if (onSell)
            chips.onSell = [onSell, bid, ask] { onSell(chartSellTapPrice(bid, ask)); };
        if (onBuy)
            chips.onBuy = [onBuy, bid, ask] { onBuy(chartBuyTapPrice(bid, ask)); };
        m_chips->setInputs(chips);
    }
    if (m_header) {
        ChartProTradingHeader::Inputs header;
        header.symbol = m_symbol;
        header.timeframeMs = state.timeframeMs;
        header.dark = m_proDark;
        header.candle = legendCandle();
        header.pipSize = state.pipSize;
        header.loadingMore = state.isLoadingMore;
        header.hasBack = bool(m_options.onBack);
        m_header->setInputs(header);
    }
    if (m_quickBar) {
        ChartProQuickTradeBar::Inputs quick;
        quick.sellText = sellText;
        quick.buyText = buyText;
        quick.sellPrice = ask;
        quick.buyPrice = bid;
        quick.dark = m_proDark;
        quick.onSell = onSell;
        quick.onBuy = onBuy;
        m_quickBar->setInputs(quick);
        // No layout manages this bar, so it has to be resized by hand when its price texts change
        // length.
        m_quickBar->adjustSize();
    }
    if (m_status)
        m_status->setDark(m_proDark);
    // Keep the chart fed while it is shown.
    if (m_live && m_services.marketWatch)
        scheduleQuoteApply();
    // The new texts may have changed the height the header needs.
    placeFloating();
}

// Starts at x 8 and keeps 48 pixels free on the right: in a panel 400 wide the header gets 400 - 8
// - 48 = 344. Below a width of 56 that would turn negative, so it is held at 0.
void CalyxoChartPanel::placeFloating() {
    if (!m_floating)
        return;
    const int right = 48;
    m_floating->adjustSize();
    m_floating->setGeometry(8, 8, std::max(0, width() - 8 - right), m_floating->sizeHint().height());
    m_floating->raise();
}

// The floating header is outside the layout, so it would keep its old width if it were not placed
// again here.
void CalyxoChartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFloating();
}

} // namespace brakenvale
