// The entry element's gallery: a candle chart fed live from fixture ticks, panned, pinched and
// followed back to the live edge, with the trading chart's overlay and a bottom average added,
// hidden and moved through the store; pictures in both themes.
#include "chart/entry/calyxo_chart.h"
#include "chart/indicators/moving_average.h"
#include "chart/series/barriers.h"
#include "chart/series/ohlc_painters.h"
#include "chart/theme/chart_theme.h"

#include "tests/chart/chart_test_data.h"
#include "tests/support/gallery_shots.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

// The overlay's 0.6 px line is drawn antialiased: look for a yellow hue, not its exact colour.
bool entryGalleryHasYellow(const QImage& image, const QRect& area) {
    // Callers may pass areas that reach past the picture, and reading a pixel outside a QImage is
    // invalid, so the area is cut first; an empty cut finds nothing.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Greys have equal channels, so the two differences reject them: (200, 180, 80) passes
            // with gaps of 120 and 100, while (200, 200, 200) fails with gaps of zero.
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() > 140 && c.red() - c.blue() > 70 && c.green() - c.blue() > 60)
                return true;
        }
    return false;
}

// Needs at least one pixel of exactly this colour, so a line blended everywhere by antialiasing
// would not be found. The mask drops alpha: 0xFF2196F3 and 0x002196F3 count as equal.
bool entryGalleryHasColor(const QImage& image, const QRect& area, QRgb color) {
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

// Holds back the last 40 candles of the fixture and feeds them to the chart one at a time. Between
// feeds, shown is always a prefix of fixture.
struct EntryGallery {
    // The fixture needs at least 41 candles, or the unsigned index wraps. Candle size - 41 is the
    // last one shown at the start, and the clock begins 20 seconds into it. The index reads the
    // member because the parameter has been moved from, which relies on fixture being declared
    // before clock.
    EntryGallery(const ChartTheme& theme, std::vector<Candle> all)
        : theme(theme), fixture(std::move(all)), clock(fixture[fixture.size() - 41].epoch + 20'000) {
        shown.assign(fixture.begin(), fixture.end() - 40);
        chart = std::make_unique<CalyxoChart>(&clock, inputs());
        chart->resize(1200, 700);
        chart->show();
        clock.advance(16);
    }
    // Builds the inputs anew from shown on each call, so a changed candle reaches the chart only
    // through setInputs(inputs()). It needs at least one shown candle, which is why the
    // constructor fills shown before making the chart.
    ChartInputs inputs() {
        ChartInputs in;
        in.mainSeries = std::make_shared<CandleSeries>(CandleList(shown));
        in.granularity = kMinuteMs;
        in.pipSize = 2;
        in.controller = &controller;
        in.onVisibleAreaChanged = [](Epoch, Epoch) {};
        in.theme = &theme;
        in.indicatorStore = &store;
        auto style = std::make_shared<HorizontalBarrierStyle>(theme.horizontalBarrierStyle());
        style->labelBackgroundColor = QColor::fromRgba(0xFF00A79E);
        style->lineColor = QColor::fromRgba(0xFF00A79E);
        style->color = QColor::fromRgba(0xFF00A79E);
        HorizontalBarrier::Options live;
        live.id = QStringLiteral("live_price");
        // The barrier takes the newest close, so it moves with each tick, while its id stays the
        // same from call to call.
        in.annotations = {std::make_shared<HorizontalBarrier>(shown.back().close, style, live)};
        return in;
    }
    // The fixture's next candle arrives as two ticks: it opens, then its close moves.
    void feedNextCandle() {
        // As shown is a prefix, its size is the index of the candle to come. After all 40
        // held-back candles this would read past the end; the test feeds 21 per theme.
        const Candle& next = fixture[shown.size()];
        // Candle takes epoch, high, low, open, close and current epoch, so an opening tick has all
        // four prices at the open.
        shown.emplace_back(next.epoch, next.open, next.open, next.open, next.open, next.epoch);
        chart->setInputs(inputs());
        // Moves the clock up to the candle's opening but never back, should the frames already run
        // have taken it further.
        clock.setNow(std::max(clock.nowMs(), next.epoch));
        frames(4);
        shown.back() = next;
        chart->setInputs(inputs());
        frames(4);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            clock.advance(16);
    }
    const ChartTheme& theme;
    std::vector<Candle> fixture;
    std::vector<Candle> shown;
    ManualFrameClock clock;
    ChartController controller;
    IndicatorRepository store{&IndicatorConfig::fromJson, QStringLiteral("1HZ100V")};
    // Declared last so that it is destroyed first, while the clock, controller and store it was
    // given pointers to still exist.
    std::unique_ptr<CalyxoChart> chart;
};

TEST(ChartEntryGallery, LiveCandlesWithTheOverlayAndABottomAverage) {
    const brakenvale::test::GalleryShots shots;
    ASSERT_TRUE(shots.isValid());
    const ChartDefaultLightTheme light;
    const ChartDefaultDarkTheme dark;
    struct Case {
        const char* name;
        const ChartTheme* theme;
    } const cases[] = {{"entry_light", &light}, {"entry_dark", &dark}};
    const std::vector<Candle> week = tradingWeekCandles().toVector();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryGallery g(*c.theme, week);
        // The trading chart's overlay and a bottom-chart average through the store.
        auto overlay = std::make_shared<MAIndicatorConfig>(MAIndicatorConfig::tradingChartOverlay());
        // The indicators are added after the chart is built, so the checks below also cover the
        // chart following changes in the store.
        g.store.add(overlay);
        auto bottom = std::make_shared<MAIndicatorConfig>();
        bottom->isOverlay = false;
        bottom->period = 30;
        bottom->movingAverageType = MovingAverageType::exponential;
        bottom->lineStyle.color = QColor::fromRgba(0xFF2196F3);
        bottom->lineStyle.thickness = 1.5;
        bottom->pipSize = 2;
        g.store.add(bottom);
        for (int i = 0; i < 20; ++i)
            g.feedNextCandle();
        ASSERT_EQ(g.chart->mainChart()->overlaySeries().size(), 1u);
        ASSERT_EQ(g.chart->bottomCharts().size(), 1u);
        EXPECT_EQ(g.chart->xAxis().viewingMode(), ViewingMode::followCurrentTick);

        ASSERT_TRUE(shots.save(g.chart.get(), QString::fromLatin1(c.name) + QStringLiteral("_live"),
                               {QRect(0, 0, 1100, 300), QRect(0, 460, 1100, 200)}));
        const QImage live = g.chart->grab().toImage();
        const CandleStyle candle = c.theme->candleStyle();
        EXPECT_TRUE(entryGalleryHasColor(live, QRect(0, 40, 1140, 400), candle.positiveColor.rgba()));
        EXPECT_TRUE(entryGalleryHasYellow(live, QRect(0, 40, 1140, 400))); // the overlay
        const int bottomTop = g.chart->bottomCharts()[0]->y();
        EXPECT_TRUE(entryGalleryHasColor(live, QRect(0, bottomTop + 30, 1140, 200), 0xFF2196F3)); // the bottom average

        // Dragging pans into history, a touchpad pinch zooms, follow mode returns to the edge.
        ChartGestureDetector& input = g.chart->gestures()->detector();
        const Epoch liveRight = g.chart->xAxis().rightBoundEpoch();
        // Twenty moves of 25 px take the pointer from 600 to 1100, the last at 10'320 ms; the
        // release comes 280 ms later at the same spot. Dragging right brings older candles in, so
        // the right bound must fall.
        input.pointerDown(0, {600, 200}, {600, 200}, ChartPointerKind::mouse, 10'000);
        for (int i = 1; i <= 20; ++i)
            input.pointerMove(0, {600.0 + 25 * i, 200}, {600.0 + 25 * i, 200}, 10'000 + 16 * i);
        input.pointerUp(0, {1100, 200}, {1100, 200}, ChartPointerKind::mouse, 10'600);
        g.frames(2);
        EXPECT_LT(g.chart->xAxis().rightBoundEpoch(), liveRight);
        EXPECT_EQ(g.chart->xAxis().viewingMode(), ViewingMode::stationary);
        const double before = g.chart->xAxis().msPerPx();
        input.pinchUpdate(0.4, {600, 200}, {600, 200}, 11'000);
        input.pinchUpdate(0.2, {600, 200}, {600, 200}, 11'016);
        input.pinchEnd(11'032);
        EXPECT_LT(g.chart->xAxis().msPerPx(), before);
        g.frames(2);
        ASSERT_TRUE(shots.save(g.chart.get(), QString::fromLatin1(c.name) + QStringLiteral("_panned_zoomed"),
                               {QRect(0, 0, 1100, 300)}));
        g.controller.scrollToLastTick(true);
        // Sixty frames give the scroll 960 ms of clock time to arrive before the mode is read.
        g.frames(60);
        EXPECT_EQ(g.chart->xAxis().viewingMode(), ViewingMode::followCurrentTick);
        g.feedNextCandle();
        EXPECT_GT(g.chart->xAxis().rightBoundEpoch(), g.shown.back().epoch);

        // A second bottom chart, moved above the first; the overlay hidden (its label stays).
        auto second = std::make_shared<MAIndicatorConfig>();
        second->isOverlay = false;
        second->period = 9;
        second->movingAverageType = MovingAverageType::hull;
        second->lineStyle.color = QColor::fromRgba(0xFFF44336);
        second->lineStyle.thickness = 1.5;
        second->pipSize = 2;
        g.store.add(second);
        g.frames(1);
        ASSERT_EQ(g.chart->bottomCharts().size(), 2u);
        // The store holds the overlay, period 30 and period 9 here, so bottom chart 1 is the new
        // average. Moving it up gives overlay, 9, 30, which is why store item 1 is expected to
        // have period 9.
        g.chart->bottomCharts()[1]->label()->upButton()->click();
        g.chart->overlayLabels()[0]->visibilityButton()->click();
        g.frames(30); // the bounds of the reordered bottom charts settle
        EXPECT_EQ(static_cast<const MAIndicatorConfig&>(*g.store.items()[1]).period, 9);
        EXPECT_TRUE(g.store.hiddenStatus()[0]);
        EXPECT_TRUE(g.chart->mainChart()->overlaySeries().empty());
        EXPECT_EQ(g.chart->overlayLabels().size(), 1u);
        ASSERT_TRUE(shots.save(g.chart.get(), QString::fromLatin1(c.name) + QStringLiteral("_hidden_moved")));
        const QImage moved = g.chart->grab().toImage();
        EXPECT_FALSE(entryGalleryHasYellow(moved, QRect(0, 40, 1140, 300)));
        // Finding the red of the period-9 average in the first bottom chart shows that the widgets
        // moved as well as the store entries.
        const int firstBottom = g.chart->bottomCharts()[0]->y();
        EXPECT_TRUE(entryGalleryHasColor(moved, QRect(0, firstBottom + 30, 1140, 120), 0xFFF44336));
        // Hiding the first bottom chart collapses it to its label strip.
        g.chart->bottomCharts()[0]->label()->visibilityButton()->click();
        g.frames(30);
        EXPECT_EQ(g.chart->bottomCharts()[0]->height(), BottomChart::kCollapsedHeight);
        ASSERT_TRUE(shots.save(g.chart.get(), QString::fromLatin1(c.name) + QStringLiteral("_collapsed")));
    }
}

} // namespace
} // namespace brakenvale::chart
