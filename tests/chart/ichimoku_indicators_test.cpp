// The Ichimoku cloud and the fractal chaos bands: values against naive references, the shifts,
// the held levels, the JSON forms and the repaint rule.
#include "chart/indicators/ichimoku_indicators.h"
#include "chart/indicators/indicator_config.h"
#include "chart/ta/bill_williams.h"

#include <QJsonDocument>

#include "tests/chart/indicator_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace brakenvale::chart {
namespace {

using test::Bars;
using test::candlesOf;
using test::randomBars;

// Works out the expected values straight from the bars, with a window scan for the cloud lines and
// a five-bar comparison for the bands, and compares the indicators with them. Both references give
// NaN where there is too little history, so the tests either skip those positions or check for NaN
// explicitly. The configuration tests go from JSON to a config and on to a series, and back to
// JSON for the round trip.
constexpr double kCloudNaN = std::numeric_limits<double>::quiet_NaN();

// The midpoint of the highest high and the lowest low over the n bars ending at i.
double refIchimoku(const Bars& bars, std::size_t i, std::size_t n) {
    // Written as i + 1 < n because the unsigned i + 1 - n below would wrap round on a short
    // window.
    if (i + 1 < n)
        return kCloudNaN;
    // The end is exclusive: for i = 8 and n = 9 the range is bars 0 to 8.
    const auto from = static_cast<std::ptrdiff_t>(i + 1 - n), to = static_cast<std::ptrdiff_t>(i + 1);
    return (*std::max_element(bars.high.begin() + from, bars.high.begin() + to) +
            *std::min_element(bars.low.begin() + from, bars.low.begin() + to)) /
           2;
}

std::vector<double> refBand(const std::vector<double>& x, bool high) {
    std::vector<double> out(x.size(), kCloudNaN);
    // A fractal needs two bars on each side, so bar a can only confirm the bar two before it; the
    // first possible one is bar 2, at a = 4.
    for (std::size_t a = 4; a < x.size(); ++a) {
        const double c = x[a - 2];
        bool extreme = true;
        for (std::size_t k : {a - 4, a - 3, a - 1, a})
            extreme = extreme && (high ? c > x[k] : c < x[k]);
        // Without a new fractal the last level is carried on, and it stays NaN until the first
        // one.
        out[a] = extreme ? c : out[a - 1];
    }
    return out;
}

TEST(Ichimoku, LinesSpansAndTheirShifts) {
    const Bars bars = randomBars(200, 3);
    IchimokuCloudIndicatorConfig config;
    auto built = config.getSeries(IndicatorInput{candlesOf(bars), 60'000});
    ASSERT_TRUE(built.ok());
    auto& cloud = dynamic_cast<IchimokuCloudSeries&>(*built.value());
    cloud.didUpdate(nullptr);
    ASSERT_EQ(cloud.parts().size(), 5u);
    // 8, 25 and 51 are the first bars with a full window of 9, 26 and 52, and 199 is the last bar.
    for (std::size_t i : {8u, 25u, 51u, 120u, 199u}) {
        SCOPED_TRACE(i);
        const double conversion = refIchimoku(bars, i, 9), base = refIchimoku(bars, i, 26);
        EXPECT_NEAR(cloud.parts()[0]->resultIndicator()->value(i), conversion, 1e-9);
        // Before bar 25 the reference is NaN, and EXPECT_NEAR fails on NaN.
        if (i >= 25) {
            EXPECT_NEAR(cloud.parts()[1]->resultIndicator()->value(i), base, 1e-9);
            EXPECT_NEAR(cloud.spanASeries()->resultIndicator()->value(i), (conversion + base) / 2, 1e-9);
        }
        if (i >= 51) {
            EXPECT_NEAR(cloud.spanBSeries()->resultIndicator()->value(i), refIchimoku(bars, i, 52), 1e-9);
        }
        // Values are stored at their own bar. The shift lies in the offset alone, so the lagging
        // span at i is simply the close at i.
        EXPECT_DOUBLE_EQ(cloud.laggingSpanSeries()->resultIndicator()->value(i), bars.close[i]);
    }
    EXPECT_EQ(cloud.spanASeries()->offset(), 26);
    EXPECT_EQ(cloud.spanBSeries()->offset(), 26);
    EXPECT_EQ(cloud.laggingSpanSeries()->offset(), -26);
    // The last bar has index 199, so the right edge is at 225 * 60,000 = 13,500,000.
    EXPECT_EQ(cloud.getMaxEpoch(), Epoch(199 + 26) * 60'000) << "the spans stand 26 candles ahead";
    // The first bar is at epoch 0, so the left edge is negative: -1,560,000.
    EXPECT_EQ(cloud.getMinEpoch(), Epoch(-26) * 60'000) << "the lagging span 26 back";
}

TEST(Ichimoku, JsonAndRepaint) {
    auto read = IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"ichimoku","pipSize":2})").object());
    ASSERT_TRUE(read.ok());
    const auto& defaults = dynamic_cast<const IchimokuCloudIndicatorConfig&>(*read.value());
    EXPECT_EQ(defaults.pipSize, 4) << "the pip size is neither read nor written";
    EXPECT_EQ(defaults.laggingSpanOffset, -26);
    EXPECT_EQ(defaults.conversionLineStyle.color.rgba(), 0xFF3F51B5u);
    EXPECT_EQ(defaults.laggingLineStyle.color.rgba(), 0xFFCDDC39u);
    EXPECT_FALSE(defaults.toJson().contains(QStringLiteral("pipSize")));
    EXPECT_TRUE(defaults.sameAs(*IndicatorConfig::fromJson(defaults.toJson()).value()));

    const Bars bars = randomBars(60, 4);
    IchimokuCloudIndicatorConfig config;
    auto first = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    auto same = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    EXPECT_FALSE(same->shouldRepaint(first.get()));
    // Changed after the first series was built, which must keep its old colour for the comparison
    // to see a difference.
    config.laggingLineStyle.color = QColor(Qt::magenta);
    auto recoloured = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    EXPECT_TRUE(recoloured->shouldRepaint(first.get())) << "a colour alone repaints";

    // A number written as text is not converted; it is a type error.
    auto bad = IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"ichimoku","spanBPeriod":"52"})").object());
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ChartError::Kind::type);
}

TEST(FractalChaosBands, HoldTheLatestConfirmedFractal) {
    // A fractal high of 9 centred at 2 is confirmed at 4 and held until the next at 8 (high 12).
    Bars fixture{{5, 6, 9, 7, 6, 8, 7, 8, 12, 9, 8}, {4, 5, 8, 6, 5, 7, 6, 7, 11, 8, 7}, {}};
    // The fixture's third list is empty, so the highs are passed in its place.
    ta::FractalChaosBandIndicator high(candlesOf({fixture.high, fixture.low, fixture.high}), true);
    // Bar 5 has a high of 8 but ties with bar 7, and a fractal must be strictly higher, so 9 is
    // still held at index 7.
    const std::vector<double> expected{kCloudNaN, kCloudNaN, kCloudNaN, kCloudNaN, 9, 9, 9, 9, 9, 9, 12};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double got = high.value(static_cast<std::int64_t>(i));
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got)) << i;
        else
            EXPECT_DOUBLE_EQ(got, expected[i]) << i;
    }
    const Bars bars = randomBars(300, 8);
    for (bool side : {true, false}) {
        ta::FractalChaosBandIndicator band(candlesOf(bars), side);
        const auto ref = refBand(side ? bars.high : bars.low, side);
        for (std::size_t i = 0; i < ref.size(); ++i) {
            const double got = band.value(static_cast<std::int64_t>(i));
            // Exact equality is enough because a band repeats a bar's price without arithmetic.
            // NaN needs its own test since it never equals itself.
            EXPECT_TRUE(std::isnan(ref[i]) ? std::isnan(got) : got == ref[i]) << i;
        }
    }
}

TEST(FractalChaosBands, JsonDefaultsAndFill) {
    auto read = IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"fcb"})").object());
    ASSERT_TRUE(read.ok());
    const auto& fcb = dynamic_cast<const FractalChaosBandIndicatorConfig&>(*read.value());
    EXPECT_FALSE(fcb.showChannelFill);
    EXPECT_EQ(fcb.highLineStyle.color.rgba(), 0xFF2196F3u);
    EXPECT_EQ(fcb.lowLineStyle.color.rgba(), 0xFF2196F3u);
    // The leading 1F is the alpha, so the default fill is white at about 12% opacity.
    EXPECT_EQ(fcb.fillColor.rgba(), 0x1FFFFFFFu);
    EXPECT_TRUE(fcb.sameAs(*IndicatorConfig::fromJson(fcb.toJson()).value()));
    auto series = fcb.getSeries(IndicatorInput{candlesOf(randomBars(50, 2)), 60'000}).value();
    EXPECT_TRUE(series->id().endsWith(QStringLiteral("FCB")));
    // A colour name and a negative number both fail the read instead of falling back to the
    // default.
    for (const char* bad : {R"({"name":"fcb","fillColor":"white"})", R"({"name":"fcb","fillColor":-1})"})
        EXPECT_FALSE(IndicatorConfig::fromJson(QJsonDocument::fromJson(bad).object()).ok()) << bad;
}

} // namespace
} // namespace brakenvale::chart
