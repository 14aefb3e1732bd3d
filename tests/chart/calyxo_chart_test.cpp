// The chart's entry element: coalesced rebuilds, the store-driven layout, the live edge, the
// new-tick slide, resume, the controller and gestures, on a fake frame clock.
#include "chart/entry/calyxo_chart.h"
#include "chart/entry/indicator_label.h"
#include "chart/indicators/channel_indicators.h"
#include "chart/indicators/moving_average.h"
#include "chart/series/barriers.h"
#include "chart/series/ohlc_painters.h"
#include "chart/theme/chart_theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale::chart {
namespace {

constexpr Epoch kEntryMinute = 60'000;
constexpr Epoch kEntryStart = 1'772'409'600'000;

// Two sine waves give repeatable prices without a random source. The open uses the close formula
// at i - 1, so a candle starts where the one before ended. The swing is at most 2.4, plus 0.3 for
// the wicks, so prices stay within 2.7 of base; the barrier test counts on this being far below
// 150.
std::vector<Candle> entryCandles(int count, Epoch start = kEntryStart, double base = 100) {
    std::vector<Candle> out;
    for (int i = 0; i < count; ++i) {
        const double close = base + 2 * std::sin(i / 9.0) + 0.4 * std::sin(i / 2.0);
        const double open = base + 2 * std::sin((i - 1) / 9.0) + 0.4 * std::sin((i - 1) / 2.0);
        const Epoch epoch = start + i * kEntryMinute;
        out.emplace_back(epoch, std::max(open, close) + 0.3, std::min(open, close) - 0.3, open, close, epoch);
    }
    return out;
}

std::shared_ptr<const IndicatorConfig> bottomAverage(std::int64_t period) {
    auto config = std::make_shared<MAIndicatorConfig>();
    config->period = period;
    config->isOverlay = false;
    config->configId = QStringLiteral("bottom%1").arg(period);
    config->lineStyle.color = QColor::fromRgba(0xFF2196F3);
    config->pipSize = 2;
    return config;
}

std::shared_ptr<const IndicatorConfig> overlayAverage() {
    auto config = std::make_shared<MAIndicatorConfig>(MAIndicatorConfig::tradingChartOverlay());
    config->configId = QStringLiteral("overlay");
    return config;
}

// Member order matters here. The clock starts from the last candle, so candles must be declared
// before it. The chart gets plain pointers to the clock, theme, controller and store and is
// declared after them, so it is destroyed while they still exist. The clock starts 20 seconds into
// the last candle's minute, and the constructor runs one frame so that tests begin with a chart
// already built.
struct EntryFixture {
    explicit EntryFixture(int count = 400) : candles(entryCandles(count)), clock(candles.back().epoch + 20'000) {
        chart = std::make_unique<CalyxoChart>(&clock, inputsFor(candles));
        chart->resize(1000, 600);
        chart->show();
        clock.advance(16);
    }
    ChartInputs inputsFor(const std::vector<Candle>& list) {
        ChartInputs in;
        in.mainSeries = std::make_shared<CandleSeries>(CandleList(list));
        in.granularity = kEntryMinute;
        in.pipSize = 2;
        in.controller = &controller;
        in.onVisibleAreaChanged = [this](Epoch, Epoch right) { lastRight = right; };
        in.theme = &theme;
        in.indicatorStore = &store;
        return in;
    }
    // One new candle appended and handed over as the next build.
    void appendCandle() {
        // last refers into the vector, which may reallocate in emplace_back, so it is not used
        // after that. The new candle opens at the old close and ends 0.4 higher.
        const Candle& last = candles.back();
        const Epoch epoch = last.epoch + kEntryMinute;
        candles.emplace_back(epoch, last.close + 0.6, last.close - 0.2, last.close, last.close + 0.4, epoch);
        chart->setInputs(inputsFor(candles));
    }
    void frames(int count, Epoch step = 16) {
        for (int i = 0; i < count; ++i)
            clock.advance(step);
    }

    std::vector<Candle> candles;
    ManualFrameClock clock;
    ChartDefaultLightTheme theme;
    ChartController controller;
    IndicatorRepository store{&IndicatorConfig::fromJson, QStringLiteral("R_100")};
    std::unique_ptr<CalyxoChart> chart;
    Epoch lastRight = 0;
};

TEST(CalyxoChart, BottomShareGrowsPerChartAndIsCapped) {
    // The first chart takes 0.35 and each further one 0.125: three give 0.35 + 2 × 0.125 = 0.6.
    // Five would give 0.85 and are held at 0.8.
    const std::vector<std::pair<std::size_t, double>> cases = {{0, 0},     {1, 0.35}, {2, 0.475}, {3, 0.6},
                                                               {4, 0.725}, {5, 0.8},  {7, 0.8},   {12, 0.8}};
    for (const auto& [count, share] : cases)
        EXPECT_NEAR(CalyxoChart::bottomShareFor(count), share, 1e-12) << count;
}

TEST(CalyxoChart, InputsAndStoreChangesAreCoalescedIntoOneBuildPerFrame) {
    EntryFixture f;
    const int before = f.chart->buildCount();
    f.appendCandle();
    f.appendCandle();
    f.store.add(overlayAverage());
    // Three changes are pending, two new inputs and a store change, but nothing is built until the
    // clock moves. The clock must be running, or the pending build would not get its frame. A
    // later frame with no new change must not build again.
    EXPECT_EQ(f.chart->buildCount(), before);
    EXPECT_TRUE(f.clock.isRunning());
    f.frames(1);
    EXPECT_EQ(f.chart->buildCount(), before + 1);
    EXPECT_EQ(f.chart->mainChart()->overlaySeries().size(), 1u);
    f.frames(1);
    EXPECT_EQ(f.chart->buildCount(), before + 1);
}

TEST(CalyxoChart, OverlayResultsTravelToTheNextBuild) {
    EntryFixture f;
    f.store.add(overlayAverage());
    f.frames(1);
    auto first = std::dynamic_pointer_cast<MASeries>(f.chart->mainChart()->overlaySeries().front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resultIndicator()->computedCount(), f.candles.size());
    f.appendCandle();
    f.frames(1);
    auto second = std::dynamic_pointer_cast<MASeries>(f.chart->mainChart()->overlaySeries().front());
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Of the 401 candles only two are computed. The candle that was last is done again because a
    // live candle can change between two builds.
    EXPECT_EQ(second->resultIndicator()->computedCount(), 2u) << "the new candle and the one before it";
    EXPECT_EQ(second->entries()->size(), f.candles.size());
    // A new period is a new id: the overlay starts without the previous results.
    auto longer = std::make_shared<MAIndicatorConfig>(MAIndicatorConfig::tradingChartOverlay());
    longer->period = 30;
    f.store.updateAt(0, longer);
    f.frames(1);
    auto third = std::dynamic_pointer_cast<MASeries>(f.chart->mainChart()->overlaySeries().front());
    ASSERT_TRUE(third);
    EXPECT_NE(third->id(), second->id());
    EXPECT_EQ(third->resultIndicator()->computedCount(), f.candles.size());
}

// The same store item builds each next series as its predecessor's successor: the chain moves on,
// the values equal a fresh build, and the predecessor keeps its own. A changed item (a new config
// object, even with the same values) builds from scratch and leaves the previous series as it is.
TEST(CalyxoChart, AnUnchangedItemHandsItsChainOnAndAChangedOneBuildsAnew) {
    EntryFixture f;
    f.store.add(std::make_shared<BollingerBandsIndicatorConfig>());
    f.frames(1);
    auto seriesNow = [&] {
        return std::dynamic_pointer_cast<BollingerBandSeries>(f.chart->mainChart()->overlaySeries().front());
    };
    // Compares with a series built from the same config and candles without a predecessor, so a
    // wrong value carried along the chain shows up. The lambda returns void because ASSERT macros
    // return from the function they stand in; a failure leaves the lambda, not the test. NaN is
    // matched first, since a near check on NaN would fail.
    auto expectFresh = [&](const BollingerBandSeries& series) {
        auto fresh = f.store.items()[0]->getSeries(IndicatorInput{CandleList(f.candles), kEntryMinute}).value();
        fresh->didUpdate(nullptr);
        const auto& freshParts = static_cast<const BollingerBandSeries&>(*fresh).parts();
        for (std::size_t line = 0; line < freshParts.size(); ++line) {
            const auto got = series.parts()[line]->entries()->toVector();
            const auto expected = freshParts[line]->entries()->toVector();
            ASSERT_EQ(got.size(), expected.size()) << line;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(got[i].epoch, expected[i].epoch) << line << " " << i;
                ASSERT_EQ(std::isnan(got[i].quote), std::isnan(expected[i].quote)) << line << " " << i;
                if (!std::isnan(expected[i].quote)) {
                    ASSERT_NEAR(got[i].quote, expected[i].quote, 1e-9 * std::abs(expected[i].quote))
                        << line << " " << i;
                }
            }
        }
    };
    const auto first = seriesNow();
    ASSERT_TRUE(first);
    // Kept as an address to compare with and not dereferenced. It stays a good identity up to the
    // last check, as the second series still holds that object and its address cannot be reused.
    const auto* firstChain = first->parts()[0]->resultIndicator().get();
    const auto firstValues = first->parts()[0]->entries()->toVector();
    f.appendCandle();
    f.frames(1);
    const auto second = seriesNow();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->parts()[0]->resultIndicator().get(), firstChain);
    // Handing the chain on leaves the first series without one. Its entries are compared below
    // with exact equality: they must be the stored numbers, not ones computed again.
    EXPECT_EQ(first->parts()[0]->resultIndicator(), nullptr);
    expectFresh(*second);
    const auto firstAfter = first->parts()[0]->entries()->toVector();
    ASSERT_EQ(firstAfter.size(), firstValues.size());
    for (std::size_t i = 0; i < firstValues.size(); ++i) {
        ASSERT_EQ(firstAfter[i].epoch, firstValues[i].epoch) << i;
        ASSERT_EQ(std::isnan(firstAfter[i].quote), std::isnan(firstValues[i].quote)) << i;
        if (!std::isnan(firstValues[i].quote)) {
            ASSERT_EQ(firstAfter[i].quote, firstValues[i].quote) << i;
        }
    }

    // The new config has equal values but is another object, and that alone decides. The second
    // series therefore keeps its chain, and the third starts from nothing.
    f.store.updateAt(0, std::make_shared<BollingerBandsIndicatorConfig>());
    f.appendCandle();
    f.frames(1);
    const auto third = seriesNow();
    ASSERT_TRUE(third);
    EXPECT_NE(third->parts()[0]->resultIndicator().get(), firstChain);
    EXPECT_NE(second->parts()[0]->resultIndicator(), nullptr);
    expectFresh(*third);
}

TEST(CalyxoChart, AFarBarrierStretchesThePriceRange) {
    EntryFixture f;
    f.frames(30);
    // Candle prices near 100 give a top bound well under 150, which rules out that the later 200
    // comes from the candles.
    EXPECT_LT(f.chart->mainChart()->topBoundQuoteTarget(), 150);
    ChartInputs in = f.inputsFor(f.candles);
    HorizontalBarrier::Options options;
    options.id = QStringLiteral("far");
    options.visibility = HorizontalBarrierVisibility::forceToStayOnRange;
    in.annotations = {std::make_shared<HorizontalBarrier>(200.0, nullptr, options)};
    f.chart->setInputs(in);
    f.frames(30);
    EXPECT_GE(f.chart->mainChart()->topBoundQuoteTarget(), 200);
    EXPECT_TRUE(f.chart->mainChart()->blinks());
    EXPECT_TRUE(f.clock.isRunning());
}

TEST(CalyxoChart, BottomChartsFollowTheStoreWithMoveButtonsAmongThemOnly) {
    EntryFixture f;
    f.store.add(bottomAverage(5));
    f.store.add(overlayAverage());
    f.store.add(bottomAverage(10));
    f.store.add(bottomAverage(20));
    f.frames(1);
    // The overlay at store index 1 has no bottom chart, so bottom charts 0, 1 and 2 stand for
    // store items 0, 2 and 3. Code that moves or hides a bottom chart has to translate between the
    // two indexes.
    ASSERT_EQ(f.chart->bottomCharts().size(), 3u);
    EXPECT_NEAR(f.chart->bottomShare(), 0.6, 1e-12);
    const auto& bottoms = f.chart->bottomCharts();
    auto buttons = [&](std::size_t i) {
        const IndicatorLabel::Inputs& in = bottoms[i]->label()->inputs();
        return std::make_pair(in.showMoveUpIcon, in.showMoveDownIcon);
    };
    // The ends are judged among the bottom charts alone: the first cannot go up and the last
    // cannot go down, whatever overlays sit around them in the store.
    EXPECT_EQ(buttons(0), std::make_pair(false, true));
    EXPECT_EQ(buttons(1), std::make_pair(true, true));
    EXPECT_EQ(buttons(2), std::make_pair(true, false));
    EXPECT_EQ(bottoms[0]->label()->inputs().title, QStringLiteral("MA  (5, C, MA, 0)"));
    // The second bottom chart moves up: it swaps with the first bottom config, past the overlay.
    bottoms[1]->label()->upButton()->click();
    f.frames(1);
    const auto period = [&](std::size_t i) {
        return static_cast<const MAIndicatorConfig&>(*f.store.items()[i]).period;
    };
    // The store went from 5, overlay, 10, 20 to 10, overlay, 5, 20. A swap with the direct
    // neighbour would have exchanged the 10 with the overlay and left the bottom order as it was.
    EXPECT_EQ(period(0), 10);
    EXPECT_EQ(period(2), 5);
    EXPECT_EQ(f.chart->bottomCharts()[0]->label()->inputs().title, QStringLiteral("MA  (10, C, MA, 0)"));
    // The bottom section's height is the share of what the time axis leaves.
    const int available = f.chart->axisWidget()->height() - 24;
    // Three charts take 0.6, leaving 0.4 for the main chart. The 24 px are the time axis, and 2 px
    // of slack cover the rounding to whole pixels.
    EXPECT_NEAR(f.chart->mainChart()->height(), available * 0.4, 2);
}

TEST(CalyxoChart, HideTogglesKeepLabelsAndCollapseBottomCharts) {
    EntryFixture f;
    f.store.add(overlayAverage());
    f.store.add(bottomAverage(14));
    f.frames(1);
    ASSERT_EQ(f.chart->overlayLabels().size(), 1u);
    const double topWithOverlay = f.chart->mainChart()->topBoundQuoteTarget();
    f.chart->overlayLabels()[0]->visibilityButton()->click();
    f.frames(1);
    EXPECT_TRUE(f.store.hiddenStatus()[0]);
    EXPECT_TRUE(f.chart->mainChart()->overlaySeries().empty());
    ASSERT_EQ(f.chart->overlayLabels().size(), 1u);
    EXPECT_TRUE(f.chart->overlayLabels()[0]->inputs().isHidden);
    EXPECT_EQ(f.chart->overlayLabels()[0]->visibilityButton()->icon(), ChartIconButton::Icon::hidden);
    EXPECT_LE(f.chart->mainChart()->topBoundQuoteTarget(), topWithOverlay);

    f.chart->bottomCharts()[0]->label()->visibilityButton()->click();
    f.frames(1);
    EXPECT_TRUE(f.store.hiddenStatus()[1]);
    ASSERT_EQ(f.chart->bottomCharts().size(), 1u);
    EXPECT_TRUE(f.chart->bottomCharts()[0]->isCollapsed());
    EXPECT_EQ(f.chart->bottomCharts()[0]->height(), BottomChart::kCollapsedHeight);
    const int available = f.chart->axisWidget()->height() - 24;
    // A collapsed chart gives up its 0.35 share and takes a fixed height, so here the sum is exact
    // and needs no slack for rounding.
    EXPECT_EQ(f.chart->mainChart()->height(), available - BottomChart::kCollapsedHeight);
}

TEST(CalyxoChart, NewTickSlidesIn300MsAndFollowModeMovesWithTime) {
    EntryFixture f;
    f.frames(20);
    ASSERT_EQ(f.chart->xAxis().viewingMode(), ViewingMode::followCurrentTick);
    const Epoch rightBefore = f.chart->xAxis().rightBoundEpoch();
    f.appendCandle();
    // This frame builds the new inputs and starts the slide. The 19 frames of 16 ms that follow
    // make 304 ms, just past the 300 ms the slide takes even when counted from here.
    f.frames(1);
    EXPECT_TRUE(f.chart->mainChart()->isCurrentTickAnimating());
    f.frames(9); // 160 ms into the slide
    const double midway = f.chart->mainChart()->currentTickProgress();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    f.frames(10); // past 300 ms
    EXPECT_DOUBLE_EQ(f.chart->mainChart()->currentTickProgress(), 1);
    EXPECT_FALSE(f.chart->mainChart()->isCurrentTickAnimating());
    // Following: the right bound moved on with the frames' time.
    EXPECT_GE(f.chart->xAxis().rightBoundEpoch(), rightBefore + 19 * 16);
    EXPECT_TRUE(f.clock.isRunning());
    f.chart->hide();
    // Hiding must stop the clock although follow mode kept it running until now, so that an unseen
    // chart asks for no frames.
    EXPECT_FALSE(f.clock.isRunning());
}

TEST(CalyxoChart, ReplacedDataJumpsToTheNewestTickAndAppendingDoesNot) {
    EntryFixture f;
    // Into history, away from the live edge.
    f.chart->xAxis().scrollBy(-3000);
    f.frames(1);
    const Epoch scrolled = f.chart->xAxis().rightBoundEpoch();
    // If the scroll had not left the live edge, the check after the append would prove nothing.
    ASSERT_LT(scrolled, f.candles.back().epoch);
    EXPECT_FALSE(f.chart->isLastTickVisible());
    f.appendCandle();
    f.frames(1);
    EXPECT_LT(f.chart->xAxis().rightBoundEpoch(), f.candles.back().epoch);
    // Another symbol: a different first epoch.
    f.candles = entryCandles(300, kEntryStart + 200 * kEntryMinute, 50);
    f.chart->setInputs(f.inputsFor(f.candles));
    // The new list starts at minute 200 and ends at minute 499, while the old one ended at 400. A
    // view left in its old place would therefore fail the next check.
    f.frames(2);
    EXPECT_GT(f.chart->xAxis().rightBoundEpoch(), f.candles.back().epoch);
    EXPECT_TRUE(f.chart->isLastTickVisible());
}

// Older history paged in front of the same candles keeps the view where the user scrolled it.
TEST(CalyxoChart, OlderHistoryPutInFrontKeepsTheView) {
    EntryFixture f;
    f.chart->xAxis().scrollBy(-3000);
    f.frames(1);
    const Epoch scrolled = f.chart->xAxis().rightBoundEpoch();
    ASSERT_LT(scrolled, f.candles.back().epoch);
    // These 100 candles end one minute before the present first one. The first epoch changes here
    // just as in a change of symbol, and still the view must stay, so a new first epoch alone
    // cannot be the sign for a jump.
    std::vector<Candle> older = entryCandles(100, f.candles.front().epoch - 100 * kEntryMinute);
    older.insert(older.end(), f.candles.begin(), f.candles.end());
    f.candles = older;
    f.chart->setInputs(f.inputsFor(f.candles));
    f.frames(2);
    EXPECT_LT(f.chart->xAxis().rightBoundEpoch(), f.candles.back().epoch);
    EXPECT_FALSE(f.chart->isLastTickVisible());
}

TEST(CalyxoChart, ResumeJumpsOnlyWhenTheLiveEdgeWasVisible) {
    for (int repetition = 0; repetition < 20; ++repetition) {
        EntryFixture f;
        f.appendCandle();
        f.frames(1);
        ASSERT_TRUE(f.chart->isLastTickVisible());
        // Both preconditions count: the edge is visible and a slide is running. Resuming has to
        // cut the slide short, so one frame later it is over, although 300 ms have not passed.
        ASSERT_TRUE(f.chart->mainChart()->isCurrentTickAnimating());
        f.chart->onApplicationStateChanged(Qt::ApplicationActive);
        f.frames(1);
        EXPECT_FALSE(f.chart->mainChart()->isCurrentTickAnimating());
        EXPECT_GT(f.chart->xAxis().rightBoundEpoch(), f.candles.back().epoch);

        f.chart->xAxis().scrollBy(-4000);
        f.frames(1);
        ASSERT_FALSE(f.chart->isLastTickVisible());
        const Epoch where = f.chart->xAxis().rightBoundEpoch();
        f.chart->onApplicationStateChanged(Qt::ApplicationActive);
        f.frames(2);
        // Exact equality over two frames: away from the live edge the bound moves neither by a
        // jump nor with the time that follow mode adds.
        EXPECT_EQ(f.chart->xAxis().rightBoundEpoch(), where);
    }
}

TEST(CalyxoChart, ControllerSlotsReachTheChartAndSurviveIt) {
    // Declared outside the block so that it outlives the chart whose handlers it holds; a second
    // chart takes it over at the end.
    ChartController controller;
    double yOf100 = 0;
    {
        EntryFixture f;
        f.controller.scrollToLastTickHandler = nullptr;
        ChartInputs in = f.inputsFor(f.candles);
        in.controller = &controller;
        f.chart->setInputs(in);
        f.frames(1);
        const double before = *controller.msPerPxHandler();
        const auto after = controller.scale(2);
        ASSERT_TRUE(after.has_value());
        EXPECT_NEAR(*after, before / 2, 1e-9);
        const auto x = controller.xFromEpochHandler(f.candles.back().epoch);
        ASSERT_TRUE(x.has_value());
        // Going to x and back may lose part of a pixel, so the tolerance is 1.5 pixels' worth of
        // milliseconds at the new scale.
        EXPECT_NEAR(static_cast<double>(*controller.epochFromXHandler(*x)), static_cast<double>(f.candles.back().epoch),
                    *after * 1.5);
        const double y = *controller.yFromQuoteHandler(100);
        EXPECT_NEAR(*controller.quoteFromYHandler(y), 100, 1e-6);
        controller.dataFitHandler(true);
        EXPECT_TRUE(f.chart->xAxis().isDataFitMode());
        yOf100 = *controller.yFromQuoteHandler(100);
    }
    // The chart is gone: the handlers stay and do nothing, but for the quote conversions, which
    // answer from the last known price axis.
    EXPECT_FALSE(controller.scale(1.25).has_value());
    EXPECT_FALSE(controller.xFromEpochHandler(kEntryStart).has_value());
    ASSERT_TRUE(controller.yFromQuoteHandler(100).has_value());
    EXPECT_NEAR(*controller.yFromQuoteHandler(100), yOf100, 1e-9);
    EXPECT_NEAR(*controller.quoteFromYHandler(yOf100), 100, 1e-9);
    controller.scrollToLastTick(false);
    EntryFixture second;
    ChartInputs in = second.inputsFor(second.candles);
    in.controller = &controller;
    second.chart->setInputs(in);
    second.frames(1);
    EXPECT_TRUE(controller.scale(1.25).has_value());
}

TEST(CalyxoChart, AMouseDragOnTheMainChartPans) {
    EntryFixture f;
    QWidget* target = f.chart->mainChart();
    const Epoch before = f.chart->xAxis().rightBoundEpoch();
    // sendEvent delivers at once, so a move has been handled when the call returns. Moves carry
    // NoButton as the button that changed and the held left button in buttons, as Qt reports them.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, {400, 200}, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i)
        send(QEvent::MouseMove, {400.0 + 15 * i, 200}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {550, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(f.chart->xAxis().rightBoundEpoch(), before);
}

TEST(CalyxoChart, DraggingPansAndAPinchZooms) {
    EntryFixture f;
    ChartGestureDetector& touch = f.chart->gestures()->detector();
    const Epoch before = f.chart->xAxis().rightBoundEpoch();
    touch.pointerDown(1, {500, 200}, {500, 200}, ChartPointerKind::mouse, 1000);
    for (int i = 1; i <= 10; ++i)
        touch.pointerMove(1, {500.0 + 20 * i, 200}, {500.0 + 20 * i, 200}, 1000 + 16 * i);
    touch.pointerUp(1, {700, 200}, {700, 200}, ChartPointerKind::mouse, 1400); // rested: no fling
    EXPECT_LT(f.chart->xAxis().rightBoundEpoch(), before);
    const double msPerPx = f.chart->xAxis().msPerPx();
    // The argument is the change in scale, not the factor: 0.5 means 1 + 0.5, so the time per
    // pixel is divided by 1.5.
    touch.pinchUpdate(0.5, {500, 200}, {500, 200}, 2000);
    touch.pinchEnd(2016);
    EXPECT_NEAR(f.chart->xAxis().msPerPx(), msPerPx / 1.5, 1e-6);
    // A flung drag keeps moving on the next frames and stops at the scroll limit.
    touch.pointerDown(1, {500, 200}, {500, 200}, ChartPointerKind::touch, 3000);
    for (int i = 1; i <= 6; ++i)
        touch.pointerMove(1, {500.0 + 40 * i, 200}, {500.0 + 40 * i, 200}, 3000 + 16 * i);
    touch.pointerUp(1, {740, 200}, {740, 200}, ChartPointerKind::touch, 3100);
    const Epoch released = f.chart->xAxis().rightBoundEpoch();
    EXPECT_TRUE(f.clock.isRunning());
    f.frames(5);
    EXPECT_LT(f.chart->xAxis().rightBoundEpoch(), released);
    // 400 frames are 6.4 seconds of further movement. However far the fling carries, the left
    // bound may not pass the first candle by more than 200 minutes.
    f.frames(400);
    EXPECT_GE(f.chart->xAxis().leftBoundEpoch(), f.candles.front().epoch - 200 * kEntryMinute);
}

// A label button keeps its strokes as a picture: rendered over a background it looks like the
// strokes drawn there straight (within rounding), for every icon, pressed or not, and a new colour
// or icon is drawn anew rather than from the old picture.
TEST(ChartIconButton, ItsKeptPictureLooksLikeTheStrokesDrawnStraight) {
    using Icon = ChartIconButton::Icon;
    // Returns the largest difference in any colour channel of any pixel, so one wrong pixel is
    // enough to fail; an average would let it pass.
    auto farthest = [](const QImage& a, const QImage& b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
            }
        return most;
    };
    auto canvas = [] {
        QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 32, 48));
        return image;
    };
    ChartIconButton button(Icon::visible, QColor(200, 210, 220));
    // One button goes through the icons, states and colours in turn, so a picture kept from an
    // earlier round would show up as a difference. The second colour repeats combinations already
    // drawn in the first, which catches a picture kept by icon and state alone.
    for (const QColor& color : {QColor(200, 210, 220), QColor(255, 90, 40)}) {
        button.setColor(color);
        for (const Icon icon : {Icon::visible, Icon::hidden, Icon::up, Icon::down})
            for (const bool down : {false, true}) {
                button.setIcon(icon);
                button.setDown(down);
                QImage kept = canvas();
                {
                    QPainter p(&kept);
                    // DrawChildren without DrawWindowBackground leaves the canvas colour under the
                    // strokes, as in the straight drawing. The offset (3, 5) has to match the
                    // translate below.
                    button.render(&p, QPoint(3, 5), QRegion(), QWidget::DrawChildren);
                }
                QImage straight = canvas();
                {
                    QPainter p(&straight);
                    p.translate(3, 5);
                    ChartIconButton::paintIcon(p, icon, color, down);
                }
                // Drawing into a picture and then blending it rounds twice, so a channel may be
                // off by up to 2 of 255.
                EXPECT_LE(farthest(kept, straight), 2) << int(icon) << " " << down;
                // Two empty pictures would match as well; this check makes sure that something was
                // drawn.
                EXPECT_NE(kept, canvas());
            }
    }
}

} // namespace
} // namespace brakenvale::chart
