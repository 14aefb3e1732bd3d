/*
 * Turns the JSON settings of five oscillators (RSI, ROC, CCI, Williams %R and the awesome
 * oscillator) into chart series, and writes them back to JSON. Each fromJson starts from the
 * constructor's defaults and returns either a whole config or a ChartError; getSeries then copies
 * the settings into a series. Four configs share OscillatorSeries and differ by kind name,
 * computation closure and Painting value, while the awesome oscillator has its own histogram
 * series. OscillatorSeries picks its painter from Painting and, with pinned labels, stretches its
 * range to the levels. RSI can also continue from a predecessor series.
 */
#include "chart/indicators/oscillator_indicators.h"
#include "chart/indicators/oscillator_io.h"

#include "chart/helpers/paint_helpers.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"
#include "chart/ta/oscillators.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace brakenvale::chart {

using namespace indicator_json;

namespace oscillator_io {

// Reads an optional nested levels object. An absent key or an explicit null is no error and leaves
// the caller's defaults in place; any other non-object value is a type error.
std::optional<ChartError> readLines(const QJsonObject& json, const char* key, OscillatorLinesConfig& into) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        return ChartError{ChartError::Kind::type, QStringLiteral("\"%1\" must be an object.").arg(QLatin1String(key))};
    auto read = OscillatorLinesConfig::fromJson(value.toObject());
    if (!read.ok())
        return read.error();
    // Assigned only once parsing has succeeded, so a failed read leaves the target as it was. The
    // object is replaced as a whole: nothing of the earlier levels is merged in.
    into = read.value();
    return std::nullopt;
}

// Maps the two levels to the painter's top and bottom lines. For secondary lines it sets only a
// style and no positions, so without further settings the painter keeps its default positions for
// them.
OscillatorLinePainter::Options levelsOptions(const OscillatorLinesConfig& levels,
                                             std::optional<LineStyle> secondaryStyle) {
    OscillatorLinePainter::Options options;
    options.topHorizontalLine = levels.overboughtValue;
    options.bottomHorizontalLine = levels.oversoldValue;
    options.topHorizontalLinesStyle = levels.overboughtStyle;
    options.bottomHorizontalLinesStyle = levels.oversoldStyle;
    options.secondaryHorizontalLinesStyle = std::move(secondaryStyle);
    return options;
}

} // namespace oscillator_io

LineStyle oscillatorLineStyle(QRgb color, double thickness) {
    LineStyle style;
    // fromRgba keeps the alpha held in the top byte, which the plain QColor(QRgb) constructor
    // would ignore. Callers must therefore write colours as 0xAARRGGBB; leaving out the FF prefix
    // would give a fully transparent line.
    style.color = QColor::fromRgba(color);
    style.thickness = thickness;
    style.hasArea = false;
    return style;
}

LineStyle OscillatorLinesConfig::defaultLevelStyle() {
    return oscillatorLineStyle(0xFF85ACB0, 0.5);
}

// Sets the numbers only; both level styles stay at the defaults of the class.
OscillatorLinesConfig OscillatorLinesConfig::withLevels(double overbought, double oversold) {
    OscillatorLinesConfig config;
    config.overboughtValue = overbought;
    config.oversoldValue = oversold;
    return config;
}

ChartResult<OscillatorLinesConfig> OscillatorLinesConfig::fromJson(const QJsonObject& json) {
    OscillatorLinesConfig config;
    for (const char* key : {"overboughtValue", "oversoldValue"}) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return ChartError{ChartError::Kind::type,
                              QStringLiteral("\"%1\" must be a number.").arg(QLatin1String(key))};
    }
    config.overboughtValue = json.value(QStringLiteral("overboughtValue")).toDouble();
    config.oversoldValue = json.value(QStringLiteral("oversoldValue")).toDouble();
    // The braced list evaluates all its readers, left to right, before firstError sees their
    // results, so later fields are read even after an earlier one failed. That is harmless because
    // config is local and is dropped on error. The other fromJson methods rely on the same
    // pattern.
    if (auto e = firstError({readLineStyle(json, "overboughtStyle", config.overboughtStyle),
                             readLineStyle(json, "oversoldStyle", config.oversoldStyle)}))
        return *e;
    return config;
}

QJsonObject OscillatorLinesConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("overboughtValue"), overboughtValue);
    json.insert(QStringLiteral("oversoldValue"), oversoldValue);
    json.insert(QStringLiteral("overboughtStyle"), overboughtStyle.toJson());
    json.insert(QStringLiteral("oversoldStyle"), oversoldStyle.toJson());
    return json;
}

bool PeriodOscillatorOptions::equals(const IndicatorOptions& other) const {
    // The exact dynamic type must match as well as the period, so RSI options with period 14 never
    // equal ROC options with period 14. The label settings passed to periodOptions are not
    // compared, which means a change to them alone leaves the options equal.
    const auto* same = castLike<PeriodOscillatorOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && typeid(*same) == typeid(*this) && same->period == period;
}

// ---- RSI

RSIIndicatorConfig::RSIIndicatorConfig() : lineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)) {
    title = QStringLiteral("RSI");
    isOverlay = false;
}

ChartResult<RSIIndicatorConfig> RSIIndicatorConfig::fromJson(const QJsonObject& json) {
    RSIIndicatorConfig config;
    // If oscillatorLinesConfig is absent, readLines leaves the levels that the default-constructed
    // config came with. Field names are not resolved at this stage; that happens in getSeries.
    if (auto e =
            firstError({readIndicatorBase(json, config), readInteger(json, "period", config.period),
                        readLineStyle(json, "lineStyle", config.lineStyle),
                        readText(json, "fieldType", config.fieldType), readBool(json, "pinLabels", config.pinLabels),
                        oscillator_io::readLines(json, "oscillatorLinesConfig", config.oscillatorLinesConfig),
                        readBool(json, "showZones", config.showZones)}))
        return *e;
    return config;
}

QJsonObject RSIIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    // The cast selects the qint64 constructor of QJsonValue. On platforms where std::int64_t is
    // long, passing such a value directly would be ambiguous between the int, qint64 and double
    // overloads.
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("fieldType"), fieldType);
    json.insert(QStringLiteral("pinLabels"), pinLabels);
    json.insert(QStringLiteral("oscillatorLinesConfig"), oscillatorLinesConfig.toJson());
    json.insert(QStringLiteral("showZones"), showZones);
    writeIndicatorName(json, "RSI");
    return json;
}

// Builds a short label from the period, the first letter of the field and the zones flag: period
// 14, field "close" and zones on give "14, C, Y". The two-string arg fills %2 and %3 in one pass,
// so a percent sign in the field text is not taken for a marker.
QString RSIIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2, %3")
        .arg(period)
        .arg(fieldType.left(1).toUpper(), showZones ? QStringLiteral("Y") : QStringLiteral("N"));
}

ChartResult<std::shared_ptr<Series>> RSIIndicatorConfig::getSuccessorSeries(const IndicatorInput& input,
                                                                            Series& predecessor) const {
    // The cast alone is not enough, since ROC, CCI and Williams %R series have the same C++ class.
    // The kind name separates them and must stay equal to the one getSeries passes below. If a
    // check fails, a fresh series is built.
    auto* previous = dynamic_cast<OscillatorSeries*>(&predecessor);
    if (!previous || previous->kindName() != QLatin1String("RSISeries") || !previous->canHandOn(input))
        return getSeries(input);
    // This path takes nothing from the current config: computation, painting, levels and label
    // pinning all come from the predecessor.
    return std::shared_ptr<Series>(std::make_shared<OscillatorSeries>(*previous, input));
}

ChartResult<std::shared_ptr<Series>> RSIIndicatorConfig::getSeries(const IndicatorInput& input) const {
    // The field name is resolved only here, so a config that parsed without error can still fail
    // at this point, before any series exists.
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    auto options = oscillator_io::periodOptions<RSIOptions>(period, showLastIndicator, pipSize);
    std::shared_ptr<ta::Indicator> source = field.value();
    // Copied to a local so that the closure captures the number itself. Naming period inside the
    // lambda would need this, tying the series to the lifetime of the config.
    const std::int64_t p = period;
    // The closure and the series share ownership of the source indicator, and the line style is
    // copied, so later edits to the config do not reach the series. With no secondary style given,
    // the zones painter gets only the two level styles.
    return std::shared_ptr<Series>(std::make_shared<OscillatorSeries>(
        QStringLiteral("RSISeries"), [source, p] { return ta::makeRelativeStrengthIndex(source, p); }, source, input,
        QStringLiteral("RSIIndicator"), std::make_shared<LineStyle>(lineStyle), options,
        getLastIndicatorStyle(lineStyle.color, showLastIndicator),
        showZones ? OscillatorSeries::Painting::zones : OscillatorSeries::Painting::plainLine, oscillatorLinesConfig,
        std::nullopt, pinLabels));
}

// ---- ROC

ROCIndicatorConfig::ROCIndicatorConfig() {
    title = QStringLiteral("ROC");
    isOverlay = false;
}

ChartResult<ROCIndicatorConfig> ROCIndicatorConfig::fromJson(const QJsonObject& json) {
    ROCIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "period", config.period),
                             readText(json, "fieldType", config.fieldType),
                             readLineStyle(json, "lineStyle", config.lineStyle)}))
        return *e;
    return config;
}

QJsonObject ROCIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("fieldType"), fieldType);
    // The style is optional, and the key is left out when none is set. Writing a default instead
    // would lose the difference between no style and a chosen one.
    if (lineStyle)
        json.insert(QStringLiteral("lineStyle"), lineStyle->toJson());
    writeIndicatorName(json, "ROC");
    return json;
}

QString ROCIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2").arg(period).arg(fieldType.left(1).toUpper());
}

ChartResult<std::shared_ptr<Series>> ROCIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    auto options = oscillator_io::periodOptions<ROCOptions>(period, showLastIndicator, pipSize);
    std::shared_ptr<ta::Indicator> source = field.value();
    const std::int64_t p = period;
    // Without a line style, both the style and the last-tick style are null, and the series has to
    // cope with that. The default levels passed here have no effect on painting or range, because
    // zeroLine painting does not read them and pinning is off; the last style given is that of the
    // line at 0.
    return std::shared_ptr<Series>(std::make_shared<OscillatorSeries>(
        QStringLiteral("ROCSeries"), [source, p] { return ta::makeRateOfChange(source, p); }, source, input,
        QStringLiteral("ROCIndicator"), lineStyle ? std::make_shared<LineStyle>(*lineStyle) : nullptr, options,
        lineStyle ? getLastIndicatorStyle(lineStyle->color, showLastIndicator) : nullptr,
        OscillatorSeries::Painting::zeroLine, OscillatorLinesConfig(), oscillatorLineStyle(0xFF3E3E3E, 1.0), false));
}

// ---- CCI

CCIIndicatorConfig::CCIIndicatorConfig() : lineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)) {
    title = QStringLiteral("commodity_channel_index");
    isOverlay = false;
}

ChartResult<CCIIndicatorConfig> CCIIndicatorConfig::fromJson(const QJsonObject& json) {
    CCIIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "period", config.period),
                             oscillator_io::readLines(json, "oscillatorLinesConfig", config.oscillatorLinesConfig),
                             readLineStyle(json, "lineStyle", config.lineStyle),
                             readBool(json, "showZones", config.showZones)}))
        return *e;
    return config;
}

QJsonObject CCIIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("oscillatorLinesConfig"), oscillatorLinesConfig.toJson());
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("showZones"), showZones);
    writeIndicatorName(json, "commodity_channel_index");
    return json;
}

QString CCIIndicatorConfig::configSummary() const {
    return QString::number(period);
}

ChartResult<std::shared_ptr<Series>> CCIIndicatorConfig::getSeries(const IndicatorInput& input) const {
    // The options hold no label settings: only the period decides whether results are reused.
    auto options = oscillator_io::periodOptions<CCIOptions>(period, false, 4);
    // The close price only serves as the input indicator of the series. The computation works on
    // the entries instead, so it captures them and not this object.
    auto close = std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close);
    const ta::IndicatorEntries entries = input.entries;
    const std::int64_t p = period;
    // showLastIndicator still takes effect here through the last-tick style, although it is kept
    // out of the options. Pinning is off, so the levels do not widen the value range.
    return std::shared_ptr<Series>(std::make_shared<OscillatorSeries>(
        QStringLiteral("CCISeries"), [entries, p] { return ta::makeCommodityChannelIndex(entries, p); }, close, input,
        QStringLiteral("CCISeries"), std::make_shared<LineStyle>(lineStyle), options,
        getLastIndicatorStyle(lineStyle.color, showLastIndicator),
        showZones ? OscillatorSeries::Painting::zones : OscillatorSeries::Painting::plainLine, oscillatorLinesConfig,
        oscillatorLineStyle(0xFFFFFFFF, 0.5), false));
}

// ---- Williams %R

WilliamsRIndicatorConfig::WilliamsRIndicatorConfig()
    : lineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)), zeroHorizontalLinesStyle(oscillatorLineStyle(0xFFF44336, 1.0)) {
    title = QStringLiteral("WilliamsR");
    isOverlay = false;
}

ChartResult<WilliamsRIndicatorConfig> WilliamsRIndicatorConfig::fromJson(const QJsonObject& json) {
    WilliamsRIndicatorConfig config;
    // The levels are stored under "oscillatorLimits" here, not "oscillatorLinesConfig" as for RSI
    // and CCI. This key must match the one in toJson, or saved levels would silently fall back to
    // the defaults.
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "period", config.period),
                             readLineStyle(json, "lineStyle", config.lineStyle),
                             readLineStyle(json, "zeroHorizontalLinesStyle", config.zeroHorizontalLinesStyle),
                             oscillator_io::readLines(json, "oscillatorLimits", config.oscillatorLimits),
                             readBool(json, "showZones", config.showZones)}))
        return *e;
    return config;
}

QJsonObject WilliamsRIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("zeroHorizontalLinesStyle"), zeroHorizontalLinesStyle.toJson());
    json.insert(QStringLiteral("oscillatorLimits"), oscillatorLimits.toJson());
    json.insert(QStringLiteral("showZones"), showZones);
    writeIndicatorName(json, "WilliamsR");
    return json;
}

QString WilliamsRIndicatorConfig::configSummary() const {
    return QString::number(period);
}

ChartResult<std::shared_ptr<Series>> WilliamsRIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto options = oscillator_io::periodOptions<WilliamsROptions>(period, showLastIndicator, pipSize);
    auto close = std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close);
    const ta::IndicatorEntries entries = input.entries;
    const std::int64_t p = period;
    // As with CCI, the closure captures the entries and the period, and the close price is only
    // the input indicator. The overbought style doubles as the style for secondary lines.
    return std::shared_ptr<Series>(std::make_shared<OscillatorSeries>(
        QStringLiteral("WilliamsRSeries"), [entries, p] { return ta::makeWilliamsR(entries, p); }, close, input,
        QStringLiteral("WilliamsR"), std::make_shared<LineStyle>(lineStyle), options,
        getLastIndicatorStyle(lineStyle.color, showLastIndicator),
        showZones ? OscillatorSeries::Painting::zones : OscillatorSeries::Painting::plainLine, oscillatorLimits,
        oscillatorLimits.overboughtStyle, false));
}

// ---- awesome oscillator

bool histogramBarIsPositive(double previous, double current) {
    // A bar is judged against the one before it, not against zero: -0.4 after -0.9 is positive,
    // 0.3 after 0.5 is not, and an equal value counts as positive. A NaN on either side gives
    // false.
    return !std::isnan(previous) && !std::isnan(current) && current >= previous;
}

AwesomeOscillatorIndicatorConfig::AwesomeOscillatorIndicatorConfig() {
    title = QStringLiteral("AwesomeOscillator");
    isOverlay = false;
}

ChartResult<AwesomeOscillatorIndicatorConfig> AwesomeOscillatorIndicatorConfig::fromJson(const QJsonObject& json) {
    AwesomeOscillatorIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readBarStyle(json, "barStyle", config.barStyle)}))
        return *e;
    return config;
}

QJsonObject AwesomeOscillatorIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("barStyle"), barStyle.toJson());
    writeIndicatorName(json, "AwesomeOscillator");
    return json;
}

ChartResult<std::shared_ptr<Series>> AwesomeOscillatorIndicatorConfig::getSeries(const IndicatorInput& input) const {
    return std::shared_ptr<Series>(
        std::make_shared<AwesomeOscillatorSeries>(input, std::make_shared<BarStyle>(barStyle)));
}

// The input is copied, not moved, into the base call because another argument reads input.entries.
// The order in which arguments are evaluated is unspecified, so a move could empty the entries
// first.
AwesomeOscillatorSeries::AwesomeOscillatorSeries(IndicatorInput input, std::shared_ptr<const BarStyle> style)
    : AbstractSingleIndicatorSeries(std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::hl2),
                                    input, QStringLiteral("AwesomeOscillatorSeries"), std::move(style)) {}

std::shared_ptr<ta::CachedIndicator> AwesomeOscillatorSeries::initializeIndicator() {
    return ta::makeAwesomeOscillator(indicatorInput().entries);
}

std::unique_ptr<SeriesPainter> AwesomeOscillatorSeries::createPainter() {
    return std::make_unique<BarPainter>(this, histogramBarIsPositive);
}

// ---- the series

OscillatorSeries::OscillatorSeries(QString kindName, Computation computation,
                                   std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input, QString id,
                                   std::shared_ptr<const LineStyle> style,
                                   std::shared_ptr<const IndicatorOptions> options,
                                   std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle,
                                   Painting painting, OscillatorLinesConfig levels,
                                   std::optional<LineStyle> secondaryLinesStyle, bool pinLabels)
    : AbstractSingleIndicatorSeries(std::move(inputIndicator), std::move(input), std::move(id), std::move(style),
                                    std::move(options), 0, std::move(lastTickIndicatorStyle)),
      m_kindName(std::move(kindName)), m_shared(std::make_shared<const Shared>(Shared{
                                           std::move(computation), std::move(levels), std::move(secondaryLinesStyle)})),
      m_computation(m_shared->computation), m_painting(painting), m_levels(m_shared->levels),
      m_secondaryLinesStyle(m_shared->secondaryLinesStyle), m_pinLabels(pinLabels) {}

// Continues a predecessor on new input. m_shared is the same object in both series, so
// computation, levels and secondary style are not rebuilt, and the closure still holds the source
// it captured at first. In both constructors m_computation, m_levels and m_secondaryLinesStyle are
// initialised from m_shared, so the class must declare m_shared before them.
OscillatorSeries::OscillatorSeries(OscillatorSeries& predecessor, IndicatorInput input)
    : AbstractSingleIndicatorSeries(predecessor, std::move(input), ta::Indicator::newRebindWalk()),
      m_kindName(predecessor.m_kindName), m_shared(predecessor.m_shared), m_computation(m_shared->computation),
      m_painting(predecessor.m_painting), m_levels(m_shared->levels),
      m_secondaryLinesStyle(m_shared->secondaryLinesStyle), m_pinLabels(predecessor.m_pinLabels) {}

std::unique_ptr<SeriesPainter> OscillatorSeries::createPainter() {
    switch (m_painting) {
    case Painting::zones:
        return std::make_unique<OscillatorLinePainter>(this,
                                                       oscillator_io::levelsOptions(m_levels, m_secondaryLinesStyle));
    case Painting::zeroLine: {
        OscillatorLinePainter::Options options;
        // A single secondary line at 0; no top or bottom level is set, so m_levels plays no part
        // in this mode.
        options.secondaryHorizontalLines = {0.0};
        options.secondaryHorizontalLinesStyle = m_secondaryLinesStyle;
        return std::make_unique<OscillatorLinePainter>(this, std::move(options));
    }
    // Leaves the switch for the return below, which also ensures that the function returns a
    // painter on every path.
    case Painting::plainLine:
        break;
    }
    return std::make_unique<LinePainter>(this);
}

// Widens the range so that both levels stay visible when labels are pinned. With levels 20 and 80,
// data from 35 to 62 gives 20 to 80, while data from 10 to 62 gives 10 to 80: the range can grow
// but never cuts off data. Of the configs here, only RSI can turn pinning on.
std::array<double, 2> OscillatorSeries::recalculateMinMax() {
    auto range = AbstractSingleIndicatorSeries::recalculateMinMax();
    if (!m_pinLabels)
        return range;
    // Both levels go into the minimum and the maximum, so the result is also right when the
    // overbought value is set below the oversold one.
    range[0] = safeMin(safeMin(range[0], m_levels.oversoldValue), m_levels.overboughtValue);
    range[1] = safeMax(safeMax(range[1], m_levels.oversoldValue), m_levels.overboughtValue);
    return range;
}

} // namespace brakenvale::chart
