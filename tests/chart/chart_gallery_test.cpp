// The gallery of the chart engine: a trading week drawn offscreen in both themes.
#include "chart/helpers/paint_helpers.h"
#include "chart/series/barriers.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"
#include "chart/theme/chart_theme.h"
#include "chart/x_axis/time_grid.h"
#include "chart/x_axis/x_axis_widget.h"
#include "chart/y_axis/basic_chart.h"

#include "tests/chart/chart_test_data.h"
#include "tests/support/gallery_shots.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

// A price area with overlay lines and annotations over its main series, as the main chart of
// the engine's entry element will have them.
class GalleryPriceArea : public BasicChart {
public:
    GalleryPriceArea(XAxisModel* axis, ChartFrameClock* clock, const ChartTheme* theme, YAxisConfig* yAxis,
                     Inputs inputs, ChartDataList overlays, ChartDataList annotations, QWidget* parent = nullptr)
        : BasicChart(axis, clock, theme, yAxis, std::move(inputs), parent), m_overlays(std::move(overlays)),
          m_annotations(std::move(annotations)) {}

protected:
    // Widens the main series' range to hold the overlays and annotations as well: candles from 100
    // to 110 with an average from 98 to 105 give 98 to 110.
    std::array<double, 2> getSeriesMinMaxValue() const override {
        auto [low, high] = BasicChart::getSeriesMinMaxValue();
        for (const ChartDataList* list : {&m_overlays, &m_annotations}) {
            low = safeMin(low, getMinValue(*list));
            high = safeMax(high, getMaxValue(*list));
        }
        return {low, high};
    }
    // The base class knows nothing of the extra lists, so each of their items is given the current
    // visible bounds here.
    void updateVisibleData() override {
        BasicChart::updateVisibleData();
        for (const ChartDataList* list : {&m_overlays, &m_annotations})
            for (const auto& item : *list)
                item->update(xAxis()->leftBoundEpoch(), xAxis()->rightBoundEpoch());
    }
    void paintOverlayLayers(QPainter& canvas, const QSize& size) override {
        // Takes the main series' painter inputs and swaps only the series list, so overlays are
        // drawn with the same settings as the candles. Annotations are rendered after the overlays
        // and so lie above them.
        BaseChartDataPainter::Inputs in = dataPainterInputs();
        in.seriesList = m_overlays;
        m_overlayLayer.render(canvas, std::make_unique<BaseChartDataPainter>(in), size, devicePixelRatioF());
        // Layer i belongs to annotation i. Resizing keeps the layers already there, so what they
        // hold from earlier paints survives; making the vector anew would lose it.
        m_annotationLayers.resize(m_annotations.size());
        for (std::size_t i = 0; i < m_annotations.size(); ++i)
            m_annotationLayers[i].render(canvas, std::make_unique<ChartPainter>(in, m_annotations[i]), size,
                                         devicePixelRatioF());
    }

private:
    ChartDataList m_overlays;
    ChartDataList m_annotations;
    PainterLayer m_overlayLayer;
    std::vector<PainterLayer> m_annotationLayers;
};

// A running sum adds the new close and drops the one that leaves the window. With period 3 and
// closes 1, 2, 3, 4 the results are NaN, NaN, 2, 3. The NaN entries keep one tick per candle, so
// positions and epochs match the candle list.
TickList movingAverageOf(const CandleList& candles, std::size_t period) {
    std::vector<Tick> out;
    double sum = 0;
    for (std::size_t i = 0; i < candles.size(); ++i) {
        sum += candles[i].close;
        if (i >= period)
            sum -= candles[i - period].close;
        out.emplace_back(candles[i].epoch, i + 1 >= period ? sum / static_cast<double>(period) : std::nan(""));
    }
    return TickList(out);
}

struct GalleryChart {
    // Needs at least one candle. The clock stands 42 seconds after the last candle's epoch, still
    // inside its minute, as the granularity is 60000 ms.
    GalleryChart(const ChartTheme& theme, const CandleList& candles) : clock(candles.back().epoch + 42'000) {
        XAxisWidget::Settings settings;
        settings.entries = candles;
        settings.pipSize = 2;
        settings.chartConfig = ChartConfig{2, 60000, ChartAxisConfig{}};
        axis = std::make_unique<XAxisWidget>(&clock, &theme, &yAxis, settings);
        axis->resize(1200, 600);
        auto liveStyle = std::make_shared<HorizontalBarrierStyle>(theme.horizontalBarrierStyle());
        liveStyle->labelBackgroundColor = QColor::fromRgba(0xFF00A79E);
        liveStyle->lineColor = QColor::fromRgba(0xFF00A79E);
        liveStyle->color = QColor::fromRgba(0xFF00A79E);
        HorizontalBarrier::Options live;
        live.id = QStringLiteral("live_price");
        auto average = std::make_shared<LineStyle>();
        average->color = QColor::fromRgba(0xFFFFB300);
        average->thickness = 1.5;
        area = new GalleryPriceArea(
            &axis->model(), &clock, &theme, &yAxis,
            BasicChart::Inputs{std::make_shared<CandleSeries>(candles), 2, 1, settings.chartConfig},
            {std::make_shared<LineSeries>(movingAverageOf(candles, 20), QStringLiteral("ma20"), average)},
            {std::make_shared<HorizontalBarrier>(candles.back().close, liveStyle, live),
             std::make_shared<VerticalBarrier>(candles.back().epoch, nullptr)});
        axis->addChartArea(area);
        axis->model().scale(0.1); // zoomed out to 2 px per candle: Friday's close meets Monday's open
        axis->model().scrollToLastTick(false);
        // Comes after the scale and scroll, so the area is rebuilt for the final bounds. The price
        // animation is then ended at once, because the week test advances no frames before it
        // takes its pictures.
        area->rebuild();
        area->completeCurrentTickAnimation();
    }
    // The clock and y axis are declared before the axis widget, which is given pointers to them,
    // so they are destroyed after it.
    ManualFrameClock clock;
    YAxisConfig yAxis;
    std::unique_ptr<XAxisWidget> axis;
    GalleryPriceArea* area = nullptr;
};

// Reads the area as given, without clipping, so it must lie inside the picture; the areas used
// here stay within 1200 by 600. Alpha is ignored.
bool galleryAreaHasColor(const QImage& image, const QRect& area, QRgb color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

TEST(ChartGallery, ATradingWeekInBothThemes) {
    const brakenvale::test::GalleryShots shots;
    ASSERT_TRUE(shots.isValid());
    const CandleList candles = tradingWeekCandles();
    const ChartDefaultLightTheme light;
    const ChartDefaultDarkTheme dark;
    struct Case {
        const char* name;
        const ChartTheme* theme;
    } const cases[] = {{"chart_week_light", &light}, {"chart_week_dark", &dark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh chart for each theme, so no layer keeps a picture from the other theme.
        GalleryChart chart(*c.theme, candles);
        XAxisModel& model = chart.axis->model();
        // The pixel distances below rest on this scale: one candle is 60000 / 30000 = 2 px.
        ASSERT_DOUBLE_EQ(model.msPerPx(), 30000);
        // Nights and the weekend take no room: Friday 15:29 and Monday 09:15 stand 2 px apart.
        EXPECT_DOUBLE_EQ(model.xFromEpoch(indiaAt(7, 9, 15)) - model.xFromEpoch(indiaAt(4, 15, 29)), 2);
        // A positive x means Friday's close is not cut off on the left, so the join over the
        // weekend can be seen.
        EXPECT_GT(model.xFromEpoch(indiaAt(4, 15, 29)), 0);
        const auto times = model.getNoOverlapGridTimestamps();
        ASSERT_GE(times.size(), 4u);
        for (const Epoch time : times)
            EXPECT_FALSE(model.gaps().isInGap(time));
        EXPECT_EQ(timeLabel(times.front()).size(), 8); // whole UTC hours read as India HH:30:00
        // India is 5:30 ahead of UTC, so 04:00 UTC reads 09:30:00, eight characters.
        EXPECT_TRUE(timeLabel(times.front()).endsWith(QStringLiteral(":30:00")));
        EXPECT_EQ(chart.axis->cornerClock().label(), utcClockText(chart.clock.nowMs()));

        const QRect data(0, 0, 1100, 560);
        const QRect strip(0, 578, 1000, 20);
        const QRect clockArea(1200 - chart.axis->cornerClock().width(), 576, chart.axis->cornerClock().width(), 24);
        const QRect priceLabels(1140, 0, 60, 560);
        ASSERT_TRUE(shots.save(chart.axis.get(), QString::fromLatin1(c.name), {data, strip, clockArea, priceLabels}));
        // The second picture comes from the layers' kept pictures where nothing changed.
        const QImage picture = chart.axis->grab().toImage();
        // Two blank strips would also compare equal below, so content is checked first.
        EXPECT_TRUE(brakenvale::test::showsContent(picture, priceLabels));
        const QImage first(shots.folder() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".png"));
        // QImage comparison also looks at the format, and a loaded PNG may differ there from a
        // grab, so both crops become RGB32.
        EXPECT_EQ(picture.copy(priceLabels).convertToFormat(QImage::Format_RGB32),
                  first.copy(priceLabels).convertToFormat(QImage::Format_RGB32));
        const CandleStyle candle = c.theme->candleStyle();
        EXPECT_TRUE(galleryAreaHasColor(picture, data, candle.positiveColor.rgba()));
        EXPECT_TRUE(galleryAreaHasColor(picture, data, candle.negativeColor.rgba()));
        EXPECT_TRUE(galleryAreaHasColor(picture, data, 0xFFFFB300));                     // the average line
        EXPECT_TRUE(galleryAreaHasColor(picture, QRect(1050, 0, 150, 576), 0xFF00A79E)); // live-price label
        EXPECT_TRUE(galleryAreaHasColor(picture, QRect(0, 0, 1200, 600), c.theme->backgroundColor().rgba()));
        // Nothing of the data is drawn under the price labels.
        EXPECT_FALSE(galleryAreaHasColor(picture, QRect(1185, 0, 15, 560), candle.positiveColor.rgba()));
    }
}

TEST(ChartGallery, NothingRunsWhileHidden) {
    const ChartDefaultDarkTheme theme;
    GalleryChart chart(theme, tradingWeekCandles());
    chart.axis->show();
    // Checked first so that the stopped clock after hide() means something: it was running before.
    EXPECT_TRUE(chart.clock.isRunning());
    chart.axis->hide();
    EXPECT_FALSE(chart.clock.isRunning());
    const Epoch right = chart.axis->model().rightBoundEpoch();
    // The model can still be moved directly while hidden. Comparing moved with right at the end
    // proves that this scroll took effect, so the unchanged bound after the frame is not just that
    // of a model that never moves.
    chart.axis->model().scrollBy(-100);
    const Epoch moved = chart.axis->model().rightBoundEpoch();
    chart.clock.advance(16); // a frame reaching a hidden chart moves nothing
    EXPECT_EQ(chart.axis->model().rightBoundEpoch(), moved);
    EXPECT_NE(moved, right);
}

} // namespace
} // namespace brakenvale::chart
