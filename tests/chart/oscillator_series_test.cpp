// The oscillator and channel series: their painters, levels, labels, live ticks and repaints.
#include "tests/chart/oscillators_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

// ---- series

std::shared_ptr<OscillatorSeries> oscSeriesOf(const IndicatorConfig& config, const OscBars& bars) {
    // For configs whose series is an OscillatorSeries; with another kind the cast gives null and
    // the caller has nothing to use. The checks are EXPECT because ASSERT returns without a value
    // and cannot be used in a function that returns one.
    auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
    EXPECT_TRUE(series.ok());
    auto oscillator = std::dynamic_pointer_cast<OscillatorSeries>(series.value());
    EXPECT_TRUE(oscillator);
    return oscillator;
}

TEST(OscillatorSeries, PaintersIdsAndMarkers) {
    RSIIndicatorConfig rsi;
    rsi.showLastIndicator = true;
    const OscBars bars = oscRandomBars(60, 2);
    auto zones = oscSeriesOf(rsi, bars);
    EXPECT_EQ(zones->painting(), OscillatorSeries::Painting::zones);
    EXPECT_TRUE(zones->id().contains(QStringLiteral("RSIIndicator")));
    // The zones flag alone moves RSI from the zone painting to the plain line. ROC below gets the
    // third painting, a zero line, from its default config.
    rsi.showZones = false;
    EXPECT_EQ(oscSeriesOf(rsi, bars)->painting(), OscillatorSeries::Painting::plainLine);

    ROCIndicatorConfig roc;
    EXPECT_EQ(oscSeriesOf(roc, bars)->painting(), OscillatorSeries::Painting::zeroLine);

    // CCI's options ignore the label flag, yet the flag still decides the marker.
    CCIIndicatorConfig cci;
    // Both settings are moved off what the options end up with: the config says true and 2, the
    // options keep false and 4. Code that needs the configured label flag or pip size for CCI must
    // therefore not take it from the options.
    cci.showLastIndicator = true;
    cci.pipSize = 2;
    auto cciSeries = oscSeriesOf(cci, bars);
    EXPECT_FALSE(cciSeries->options()->showLastIndicator);
    EXPECT_EQ(cciSeries->options()->pipSize, 4);
    EXPECT_TRUE(cciSeries->id().contains(QStringLiteral("CCISeries")));
}

TEST(OscillatorSeries, PinnedLabelsWidenTheRangeToTheLevels) {
    // Values between the levels: 30 to 70 stay as they are unless the labels are pinned.
    std::vector<double> closes;
    // The closes repeat every four bars: 100.5, 100.6, 99.5, 99.6. The steps are +0.1, -1.1, +0.1
    // and +0.9, so gains and losses both add up to 1.1 per cycle and the RSI stays near 50, well
    // inside the default levels of 20 and 80.
    for (int i = 0; i < 120; ++i)
        closes.push_back(100 + ((i / 2) % 2 == 0 ? 0.5 : -0.5) + (i % 2) * 0.1);
    const OscBars bars = oscBarsOfCloses(closes);
    for (const bool pinned : {false, true}) {
        RSIIndicatorConfig rsi;
        rsi.pinLabels = pinned;
        // Both paintings are tried with each pin setting, since the widening must depend on
        // pinLabels and not on how the line is drawn.
        for (const bool zones : {true, false}) {
            rsi.showZones = zones;
            auto series = oscSeriesOf(rsi, bars);
            series->didUpdate(nullptr);
            const CandleList candles = oscCandles(bars);
            // The window runs from the first to the last candle, so the range covers all the
            // values. The candle list is built again only to read these epochs.
            series->update(candles[0].epoch, candles[candles.size() - 1].epoch);
            // NaN fails any ordered comparison, so this check first tells a series without values
            // apart from one with a wrong range.
            ASSERT_FALSE(std::isnan(series->minValue()));
            if (pinned) {
                // The levels are a least extent, not a fixed range: a value beyond 20 or 80 may
                // still push the range further out.
                EXPECT_LE(series->minValue(), 20);
                EXPECT_GE(series->maxValue(), 80);
            } else {
                EXPECT_GT(series->minValue(), 20);
                EXPECT_LT(series->maxValue(), 80);
            }
        }
    }
}

TEST(OscillatorSeries, ALiveTickComputesOneValueAndAPeriodChangeAll) {
    const OscBars bars = oscRandomBars(300, 9);
    RSIIndicatorConfig rsi;
    auto old = oscSeriesOf(rsi, bars);
    old->didUpdate(nullptr);
    old->update(1'000'000, 1'000'000 + 299 * 60'000);
    OscBars changed = bars;
    // Only the last close differs, as when a tick changes the bar still forming. The results for
    // bars 0 to 298 stay valid and can be taken over.
    changed.close.back() += 0.5;
    auto next = oscSeriesOf(rsi, changed);
    // Passing the previous series is what allows the reuse; with a null predecessor there is
    // nothing to take over. The count of 1 proves the saving, and the comparison with a full
    // reference calculation proves that the carried-over state still leads to the right value.
    next->didUpdate(old.get());
    EXPECT_EQ(next->resultIndicator()->computedCount(), 1u);
    EXPECT_NEAR(next->resultIndicator()->value(299), refRsi(changed.close, 14)[299], 1e-9);
    // Another period makes the old results useless although the bars are the same, so all 300
    // values are computed again.
    rsi.period = 9;
    auto other = oscSeriesOf(rsi, changed);
    other->didUpdate(next.get());
    EXPECT_EQ(other->resultIndicator()->computedCount(), 300u);
}

TEST(OscillatorSeries, MacdPairsItsLinesByPositionAndReusesThem) {
    const OscBars bars = oscRandomBars(300, 4);
    MACDIndicatorConfig config;
    // The lambda returns the concrete type so that the three parts can be reached by name. It
    // captures config by reference.
    auto build = [&](const OscBars& b) {
        auto series = config.getSeries(IndicatorInput{oscCandles(b), 60'000});
        EXPECT_TRUE(series.ok());
        return std::dynamic_pointer_cast<MACDSeries>(series.value());
    };
    auto old = build(bars);
    // The first call, without a predecessor, must report a change.
    EXPECT_TRUE(old->didUpdate(nullptr));
    old->update(1'000'000, 1'000'000 + 299 * 60'000);
    EXPECT_EQ(old->macdHistogramSeries()->painter()->kindName(), QStringLiteral("BarPainter"));
    EXPECT_EQ(old->macdSeries()->painter()->kindName(), QStringLiteral("OscillatorLinePainter"));
    EXPECT_EQ(old->getMinEpoch(), 1'000'000);
    OscBars changed = bars;
    changed.close.back() -= 0.8;
    auto next = build(changed);
    // Each part has to be matched with its own counterpart in the old series. The count of 1 for
    // the line, the signal and the histogram below shows that all three found theirs.
    next->didUpdate(old.get());
    next->update(1'000'000, 1'000'000 + 299 * 60'000);
    for (const auto& part : {next->macdSeries(), next->signalMACDSeries(), next->macdHistogramSeries()})
        EXPECT_EQ(part->resultIndicator()->computedCount(), 1u);
    // The signal is a 9-period EMA of the MACD line, not of the closes, and the histogram is the
    // line minus the signal. Checking the histogram at the last bar thus tests the whole chain
    // after the reuse.
    const auto macd = refMacd(changed.close, 12, 26);
    const auto signal = refEma(macd, 9);
    EXPECT_NEAR(next->macdHistogramSeries()->resultIndicator()->value(299), macd[299] - signal[299], 1e-9);
    // The range spans the three parts.
    double low = 1e300, high = -1e300;
    // The start values lie far outside the data, so the first part replaces both.
    for (const auto& part : {next->macdSeries(), next->signalMACDSeries(), next->macdHistogramSeries()}) {
        low = std::min(low, part->minValue());
        high = std::max(high, part->maxValue());
    }
    // Exact equality is right here: the range is picked from the parts' own numbers, with no
    // arithmetic that could round.
    EXPECT_EQ(next->minValue(), low);
    EXPECT_EQ(next->maxValue(), high);
}

TEST(OscillatorSeries, StochasticLevelsComeFromItsOwnPricesAndOnlyWithZones) {
    const OscBars bars = oscRandomBars(80, 6);
    StochasticOscillatorIndicatorConfig config;
    config.oscillatorLinesConfig.overboughtValue = 99; // not used: the levels are the config's prices
    // config is captured by reference, so each call builds from the settings as they stand then.
    // The changes to config between the calls rely on this.
    auto build = [&] {
        auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
        EXPECT_TRUE(series.ok());
        return std::dynamic_pointer_cast<StochasticOscillatorSeries>(series.value());
    };
    EXPECT_EQ(build()->parts()[0]->painter()->kindName(), QStringLiteral("LinePainter"));
    config.showZones = true;
    auto zoned = build();
    // Zones change the painter of the first line only; the second is drawn as a plain line either
    // way.
    EXPECT_EQ(zoned->parts()[0]->painter()->kindName(), QStringLiteral("OscillatorLinePainter"));
    EXPECT_EQ(zoned->parts()[1]->painter()->kindName(), QStringLiteral("LinePainter"));
    zoned->didUpdate(nullptr);
    zoned->update(1'000'000, 1'000'000 + 79 * 60'000);
    const auto fast = refStochastic(bars, 14, false, true);
    EXPECT_NEAR(zoned->parts()[0]->resultIndicator()->value(79), fast[79], 1e-9);
    // The range is the lines', never widened to the levels.
    EXPECT_GE(zoned->minValue(), 0);
    EXPECT_LE(zoned->maxValue(), 100);
    // isSmooth is part of the options: switching it recomputes both lines.
    config.isSmooth = false;
    auto rough = build();
    // The predecessor has the same bars, period and zones and differs only in smoothing, so the
    // full count of 80 can come only from that switch.
    rough->didUpdate(zoned.get());
    EXPECT_EQ(rough->parts()[0]->resultIndicator()->computedCount(), 80u);
}

TEST(OscillatorSeries, AdxHistogramAndRepaintRules) {
    const OscBars bars = oscRandomBars(120, 12);
    ADXIndicatorConfig config;
    auto build = [&] {
        auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
        EXPECT_TRUE(series.ok());
        return std::dynamic_pointer_cast<ADXSeries>(series.value());
    };
    auto plain = build();
    // Without the histogram there are three parts, and without shading there is no painter for the
    // series as a whole. Code using painter() has to allow for null.
    EXPECT_EQ(plain->parts().size(), 3u);
    EXPECT_EQ(plain->painter(), nullptr);
    config.showHistogram = true;
    config.showShading = true;
    auto full = build();
    // The histogram adds a fourth part, and the fill painter comes with showShading, since
    // showChannelFill is still false here. The ASSERT guards the indexing below.
    ASSERT_EQ(full->parts().size(), 4u);
    EXPECT_EQ(full->painter()->kindName(), QStringLiteral("ChannelFillPainter"));
    full->didUpdate(nullptr);
    full->update(1'000'000, 1'000'000 + 119 * 60'000);
    // The two 14s are the period and the smoothing period, both at their defaults in config.
    const RefDirectional ref = refDirectional(bars, 14, 14);
    EXPECT_NEAR(full->parts()[0]->resultIndicator()->value(119), ref.adx[119], 1e-9);
    // The histogram is plus DI minus minus DI and often goes below zero. The series minimum must
    // take it in, so it can be no higher than the histogram's last value.
    EXPECT_LE(full->minValue(), ref.plus[119] - ref.minus[119]);
    EXPECT_EQ(full->getMinEpoch(), full->parts()[0]->getMinEpoch());
    // showChannelFill draws nothing, yet a change of it asks for a repaint.
    auto same = build();
    // The two series are separate objects built from equal settings and bars, so the answer has to
    // come from comparing contents, not addresses.
    EXPECT_FALSE(same->shouldRepaint(full.get()));
    config.showChannelFill = true;
    EXPECT_TRUE(build()->shouldRepaint(full.get()));
}

TEST(ChannelSeries, DonchianLinesRangeFillAndRepaint) {
    const OscBars bars = oscRandomBars(90, 17);
    // The two periods differ on purpose: mixing up the high and low windows would then change the
    // results.
    auto read = IndicatorConfig::fromJson(jsonObject(R"({"name":"donchian_channel","highPeriod":20,"lowPeriod":10})"));
    ASSERT_TRUE(read.ok());
    // A cast to a reference throws if the registry returned another kind. The reference points
    // into the object held by read, which must outlive it.
    const auto& config = dynamic_cast<const DonchianChannelIndicatorConfig&>(*read.value());
    EXPECT_TRUE(config.isOverlay);
    EXPECT_TRUE(config.showChannelFill);
    EXPECT_EQ(config.upperLineStyle.color.rgba(), 0xFFF44336u);
    EXPECT_EQ(config.lowerLineStyle.color.rgba(), 0xFF4CAF50u);
    // The top byte is the alpha: 0x1F is 31 of 255, so the fill is white at about 12 percent
    // opacity.
    EXPECT_EQ(config.fillColor.rgba(), 0x1FFFFFFFu);
    // The config read back is a temporary, which lives until the end of this full expression, long
    // enough for sameAs.
    EXPECT_TRUE(read.value()->sameAs(*IndicatorConfig::fromJson(config.toJson()).value()));
    auto made = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
    ASSERT_TRUE(made.ok());
    auto series = std::dynamic_pointer_cast<DonchianChannelsSeries>(made.value());
    ASSERT_TRUE(series);
    EXPECT_EQ(series->painter()->kindName(), QStringLiteral("ChannelFillPainter"));
    series->didUpdate(nullptr);
    series->update(1'000'000, 1'000'000 + 89 * 60'000);
    // The parts are ordered upper, middle, lower. The upper line is the highest high of 20 bars,
    // the lower one the lowest low of 10, and the middle lies halfway between: for 110 and 100 it
    // is 100 + 10 / 2 = 105.
    const auto upper = refExtreme(bars.high, 20, true);
    const auto lower = refExtreme(bars.low, 10, false);
    EXPECT_DOUBLE_EQ(series->parts()[0]->resultIndicator()->value(89), upper[89]);
    EXPECT_DOUBLE_EQ(series->parts()[2]->resultIndicator()->value(89), lower[89]);
    EXPECT_DOUBLE_EQ(series->parts()[1]->resultIndicator()->value(89), lower[89] + (upper[89] - lower[89]) / 2);
    // Index 18 is the 19th bar, one short of the upper window. The 10-bar lower window is already
    // full there, but the middle needs both.
    EXPECT_TRUE(std::isnan(series->parts()[1]->resultIndicator()->value(18)));
    // The middle line cannot leave the span of the other two, so the outer lines alone give the
    // range.
    EXPECT_EQ(series->minValue(), series->parts()[2]->minValue());
    EXPECT_EQ(series->maxValue(), series->parts()[0]->maxValue());
    // A colour change alone repaints; no fill means no painter.
    DonchianChannelIndicatorConfig recoloured = config;
    // An unchanged copy of the settings over the same bars gives no reason to repaint; this is the
    // baseline for the change below.
    EXPECT_FALSE(recoloured.getSeries(IndicatorInput{oscCandles(bars), 60'000}).value()->shouldRepaint(series.get()));
    recoloured.middleLineStyle.color = Qt::blue;
    recoloured.showChannelFill = false;
    auto other = recoloured.getSeries(IndicatorInput{oscCandles(bars), 60'000}).value();
    EXPECT_TRUE(other->shouldRepaint(series.get()));
    EXPECT_EQ(std::dynamic_pointer_cast<DonchianChannelsSeries>(other)->painter(), nullptr);
}

TEST(ChannelSeries, BollingerBandsAgainstTheReference) {
    auto read = IndicatorConfig::fromJson(jsonObject(R"({"name":"bollinger_bands"})"));
    ASSERT_TRUE(read.ok());
    // The display title is BB although the JSON has no title at all. The deviation is shown with
    // one decimal even when whole, as 2.0.
    EXPECT_EQ(indicatorTitle(*read.value()), QStringLiteral("BB  (50, C, 2.0, MA, Y)"));
    EXPECT_TRUE(read.value()->isOverlay);
    const QJsonObject written = read.value()->toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("title")));
    EXPECT_FALSE(written.contains(QStringLiteral("offset")));
    EXPECT_EQ(written.value(QStringLiteral("fillColor")).toInteger(), 0x1FFFFFFF);

    const OscBars bars = oscRandomBars(120, 23);
    BollingerBandsIndicatorConfig config;
    config.period = 20;
    config.standardDeviation = 2.5;
    EXPECT_EQ(config.configSummary(), QStringLiteral("20, C, 2.5, MA, Y"));
    auto made = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
    ASSERT_TRUE(made.ok());
    auto series = std::dynamic_pointer_cast<BollingerBandSeries>(made.value());
    ASSERT_TRUE(series);
    series->didUpdate(nullptr);
    series->update(1'000'000, 1'000'000 + 119 * 60'000);
    const auto mean = refSmaOf(bars.close, 20);
    // These are the first full window (bars 0 to 19), one in the middle and the last bar. No index
    // below 19 may be added, because i - 19 is unsigned and would wrap round.
    for (const std::size_t i : {std::size_t{19}, std::size_t{60}, std::size_t{119}}) {
        double sum = 0;
        for (std::size_t k = i - 19; k <= i; ++k)
            sum += (bars.close[k] - mean[i]) * (bars.close[k] - mean[i]);
        // The sum is divided by 20, not 19: the bands use the population deviation.
        const double sd = std::sqrt(sum / 20);
        // The parts run lower, middle, upper, the reverse of the Donchian order. Code that indexes
        // parts() must know which channel it has.
        EXPECT_NEAR(series->parts()[0]->resultIndicator()->value(i), mean[i] - 2.5 * sd, 1e-9);
        EXPECT_NEAR(series->parts()[1]->resultIndicator()->value(i), mean[i], 1e-9);
        EXPECT_NEAR(series->parts()[2]->resultIndicator()->value(i), mean[i] + 2.5 * sd, 1e-9);
    }
    EXPECT_TRUE(std::isnan(series->parts()[0]->resultIndicator()->value(18)));
    // Hand-checked: 2, 4, 6 has mean 4 and population deviation sqrt(8/3).
    auto sd = ta::makeStandardDeviation(
        std::make_shared<ta::PriceFieldIndicator>(oscCandles(oscBarsOfCloses({2, 4, 6})), ta::PriceField::close), 3);
    // The squared deviations are 4, 0 and 4. Dividing by 3 gives about 1.633 after the root, while
    // the sample formula, dividing by 2, would give 2, so the two cannot be confused.
    EXPECT_NEAR(sd->value(2), std::sqrt(8.0 / 3), 1e-12);
    // The fill painter exists with the fill off; a style change repaints.
    config.showChannelFill = false;
    // The bars are the same as for series, and only the fill flag has been set since, so the
    // repaint asked for below is due to that flag.
    auto unfilled = config.getSeries(IndicatorInput{oscCandles(bars), 60'000}).value();
    EXPECT_EQ(std::dynamic_pointer_cast<BollingerBandSeries>(unfilled)->painter()->kindName(),
              QStringLiteral("ChannelFillPainter"));
    EXPECT_TRUE(unfilled->shouldRepaint(series.get()));
}

TEST(ChannelSeries, EnvelopeBandsByPercentAndByPoints) {
    auto read = IndicatorConfig::fromJson(jsonObject(R"({"name":"moving_envelope_average","title":"ignored"})"));
    ASSERT_TRUE(read.ok());
    const auto& defaults = dynamic_cast<const MAEnvIndicatorConfig&>(*read.value());
    EXPECT_EQ(defaults.shift, 5.0);
    EXPECT_EQ(defaults.shiftType, ShiftType::percent);
    EXPECT_EQ(defaults.middleLineStyle.color.rgba(), 0xFF2196F3u);
    EXPECT_EQ(defaults.toJson().value(QStringLiteral("name")).toString(), QStringLiteral("moving_envelope_average"));
    EXPECT_FALSE(defaults.toJson().contains(QStringLiteral("title")));
    EXPECT_TRUE(read.value()->sameAs(*IndicatorConfig::fromJson(defaults.toJson()).value()));
    // A string that names no shift type is a bad value, not a bad type.
    auto bad = IndicatorConfig::fromJson(jsonObject(R"({"name":"moving_envelope_average","shiftType":"points"})"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ChartError::Kind::invalidArgument);

    const OscBars bars = oscRandomBars(80, 31);
    const auto mean = refSmaOf(bars.close, 10);
    for (const ShiftType type : {ShiftType::percent, ShiftType::point}) {
        // A fresh config for each shift type, with the same period and shift, so that only the
        // meaning of the 2.0 changes.
        MAEnvIndicatorConfig config;
        config.period = 10;
        config.shift = 2.0;
        config.shiftType = type;
        auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
        ASSERT_TRUE(series.ok());
        auto* envelope = dynamic_cast<MAEnvSeries*>(series.value().get());
        ASSERT_NE(envelope, nullptr);
        // No update call is needed: the test reads computed values by index, and the visible
        // window matters only for the range.
        envelope->didUpdate(nullptr);
        const double lower = envelope->parts()[0]->resultIndicator()->value(79);
        const double upper = envelope->parts()[2]->resultIndicator()->value(79);
        // A percent shift scales with the average, a point shift is a fixed distance. At a mean of
        // 50 a shift of 2 gives 49 and 51 by percent, but 48 and 52 by points.
        if (type == ShiftType::percent) {
            EXPECT_NEAR(lower, mean[79] * 0.98, 1e-9);
            EXPECT_NEAR(upper, mean[79] * 1.02, 1e-9);
        } else {
            EXPECT_NEAR(lower, mean[79] - 2, 1e-9);
            EXPECT_NEAR(upper, mean[79] + 2, 1e-9);
        }
        // Index 8 is the ninth bar, one short of the 10-bar average, and the band has no value
        // before its average does.
        EXPECT_TRUE(std::isnan(envelope->parts()[2]->resultIndicator()->value(8)));
    }
}

} // namespace
} // namespace brakenvale::chart
