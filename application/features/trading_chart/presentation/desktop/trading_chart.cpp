/*
 * Draws a trading chart by wrapping a chart engine widget and stacking the application's own
 * overlays on top of it. State changes, new inputs and the one-second ticker ask for a deferred
 * build, which shows either a message or the engine and then positions the overlays. Overlays are
 * placed from pixel conversions that go through the shared controller, whose handlers may be
 * unset, so each use of a conversion handler is guarded. Pointer events are observed through an
 * event filter on the engine's widgets and feed the crosshair, the pinned candle and wheel
 * zooming. Theme, controller, clock and stores are handed to the engine as raw pointers, so they
 * have to outlive it.
 */
#include "features/trading_chart/presentation/desktop/trading_chart.h"

#include "chart/entry/calyxo_chart.h"
#include "chart/helpers/chart_animation.h"
#include "chart/indicators/moving_average.h"
#include "chart/series/ohlc_painters.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/presentation/desktop/chart_controls.h"
#include "features/trading_chart/presentation/trading_chart_layers.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace brakenvale {

namespace {

constexpr int kChartMinSide = 50;
constexpr double kChartTapSlop = 12;

// Both sides must reach the minimum: 50x50 is usable, 49x400 is not. build() shows a message
// instead of the engine below this size, and resizeEvent() uses the same test to notice the
// crossing.
bool usableChartSize(QSize size) {
    return size.width() >= kChartMinSide && size.height() >= kChartMinSide;
}

} // namespace

// The ring that marks the chart while it holds the keyboard: the theme's focus ring along the
// chart's edge, over the engine and every overlay, and gone (drawing nothing) otherwise.
class TradingChartFocusRing final : public QWidget {
public:
    // The ring lies over the whole chart, so it lets the mouse through to the widgets beneath, and
    // it takes no focus because it would otherwise steal the very focus it reports.
    explicit TradingChartFocusRing(const TradingChart* chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
        setObjectName(QStringLiteral("chart_focus_ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        widget_tokens::paintFocusRing(painter, QRectF(rect()), 0, m_chart->inputs().palette);
    }

private:
    // Not owned. The palette is read from the chart at paint time, so a theme change needs just an
    // update() of the ring.
    const TradingChart* m_chart = nullptr;
};

TradingChart::TradingChart(TradingChartCubit* cubit, TradingChartInputs inputs, Options options, QWidget* parent)
    : TradingChartView(parent), m_cubit(cubit), m_inputs(std::move(inputs)), m_options(std::move(options)) {
    // A clock passed in the options is borrowed and must outlive the chart; without one the chart
    // creates its own and m_ownClock keeps it alive. m_clock is the pointer to use in both cases.
    if (m_options.frameClock) {
        m_clock = m_options.frameClock;
    } else {
        m_ownClock = std::make_unique<chart::TimerFrameClock>();
        m_clock = m_ownClock.get();
    }
    m_indicators = std::make_unique<chart::IndicatorRepository>(
        [](const QJsonObject& json) { return chart::IndicatorConfig::fromJson(json); },
        QStringLiteral("brakenvale_chart_indicators"));
    m_drawings = std::make_unique<chart::DrawingToolRepository>(
        // No drawing tool exists to read: nothing is ever restored into this store.
        [](const QJsonObject&) -> chart::ChartResult<std::shared_ptr<const chart::DrawingToolConfig>> {
            return chart::ChartError{chart::ChartError::Kind::type, QStringLiteral("no drawing tools")};
        },
        QStringLiteral("brakenvale_chart_drawings"));
    // An explicit crosshairTargetEnabled decides the starting state; when it is unset, the
    // crosshair starts on exactly when its toggle button is offered.
    m_targetOn = m_inputs.crosshairTargetEnabled.value_or(m_inputs.showCrosshairTarget);

    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_crosshair = new ChartCrosshairTargetOverlay(this);
    m_crosshair->hide();
    m_handle = new OrderGuideDragHandle(this);
    m_handle->onDragY = [this](double y) { onOrderGuideDragY(y); };
    m_countdown = new ChartBinaryCandleCloseTimer(this);
    m_countdown->hide();
    m_zoom = new ChartZoomControls(ChartZoomControls::Inputs{}, this);
    m_zoom->hide();
    m_focusRing = new TradingChartFocusRing(this, this);
    // Without tracking, Qt delivers move events only while a button is held. watchEngineWidgets()
    // sets the same on the engine's widgets, where hovering has to move the crosshair.
    setMouseTracking(true);

    // Moves the overlays about 16 times a second, so that they follow the engine as it scrolls or
    // scales between builds. The tick stops itself once the chart is hidden or nothing needs
    // following; syncOverlayTimer() starts it again.
    m_overlayTicker.setInterval(64);
    connect(&m_overlayTicker, &QTimer::timeout, this, [this] {
        if (!isVisible() || !needsOverlaySync()) {
            m_overlayTicker.stop();
            return;
        }
        placeOverlays();
        Q_EMIT overlaysTick();
    });
    // Keeps time-dependent parts current even when no new state arrives, since build() passes the
    // present time to the candle list. It keeps running while the chart is hidden, but then does
    // no work.
    m_secondTicker.setInterval(1000);
    connect(&m_secondTicker, &QTimer::timeout, this, [this] {
        if (isVisible() &&
            (m_drewCandles || !m_inputs.binaryTradeSpans.isEmpty() || !m_inputs.binaryTradeResults.isEmpty())) {
            scheduleBuild();
            Q_EMIT overlaysTick();
        }
    });
    m_secondTicker.start();
    if (m_cubit)
        connect(m_cubit, &StateHolder::stateChanged, this, &TradingChart::onState);
    // These run before the first build so that the indicator store is already filled when the
    // engine is created with it.
    syncMovingAverage();
    syncOverlayTimer();
    build();
}

TradingChart::~TradingChart() {
    m_overlayTicker.stop();
    m_secondTicker.stop();
    // The engine holds raw pointers to members such as the theme, the controller and the stores.
    // Left to QWidget's own child cleanup, it would be destroyed after those members, so it has to
    // go first, here.
    delete m_engine;
    m_engine = nullptr;
}

qint64 TradingChart::nowMs() const {
    return m_options.nowMs ? m_options.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

void TradingChart::setInputs(TradingChartInputs inputs) {
    // The old values must be read before m_inputs is overwritten, because orderGuideDraggable()
    // looks at the current inputs.
    const bool wasDraggable = orderGuideDraggable();
    const auto oldSpans = m_inputs.binaryTradeSpans.size();
    const auto oldResults = m_inputs.binaryTradeResults.size();
    const bool oldMovingAverage = m_inputs.showMovingAverage;
    const bool themeChanged = m_inputs.palette != inputs.palette;
    m_inputs = std::move(inputs);
    if (themeChanged)
        m_focusRing->update();
    // An unset crosshairTargetEnabled leaves the user's own toggle alone. Switching off also drops
    // the position and the hovered candle, so neither reappears when the crosshair is switched on
    // again.
    if (m_inputs.crosshairTargetEnabled && *m_inputs.crosshairTargetEnabled != m_targetOn) {
        m_targetOn = *m_inputs.crosshairTargetEnabled;
        if (!m_targetOn) {
            m_crosshairPosition.reset();
            m_hovered.reset();
        }
    }
    if (oldMovingAverage != m_inputs.showMovingAverage)
        syncMovingAverage();
    if (oldSpans != m_inputs.binaryTradeSpans.size() || oldResults != m_inputs.binaryTradeResults.size() ||
        wasDraggable != orderGuideDraggable())
        syncOverlayTimer();
    scheduleBuild();
}

// Compares the new state with the last one seen to tell a fresh chart from an ordinary update. A
// changed symbol or timeframe, or a load that has just ended with candles, drops the pin; if
// candles are ready, the view also jumps to the latest. A new price on the same chart does
// neither, so the user's scroll position is kept.
void TradingChart::onState() {
    if (!m_cubit)
        return;
    const TradingChartState& s = m_cubit->state();
    if (m_hasPrevious) {
        const bool replaced = s.symbol != m_previous.symbol || s.timeframeMs != m_previous.timeframeMs;
        const bool loaded = m_previous.isLoading && !s.isLoading && !s.candles.isEmpty();
        if (replaced || loaded) {
            clearPinned();
            if (!s.isLoading && !s.candles.isEmpty())
                scrollToLatestOnOpen();
        }
    }
    // Stored after the comparison above, which needs the former values. The first state is just
    // recorded, as there is nothing to compare it with, unless build() has already recorded one.
    m_previous = Shown{s.symbol, s.timeframeMs, s.isLoading};
    m_hasPrevious = true;
    scheduleBuild();
}

// Gives an empty list until candles have been drawn once, so hit tests find nothing while the
// chart has shown just a message.
const OhlcCandles& TradingChart::drawnCandles() const {
    static const OhlcCandles none;
    return m_cubit && m_drewCandles ? m_cubit->state().candles : none;
}

// Merges requests: five calls before control returns to the event loop cause one build. If
// rebuildNow() runs in between, it clears the flag and the queued call does nothing.
void TradingChart::scheduleBuild() {
    if (m_buildPending)
        return;
    m_buildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_buildPending)
            build();
    });
}

void TradingChart::rebuildNow() {
    build();
}

QString TradingChart::messageText() const {
    return m_message->isVisible() ? m_message->text() : QString();
}

void TradingChart::build() {
    m_buildPending = false;
    ++m_builds;
    const TradingChartState empty;
    const TradingChartState& s = m_cubit ? m_cubit->state() : empty;
    // Seeds the comparison in onState(), so that the first change after construction is already
    // recognised as a replacement or a finished load.
    if (!m_hasPrevious && m_cubit) {
        m_previous = Shown{s.symbol, s.timeframeMs, s.isLoading};
        m_hasPrevious = true;
    }
    // The order matters, as the first match wins. Loading and error texts appear only while there
    // are no candles; with candles present, the chart stays on screen during a reload or after a
    // failed one.
    QString message;
    if (s.isLoading && s.candles.isEmpty())
        message = QStringLiteral("Loading...");
    else if (s.errorMessage && s.candles.isEmpty())
        message = *s.errorMessage;
    else if (s.candles.isEmpty())
        message = QStringLiteral("No chart data");
    else if (s.granularityMs() < 1)
        message = QStringLiteral("Invalid timeframe");
    else if (!usableChartSize(size()))
        message = QStringLiteral("Loading...");

    const QColor ink = m_inputs.palette.role(VisualRole::chartInk);
    // The engine is hidden rather than deleted, so that when candles can be drawn again for the
    // same symbol and granularity it is shown as it was left. Every overlay placed here by the
    // chart itself is hidden too, as there is nothing to align it with.
    if (!message.isEmpty()) {
        m_message->setText(message);
        QPalette palette = m_message->palette();
        palette.setColor(QPalette::WindowText, ink);
        m_message->setPalette(palette);
        m_message->setGeometry(rect());
        m_message->show();
        if (m_engine)
            m_engine->hide();
        m_crosshair->hide();
        m_handle->hide();
        m_countdown->hide();
        m_zoom->hide();
        return;
    }
    m_message->hide();
    m_drewCandles = true;
    m_drawnGranularity = s.granularityMs();

    if (!m_theme || m_themePalette != m_inputs.palette) {
        // Kept while the look stays: a new theme object would restyle every part of the engine.
        m_retiredTheme = std::move(m_theme);
        if (m_inputs.palette == ThemePalette(true))
            m_theme = std::make_unique<CorvantisChartDarkTheme>();
        else
            m_theme = std::make_unique<CorvantisChartLightTheme>();
        m_themePalette = m_inputs.palette;
    }
    const trading_chart_layers::AxisScale scale =
        trading_chart_layers::axisScaleFor(s.symbol, s.granularityMs(), s.candles);
    // The axis configuration is replaced only when its key changes, so ordinary price updates pass
    // the same one to the engine again.
    if (scale.key != m_axisKey) {
        m_axisKey = scale.key;
        m_axisConfig = scale.config;
    }

    chart::ChartInputs in;
    // The previous list goes in together with the revision and granularity it was made from, so
    // those two members may be updated only after this call.
    m_chartCandles = trading_chart_layers::chartCandlesAfter(s, m_chartCandles, m_chartCandlesRevision,
                                                             m_chartCandlesGranularity, nowMs());
    m_chartCandlesRevision = s.candlesRevision;
    m_chartCandlesGranularity = s.granularityMs();
    in.mainSeries = trading_chart_layers::seriesFor(m_chartCandles);
    in.granularity = s.granularityMs();
    in.pipSize = s.pipSize;
    in.controller = &m_controller;
    // The engine keeps this callback, so it captures a guarded pointer instead of the chart's own:
    // if the cubit is destroyed first, the callback does nothing.
    QPointer<TradingChartCubit> cubit = m_cubit;
    in.onVisibleAreaChanged = [cubit](chart::Epoch left, chart::Epoch) {
        if (cubit)
            cubit->loadMoreHistory(left);
    };
    in.theme = m_theme.get();
    in.annotations = trading_chart_layers::chartAnnotations(s, m_inputs);
    in.axisConfig = m_axisConfig;
    in.indicatorStore = m_indicators.get();
    in.drawingToolStore = m_drawings.get();
    in.verticalPaddingFraction = 0.05;
    in.crosshairVariant = chart::CrosshairVariant::smallScreen;

    // Identifies what the engine was built for. With the same symbol, going from 60000 to 300000
    // ms changes the key and creates a new engine, while new candles or a new palette keep the key
    // and only update the inputs.
    const QString key = QStringLiteral("candlestick|%1|%2").arg(s.symbol).arg(s.granularityMs());
    if (!m_engine || key != m_engineKey) {
        // The old engine goes before the new one is created, so that two engines are never
        // attached to the same controller. Deleting null on the first build is harmless.
        delete m_engine;
        m_engineKey = key;
        m_engine = new chart::CalyxoChart(m_clock, std::move(in), this);
        m_engine->setGeometry(rect());
        // A new child widget starts on top of its siblings, so the engine has to be pushed below
        // the overlays that already exist.
        m_engine->lower();
        m_engine->show();
        // The event filter belongs to the deleted engine's widgets, so each new engine has to be
        // watched afresh.
        watchEngineWidgets();
    } else {
        m_engine->setInputs(std::move(in));
        if (!m_engine->isVisible())
            m_engine->show();
    }
    placeOverlays();
}

void TradingChart::placeFocusRing() {
    if (!hasFocus()) {
        m_focusRing->hide();
        return;
    }
    m_focusRing->setGeometry(rect());
    m_focusRing->show();
    // Has to come after every other raise(), which is why placeOverlays() and addOverlayLayer()
    // both end with this method.
    m_focusRing->raise();
}

void TradingChart::focusInEvent(QFocusEvent* event) {
    TradingChartView::focusInEvent(event);
    placeFocusRing();
}

void TradingChart::focusOutEvent(QFocusEvent* event) {
    TradingChartView::focusOutEvent(event);
    placeFocusRing();
}

// Positions everything above the engine from the current scroll and scale. The order of the
// raise() calls sets the stacking: crosshair, added layers, countdown, zoom buttons, then the
// focus ring. It runs on every overlay tick as well as after builds, so it should stay cheap.
void TradingChart::placeOverlays() {
    // With a message on screen or no visible engine there are no coordinates to follow, but the
    // ring must still show the keyboard focus.
    if (!m_engine || !m_engine->isVisible() || m_message->isVisible()) {
        placeFocusRing();
        return;
    }
    const TradingChartState empty;
    const TradingChartState& s = m_cubit ? m_cubit->state() : empty;
    if (m_targetOn && m_crosshairPosition) {
        ChartCrosshairTargetOverlay::Inputs crosshair;
        crosshair.position = *m_crosshairPosition;
        crosshair.priceLabel = m_controller.quoteFromYHandler
                                   ? ChartCrosshairTargetOverlay::formatPrice(
                                         m_controller.quoteFromYHandler(m_crosshairPosition->y()), s.pipSize)
                                   : QStringLiteral("—");
        // No epoch is passed on as none, whether the handler is unset or has no answer for this x;
        // the crosshair is drawn in either case.
        const std::optional<chart::Epoch> epoch =
            m_controller.epochFromXHandler ? m_controller.epochFromXHandler(m_crosshairPosition->x()) : std::nullopt;
        crosshair.timeLabel = chartIstFormatHms(epoch ? std::optional<qint64>(*epoch) : std::nullopt);
        crosshair.palette = m_inputs.palette;
        m_crosshair->setGeometry(rect());
        m_crosshair->setInputs(crosshair);
        m_crosshair->show();
        m_crosshair->raise();
    } else {
        m_crosshair->hide();
    }
    // orderGuideDraggable() also guarantees that the price and the kind dereferenced below are
    // set.
    if (orderGuideDraggable()) {
        m_handle->place(yFromPrice(*m_inputs.orderGuidePrice), size(),
                        chartOrderGuideLineColor(m_inputs.orderGuideIsSell.value_or(false), *m_inputs.orderGuideKind));
    } else {
        m_handle->hide();
    }
    // The list holds guarded pointers, so a layer destroyed elsewhere reads as null and is
    // skipped.
    for (const QPointer<QWidget>& layer : std::as_const(m_layers))
        if (layer) {
            layer->setGeometry(rect());
            layer->raise();
        }
    if (!m_inputs.binaryTradeSpans.isEmpty() && !s.candles.isEmpty()) {
        const OhlcCandle& last = s.candles.last();
        const double price = livePrice();
        // livePrice() gives 0 without a cubit, so a price that is not positive means there is no
        // height at which to place the badge.
        if (price > 0 && s.granularityMs() > 0 && last.timeMs > 0) {
            const auto at = trading_chart_layers::candleCloseTimerPosition(QSizeF(size()), xFromEpoch(last.timeMs),
                                                                           yFromPrice(price));
            if (at) {
                m_countdown->setText(trading_chart_layers::formatCandleCloseRemaining(
                    trading_chart_layers::candleCloseRemaining(last.timeMs, s.granularityMs(), nowMs())));
                m_countdown->move(at->toPoint());
                m_countdown->show();
                m_countdown->raise();
            } else {
                m_countdown->hide();
            }
        } else {
            m_countdown->hide();
        }
    } else {
        m_countdown->hide();
    }
    // The strip appears if either input asks for it. Zooming in and out then always comes with it,
    // while fit and scroll need showZoomControls and the toggle needs showCrosshairTarget.
    if (m_inputs.showZoomControls || m_inputs.showCrosshairTarget) {
        ChartZoomControls::Inputs zoom;
        zoom.onZoomIn = [this] { zoomIn(); };
        zoom.onZoomOut = [this] { zoomOut(); };
        if (m_inputs.showZoomControls) {
            zoom.onFitChart = [this] { fitChart(); };
            zoom.onScrollToLatest = [this] { m_controller.scrollToLastTick(true); };
        }
        if (m_inputs.showCrosshairTarget)
            zoom.onToggleCrosshairTarget = [this] { toggleCrosshairTarget(); };
        zoom.crosshairTargetOn = m_targetOn;
        zoom.palette = m_inputs.palette;
        m_zoom->setInputs(std::move(zoom));
        // The size has to be settled first, because the position is worked out from the strip's
        // own size. On an 800x600 chart, a 200x30 strip lands at x = 800 - 10 - 200 = 590 and y =
        // 600 - 28 - 30 = 542.
        m_zoom->adjustSize();
        m_zoom->move(width() - 10 - m_zoom->width(), height() - 28 - m_zoom->height());
        m_zoom->show();
        m_zoom->raise();
    } else {
        m_zoom->hide();
    }
    placeFocusRing();
}

void TradingChart::addOverlayLayer(QWidget* layer) {
    if (!layer)
        return;
    // Reparenting hides a widget in Qt, hence the explicit show(). The new layer then lies on top,
    // so the zoom buttons and the focus ring are raised over it again.
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->show();
    m_layers.append(layer);
    m_zoom->raise();
    placeFocusRing();
}

// Brings the store in line with the input and can be called repeatedly: m_movingAverage is set
// exactly while the indicator is in the store, which prevents a second add and keeps the config
// that remove() needs.
void TradingChart::syncMovingAverage() {
    if (m_inputs.showMovingAverage && !m_movingAverage) {
        auto config = std::make_shared<chart::MAIndicatorConfig>(chart::MAIndicatorConfig::tradingChartOverlay());
        config->number = 0;
        config->title = QStringLiteral("moving_average");
        config->showLastIndicator = false;
        config->pipSize = 4;
        config->isOverlay = true;
        m_movingAverage = config;
        m_indicators->add(config);
    } else if (!m_inputs.showMovingAverage && m_movingAverage) {
        m_indicators->remove(*m_movingAverage);
        m_movingAverage.reset();
    }
}

// Requires a listener, a positive price and an order kind. Callers rely on this before
// dereferencing the optionals.
bool TradingChart::orderGuideDraggable() const {
    return bool(m_inputs.onOrderGuidePriceChanged) && m_inputs.orderGuidePrice && *m_inputs.orderGuidePrice > 0 &&
           m_inputs.orderGuideKind.has_value();
}

bool TradingChart::needsOverlaySync() const {
    return orderGuideDraggable() || !m_inputs.binaryTradeSpans.isEmpty() || !m_inputs.binaryTradeResults.isEmpty();
}

void TradingChart::syncOverlayTimer() {
    m_overlayTicker.stop();
    if (needsOverlaySync())
        m_overlayTicker.start();
}

// The engine may not have attached its scroll handler yet, so the jump is retried. The first try
// runs on the next pass of the event loop and later ones 32 ms apart; the eighth failure ends it,
// about 7 x 32 = 224 ms after the first.
void TradingChart::scrollToLatestOnOpen() {
    m_scrollAttempts = 0;
    QPointer<TradingChart> self(this);
    // The next try's timer holds the attempt; the attempt holds itself only weakly, so it goes
    // with its last timer (a chart closed, the tries used up or the engine scrolled).
    std::shared_ptr<std::function<void()>> attempt = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> itself = attempt;
    *attempt = [self, itself] {
        if (!self || !self->isVisible())
            return;
        if (self->m_controller.scrollToLastTickHandler) {
            self->m_controller.scrollToLastTick(false);
            return;
        }
        if (++self->m_scrollAttempts >= 8)
            return;
        if (std::shared_ptr<std::function<void()>> again = itself.lock())
            QTimer::singleShot(32, self, [again] { (*again)(); });
    };
    QTimer::singleShot(0, this, [attempt] { (*attempt)(); });
}

void TradingChart::watchEngineWidgets() {
    if (!m_engine)
        return;
    m_engine->installEventFilter(this);
    m_engine->setMouseTracking(true);
    // Reaches descendants at every depth, because mouse events go to the innermost widget. It is
    // run again whenever a child appears, so the filter is removed before it is installed.
    for (QWidget* child : m_engine->findChildren<QWidget*>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
        child->setMouseTracking(true);
    }
}

// Watches the engine's input without taking it away: presses, moves and releases return false, so
// the engine still handles them. Only the wheel is consumed, since zooming is done here instead.
bool TradingChart::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_engine || (widget != m_engine && !m_engine->isAncestorOf(widget)))
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Qt sends ChildAdded while the child may still be under construction, so the search waits
        // for the next pass of the event loop.
        QTimer::singleShot(0, this, [this] { watchEngineWidgets(); });
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Positions arrive relative to whichever inner widget got the event and must be mapped to
        // the chart, whose coordinates the overlays and hit tests use.
        const QPointF at = widget->mapTo(this, mouse->position());
        m_pointerDown = at;
        if (m_targetOn)
            updateCrosshairPosition(at);
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_targetOn)
            updateCrosshairPosition(widget->mapTo(this, mouse->position()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF at = widget->mapTo(this, mouse->position());
        const std::optional<QPointF> down = m_pointerDown;
        // Cleared on every release, so a press counts for one tap at most. From (100,100) to
        // (107,109) is about 11.4 pixels and a tap; to (110,110) is about 14.1 and a drag.
        m_pointerDown.reset();
        if (!m_targetOn && down && QLineF(*down, at).length() <= kChartTapSlop)
            onChartTap(at);
        return false;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF at = widget->mapTo(this, wheel->position());
        // Qt's angle is positive away from the user; the rule reads a delta towards the user.
        const QPointF delta =
            wheel->pixelDelta().isNull() ? QPointF(wheel->angleDelta()) / 8.0 : QPointF(wheel->pixelDelta());
        // One usual wheel notch away from the user is 120, which becomes 120 / 8 = 15 and arrives
        // as dy = -15, zooming in. Pixel deltas, where the device gives them, are used undivided.
        onPointerScrollZoom(at, -delta.x(), -delta.y());
        return true;
    }
    default:
        return false;
    }
}

// The price axis is taken as the rightmost 70 pixels: on an 800 pixel chart, x from 730 on. A
// chart of 70 pixels or less has no such area, or all of it would count as axis.
bool TradingChart::isPointerOnChartPriceAxis(double x) const {
    return width() > 70 && x >= width() - 70;
}

void TradingChart::onPointerScrollZoom(QPointF position, double dx, double dy) {
    // Drops tiny movements and mostly sideways ones: dx = 20 with dy = 15 does nothing, while
    // equal amounts still zoom.
    if (dy == 0 || std::fabs(dy) < 0.5 || std::fabs(dx) > std::fabs(dy))
        return;
    if (isPointerOnChartPriceAxis(position.x())) {
        // Over the axis the price scale follows the distance scrolled: 15 gives 6.75.
        m_controller.scaleY(dy * 0.45);
        return;
    }
    // Here only the direction of dy counts, not its size, so a device that sends many small deltas
    // zooms once for each event. The pointer's x is passed along with the factor.
    m_controller.scale(dy >= 0 ? 0.89 : 1.12, position.x());
    placeOverlays();
}

void TradingChart::zoomIn() {
    m_controller.scale(1.25);
}

void TradingChart::zoomOut() {
    // The exact inverse of zoomIn(): 1.25 x 0.8 = 1, so one click of each returns to the same
    // scale.
    m_controller.scale(0.8);
}

void TradingChart::fitChart() {
    if (m_controller.dataFitHandler)
        m_controller.dataFitHandler(true);
    m_controller.scrollToLastTick(true);
}

void TradingChart::toggleCrosshairTarget() {
    // The choice lives in m_targetOn and is not written back to the inputs, so a later setInputs()
    // with a differing crosshairTargetEnabled overrides it.
    m_targetOn = !m_targetOn;
    if (!m_targetOn) {
        m_crosshairPosition.reset();
        m_hovered.reset();
    }
    // The pin is dropped in both directions: it would otherwise win over the hovered candle in
    // notifyInspectedCandle() and hide what the crosshair points at.
    m_pinned.reset();
    placeOverlays();
    notifyInspectedCandle();
}

void TradingChart::updateCrosshairPosition(QPointF position) {
    if (!m_targetOn)
        return;
    std::optional<OhlcCandle> hovered;
    if (m_controller.epochFromXHandler)
        if (const auto epoch = m_controller.epochFromXHandler(position.x()))
            hovered = trading_chart_layers::candleNearEpoch(drawnCandles(), m_drawnGranularity, *epoch);
    // Assigned even when empty, so moving off the candles clears the last one while the crosshair
    // still follows the pointer.
    m_hovered = hovered;
    m_crosshairPosition = position;
    placeOverlays();
    notifyInspectedCandle();
}

void TradingChart::leaveEvent(QEvent* event) {
    TradingChartView::leaveEvent(event);
    if (!m_targetOn)
        return;
    m_crosshairPosition.reset();
    m_hovered.reset();
    placeOverlays();
    notifyInspectedCandle();
}

// Returns early without a pin, so the listener is not notified for nothing.
void TradingChart::clearPinned() {
    if (!m_pinned)
        return;
    m_pinned.reset();
    scheduleBuild();
    notifyInspectedCandle();
}

// A pinned candle takes precedence over a hovered one. With neither, the listener gets an empty
// value, which tells it that no candle is being inspected.
void TradingChart::notifyInspectedCandle() {
    if (m_inputs.onInspectedCandleChanged)
        m_inputs.onInspectedCandleChanged(m_pinned ? m_pinned : m_hovered);
}

void TradingChart::onChartTap(QPointF position) {
    const std::optional<OhlcCandle> tapped =
        trading_chart_layers::candleAtTap(drawnCandles(), m_drawnGranularity, position, m_controller);
    // Tapping the pinned candle again, or a spot without a candle, removes the pin. Candles are
    // matched by time, because the prices of a candle still forming may differ from the pinned
    // copy.
    if (!tapped || (m_pinned && m_pinned->timeMs == tapped->timeMs))
        m_pinned.reset();
    else
        m_pinned = tapped;
    scheduleBuild();
    notifyInspectedCandle();
}

// Only reports the price; the guide itself moves when the listener passes the new price back
// through setInputs(). Positions with no price, or with one that is not positive, are ignored.
void TradingChart::onOrderGuideDragY(double y) {
    const std::optional<double> price = priceFromY(y);
    if (price && !std::isnan(*price) && *price > 0 && m_inputs.onOrderGuidePriceChanged)
        m_inputs.onOrderGuidePriceChanged(*price);
}

// This and the conversions below return nothing while the controller has no handler for them, so
// callers must expect an empty result.
std::optional<double> TradingChart::yFromPrice(double price) const {
    return m_controller.yFromQuoteHandler ? m_controller.yFromQuoteHandler(price) : std::nullopt;
}

std::optional<double> TradingChart::priceFromY(double y) const {
    return m_controller.quoteFromYHandler ? m_controller.quoteFromYHandler(y) : std::nullopt;
}

std::optional<double> TradingChart::xFromEpoch(qint64 epochMs) const {
    return m_controller.xFromEpochHandler ? m_controller.xFromEpochHandler(epochMs) : std::nullopt;
}

std::optional<qint64> TradingChart::epochFromX(double x) const {
    if (!m_controller.epochFromXHandler)
        return std::nullopt;
    const std::optional<chart::Epoch> epoch = m_controller.epochFromXHandler(x);
    return epoch ? std::optional<qint64>(*epoch) : std::nullopt;
}

double TradingChart::livePrice() const {
    return m_cubit ? trading_chart_layers::livePriceOf(m_cubit->state()) : 0;
}

void TradingChart::resizeEvent(QResizeEvent* event) {
    TradingChartView::resizeEvent(event);
    if (m_engine)
        m_engine->setGeometry(rect());
    m_message->setGeometry(rect());
    placeFocusRing();
    const bool wasUsable = usableChartSize(event->oldSize());
    // Crossing the minimum size switches between message and engine, which only build() can do:
    // growing from 49x300 to 60x300 needs a build, while 300x300 to 400x300 just moves the
    // overlays.
    if (wasUsable != usableChartSize(event->size()) || !m_engine)
        scheduleBuild();
    else
        placeOverlays();
}

void TradingChart::hideEvent(QHideEvent* event) {
    TradingChartView::hideEvent(event);
    // Nothing has to follow the engine while hidden; showEvent() restarts the ticker if it is
    // needed.
    m_overlayTicker.stop();
}

void TradingChart::showEvent(QShowEvent* event) {
    TradingChartView::showEvent(event);
    syncOverlayTimer();
}

// The parent owns the returned chart; with a null parent the caller does. The cubit is used but
// not owned.
TradingChartView* createTradingChart(TradingChartCubit* cubit, TradingChartInputs inputs, QWidget* parent) {
    return new TradingChart(cubit, std::move(inputs), TradingChart::Options{}, parent);
}

} // namespace brakenvale
