// The trading chart offscreen: its centred texts, wheel zoom and the price axis, taps that pin a
// candle, the crosshair target with its badges, the order guide drag, the zoom controls, and a
// gallery picture of each look.
#include "chart/entry/calyxo_chart.h"
#include "chart/helpers/chart_animation.h"
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/presentation/desktop/chart_controls.h"
#include "features/trading_chart/presentation/desktop/trading_chart.h"
#include "tests/features/trading_chart/trading_chart_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::kFakeMinute;
using test::kFakeStart;

// Runs a real TradingChart offscreen over a cubit fed by a fake source, and drives it with mouse
// and wheel events. A test normally prepares inputs with baseInputs, calls open to build, show and
// load the chart, acts on it, and calls settle before reading what was laid out. Time stands still
// unless a test moves it: the cubit and the view read now, and frames come from the manual clock.
// Positions in the tests are in the view's coordinates and are mapped to the drawing surface
// before an event is sent.
struct ChartWidgetFixture : ::testing::Test {
    test::FakeChartSource source;
    test::InstantWaits waits;
    // With 200 candles a minute apart, the last one opens 199 minutes after the start, so the time
    // is 20 seconds into it. The frame clock starts at the same moment, and a test that moves one
    // must move the other.
    qint64 now = kFakeStart + 199 * kFakeMinute + 20'000;
    chart::ManualFrameClock clock{kFakeStart + 199 * kFakeMinute + 20'000};
    // The view holds a plain pointer to the cubit. The cubit is declared first and TearDown resets
    // the view first, so the pointer does not outlive what it points to.
    std::unique_ptr<TradingChartCubit> cubit;
    std::unique_ptr<TradingChart> view;
    QList<std::optional<OhlcCandle>> inspected;

    void SetUp() override {
        source.answer = [](const auto&) { return test::fakeCandles(200); };
        TradingChartCubit::Dependencies deps;
        deps.source = &source;
        deps.wait = waits.function();
        // Reads the member at every call, so changing now in a test takes effect without building
        // the cubit again.
        deps.nowMs = [this] { return now; };
        cubit = std::make_unique<TradingChartCubit>(std::move(deps), QStringLiteral("GOLD"), kFakeMinute);
    }
    void TearDown() override {
        view.reset();
        cubit.reset();
    }
    TradingChartInputs baseInputs() {
        TradingChartInputs in;
        in.showZoomControls = true;
        // Off by default because a tap pins no candle while the crosshair target is on; the tests
        // of the target switch it on themselves.
        in.showCrosshairTarget = false;
        in.onInspectedCandleChanged = [this](const std::optional<OhlcCandle>& c) { inspected.append(c); };
        return in;
    }
    void open(TradingChartInputs in) {
        view = std::make_unique<TradingChart>(cubit.get(), std::move(in),
                                              TradingChart::Options{&clock, [this] { return now; }});
        // The chart gets its size before the load, since a view too small to use shows a text
        // instead of candles.
        view->resize(900, 520);
        view->show();
        test::runTask(cubit->load());
        settle();
    }
    void settle() {
        QApplication::processEvents();
        // Pending events come first, then the rebuild, then three frames of 16 ms for what moves
        // over time, then the events those frames caused. Reading positions without this may see
        // the layout from before the change.
        view->rebuildNow();
        for (int i = 0; i < 3; ++i)
            clock.advance(16);
        QApplication::processEvents();
    }
    QWidget* surface() {
        // The engine may have no main chart yet; events and mapping then use the engine widget
        // itself.
        QWidget* main = view->engine()->mainChart();
        return main ? main : view->engine();
    }
    QPoint inSurface(QPointF viewPoint) { return surface()->mapFrom(view.get(), viewPoint.toPoint()); }
    void wheel(QPointF at, QPoint angle) {
        const QPointF local = QPointF(inSurface(at));
        // Qt counts wheel turns in eighths of a degree, so 120 is one notch of a common mouse. The
        // event is sent and not posted, so it has been handled when this helper returns.
        QWheelEvent event(local, surface()->mapToGlobal(local), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &event);
    }
    // Milliseconds per pixel: a smaller number means zoomed in. The optional is read unchecked, so
    // call this after the chart was opened.
    double msPerPx() { return *view->controller().msPerPxHandler(); }
    // A move to where the cursor already is sends nothing: go there from a pixel away.
    void hover(QPointF viewPoint) {
        QTest::mouseMove(surface(), inSurface(viewPoint) + QPoint(3, 3));
        QTest::mouseMove(surface(), inSurface(viewPoint));
        QApplication::processEvents();
    }
};

TEST_F(ChartWidgetFixture, CentredTextsBeforeCandles) {
    // Built by hand and not through open, because open loads the candles and the text before the
    // load would never be seen.
    view = std::make_unique<TradingChart>(cubit.get(), baseInputs(),
                                          TradingChart::Options{&clock, [this] { return now; }});
    view->resize(600, 400);
    view->show();
    view->rebuildNow();
    EXPECT_EQ(view->messageText(), QStringLiteral("No chart data"));
    // Holding the source keeps the load unfinished, so the state in between can be read; the task
    // is kept and run to its end after the release.
    source.hold = true;
    auto loading = cubit->load();
    view->rebuildNow();
    EXPECT_EQ(view->messageText(), QStringLiteral("Loading..."));
    source.release();
    test::runTask(std::move(loading));
    view->rebuildNow();
    EXPECT_EQ(view->messageText(), QString());
    // The candles are loaded by now, so the text comes from the 40 pixel width alone.
    view->resize(40, 400);
    view->rebuildNow();
    EXPECT_EQ(view->messageText(), QStringLiteral("Loading...")) << "no usable size";
}

TEST_F(ChartWidgetFixture, WheelZoomsTimeOrScalesThePriceAxis) {
    open(baseInputs());
    ASSERT_TRUE(view->controller().msPerPxHandler);
    const double start = msPerPx();
    wheel(QPointF(400, 200), QPoint(0, 120)); // away from the user: zoom in
    EXPECT_LT(msPerPx(), start);
    const double zoomed = msPerPx();
    // 200 sideways outweighs 120 upwards, so the turn is ignored although its upward part alone
    // would zoom.
    wheel(QPointF(400, 200), QPoint(200, 120)); // mostly sideways: nothing
    EXPECT_DOUBLE_EQ(msPerPx(), zoomed);
    wheel(QPointF(view->width() - 20, 200), QPoint(0, -120)); // over the price axis: the time axis stays
    EXPECT_DOUBLE_EQ(msPerPx(), zoomed);
    wheel(QPointF(400, 200), QPoint(0, -120));
    EXPECT_GT(msPerPx(), zoomed);
    // The axis strip is 70 pixels wide with its edge included: in a view 900 wide, 830 belongs to
    // it and 829 does not.
    EXPECT_TRUE(view->isPointerOnChartPriceAxis(view->width() - 70));
    EXPECT_FALSE(view->isPointerOnChartPriceAxis(view->width() - 71));
}

TEST_F(ChartWidgetFixture, TapsPinAndUnpinTheCandle) {
    open(baseInputs());
    const OhlcCandle target = cubit->state().candles[190];
    const std::optional<double> x = view->xFromEpoch(target.timeMs);
    // Aims at the middle between high and low, so that the click lands on the candle and not
    // merely in its column.
    const std::optional<double> y = view->yFromPrice((target.high + target.low) / 2);
    ASSERT_TRUE(x && y);
    const QPoint at = inSurface(QPointF(*x, *y));
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(view->pinnedCandle());
    EXPECT_EQ(view->pinnedCandle()->timeMs, target.timeMs);
    ASSERT_FALSE(inspected.isEmpty());
    EXPECT_EQ(inspected.last()->timeMs, target.timeMs);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(view->pinnedCandle()) << "a second tap on the same candle unpins";
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(view->pinnedCandle());
    // The same column near the top edge: being at the candle's time is not enough, the tap must
    // also be near its prices.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, inSurface(QPointF(*x, 8)));
    EXPECT_FALSE(view->pinnedCandle()) << "a tap far above every candle unpins";
    // A drag is no tap.
    QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, at);
    // Nothing is pinned at this point, so a release 20 pixels away that was taken for a tap would
    // show up as a new pin.
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 0));
    EXPECT_FALSE(view->pinnedCandle());
}

TEST_F(ChartWidgetFixture, CrosshairTargetFollowsThePointer) {
    TradingChartInputs in = baseInputs();
    in.showCrosshairTarget = true;
    open(in);
    ASSERT_TRUE(view->crosshairTargetEnabled());
    const OhlcCandle target = cubit->state().candles[195];
    const double x = *view->xFromEpoch(target.timeMs);
    hover(QPointF(x, 150));
    ASSERT_TRUE(view->crosshairPosition());
    ASSERT_TRUE(view->hoveredCandle());
    EXPECT_EQ(view->hoveredCandle()->timeMs, target.timeMs);
    EXPECT_TRUE(view->crosshairOverlay()->isVisible());
    EXPECT_NE(view->crosshairOverlay()->inputs().priceLabel, QStringLiteral("—"));
    // The badge shows the time under the pointer's pixel, in India time, so the expected text is
    // worked out from x and not from the candle.
    EXPECT_EQ(view->crosshairOverlay()->inputs().timeLabel, chartIstFormatHms(*view->epochFromX(x)));
    EXPECT_GE(view->crosshairOverlay()->priceBadgeRect().top(), 4);
    // With the target on, a tap pins nothing; the toggle turns it off and clears the crosshair.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, inSurface(QPointF(x, 150)));
    EXPECT_FALSE(view->pinnedCandle());
    QToolButton* toggle = view->zoomControls()->buttonWithTip(QStringLiteral("Hide crosshair target"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(view->crosshairTargetEnabled());
    EXPECT_FALSE(view->crosshairPosition());
    // The tip changes with the state, so the button is looked up again by its new text.
    EXPECT_TRUE(view->zoomControls()->buttonWithTip(QStringLiteral("Show crosshair target")));
}

TEST_F(ChartWidgetFixture, OrderGuideDragReportsPricesWithinTheChart) {
    QList<double> reported;
    TradingChartInputs in = baseInputs();
    const double guide = cubit->state().candles.isEmpty() ? 101 : 101;
    in.orderGuidePrice = guide;
    in.orderGuideKind = ChartOrderGuideKind::limit;
    in.onOrderGuidePriceChanged = [&reported](double p) { reported.append(p); };
    open(in);
    EXPECT_TRUE(view->overlayTickerRunning());
    OrderGuideDragHandle* handle = view->orderGuideHandle();
    ASSERT_TRUE(handle->isVisible());
    // The press has to hit the pill near the left end of the handle, halfway down its band.
    const QPoint pill(20, OrderGuideDragHandle::kBandHeight / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, pill);
    QTest::mouseMove(handle, pill + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, pill + QPoint(0, 40));
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_LT(reported.last(), guide) << "down the chart is a lower price";
    // Without a kind there is neither handle nor ticker.
    in = baseInputs();
    // The price alone is not enough. These inputs replace the earlier ones completely, so the kind
    // is gone, and both the handle and the ticker must go with it.
    in.orderGuidePrice = guide;
    view->setInputs(in);
    settle();
    EXPECT_FALSE(handle->isVisible());
    EXPECT_FALSE(view->overlayTickerRunning());
}

// The timeframe menu opens as a window of its own: it takes the chart's own theme (which the
// chart window keeps whatever the main window's), and marks the current choice with the style's
// drawn check rather than a glyph.
TEST(ChartTimeframeMenu, ReadsInTheChartsThemeAndChecksTheCurrentChoice) {
    // Light comes round again after dark, so anything the dark pass left behind would show in the
    // last pass.
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        window.resize(400, 300);
        // The bar is created with the opposite look and switched by setDark before the menu opens,
        // so the menu has to follow the later value. The window owns the bar and deletes it at the
        // end of each pass.
        auto* bar = new ChartTimeframeBar(300'000, !dark, &window);
        bar->setDark(dark);
        bar->setGeometry(10, 10, 120, 26);
        window.show();
        QTest::mouseClick(bar, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(bar->isMenuOpen());
        QStringList checked;
        for (QAction* action : bar->menu()->actions()) {
            EXPECT_FALSE(action->text().contains(QChar(0x2713))) << action->text().toStdString();
            if (action->isChecked())
                checked << action->text();
        }
        // Comparing the whole list also proves that no second entry is checked.
        EXPECT_EQ(checked, QStringList{chartTimeframeLabelFor(300'000)});
        EXPECT_TRUE(test::popupReadsInTheme(bar->menu(), test::menuTextAreas(bar->menu()), dark));
        bar->menu()->hide();
    }
}

TEST_F(ChartWidgetFixture, ZoomControlsAndTheirActions) {
    // Given just the two zoom callbacks, the controls show two buttons and one divider; the
    // buttons for the crosshair, the latest candle and the fit are left out.
    ChartZoomControls bare(ChartZoomControls::Inputs{[] {}, [] {}});
    EXPECT_EQ(bare.buttonTips(), (QStringList{QStringLiteral("Zoom out"), QStringLiteral("Zoom in")}));
    EXPECT_EQ(bare.dividerCount(), 1);
    TradingChartInputs in = baseInputs();
    in.showCrosshairTarget = true;
    in.crosshairTargetEnabled = false;
    open(in);
    EXPECT_EQ(view->zoomControls()->buttonTips(),
              (QStringList{QStringLiteral("Show crosshair target"), QStringLiteral("Scroll to latest"),
                           QStringLiteral("Zoom out"), QStringLiteral("Zoom in"), QStringLiteral("Fit chart")}));
    const double start = msPerPx();
    QTest::mouseClick(view->zoomControls()->buttonWithTip(QStringLiteral("Zoom in")), Qt::LeftButton);
    EXPECT_LT(msPerPx(), start);
    // The host's flag wins at every new set of inputs.
    view->toggleCrosshairTarget();
    EXPECT_TRUE(view->crosshairTargetEnabled());
    // The inputs still say false, so setting them again undoes the toggle made on the chart
    // itself. A host that wants to keep the user's choice must pass it back in.
    view->setInputs(in);
    EXPECT_FALSE(view->crosshairTargetEnabled());
}

// The live candle goes into the next slot of the series, however long the market was quiet
// before it, and the price axis keeps it and the price line in view, also when the price
// leaves the range of the history shown.
TEST_F(ChartWidgetFixture, TheLiveCandleTakesTheNextSlotAndStaysInsideThePriceRange) {
    struct Case {
        const char* name;
        int quietMinutes; // after the last history candle
        double price;
        bool takenByACandle = true;
    };
    const Case cases[] = {
        {"the next minute, inside the range", 1, 101.3}, {"after a quiet half hour", 35, 101.1},
        {"below every candle shown", 1, 97.2},           {"above every candle shown", 12, 104.6},
        {"a last price no candle takes", 1, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old view points to the old cubit, so it has to go before the cubit is replaced.
        view.reset();
        cubit = std::make_unique<TradingChartCubit>(TradingChartCubit::Dependencies{.source = &source,
                                                                                    .wait = waits.function(),
                                                                                    .nowMs = [this] { return now; }},
                                                    QStringLiteral("GOLD"), kFakeMinute);
        // The previous case moved the time on; it goes back before open, so that every case loads
        // the same history.
        now = kFakeStart + 199 * kFakeMinute + 20'000;
        clock.setNow(now);
        open(baseInputs());
        const OhlcCandles history = cubit->state().candles;
        ASSERT_EQ(history.size(), 200);
        // Five seconds into a later minute: with 35 quiet minutes the live candle opens 35 minutes
        // after the last one of the history.
        now = kFakeStart + (199 + c.quietMinutes) * kFakeMinute + 5'000;
        clock.setNow(now);
        cubit->applyLiveQuote(c.price + 0.05, c.price - 0.05, c.price);
        settle();
        // Thirty more frames, 480 ms in all, give the price axis time to reach its new range
        // before positions are read.
        for (int i = 0; i < 30; ++i)
            clock.advance(16);
        settle();
        const OhlcCandles shown = cubit->state().candles;
        auto& controller = view->controller();
        const double height = view->engine()->mainChart()->height();
        const auto inView = [&](double quote) {
            // A price without a position becomes -1 and fails the first check, instead of passing
            // unnoticed.
            const double y = controller.yFromQuoteHandler(quote).value_or(-1);
            EXPECT_GE(y, 0) << quote;
            EXPECT_LE(y, height) << quote;
        };
        // Checked before the branch, so the price of 900 must be in view too, even though no
        // candle took it.
        inView(c.price);
        if (!c.takenByACandle) {
            EXPECT_EQ(shown, history);
            continue;
        }
        // One candle is added however long the quiet was; the minutes between are not filled with
        // empty ones.
        ASSERT_EQ(shown.size(), 201);
        const OhlcCandle live = shown.last();
        const auto x = [&](qint64 epoch) { return controller.xFromEpochHandler(epoch).value_or(-1e9); };
        // The width of a slot is measured on the last two history candles. After 35 quiet minutes
        // the live candle must still stand one slot to the right, not 35.
        const double slot = x(history[199].timeMs) - x(history[198].timeMs);
        ASSERT_GT(slot, 1);
        EXPECT_NEAR(x(live.timeMs) - x(history[199].timeMs), slot, 0.5) << "the live candle joins its series";
        inView(live.high);
        inView(live.low);
    }
}

TEST_F(ChartWidgetFixture, GalleryBothLooks) {
    test::GalleryShots shots;
    for (const bool dark : {true, false}) {
        TradingChartInputs in = baseInputs();
        in.palette = ThemePalette(dark);
        in.showCrosshairTarget = true;
        in.orderGuidePrice = 101;
        in.orderGuideKind = ChartOrderGuideKind::limit;
        in.onOrderGuidePriceChanged = [](double) {};
        in.pendingOrderGuides = {{QStringLiteral("p1"), 100.2, ChartOrderGuideKind::stopLoss, true}};
        in.showMovingAverage = true;
        // Drops the old view before open builds the next, so two views never share the cubit.
        view.reset();
        open(in);
        // The crosshair and its badges are drawn while the pointer is over the chart, so it is
        // placed there before the picture is taken.
        hover(QPointF(500, 200));
        settle();
        EXPECT_TRUE(shots.save(view.get(),
                               dark ? QStringLiteral("trading_chart_dark") : QStringLiteral("trading_chart_light"),
                               {QRect(100, 100, 300, 200)}));
        ChartLegendBar legend(ChartLegendInputs{QStringLiteral("GOLD"), QStringLiteral("M1"),
                                                cubit->state().candles.last(), 2, ThemePalette(dark), true, false,
                                                [] {}, [] {}});
        legend.resize(legend.sizeHint());
        EXPECT_TRUE(
            shots.save(&legend, dark ? QStringLiteral("chart_legend_dark") : QStringLiteral("chart_legend_light")));
        ChartBuySellOverlay chips(ChartBuySellInputs{QStringLiteral("101.25"), QStringLiteral("101.20"), [] {}, {}});
        chips.resize(chips.sizeHint());
        EXPECT_TRUE(
            shots.save(&chips, dark ? QStringLiteral("chart_chips_dark") : QStringLiteral("chart_chips_light")));
    }
}

} // namespace
} // namespace brakenvale
