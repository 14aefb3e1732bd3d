// Indicator configurations, the registry and the single-line series' reuse of earlier results.
#include "chart/indicators/indicator_config.h"
#include "chart/indicators/moving_average.h"
#include "chart/indicators/single_indicator_series.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brakenvale::chart {
namespace {

constexpr Epoch kSeriesGranularity = 60'000;

// The closes follow a sine with a slight upward drift, without randomness, so two calls with the
// same arguments give equal candles and a test can build its expected epochs from the same list.
std::vector<Candle> seriesCandles(int count, Epoch start = 1'000'000'000) {
    std::vector<Candle> out;
    for (int i = 0; i < count; ++i) {
        const double close = 100 + std::sin(i / 7.0) * 3 + i * 0.01;
        const Epoch epoch = start + i * kSeriesGranularity;
        out.emplace_back(epoch, close + 1, close - 1, close - 0.3, close, epoch);
    }
    return out;
}

// Goes through the configuration's own factory and casts the result down, since the tests need
// members the base series lacks. The series still has to be given its predecessor, or null,
// through didUpdate before its entries are read.
std::shared_ptr<MASeries> maSeriesOf(const MAIndicatorConfig& config, const std::vector<Candle>& candles) {
    auto series = config.getSeries(IndicatorInput{CandleList(candles), kSeriesGranularity});
    EXPECT_TRUE(series.ok());
    return std::dynamic_pointer_cast<MASeries>(series.value());
}

// The series as the chart drives it for the first build: computed from scratch.
std::shared_ptr<MASeries> firstBuild(const MAIndicatorConfig& config, const std::vector<Candle>& candles) {
    auto series = maSeriesOf(config, candles);
    series->didUpdate(nullptr);
    // The window spans the first to the last candle, so what is derived from the visible part,
    // such as minValue, covers the whole input.
    series->update(candles.front().epoch, candles.back().epoch);
    return series;
}

// One row of the reuse table: change edits a copy of the candles, a copy of the configuration, or
// both, and computed is the count expected from the successor afterwards.
struct ReuseCase {
    const char* what;
    std::function<void(std::vector<Candle>&, MAIndicatorConfig&)> change;
    std::uint64_t computed; // values the new result indicator computed itself
};

// The last value is computed again even when nothing changed, since its candle may still be
// forming: hence 1 for an equal input and 2 for one appended candle (indices 299 and 300). A
// change to the period, type, field or any earlier candle gives up all reuse, so the count is the
// full input length.
TEST(IndicatorSeries, ReuseTableRecomputesOnlyWhatTheChangeAffects) {
    const std::vector<Candle> history = seriesCandles(300);
    const std::vector<ReuseCase> cases = {
        {"nothing changed", [](auto&, auto&) {}, 1},
        {"a candle appended",
         [](auto& c, auto&) { c.emplace_back(c.back().epoch + kSeriesGranularity, 104, 100, 101, 103, 0); }, 2},
        {"three candles appended",
         [](auto& c, auto&) {
             for (int i = 0; i < 3; ++i)
                 c.emplace_back(c.back().epoch + kSeriesGranularity, 104, 100, 101, 103 + i, 0);
         },
         4},
        {"the last candle closed higher as the next opened",
         [](auto& c, auto&) {
             // The old last candle moves and gets a successor in one step. Index 299 must be
             // computed again along with the new index 300; taking 299 over as settled would keep
             // the average of the old close.
             c.back().close += 3;
             c.emplace_back(c.back().epoch + kSeriesGranularity, 104, 100, 101, 103, 0);
         },
         2},
        {"the last candle's close changed", [](auto& c, auto&) { c.back().close += 2; }, 1},
        {"a style-only change", [](auto&, auto& m) { m.lineStyle.color = Qt::red; }, 1},
        {"the label toggled", [](auto&, auto& m) { m.showLastIndicator = true; }, 1},
        {"a new period", [](auto&, auto& m) { m.period = 11; }, 300},
        {"a new type", [](auto&, auto& m) { m.movingAverageType = MovingAverageType::hull; }, 300},
        {"a new field", [](auto&, auto& m) { m.fieldType = QStringLiteral("high"); }, 300},
        {"older history prepended",
         [](auto& c, auto&) { c.insert(c.begin(), Candle(c.front().epoch - kSeriesGranularity, 1, 1, 1, 1, 0)); }, 301},
        {"a shorter input", [](auto& c, auto&) { c.resize(200); }, 0},
        {"a shorter input whose last candle changed",
         [](auto& c, auto&) {
             // Cut to 200 without a change, the input ends on a value the old series had already
             // settled, so the row above expects 0. Here candle 199 has a new close, and that one
             // value is computed.
             c.resize(200);
             c.back().close += 2;
         },
         1},
        // A far quote rebases the history: the first candle stays, every other moves.
        {"a rebase that keeps the first candle",
         [](auto& c, auto&) {
             // A check of the first candle alone would take this for the same history and keep 299
             // averages that are 30 too high or partly so. The count of 300 shows that later
             // candles are compared too.
             for (std::size_t i = 1; i < c.size(); ++i)
                 c[i].close -= 30;
         },
         300},
        {"a rebase that keeps the first candle and adds one",
         [](auto& c, auto&) {
             // Same rebase with the input one longer, so it also looks like a plain append. All
             // 301 values must be computed, not just the last two.
             for (std::size_t i = 1; i < c.size(); ++i)
                 c[i].close -= 30;
             c.emplace_back(c.back().epoch + kSeriesGranularity, 104, 100, 101, 103, 0);
         },
         301},
        {"a candle in the middle changed", [](auto& c, auto&) { c[150].close += 5; }, 300},
    };
    // A simple average depends on its window alone, a triple exponential one on everything before
    // it, so reuse is tried on both. The row that sets hull is a real change of type in either
    // pass.
    for (const MovingAverageType type : {MovingAverageType::simple, MovingAverageType::tripleExponential}) {
        for (const ReuseCase& row : cases) {
            MAIndicatorConfig config = MAIndicatorConfig::tradingChartOverlay();
            config.movingAverageType = type;
            auto old = firstBuild(config, history);
            // Rows edit this copy and the local configuration after the old series was built, so
            // each row starts from the same history and no edit leaks into the next.
            std::vector<Candle> candles = history;
            row.change(candles, config);
            auto next = maSeriesOf(config, candles);
            next->didUpdate(old.get());
            // The count is read straight after didUpdate, which is where the successor takes over
            // or computes its values. No update call is needed for that.
            EXPECT_EQ(next->resultIndicator()->computedCount(), row.computed) << row.what;
            // Whatever was reused, the values are those of a fresh computation.
            auto fresh = firstBuild(config, candles);
            ASSERT_TRUE(next->entries().has_value()) << row.what;
            ASSERT_EQ(next->entries()->size(), candles.size()) << row.what;
            for (std::size_t i = 0; i < candles.size(); ++i) {
                const double a = (*next->entries())[i].quote;
                const double b = (*fresh->entries())[i].quote;
                // NaN is unequal to itself, so a pair of NaNs is accepted explicitly. NaN against
                // a number still fails, because the comparison of their difference with 1e-9 is
                // false.
                ASSERT_TRUE((std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9) << row.what << " index " << i;
                ASSERT_EQ((*next->entries())[i].epoch, candles[i].epoch) << row.what;
            }
        }
    }
}

TEST(IndicatorSeries, ASuccessorOverARebasedHistoryEqualsAFreshComputation) {
    // Closes of 130 after a first candle of 100, then rebased to 100 with the first candle kept:
    // the average is 100 throughout, as a fresh computation gives, whichever way the successor is
    // made (handed the chain on, or from the configuration) and however often it is rebased.
    std::vector<Candle> candles = seriesCandles(200);
    // Only the closes are set; highs and lows stay as generated. That is enough, as this
    // configuration averages the close.
    for (std::size_t i = 1; i < candles.size(); ++i)
        candles[i].close = 130;
    candles[0].close = 100;
    const MAIndicatorConfig config = MAIndicatorConfig::tradingChartOverlay();
    std::shared_ptr<Series> previous = firstBuild(config, candles);
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 1; i < candles.size(); ++i)
            candles[i].close = round % 2 == 0 ? 100 : 130;
        const IndicatorInput input{CandleList(candles), kSeriesGranularity};
        // Rounds 0 and 1 build the next series as the successor of the previous one, rounds 2 and
        // 3 from the configuration alone. Each pair has one rebase down to 100 and one back up to
        // 130.
        auto next = round < 2 ? config.getSuccessorSeries(input, *previous) : config.getSeries(input);
        ASSERT_TRUE(next.ok());
        auto series = std::dynamic_pointer_cast<MASeries>(next.value());
        ASSERT_TRUE(series);
        // Needed on both paths: a series made by getSuccessorSeries is also handed its predecessor
        // here before its entries are read.
        series->didUpdate(previous.get());
        auto fresh = firstBuild(config, candles);
        ASSERT_EQ(series->entries()->size(), candles.size());
        for (std::size_t i = 0; i < candles.size(); ++i) {
            const double a = (*series->entries())[i].quote;
            const double b = (*fresh->entries())[i].quote;
            ASSERT_TRUE((std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9)
                << "round " << round << " index " << i;
        }
        // With period 21 the last window covers indices 179 to 199, clear of the kept first
        // candle, so the average is exactly the round's close. A value left from the round before
        // would be off by 30.
        EXPECT_EQ((*series->entries())[candles.size() - 1].quote, round % 2 == 0 ? 100 : 130);
        // Moved on after the checks, so each round's predecessor is itself a series that went
        // through a rebase, not the first build.
        previous = series;
    }
}

// The predecessor holds 120 values and the successor's input 80, so indices 80 to 119 have no
// candle any more and must not survive the takeover.
TEST(IndicatorSeries, AShorterInputDrawsNoValueOfTheVanishedEntries) {
    const std::vector<Candle> history = seriesCandles(120);
    const MAIndicatorConfig config = MAIndicatorConfig::tradingChartOverlay();
    auto old = firstBuild(config, history);
    std::vector<Candle> shorter(history.begin(), history.begin() + 80);
    auto next = maSeriesOf(config, shorter);
    next->didUpdate(old.get());
    // The window deliberately runs on to the old last candle, 40 minutes past the shorter input.
    // Leftover values would show up as visible entries there.
    next->update(shorter.front().epoch, history.back().epoch);
    EXPECT_EQ(next->entries()->size(), 80u);
    EXPECT_EQ(next->resultIndicator()->highestComputedIndex(), 79);
    EXPECT_EQ(*next->getMaxEpoch(), shorter.back().epoch);
    EXPECT_LE(next->visibleEntries().last().epoch, shorter.back().epoch);
}

// An offset shifts an entry by whole bars. Where the shifted index still has a candle, that
// candle's epoch counts; outside the data the epoch is extended by the granularity.
TEST(IndicatorSeries, OffsetEpochsBeyondTheData) {
    const std::vector<Candle> candles = seriesCandles(100);
    struct OffsetCase {
        std::int64_t offset;
        std::int64_t index;
        Epoch expected;
    };
    const Epoch first = candles.front().epoch;
    const Epoch last = candles.back().epoch;
    const Epoch maxEpoch = std::numeric_limits<Epoch>::max();
    const Epoch minEpoch = std::numeric_limits<Epoch>::min();
    // Offset 2 at index 99 gives two minutes past the last candle, and 5 at index 10 lands on
    // candle 15. The extreme offsets must saturate instead of overflowing: the largest ends at the
    // maximum epoch, the smallest at the minimum plus the first epoch.
    const std::vector<OffsetCase> cases = {
        {2, 99, last + 120'000},
        {-3, 0, first - 180'000},
        {5, 10, candles[15].epoch},
        {0, 42, candles[42].epoch},
        {std::numeric_limits<std::int64_t>::max(), 99, maxEpoch},
        {std::numeric_limits<std::int64_t>::min(), 0, saturatingAdd(first, minEpoch)},
    };
    for (const OffsetCase& row : cases) {
        MAIndicatorConfig config;
        config.period = 5;
        config.offset = row.offset;
        auto series = firstBuild(config, candles);
        EXPECT_EQ(series->getEpochOf((*series->entries())[static_cast<std::size_t>(row.index)], row.index),
                  row.expected)
            << row.offset;
    }
}

// Such periods are accepted by the configuration and still yield one entry per candle, each NaN.
// The value 31 is the nearest miss, one more than the 30 candles.
TEST(IndicatorSeries, PeriodsAsReadGiveNaNWhereTheyCannotAverage) {
    const std::vector<Candle> candles = seriesCandles(30);
    for (const std::int64_t period :
         {std::int64_t{0}, std::int64_t{-5}, std::int64_t{31}, std::numeric_limits<std::int64_t>::max()}) {
        // Runs through the enum by number, 0 to 10, for the eleven moving average types. The bound
        // has to grow with the enum, or a new type goes untested here.
        for (int type = 0; type < 11; ++type) {
            MAIndicatorConfig config;
            config.period = period;
            config.movingAverageType = static_cast<MovingAverageType>(type);
            auto series = firstBuild(config, candles);
            for (std::size_t i = 0; i < candles.size(); ++i)
                ASSERT_TRUE(std::isnan((*series->entries())[i].quote)) << period << " type " << type;
            // With no number in the window the minimum is NaN too, not zero or an infinity that
            // would distort a scale.
            EXPECT_TRUE(std::isnan(series->minValue()));
        }
    }
}

// Without the label there is no style at all, so callers get null. With it, the given colour
// becomes the label's background.
TEST(IndicatorSeries, LastValueLabelAndOptionsEquality) {
    EXPECT_EQ(getLastIndicatorStyle(Qt::yellow, false), nullptr);
    const auto style = getLastIndicatorStyle(QColor::fromRgba(0xFFFFEB3B), true);
    ASSERT_NE(style, nullptr);
    EXPECT_FALSE(style->hasLine);
    EXPECT_EQ(style->labelBackgroundColor, QColor::fromRgba(0xFFFFEB3B));
    EXPECT_EQ(style->backgroundColor, QColor::fromRgba(0xFF0E0E0E));

    MAOptions a(21, MovingAverageType::simple);
    MAOptions b(21, MovingAverageType::simple);
    // The label switch and the pip size take no part in equality, because they leave the averages
    // unchanged. If they did, toggling the label would count as new options and cost the reuse the
    // table above expects.
    b.showLastIndicator = true;
    b.pipSize = 2;
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(MAOptions(22, MovingAverageType::simple)));
    EXPECT_FALSE(a.equals(MAOptions(21, MovingAverageType::exponential)));
    EXPECT_EQ(a.toString(), QStringLiteral("MAOptions"));
}

// The last value is computed again for an equal input, yet the earlier tick is kept and no
// previous last entry is recorded. Once the last close moves by 1, both turn round.
TEST(IndicatorSeries, AnUnchangedInputKeepsTheLastResultTick) {
    const std::vector<Candle> candles = seriesCandles(60);
    const MAIndicatorConfig config = MAIndicatorConfig::tradingChartOverlay();
    auto old = firstBuild(config, candles);
    auto same = maSeriesOf(config, candles);
    same->didUpdate(old.get());
    EXPECT_TRUE(same->entries()->back().isSame(old->entries()->back()));
    EXPECT_FALSE(same->previousLastEntry().has_value());
    std::vector<Candle> changed = candles;
    changed.back().close += 1;
    auto moved = maSeriesOf(config, changed);
    // The predecessor is the second series, not the first build, so the takeover is also tried
    // from a series that had itself taken its values over.
    moved->didUpdate(same.get());
    EXPECT_FALSE(moved->entries()->back().isSame(same->entries()->back()));
    EXPECT_TRUE(moved->previousLastEntry().has_value());
}

TEST(IndicatorSeries, StyleChangeAloneAsksForARepaint) {
    const std::vector<Candle> candles = seriesCandles(60);
    MAIndicatorConfig config = MAIndicatorConfig::tradingChartOverlay();
    auto old = firstBuild(config, candles);
    // A window short of the newest entry (whose slide repaints every series).
    old->update(candles.front().epoch, candles[30].epoch);
    auto same = maSeriesOf(config, candles);
    same->didUpdate(old.get());
    same->update(candles.front().epoch, candles[30].epoch);
    // Same candles, same configuration and same window: nothing differs, so no repaint is asked
    // for. This is the baseline for the restyled series below.
    EXPECT_FALSE(same->shouldRepaint(old.get()));
    // Only the thickness changes, so the values are reused and the style is the sole reason left
    // to repaint. A missing predecessor also asks for one.
    config.lineStyle.thickness = 2;
    auto restyled = maSeriesOf(config, candles);
    restyled->didUpdate(old.get());
    restyled->update(candles.front().epoch, candles[30].epoch);
    EXPECT_TRUE(restyled->shouldRepaint(old.get()));
    EXPECT_TRUE(restyled->shouldRepaint(nullptr));
}

// An empty object reads as the defaults, without a name, because the class's own reader is called.
// The base reader used further down picks the class by name and needs one.
TEST(MAIndicatorConfigJson, DefaultsRoundTripAndTexts) {
    const auto empty = MAIndicatorConfig::fromJson(QJsonObject());
    ASSERT_TRUE(empty.ok());
    const MAIndicatorConfig& defaults = empty.value();
    EXPECT_EQ(defaults.period, 50);
    EXPECT_EQ(defaults.movingAverageType, MovingAverageType::simple);
    EXPECT_EQ(defaults.fieldType, QStringLiteral("close"));
    EXPECT_EQ(defaults.lineStyle.color, QColor::fromRgba(0xFFFFEB3B));
    EXPECT_DOUBLE_EQ(defaults.lineStyle.thickness, 0.6);
    EXPECT_TRUE(defaults.isOverlay);
    EXPECT_TRUE(defaults.sameAs(MAIndicatorConfig()));

    // Period, type and field differ from the defaults checked above, so a key lost in writing or
    // reading would come back as its default and show in the comparison.
    MAIndicatorConfig custom;
    custom.period = 9;
    custom.movingAverageType = MovingAverageType::hull;
    custom.fieldType = QStringLiteral("Hl/2");
    custom.offset = -2;
    custom.number = 3;
    custom.pipSize = 2;
    custom.showLastIndicator = true;
    const QJsonObject json = custom.toJson();
    EXPECT_EQ(json.value(QStringLiteral("name")).toString(), QStringLiteral("moving_average"));
    EXPECT_EQ(json.value(QStringLiteral("title")).toString(), QStringLiteral("Moving Average"));
    const auto back = IndicatorConfig::fromJson(json);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.value()->sameAs(custom));
    EXPECT_EQ(back.value()->displayTitle(), QStringLiteral("Moving Average"));
    // The summary lists period, field, type and offset, with the field cut to its capital first
    // letter: Hl/2 becomes H and close becomes C.
    EXPECT_EQ(custom.configSummary(), QStringLiteral("9, H, HMA, -2"));
    EXPECT_EQ(indicatorTitle(custom), QStringLiteral("MA 3 (9, H, HMA, -2)"));
    const MAIndicatorConfig overlay = MAIndicatorConfig::tradingChartOverlay();
    // This configuration shows no number, and the title keeps the space on either side of it,
    // hence the two spaces after MA.
    EXPECT_EQ(indicatorTitle(overlay), QStringLiteral("MA  (21, C, MA, 0)"));
    EXPECT_EQ(movingAverageTypeText(MovingAverageType::zeroLag), QStringLiteral("MovingAverageType.zeroLag"));
    EXPECT_TRUE(maSeriesOf(overlay, seriesCandles(3))
                    ->id()
                    .contains(QStringLiteral("SMASeries-period21-typeMovingAverageType.simple")));
}

// Two kinds of failure are told apart: a string that names no type is an invalid argument whose
// message lists the choices, while a value of the wrong JSON type is a type error.
TEST(MAIndicatorConfigJson, BadValuesFailWithTheirErrors) {
    struct BadCase {
        QJsonObject json;
        ChartError::Kind kind;
        QString message; // empty: any message
    };
    // Compared word for word, so the order of the names counts as well as their spelling.
    const QString supported =
        QStringLiteral("simple, exponential, weighted, hull, zeroLag, timeSeries, wellesWilder, variable, triangular, "
                       "doubleExponential, tripleExponential");
    // Type names are case-sensitive, so Hull fails where hull is valid. A fraction is no period,
    // and 1 does not pass for true. Infinity and NaN have no form in JSON text, so these rows
    // build the object in memory.
    const std::vector<BadCase> cases = {
        {QJsonObject{{"movingAverageType", "Hull"}}, ChartError::Kind::invalidArgument,
         QStringLiteral("`Hull` is not one of the supported values: ") + supported},
        {QJsonObject{{"period", "21"}}, ChartError::Kind::type, {}},
        {QJsonObject{{"period", 2.5}}, ChartError::Kind::type, {}},
        {QJsonObject{{"isOverlay", 1}}, ChartError::Kind::type, {}},
        {QJsonObject{{"lineStyle", "yellow"}}, ChartError::Kind::type, {}},
        {QJsonObject{{"lineStyle", QJsonObject{{"thickness", std::numeric_limits<double>::infinity()}}}},
         ChartError::Kind::type,
         {}},
        {QJsonObject{{"lineStyle", QJsonObject{{"thickness", std::nan("")}}}}, ChartError::Kind::type, {}},
    };
    for (const BadCase& row : cases) {
        const auto read = MAIndicatorConfig::fromJson(row.json);
        ASSERT_FALSE(read.ok()) << QJsonDocument(row.json).toJson().toStdString();
        EXPECT_EQ(read.error().kind, row.kind);
        if (!row.message.isEmpty()) {
            EXPECT_EQ(read.error().message, row.message);
        }
    }
    // An explicit null counts like an absent key and gives the default type, not an error.
    const auto nullType = MAIndicatorConfig::fromJson(QJsonObject{{"movingAverageType", QJsonValue()}});
    ASSERT_TRUE(nullType.ok());
    EXPECT_EQ(nullType.value().movingAverageType, MovingAverageType::simple);

    // The field is a plain string that can be set to anything; an unknown one, here wrong only in
    // case, comes out as an error when the series is made.
    MAIndicatorConfig unknownField;
    unknownField.fieldType = QStringLiteral("CLOSE");
    EXPECT_FALSE(unknownField.getSeries(IndicatorInput{CandleList(seriesCandles(3)), kSeriesGranularity}).ok());
}

// The count and the two end names pin the registry's size and order, so adding a kind means
// changing this test.
TEST(IndicatorRegistry, NamesAndErrors) {
    EXPECT_EQ(IndicatorConfig::registryNames().size(), 22);
    EXPECT_EQ(IndicatorConfig::registryNames().front(), QStringLiteral("moving_average"));
    EXPECT_EQ(IndicatorConfig::registryNames().back(), QStringLiteral("ROC"));
    struct RegistryCase {
        QJsonObject json;
        QString message;
    };
    // Only an absent name is reported as missing. A null, a number, an unknown name and a known
    // one in the wrong case are all present but unidentified.
    const std::vector<RegistryCase> cases = {
        {QJsonObject(), QStringLiteral("Missing indicator name.")},
        {QJsonObject{{"name", QJsonValue()}}, QStringLiteral("Unidentified indicator name.")},
        {QJsonObject{{"name", "rsi"}}, QStringLiteral("Unidentified indicator name.")},
        {QJsonObject{{"name", 7}}, QStringLiteral("Unidentified indicator name.")},
        {QJsonObject{{"name", "Moving_average"}}, QStringLiteral("Unidentified indicator name.")},
    };
    for (const RegistryCase& row : cases) {
        const auto read = IndicatorConfig::fromJson(row.json);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, ChartError::Kind::invalidArgument);
        EXPECT_EQ(read.error().message, row.message);
    }
    const auto ma = IndicatorConfig::fromJson(QJsonObject{{"name", "moving_average"}});
    ASSERT_TRUE(ma.ok());
    EXPECT_NE(dynamic_cast<const MAIndicatorConfig*>(ma.value().get()), nullptr);
    // Every name of the registry reads from its defaults and writes its own name back.
    for (const QString& name : IndicatorConfig::registryNames()) {
        const auto read = IndicatorConfig::fromJson(QJsonObject{{"name", name}});
        ASSERT_TRUE(read.ok()) << name.toStdString() << ": " << read.error().message.toStdString();
        // A name bound to the wrong class would still read without an error, but would write that
        // class's name back.
        EXPECT_EQ(read.value()->toJson().value(QStringLiteral("name")).toString(), name);
    }
}

// createResult pairs a computed value with the epoch of the candle at that index, here candle 3.
// Field names are matched by case: Hl/2 is supported, hl/2 is refused.
TEST(IndicatorInputs, FieldTypesAndResults) {
    ASSERT_EQ(supportedFieldTypes().size(), 8u);
    EXPECT_EQ(supportedFieldTypes()[4].first, QStringLiteral("Hl/2"));
    const std::vector<Candle> candles = seriesCandles(5);
    const IndicatorInput input{CandleList(candles), kSeriesGranularity};
    const Tick result = input.createResult(3, 1.25);
    EXPECT_EQ(result.epoch, candles[3].epoch);
    EXPECT_EQ(result.quote, 1.25);
    EXPECT_FALSE(makeFieldIndicator(QStringLiteral("hl/2"), input).ok());
    EXPECT_TRUE(makeFieldIndicator(QStringLiteral("HlCC/4"), input).ok());
}

} // namespace
} // namespace brakenvale::chart
