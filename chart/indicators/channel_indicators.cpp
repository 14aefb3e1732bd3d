/*
 * Builds three price channels, Donchian, Bollinger bands and the moving-average envelope, from
 * JSON settings to painted lines and fill. A configuration is read by fromJson, and its getSeries
 * makes a series whose constructor wires the indicators into three line parts held in m_parts. The
 * Donchian series works from the configuration itself, while the other two get a shared options
 * object that their lines hold as well. The order of the parts matters to the fill code: Donchian
 * keeps upper, middle, lower, the other two lower, middle, upper. Painting runs the composite's
 * own paint first and then the fill, if it is wanted and both outer lines have entries.
 */
#include "chart/indicators/channel_indicators.h"

#include "chart/series/line_painters.h"
#include "chart/ta/oscillators.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace brakenvale::chart {

using namespace indicator_json;

namespace {

// The three lines and the fill of a channel kind (Bollinger bands, the envelope), read and written
// in this order.
template <typename Config>
std::optional<ChartError> readChannelLook(const QJsonObject& json, Config& config) {
    // The braced list is evaluated from left to right and in full, so a failed key does not stop
    // the later ones from being read. The order decides which error is reported when several keys
    // are bad.
    return firstError({readLineStyle(json, "upperLineStyle", config.upperLineStyle),
                       readLineStyle(json, "middleLineStyle", config.middleLineStyle),
                       readLineStyle(json, "lowerLineStyle", config.lowerLineStyle),
                       readColor(json, "fillColor", config.fillColor),
                       readBool(json, "showChannelFill", config.showChannelFill)});
}

// Writes the same five keys that readChannelLook reads. A key added to one must be added to the
// other, or the setting is lost when a configuration is saved and loaded again.
template <typename Config>
void writeChannelLook(QJsonObject& json, const Config& config) {
    json.insert(QStringLiteral("upperLineStyle"), config.upperLineStyle.toJson());
    json.insert(QStringLiteral("middleLineStyle"), config.middleLineStyle.toJson());
    json.insert(QStringLiteral("lowerLineStyle"), config.lowerLineStyle.toJson());
    // rgba() is an unsigned 32-bit value and an opaque colour does not fit a signed int:
    // 0xFF4CAF50 is 4283215696. The wider type keeps it positive in the JSON.
    json.insert(QStringLiteral("fillColor"), static_cast<qint64>(config.fillColor.rgba()));
    json.insert(QStringLiteral("showChannelFill"), config.showChannelFill);
}

// A moving-average channel's series takes its configuration's look: the three styles, the fill,
// the last value's label, at 4 pips.
template <typename Options, typename Config>
void copyChannelLook(Options& options, const Config& config) {
    // The options are filled once, before the series is constructed, because the series takes them
    // as const and shares them with its lines.
    options.upperLineStyle = config.upperLineStyle;
    options.middleLineStyle = config.middleLineStyle;
    options.lowerLineStyle = config.lowerLineStyle;
    options.fillColor = config.fillColor;
    options.showChannelFill = config.showChannelFill;
    options.showLastIndicator = config.showLastIndicator;
    options.pipSize = 4;
}

using ChannelParts = std::vector<std::shared_ptr<SingleIndicatorSeries>>;

// Whether a moving-average channel (its parts lower, middle, upper) paints its fill: when asked
// for and both outer lines have entries.
bool averageChannelFilled(bool showChannelFill, const ChannelParts& parts) {
    const auto hasEntries = [](const SingleIndicatorSeries& part) {
        // entries() may be null as well as empty, so the pointer is tested before it is followed.
        return part.entries() && !part.entries()->empty();
    };
    // Index 2 is the upper line and index 0 the lower one. With the fill switched off the test
    // stops before it touches the parts.
    return showChannelFill && hasEntries(*parts[2]) && hasEntries(*parts[0]);
}

// The fill between a moving-average channel's upper and lower lines, in `fill` at 0.2 opacity.
std::unique_ptr<SeriesPainter> averageChannelFillPainter(QColor fill, const ChannelParts& parts) {
    // This replaces the colour's own alpha instead of scaling it, so an opaque and a
    // half-transparent fill colour come out the same. The colour is passed by value, so the
    // options keep theirs.
    fill.setAlphaF(0.2f);
    // The painter gets raw pointers and owns neither line, so it must not be used after the parts
    // are gone.
    return std::make_unique<ChannelFillPainter>(parts[2].get(), parts[0].get(), fill, fill);
}

} // namespace

DonchianChannelIndicatorConfig::DonchianChannelIndicatorConfig()
    : upperLineStyle(oscillatorLineStyle(0xFFF44336, 1.0)), middleLineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)),
      lowerLineStyle(oscillatorLineStyle(0xFF4CAF50, 1.0)) {
    title = QStringLiteral("donchian_channel");
    isOverlay = true;
}

ChartResult<DonchianChannelIndicatorConfig> DonchianChannelIndicatorConfig::fromJson(const QJsonObject& json) {
    DonchianChannelIndicatorConfig config;
    // All the reads run before firstError looks at them, and the first failure in this order is
    // returned. The partly filled configuration is then dropped, so a caller gets either a
    // complete one or an error.
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "highPeriod", config.highPeriod),
                             readInteger(json, "lowPeriod", config.lowPeriod),
                             readBool(json, "showChannelFill", config.showChannelFill),
                             readLineStyle(json, "upperLineStyle", config.upperLineStyle),
                             readLineStyle(json, "middleLineStyle", config.middleLineStyle),
                             readLineStyle(json, "lowerLineStyle", config.lowerLineStyle),
                             readColor(json, "fillColor", config.fillColor)}))
        return *e;
    return config;
}

QJsonObject DonchianChannelIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("highPeriod"), static_cast<qint64>(highPeriod));
    json.insert(QStringLiteral("lowPeriod"), static_cast<qint64>(lowPeriod));
    json.insert(QStringLiteral("showChannelFill"), showChannelFill);
    json.insert(QStringLiteral("upperLineStyle"), upperLineStyle.toJson());
    json.insert(QStringLiteral("middleLineStyle"), middleLineStyle.toJson());
    json.insert(QStringLiteral("lowerLineStyle"), lowerLineStyle.toJson());
    json.insert(QStringLiteral("fillColor"), static_cast<qint64>(fillColor.rgba()));
    writeIndicatorName(json, "donchian_channel");
    return json;
}

// The high period comes first: periods of 10 and 20 give "10, 20".
QString DonchianChannelIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2").arg(highPeriod).arg(lowPeriod);
}

// There is no error path here: the series reads the high and low prices directly, so no price
// field has to be looked up by name as in the other two channels.
ChartResult<std::shared_ptr<Series>> DonchianChannelIndicatorConfig::getSeries(const IndicatorInput& input) const {
    return std::shared_ptr<Series>(std::make_shared<DonchianChannelsSeries>(input, *this));
}

DonchianChannelsSeries::DonchianChannelsSeries(IndicatorInput input, const DonchianChannelIndicatorConfig& config)
    : CompositeIndicatorSeries(QStringLiteral("DonchianDonchianChannelIndicatorConfig"), nullptr), m_config(config) {
    // The upper line looks at highs and the lower line at lows, each over its own period, so the
    // two periods may differ.
    std::shared_ptr<ta::Indicator> high =
        std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::high);
    std::shared_ptr<ta::Indicator> low = std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::low);
    auto upper = ta::makeHighest(high, config.highPeriod);
    auto lower = ta::makeLowest(low, config.lowPeriod);
    // The formula below captures these raw pointers and so does not own the bands. The same two
    // indicators are passed beside it as shared pointers.
    ta::Indicator* u = upper.get();
    ta::Indicator* l = lower.get();
    // The middle line reads both bands at the same index, hence the larger of their leading()
    // values. The two periods are packed into one number that tells 10/20 (10000050) from 20/10
    // (20000070); a plain sum would give 30 for both. The value is the midpoint: a high of 110 and
    // a low of 100 give 100 + 10 / 2 = 105.
    auto middle = std::make_shared<ta::FormulaIndicator>(
        input.size(), std::vector<std::shared_ptr<ta::Indicator>>{upper, lower},
        std::max(upper->leading(), lower->leading()), "DonchianMiddle",
        config.highPeriod * 1'000'003 + config.lowPeriod, [u, l](std::int64_t i) {
            const double lo = l->value(i);
            return lo + (u->value(i) - lo) / 2;
        });
    auto plain = [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        return std::make_unique<LinePainter>(series);
    };
    // The inner closure copies the shared pointer, so the part keeps its indicator alive after
    // this constructor ends. The outer captures by reference are fine only because `line` is
    // called within the constructor.
    auto line = [&](std::shared_ptr<ta::CachedIndicator> indicator, std::shared_ptr<ta::Indicator> inputIndicator,
                    const LineStyle& style) {
        return std::make_shared<SingleIndicatorSeries>([indicator] { return indicator; }, std::move(inputIndicator),
                                                       input, plain, std::make_shared<LineStyle>(style), nullptr, 0,
                                                       getLastIndicatorStyle(style.color, config.showLastIndicator));
    };
    // Upper, middle, lower: paint, createPainter and recalculateMinMax below use index 0 as the
    // upper and index 2 as the lower line. This is the reverse of the moving-average channels, so
    // averageChannelFilled and averageChannelFillPainter would take the two outer lines the wrong
    // way round here.
    m_parts = {line(upper, high, config.upperLineStyle), line(middle, low, config.middleLineStyle),
               line(lower, low, config.lowerLineStyle)};
}

// Null or a series of another kind fails the cast and forces a repaint. Otherwise the
// configurations are compared through what m_configJson gives for each, not field by field as the
// options of the other channels are.
bool DonchianChannelsSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const DonchianChannelsSeries*>(oldData);
    if (!old)
        return true;
    return m_configJson.of(m_config) != old->m_configJson.of(old->m_config);
}

// The fill needs both outer lines, so it is left out while either has no entries. It follows the
// composite's paint, and its low opacity keeps what lies beneath visible.
void DonchianChannelsSeries::paint(const ChartPaintArgs& args) {
    CompositeIndicatorSeries::paint(args);
    const auto hasEntries = [](const SingleIndicatorSeries& part) {
        return part.entries() && !part.entries()->empty();
    };
    if (m_config.showChannelFill && hasEntries(*m_parts[0]) && hasEntries(*m_parts[2]))
        Series::paint(args);
}

// Unlike the moving-average channels, this returns no painter at all when the fill is off; paint
// makes the same test before it asks for the fill.
std::unique_ptr<SeriesPainter> DonchianChannelsSeries::createPainter() {
    if (!m_config.showChannelFill)
        return nullptr;
    QColor fill = m_config.fillColor;
    fill.setAlphaF(0.2f);
    return std::make_unique<ChannelFillPainter>(m_parts[0].get(), m_parts[2].get(), fill, fill);
}

// The range is taken from the outer lines only: the middle is the midpoint of the two and cannot
// lie outside them.
std::array<double, 2> DonchianChannelsSeries::recalculateMinMax() {
    return {m_parts[2]->minValue(), m_parts[0]->maxValue()};
}

// A failed cast gives null and the options count as different. The factor is compared exactly, so
// even a tiny change makes the series repaint.
bool BollingerBandsOptions::equals(const IndicatorOptions& other) const {
    const auto* same = castLike<BollingerBandsOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->period == period && same->type == type &&
           same->standardDeviationFactor == standardDeviationFactor && same->upperLineStyle == upperLineStyle &&
           same->middleLineStyle == middleLineStyle && same->lowerLineStyle == lowerLineStyle &&
           same->fillColor == fillColor && same->showChannelFill == showChannelFill;
}

BollingerBandsIndicatorConfig::BollingerBandsIndicatorConfig()
    : upperLineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)), middleLineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)),
      lowerLineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)) {
    title = QStringLiteral("bollinger_bands");
    isOverlay = true;
}

ChartResult<BollingerBandsIndicatorConfig> BollingerBandsIndicatorConfig::fromJson(const QJsonObject& json) {
    BollingerBandsIndicatorConfig config;
    // The reads follow the order in which toJson writes the keys. As every read runs first, a bad
    // period is reported ahead of a bad standardDeviation even when both are wrong.
    if (auto e = firstError(
            {readInt(json, "number", config.number), readBool(json, "showLastIndicator", config.showLastIndicator),
             readAverageKeys(json, config.period, config.movingAverageType, config.fieldType),
             readReal(json, "standardDeviation", config.standardDeviation), readChannelLook(json, config)}))
        return *e;
    return config;
}

QJsonObject BollingerBandsIndicatorConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("number"), number);
    json.insert(QStringLiteral("showLastIndicator"), showLastIndicator);
    writeAverageKeys(json, period, movingAverageType, fieldType);
    json.insert(QStringLiteral("standardDeviation"), standardDeviation);
    writeChannelLook(json, *this);
    writeIndicatorName(json, "bollinger_bands");
    return json;
}

QString BollingerBandsIndicatorConfig::configSummary() const {
    // An integral factor keeps one decimal (2.0), any other its shortest form.
    const QString factor = std::floor(standardDeviation) == standardDeviation && std::fabs(standardDeviation) < 1e15
                               ? QString::number(standardDeviation, 'f', 1)
                               : QString::number(standardDeviation, 'g', 17);
    // The period is filled in first and the other four texts in a single call, so a percent sign
    // within one of them is not taken for a placeholder. A field named "close" shows as "C", and
    // an empty name leaves its place empty.
    return QStringLiteral("%1, %2, %3, %4, %5")
        .arg(period)
        .arg(fieldType.left(1).toUpper(), factor, movingAverageTypeLabel(movingAverageType),
             showChannelFill ? QStringLiteral("Y") : QStringLiteral("N"));
}

ChartResult<std::shared_ptr<Series>> BollingerBandsIndicatorConfig::getSeries(const IndicatorInput& input) const {
    // The price field is looked up by name and can fail. Its error goes back to the caller before
    // any options or series are made.
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    auto options = std::make_shared<BollingerBandsOptions>(period, movingAverageType);
    options->standardDeviationFactor = standardDeviation;
    copyChannelLook(*options, *this);
    return std::shared_ptr<Series>(std::make_shared<BollingerBandSeries>(field.value(), input, std::move(options)));
}

BollingerBandSeries::BollingerBandSeries(std::shared_ptr<ta::Indicator> field, IndicatorInput input,
                                         std::shared_ptr<const BollingerBandsOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("BollingerBollingerBandsOptions"), nullptr), m_options(options) {
    // One average serves as the middle line, as the base of both bands and, for the simple type,
    // as the mean of the deviation. For any other type the deviation is made from the field and
    // period alone, while the bands are still centred on the chosen average.
    auto middle = MASeries::getMAIndicator(field, *options);
    // A simple middle line is the deviation's own mean: one average for both.
    auto deviation = options->type == MovingAverageType::simple
                         ? ta::makeStandardDeviation(field, middle, options->period)
                         : ta::makeStandardDeviation(field, options->period);
    ta::CachedIndicator* m = middle.get();
    ta::CachedIndicator* d = deviation.get();
    const double k = options->standardDeviationFactor;
    // One formula makes both bands, with the sign choosing the side: an average of 100, a
    // deviation of 2 and a factor of 2 give 100 - 4 = 96 and 100 + 4 = 104. The inner lambda
    // captures by value because it outlives this constructor's locals.
    auto band = [&](double sign, const char* tag) -> std::shared_ptr<ta::CachedIndicator> {
        return std::make_shared<ta::FormulaIndicator>(
            input.size(), std::vector<std::shared_ptr<ta::Indicator>>{middle, deviation},
            std::max(middle->leading(), deviation->leading()), tag, options->period,
            [m, d, k, sign](std::int64_t i) { return m->value(i) + sign * k * d->value(i); });
    };
    auto lower = band(-1, "BollingerLower");
    auto upper = band(1, "BollingerUpper");
    auto plain = [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        return std::make_unique<LinePainter>(series);
    };
    auto line = [&](std::shared_ptr<ta::CachedIndicator> indicator, const LineStyle& style) {
        return std::make_shared<SingleIndicatorSeries>([indicator] { return indicator; }, field, input, plain,
                                                       std::make_shared<LineStyle>(style), options, 0,
                                                       getLastIndicatorStyle(style.color, options->showLastIndicator));
    };
    // Lower, middle, upper: averageChannelFilled and averageChannelFillPainter depend on this
    // order.
    m_parts = {line(lower, options->lowerLineStyle), line(middle, options->middleLineStyle),
               line(upper, options->upperLineStyle)};
}

// Continues an earlier series with new input. It takes over the id, the style and the same options
// object and builds no indicators itself; the parts come through handOnParts. As the options are
// shared, shouldRepaint between the two series compares an object with itself.
BollingerBandSeries::BollingerBandSeries(BollingerBandSeries& predecessor, const IndicatorInput& input)
    : CompositeIndicatorSeries(predecessor.givenId(), predecessor.sharedStyle()), m_options(predecessor.m_options) {
    handOnParts(predecessor, input);
}

ChartResult<std::shared_ptr<Series>> BollingerBandsIndicatorConfig::getSuccessorSeries(const IndicatorInput& input,
                                                                                       Series& predecessor) const {
    return successorOf<BollingerBandSeries>(*this, input, predecessor);
}

// A null or foreign predecessor has nothing to compare with, so the answer is to repaint; the
// cast's result is tested before its options are read.
bool BollingerBandSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const BollingerBandSeries*>(oldData);
    return !old || !m_options->equals(*old->m_options);
}

// createPainter makes a fill painter whatever the options say, so this test is what keeps the fill
// away when it is switched off. It is made on each paint, against the entries the lines have at
// that moment.
void BollingerBandSeries::paint(const ChartPaintArgs& args) {
    CompositeIndicatorSeries::paint(args);
    if (averageChannelFilled(m_options->showChannelFill, m_parts))
        Series::paint(args);
}

std::unique_ptr<SeriesPainter> BollingerBandSeries::createPainter() {
    return averageChannelFillPainter(m_options->fillColor, m_parts);
}

// The shift and its type are compared together with the look, since the same number means a
// different distance in percent than in points.
bool MAEnvOptions::equals(const IndicatorOptions& other) const {
    const auto* same = castLike<MAEnvOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->period == period && same->type == type && same->shift == shift &&
           same->shiftType == shiftType && same->upperLineStyle == upperLineStyle &&
           same->middleLineStyle == middleLineStyle && same->lowerLineStyle == lowerLineStyle &&
           same->fillColor == fillColor && same->showChannelFill == showChannelFill;
}

MAEnvIndicatorConfig::MAEnvIndicatorConfig()
    : upperLineStyle(oscillatorLineStyle(0xFF4CAF50, 1.0)), middleLineStyle(oscillatorLineStyle(0xFF2196F3, 1.0)),
      lowerLineStyle(oscillatorLineStyle(0xFFF44336, 1.0)) {
    isOverlay = true;
}

ChartResult<MAEnvIndicatorConfig> MAEnvIndicatorConfig::fromJson(const QJsonObject& json) {
    MAEnvIndicatorConfig config;
    if (auto e = firstError({readInt(json, "number", config.number),
                             readBool(json, "showLastIndicator", config.showLastIndicator),
                             readAverageKeys(json, config.period, config.movingAverageType, config.fieldType)}))
        return *e;
    // The enum goes through an int that starts at the configuration's default. The order of the
    // names must match the values of ShiftType, because the index is cast straight back: "percent"
    // is 0 and "point" is 1.
    int shiftType = static_cast<int>(config.shiftType);
    if (auto e = readEnum(json, "shiftType", {QStringLiteral("percent"), QStringLiteral("point")}, shiftType))
        return *e;
    config.shiftType = static_cast<ShiftType>(shiftType);
    // These keys are read only after shiftType has succeeded, so an error in an earlier key hides
    // one in shift or in the look.
    if (auto e = firstError({readReal(json, "shift", config.shift), readChannelLook(json, config)}))
        return *e;
    return config;
}

QJsonObject MAEnvIndicatorConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("number"), number);
    json.insert(QStringLiteral("showLastIndicator"), showLastIndicator);
    writeAverageKeys(json, period, movingAverageType, fieldType);
    // The spellings must stay the same as the names fromJson accepts. Any type other than percent
    // is written as "point".
    json.insert(QStringLiteral("shiftType"),
                shiftType == ShiftType::percent ? QStringLiteral("percent") : QStringLiteral("point"));
    json.insert(QStringLiteral("shift"), shift);
    writeChannelLook(json, *this);
    writeIndicatorName(json, "moving_envelope_average");
    return json;
}

ChartResult<std::shared_ptr<Series>> MAEnvIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    // The options must be complete before the series is made: its constructor copies the shift and
    // its type into the band formulas, so a later change would not reach them.
    auto options = std::make_shared<MAEnvOptions>(period, movingAverageType);
    options->shift = shift;
    options->shiftType = shiftType;
    copyChannelLook(*options, *this);
    return std::shared_ptr<Series>(std::make_shared<MAEnvSeries>(field.value(), input, std::move(options)));
}

MAEnvSeries::MAEnvSeries(std::shared_ptr<ta::Indicator> field, IndicatorInput input,
                         std::shared_ptr<const MAEnvOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("MAEnv") + options->toString(), nullptr), m_options(options) {
    // Both bands and the middle line share this one average, so they cannot drift apart.
    auto middle = MASeries::getMAIndicator(field, *options);
    ta::Indicator* m = middle.get();
    const double shift = options->shift;
    const bool percent = options->shiftType == ShiftType::percent;
    auto band = [&](double sign, const char* tag) -> std::shared_ptr<ta::CachedIndicator> {
        return std::make_shared<ta::FormulaIndicator>(
            input.size(), std::vector<std::shared_ptr<ta::Indicator>>{middle}, middle->leading(), tag, options->period,
            [m, shift, percent, sign](std::int64_t i) {
                const double average = m->value(i);
                // With an average of 200 and a shift of 5, percent gives 200 * 0.95 = 190 and 200
                // * 1.05 = 210, while points give 195 and 205. A percent envelope therefore widens
                // as the price rises and a point envelope keeps its width. A negative shift swaps
                // the sides, which puts the lower line above the upper.
                return percent ? average * (1 + sign * shift / 100) : average + sign * shift;
            });
    };
    auto plain = [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        return std::make_unique<LinePainter>(series);
    };
    auto line = [&](std::shared_ptr<ta::CachedIndicator> indicator, const LineStyle& style) {
        return std::make_shared<SingleIndicatorSeries>([indicator] { return indicator; }, field, input, plain,
                                                       std::make_shared<LineStyle>(style), options, 0,
                                                       getLastIndicatorStyle(style.color, options->showLastIndicator));
    };
    // The same order as in the Bollinger series, lower, middle, upper, because both use the same
    // fill helpers.
    m_parts = {line(band(-1, "EnvelopeLower"), options->lowerLineStyle), line(middle, options->middleLineStyle),
               line(band(1, "EnvelopeUpper"), options->upperLineStyle)};
}

bool MAEnvSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const MAEnvSeries*>(oldData);
    return !old || !m_options->equals(*old->m_options);
}

// As with the Bollinger bands, the test for the fill sits here and not in createPainter, which
// does not look at showChannelFill.
void MAEnvSeries::paint(const ChartPaintArgs& args) {
    CompositeIndicatorSeries::paint(args);
    if (averageChannelFilled(m_options->showChannelFill, m_parts))
        Series::paint(args);
}

std::unique_ptr<SeriesPainter> MAEnvSeries::createPainter() {
    return averageChannelFillPainter(m_options->fillColor, m_parts);
}

} // namespace brakenvale::chart
