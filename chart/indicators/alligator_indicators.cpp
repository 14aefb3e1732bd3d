/*
 * Builds the alligator and gator indicators, from their JSON settings to the series that get
 * drawn. A configuration reads and writes its settings, and getSeries copies them into an options
 * object that the composite series shares with its parts. The alligator has up to three smoothed
 * lines and two sets of fractal arrows, each present only if its switch is on; the gator has two
 * sets of bars made from the same three periods. All parts of a series work on one common median
 * price.
 */
#include "chart/indicators/alligator_indicators.h"

#include "chart/helpers/paint_helpers.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"
#include "chart/ta/moving_averages.h"

#include <QPainter>

#include <cmath>

namespace brakenvale::chart {

namespace {

using namespace indicator_json;

constexpr QRgb kJawBlue = 0xFF2196F3;    // blue 500
constexpr QRgb kTeethRed = 0xFFF44336;   // red 500
constexpr QRgb kLipsGreen = 0xFF4CAF50;  // green 500
constexpr QRgb kFractalRed = 0xFFFF5252; // red accent 200

std::unique_ptr<SeriesPainter> alligatorLinePainter(SingleIndicatorSeries* series) {
    return std::make_unique<LinePainter>(series);
}

// The six periods and offsets both configurations read and write.
template <typename Config>
std::optional<ChartError> readAlligatorShape(const QJsonObject& json, Config& config) {
    // The braced list runs all five reads before firstError looks at them, so on an error the
    // configuration may already be partly filled. Both callers then return the error and drop it.
    if (auto e = firstError(
            {readInteger(json, "jawOffset", config.jawOffset), readInteger(json, "jawPeriod", config.jawPeriod),
             readInteger(json, "teethOffset", config.teethOffset), readInteger(json, "teethPeriod", config.teethPeriod),
             readInteger(json, "lipsOffset", config.lipsOffset)}))
        return e;
    return readInteger(json, "lipsPeriod", config.lipsPeriod);
}

// Writes the same keys that readAlligatorShape reads; a key changed in one must change in the
// other, or saved settings no longer load.
template <typename Config>
void writeAlligatorShape(QJsonObject& json, const Config& config) {
    // The cast picks QJsonValue's 64-bit constructor, whatever integer type the field has.
    json.insert(QStringLiteral("jawOffset"), static_cast<qint64>(config.jawOffset));
    json.insert(QStringLiteral("jawPeriod"), static_cast<qint64>(config.jawPeriod));
    json.insert(QStringLiteral("teethOffset"), static_cast<qint64>(config.teethOffset));
    json.insert(QStringLiteral("teethPeriod"), static_cast<qint64>(config.teethPeriod));
    json.insert(QStringLiteral("lipsOffset"), static_cast<qint64>(config.lipsOffset));
    json.insert(QStringLiteral("lipsPeriod"), static_cast<qint64>(config.lipsPeriod));
}

QString alligatorSummary(std::int64_t jaw, std::int64_t teeth, std::int64_t lips) {
    // Periods of 13, 8 and 5 read "13, 8, 5".
    return QStringLiteral("%1, %2, %3").arg(jaw).arg(teeth).arg(lips);
}

} // namespace

// Options of another type are never equal, since the cast then yields null. shouldRepaint relies
// on this comparison to notice changed settings.
bool AlligatorOptions::equals(const IndicatorOptions& other) const {
    const auto* same = dynamic_cast<const AlligatorOptions*>(&other);
    return same && same->jawPeriod == jawPeriod && same->teethPeriod == teethPeriod && same->lipsPeriod == lipsPeriod &&
           same->showLines == showLines && same->showFractal == showFractal && same->jawOffset == jawOffset &&
           same->teethOffset == teethOffset && same->lipsOffset == lipsOffset && same->jawLineStyle == jawLineStyle &&
           same->teethLineStyle == teethLineStyle && same->lipsLineStyle == lipsLineStyle;
}

AlligatorIndicatorConfig::AlligatorIndicatorConfig()
    : jawLineStyle(oscillatorLineStyle(kJawBlue, 1.0)), teethLineStyle(oscillatorLineStyle(kTeethRed, 1.0)),
      lipsLineStyle(oscillatorLineStyle(kLipsGreen, 1.0)) {
    title = QStringLiteral("alligator");
    isOverlay = true;
}

// Starts from a default-constructed configuration and reads over it. Any error is returned in
// place of the configuration, so a half-read one never leaves this function.
ChartResult<AlligatorIndicatorConfig> AlligatorIndicatorConfig::fromJson(const QJsonObject& json) {
    AlligatorIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readAlligatorShape(json, config),
                             readBool(json, "showLines", config.showLines),
                             readBool(json, "showFractal", config.showFractal),
                             readLineStyle(json, "jawLineStyle", config.jawLineStyle),
                             readLineStyle(json, "teethLineStyle", config.teethLineStyle),
                             readLineStyle(json, "lipsLineStyle", config.lipsLineStyle)}))
        return *e;
    return config;
}

// The base and shape helpers write the shared settings, so only what the alligator has on top of
// them is listed here.
QJsonObject AlligatorIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    writeAlligatorShape(json, *this);
    json.insert(QStringLiteral("showLines"), showLines);
    json.insert(QStringLiteral("showFractal"), showFractal);
    json.insert(QStringLiteral("jawLineStyle"), jawLineStyle.toJson());
    json.insert(QStringLiteral("teethLineStyle"), teethLineStyle.toJson());
    json.insert(QStringLiteral("lipsLineStyle"), lipsLineStyle.toJson());
    writeIndicatorName(json, "alligator");
    return json;
}

QString AlligatorIndicatorConfig::configSummary() const {
    return alligatorSummary(jawPeriod, teethPeriod, lipsPeriod);
}

// The options are a copy, so later edits to this configuration do not reach a series that has
// already been made.
ChartResult<std::shared_ptr<Series>> AlligatorIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto options = std::make_shared<AlligatorOptions>();
    options->jawPeriod = jawPeriod;
    options->teethPeriod = teethPeriod;
    options->lipsPeriod = lipsPeriod;
    options->showLines = showLines;
    options->showFractal = showFractal;
    options->jawOffset = jawOffset;
    options->teethOffset = teethOffset;
    options->lipsOffset = lipsOffset;
    options->jawLineStyle = jawLineStyle;
    options->teethLineStyle = teethLineStyle;
    options->lipsLineStyle = lipsLineStyle;
    options->showLastIndicator = showLastIndicator;
    options->pipSize = 4;
    return std::shared_ptr<Series>(std::make_shared<AlligatorSeries>(input, std::move(options)));
}

// Draws one arrow for each entry that has a value, taking its position from the entry's epoch and
// quote. The up or down direction is fixed when the painter is made.
void ArrowPainter::onPaintData(const ChartPaintArgs& args) {
    const DataSeries<Tick>& series = *m_series;
    const auto& visible = series.visibleEntries();
    if (!series.entries() || series.entries()->empty() || visible.size() == 0)
        return;
    // A missing style or one of another type gives null here, and the theme's line style is used
    // instead.
    const auto* own = dynamic_cast<const LineStyle*>(series.style());
    const LineStyle style = own ? *own : args.theme.lineStyle();
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(QPen(style.color, style.thickness));
    canvas.setBrush(style.color);
    const auto& list = visible.list();
    for (std::int64_t i = visible.startIndex(); i < visible.endIndex() - 1; ++i) {
        const Tick& tick = list[static_cast<std::size_t>(i)];
        // NaN means the entry has no arrow; without this test the path would get NaN coordinates.
        if (std::isnan(tick.quote))
            continue;
        const double x = args.epochToX(getEpochOf(tick, i));
        const double y = args.quoteToY(tick.quote);
        // Screen y grows downwards, so an up arrow sits above its point and a down arrow below.
        // For size 10 the up arrow covers y - 12.5 to y - 7.5, which leaves a gap between it and
        // the price.
        canvas.drawPath(m_direction == Direction::up ? getUpwardArrowPath(x, y - 10, 10)
                                                     : getDownwardArrowPath(x, y + 10, 10));
    }
    canvas.restore();
}

// The options must not be null, as the name passed to the base class is already built from them.
// Parts that are switched off stay null, and the other methods have to allow for that.
AlligatorSeries::AlligatorSeries(IndicatorInput input, std::shared_ptr<const AlligatorOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("Alligator") + options->toString(), nullptr), m_options(options) {
    std::shared_ptr<ta::Indicator> median =
        std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::hl2);
    const bool marker = options->showLastIndicator;
    // Makes one line of the alligator. The offset is handed to the series and not to the average.
    // The inner lambda captures the median and the period by value, because the series may call it
    // after this constructor has returned and its locals are gone.
    auto line = [&](std::int64_t period, std::int64_t offset, const LineStyle& style) {
        return std::make_shared<SingleIndicatorSeries>(
            [median, period] { return ta::makeWilderAverage(median, period); }, median, input, alligatorLinePainter,
            std::make_shared<LineStyle>(style), options, offset, getLastIndicatorStyle(style.color, marker));
    };
    if (options->showLines) {
        m_jaw = line(options->jawPeriod, options->jawOffset, options->jawLineStyle);
        m_teeth = line(options->teethPeriod, options->teethOffset, options->teethLineStyle);
        m_lips = line(options->lipsPeriod, options->lipsOffset, options->lipsLineStyle);
        // This assignment replaces the whole list, so it must come before the arrows are added;
        // the other way round it would drop them.
        m_parts = {m_jaw, m_teeth, m_lips};
    }
    if (options->showFractal) {
        const auto arrows = std::make_shared<LineStyle>(oscillatorLineStyle(kFractalRed, 1.0));
        auto fractal = [&](bool bearish) {
            // The return type is spelled out because the two branches create different classes,
            // from which a lambda could not deduce a common type. The input is captured by value
            // so that the lambda does not depend on this constructor's argument.
            return std::make_shared<SingleIndicatorSeries>(
                [input, bearish]() -> std::shared_ptr<ta::CachedIndicator> {
                    if (bearish)
                        return std::make_shared<CustomBearishIndicator>(input);
                    return std::make_shared<CustomBullishIndicator>(input);
                },
                median, input,
                [bearish](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
                    return std::make_unique<ArrowPainter>(series, bearish ? ArrowPainter::Direction::up
                                                                          : ArrowPainter::Direction::down);
                },
                arrows, options, 0, nullptr);
        };
        // Bearish fractals get the up arrows, drawn above their points, and bullish ones the down
        // arrows, drawn below.
        m_bearish = fractal(true);
        m_bullish = fractal(false);
        m_parts.push_back(m_bearish);
        m_parts.push_back(m_bullish);
    }
}

// Passes the update on to each part together with the part that had the same role in the old
// series. If the old data is of another type, or lacked that part, the part is given null.
bool AlligatorSeries::didUpdate(const ChartData* oldData) {
    const auto* old = dynamic_cast<const AlligatorSeries*>(oldData);
    // Each present series with its counterpart by role, not by position.
    bool changed = false;
    const auto pass = [&](const std::shared_ptr<SingleIndicatorSeries>& mine,
                          std::shared_ptr<SingleIndicatorSeries> AlligatorSeries::*role) {
        // The call stands to the left of ||, so it runs even when an earlier part has already
        // changed. Swapped round, short-circuiting would skip the update of the remaining parts.
        if (mine)
            changed = mine->didUpdate(old ? (old->*role).get() : nullptr) || changed;
    };
    pass(m_jaw, &AlligatorSeries::m_jaw);
    pass(m_teeth, &AlligatorSeries::m_teeth);
    pass(m_lips, &AlligatorSeries::m_lips);
    pass(m_bearish, &AlligatorSeries::m_bearish);
    pass(m_bullish, &AlligatorSeries::m_bullish);
    return changed;
}

// Repaints when there is no old series, when it is of another type, or when the settings differ.
// Changes in the data are reported by didUpdate instead.
bool AlligatorSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const AlligatorSeries*>(oldData);
    return !old || !m_options->equals(*old->m_options);
}

// Only the lines that exist, without the arrows. The value range and both epoch limits are taken
// from this list, so the fractals never widen them; with the lines switched off the list is empty.
ChartDataList AlligatorSeries::lines() const {
    ChartDataList lines;
    for (const auto& part : {m_jaw, m_teeth, m_lips})
        if (part)
            lines.push_back(part);
    return lines;
}

std::array<double, 2> AlligatorSeries::recalculateMinMax() {
    const ChartDataList shown = lines();
    return {getMinValue(shown), getMaxValue(shown)};
}

std::optional<Epoch> AlligatorSeries::getMinEpoch() const {
    // The qualified name is needed: inside this class a plain getMinEpoch would find the member,
    // which takes no arguments, and hide the free function.
    return chart::getMinEpoch(lines());
}

std::optional<Epoch> AlligatorSeries::getMaxEpoch() const {
    return chart::getMaxEpoch(lines());
}

// Tells whether a top bar is at least as high as the one before. Equal values count as positive; a
// NaN on either side, as where there is no earlier value, counts as not positive.
bool gatorTopBarIsPositive(double previous, double current) {
    return !std::isnan(previous) && !std::isnan(current) && current >= previous;
}

// Compares sizes without their sign, so a bar that grows downwards is positive: from -2 to -3
// gives 3 >= 2, while from -3 to -2 is not positive.
bool gatorBottomBarIsPositive(double previous, double current) {
    return !std::isnan(previous) && !std::isnan(current) && std::abs(current) >= std::abs(previous);
}

GatorIndicatorConfig::GatorIndicatorConfig() {
    title = QStringLiteral("gator");
    isOverlay = false;
    showLastIndicator = false;
}

ChartResult<GatorIndicatorConfig> GatorIndicatorConfig::fromJson(const QJsonObject& json) {
    GatorIndicatorConfig config;
    // The common fields are read one by one here, and neither isOverlay nor showLastIndicator is
    // among them, so both keep the values set by the constructor.
    if (auto e = firstError({readInt(json, "number", config.number), readText(json, "title", config.title),
                             readInt(json, "pipSize", config.pipSize), readAlligatorShape(json, config),
                             readBarStyle(json, "barStyle", config.barStyle)}))
        return *e;
    return config;
}

QJsonObject GatorIndicatorConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("number"), number);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("pipSize"), pipSize);
    writeAlligatorShape(json, *this);
    json.insert(QStringLiteral("barStyle"), barStyle.toJson());
    writeIndicatorName(json, "gator");
    return json;
}

QString GatorIndicatorConfig::configSummary() const {
    return alligatorSummary(jawPeriod, teethPeriod, lipsPeriod);
}

// Reuses the alligator's options type to carry the periods. This configuration is passed along as
// well, because the series takes its offsets from there.
ChartResult<std::shared_ptr<Series>> GatorIndicatorConfig::getSeries(const IndicatorInput& input) const {
    const AlligatorIndicatorConfig defaults;
    auto options = std::make_shared<AlligatorOptions>();
    options->jawPeriod = jawPeriod;
    options->teethPeriod = teethPeriod;
    options->lipsPeriod = lipsPeriod;
    options->showLines = true;
    options->showFractal = false;
    // The options carry the alligator's fixed offsets; the bars use the configuration's own.
    options->jawOffset = 8;
    options->teethOffset = 5;
    options->lipsOffset = 3;
    // The line styles only fill the options with the alligator's defaults; both sets of bars are
    // given barStyle as their style.
    options->jawLineStyle = defaults.jawLineStyle;
    options->teethLineStyle = defaults.teethLineStyle;
    options->lipsLineStyle = defaults.lipsLineStyle;
    options->showLastIndicator = false;
    options->pipSize = 4;
    return std::shared_ptr<Series>(std::make_shared<GatorSeries>(input, barStyle, *this, std::move(options)));
}

// Builds two bar series on the same median: the top one from jaw and teeth, the bottom one from
// teeth and lips. Both share one style object and one options object.
GatorSeries::GatorSeries(IndicatorInput input, const BarStyle& barStyle, const GatorIndicatorConfig& config,
                         std::shared_ptr<const AlligatorOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("Gator") + options->toString(), nullptr) {
    std::shared_ptr<ta::Indicator> median =
        std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::hl2);
    const auto style = std::make_shared<BarStyle>(barStyle);
    // Plain copies for the lambdas below to capture. They may run after the constructor has
    // returned, when the configuration behind the reference may no longer exist.
    const std::int64_t jawOffset = config.jawOffset, teethOffset = config.teethOffset, lipsOffset = config.lipsOffset;
    const std::int64_t jawPeriod = options->jawPeriod, teethPeriod = options->teethPeriod,
                       lipsPeriod = options->lipsPeriod;
    // The calculation gets both offsets, while the series itself is shifted by the smaller one: a
    // jaw offset of 8 and a teeth offset of 5 shift the bars by 5.
    m_top = std::make_shared<SingleIndicatorSeries>(
        [median, jawOffset, jawPeriod, teethOffset, teethPeriod] {
            return ta::makeGatorTop(median, jawOffset, jawPeriod, teethOffset, teethPeriod);
        },
        median, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<BarPainter>(series, gatorTopBarIsPositive);
        },
        style, options, std::min(jawOffset, teethOffset), nullptr);
    // Works like the top bars, but with teeth and lips: offsets of 5 and 3 shift these bars by 3.
    // Their painter uses the test that ignores the sign.
    m_bottom = std::make_shared<SingleIndicatorSeries>(
        [median, lipsOffset, lipsPeriod, teethOffset, teethPeriod] {
            return ta::makeGatorBottom(median, lipsOffset, lipsPeriod, teethOffset, teethPeriod);
        },
        median, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<BarPainter>(series, gatorBottomBarIsPositive);
        },
        style, options, std::min(teethOffset, lipsOffset), nullptr);
    m_parts = {m_bottom, m_top};
}

} // namespace brakenvale::chart
