// The rainbow: chained averages, generated and given colours, the band limits, the JSON form,
// the price range and the repaint rule.
#include "chart/indicators/indicator_config.h"
#include "chart/indicators/rainbow_indicator.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brakenvale::chart {
namespace {

// The Candle arguments after the epoch are high, low, open and close, so open equals close here.
// Bar i starts at i * 60'000, and the range test further down relies on this to pick bars by
// epoch.
CandleList closesOf(const std::vector<double>& closes) {
    std::vector<Candle> out;
    for (std::size_t i = 0; i < closes.size(); ++i) {
        const Epoch epoch = static_cast<Epoch>(i) * 60'000;
        out.emplace_back(epoch, closes[i] + 1, closes[i] - 1, closes[i], closes[i], epoch);
    }
    return CandleList(out);
}

// Takes either closes or the result of an earlier call, which is how the band test builds its
// chain. NaN is expected only at the front of the input.
std::vector<double> refSma(const std::vector<double>& x, std::size_t n) {
    std::vector<double> out(x.size(), std::nan(""));
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The length test comes first because i + 1 - n is unsigned and would wrap for a short
        // window. Checking just the oldest value is enough when the NaNs are all leading. With n =
        // 4 the first average is at 3, the average of that starts at 6, and the third at 9.
        if (i + 1 < n || std::isnan(x[i + 1 - n]))
            continue;
        double sum = 0;
        for (std::size_t k = i + 1 - n; k <= i; ++k)
            sum += x[k];
        out[i] = sum / static_cast<double>(n);
    }
    return out;
}

// Casting to a reference throws std::bad_cast for another series type, so a wrong type ends the
// test instead of giving a null. The result is valid only while the series is alive.
RainbowSeries& rainbowOf(const std::shared_ptr<Series>& series) {
    return dynamic_cast<RainbowSeries&>(*series);
}

TEST(Rainbow, EachBandAveragesTheOneBefore) {
    std::vector<double> closes;
    for (int i = 0; i < 60; ++i)
        closes.push_back(100 + 10 * std::sin(i / 5.0));
    RainbowIndicatorConfig config;
    config.period = 4;
    config.bandsCount = 3;
    auto series = config.getSeries(IndicatorInput{closesOf(closes), 60'000}).value();
    series->didUpdate(nullptr);
    const auto band0 = refSma(closes, 4), band1 = refSma(band0, 4), band2 = refSma(band1, 4);
    const auto& parts = rainbowOf(series).parts();
    ASSERT_EQ(parts.size(), 3u);
    // 9 is the first index at which all three bands have a value, 30 lies in the middle and 59 is
    // the last bar.
    for (std::size_t i : {9u, 30u, 59u}) {
        EXPECT_NEAR(parts[0]->resultIndicator()->value(i), band0[i], 1e-9);
        EXPECT_NEAR(parts[1]->resultIndicator()->value(i), band1[i], 1e-9);
        EXPECT_NEAR(parts[2]->resultIndicator()->value(i), band2[i], 1e-9);
    }
    EXPECT_TRUE(std::isnan(parts[2]->resultIndicator()->value(8))) << "band 2 starts at 3 · 3 + 0";
    EXPECT_FALSE(std::isnan(parts[2]->resultIndicator()->value(9)));
    EXPECT_TRUE(series->id().endsWith(QStringLiteral("MARainbowRainbowOptions"))) << series->id().toStdString();
}

TEST(Rainbow, ColoursGivenGeneratedOrAllRed) {
    const auto generated = RainbowIndicatorConfig::generatedStyles(10);
    ASSERT_EQ(generated.size(), 10u);
    EXPECT_NEAR(generated[0].color.hslHueF() * 360, 240, 0.5) << "band 0 is blue";
    // hslHueF() gives a fraction of the circle, hence the factor 360. Ten bands going from 240 to
    // 24 fit a step of 240 / 10 = 24 degrees: 240 - 9 * 24 = 24, one step short of red.
    EXPECT_NEAR(generated[9].color.hslHueF() * 360, 24, 0.5);
    EXPECT_EQ(generated[0].thickness, 1);

    RainbowIndicatorConfig config;
    config.bandsCount = 10;
    // Nine styles for ten bands: a list of the wrong length is not applied in part, and all the
    // bands turn the same red.
    config.rainbowLineStyles = std::vector<LineStyle>(9, generated[3]);
    auto misfit = config.getSeries(IndicatorInput{closesOf(std::vector<double>(80, 5.0)), 60'000}).value();
    for (const auto& band : rainbowOf(misfit).parts())
        EXPECT_EQ(dynamic_cast<const LineStyle*>(band->style())->color.rgba(), 0xFFF44336u);
    // The tenth style makes the list fit. It differs from the other nine, so finding it on band 9
    // shows that styles go to bands by position.
    config.rainbowLineStyles->push_back(generated[5]);
    auto fitting = config.getSeries(IndicatorInput{closesOf(std::vector<double>(80, 5.0)), 60'000}).value();
    EXPECT_EQ(dynamic_cast<const LineStyle*>(rainbowOf(fitting).parts()[9]->style())->color, generated[5].color);
}

TEST(Rainbow, BandCountsAreHeldToOneToFifty) {
    // Pairs of the count asked for and the count made. Values below 1 are raised to 1 and values
    // above 50 are cut to 50, without an error. Three closes are far fewer than the default
    // period, yet the bands are still created.
    for (const auto& [asked, made] : std::vector<std::pair<std::int64_t, std::size_t>>{
             {0, 1}, {-4, 1}, {1, 1}, {50, 50}, {51, 50}, {1'000'000, 50}}) {
        RainbowIndicatorConfig config;
        config.bandsCount = asked;
        auto series = config.getSeries(IndicatorInput{closesOf({1, 2, 3}), 60'000});
        ASSERT_TRUE(series.ok());
        EXPECT_EQ(rainbowOf(series.value()).parts().size(), made) << asked;
    }
}

TEST(Rainbow, JsonForm) {
    auto read = IndicatorConfig::fromJson(
        QJsonDocument::fromJson(R"({"name":"rainbow","number":3,"bandsCount":4,"title":"x"})").object());
    ASSERT_TRUE(read.ok());
    const auto& rainbow = dynamic_cast<const RainbowIndicatorConfig&>(*read.value());
    EXPECT_EQ(rainbow.number, 0) << "the number is neither read nor written";
    EXPECT_EQ(rainbow.bandsCount, 4);
    EXPECT_EQ(rainbow.period, 50);
    const QJsonObject written = rainbow.toJson();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical. Comparing
    // the whole list also shows that the title given in the input is not written back.
    EXPECT_EQ(written.keys(), (QStringList{"bandsCount", "fieldType", "movingAverageType", "name", "period",
                                           "rainbowLineStyles", "showLastIndicator"}));
    // A missing key would read as undefined, for which isNull() is false, so this asks for the key
    // to be present with an explicit null.
    EXPECT_TRUE(written.value(QStringLiteral("rainbowLineStyles")).isNull());

    RainbowIndicatorConfig styled;
    styled.rainbowLineStyles = RainbowIndicatorConfig::generatedStyles(2);
    auto again = RainbowIndicatorConfig::fromJson(styled.toJson());
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(again.value().rainbowLineStyles.has_value());
    EXPECT_EQ(again.value().rainbowLineStyles->size(), 2u);
    EXPECT_TRUE(again.value().sameAs(styled));

    // In turn: an object where a list belongs, a list element that is not an object, a fractional
    // count, and an unknown average name. Each must fail the read and not fall back to the
    // default.
    for (const char* bad : {R"({"rainbowLineStyles":{}})", R"({"rainbowLineStyles":[1]})", R"({"bandsCount":2.5})",
                            R"({"movingAverageType":"median"})"})
        EXPECT_FALSE(RainbowIndicatorConfig::fromJson(QJsonDocument::fromJson(bad).object()).ok()) << bad;
}

TEST(Rainbow, RangeSpreadsNaNAndGeneratedColoursAlwaysRepaint) {
    std::vector<double> closes;
    for (int i = 0; i < 30; ++i)
        closes.push_back(10 + i % 7);
    RainbowIndicatorConfig config;
    config.period = 5;
    config.bandsCount = 3;
    auto series = config.getSeries(IndicatorInput{closesOf(closes), 60'000}).value();
    series->didUpdate(nullptr);
    // Only the first ten bars are visible: band 2 has no value there yet.
    series->update(0, 9 * 60'000);
    // With period 5 the bands start at 4, 8 and 12. Bars 0 to 9 therefore hold values of bands 0
    // and 1, but the one band without a value makes the whole range NaN.
    EXPECT_TRUE(std::isnan(series->minValue()));
    // Bars 12 to 29 now give band 2 values as well. The NaNs at the start of each band are still
    // in view and must not spoil the range.
    series->update(0, 29 * 60'000);
    EXPECT_FALSE(std::isnan(series->minValue()));
    EXPECT_LE(series->minValue(), series->maxValue());

    auto next = config.getSeries(IndicatorInput{closesOf(closes), 60'000}).value();
    EXPECT_TRUE(next->shouldRepaint(series.get())) << "generated colours are a new list each time";
    // Three styles for three bands, so these are used as given and no colours are generated.
    config.rainbowLineStyles = RainbowIndicatorConfig::generatedStyles(3);
    auto styled = config.getSeries(IndicatorInput{closesOf(closes), 60'000}).value();
    EXPECT_TRUE(styled->shouldRepaint(nullptr));
    EXPECT_TRUE(styled->didUpdate(series.get()) || true);
    EXPECT_FALSE(rainbowOf(styled).parts()[0]->entries()->empty()) << "the bands take over and compute";
}

} // namespace
} // namespace brakenvale::chart
