/*
 * Builds the Ichimoku cloud and the fractal chaos bands as composite series: line parts computed
 * from the input's entries, with a translucent fill between two of them. A configuration is read
 * from JSON, and its getSeries passes it to a series whose constructor fills m_parts in a fixed
 * order; paint and createPainter later pick parts by index. Painting runs the parts first and the
 * series' own fill painter after them. For new input an Ichimoku series can have a successor that
 * shares its configuration and takes its parts over, while the bands are built anew through the
 * base class's getSuccessorSeries.
 */
#include "chart/indicators/ichimoku_indicators.h"

#include "chart/series/line_painters.h"
#include "chart/ta/bill_williams.h"
#include "chart/ta/oscillators.h"

namespace brakenvale::chart {

namespace {

using namespace indicator_json;

constexpr QRgb kIndigo = 0xFF3F51B5;    // indigo 500
constexpr QRgb kRedAccent = 0xFFFF5252; // red accent 200
constexpr QRgb kGreen = 0xFF4CAF50;     // green 500
constexpr QRgb kRed = 0xFFF44336;       // red 500
constexpr QRgb kLime = 0xFFCDDC39;      // lime 500
constexpr QRgb kBlue = 0xFF2196F3;      // blue 500

std::unique_ptr<SeriesPainter> cloudLinePainter(SingleIndicatorSeries* series) {
    return std::make_unique<LinePainter>(series);
}

// Used for spans A and B: the part still computes its values, which the cloud's fill painter
// reads, but it strokes no line itself.
std::unique_ptr<SeriesPainter> noPainter(SingleIndicatorSeries*) {
    return nullptr;
}

// entries() can be null as well as empty, so the pointer is tested before it is followed. The
// fills need values on both edges.
bool bothHaveEntries(const SingleIndicatorSeries& a, const SingleIndicatorSeries& b) {
    return a.entries() && !a.entries()->empty() && b.entries() && !b.entries()->empty();
}

} // namespace

// getSeries also sets showLastIndicator and pipSize on the options, but a difference in those does
// not count here. IchimokuCloudSeries::shouldRepaint compares the configurations' JSON instead and
// so does see the marker setting.
bool IchimokuCloudOptions::equals(const IndicatorOptions& other) const {
    const auto* same = castLike<IchimokuCloudOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->conversionLinePeriod == conversionLinePeriod && same->baseLinePeriod == baseLinePeriod &&
           same->spanBPeriod == spanBPeriod;
}

IchimokuCloudIndicatorConfig::IchimokuCloudIndicatorConfig()
    : conversionLineStyle(oscillatorLineStyle(kIndigo, 1.0)), baseLineStyle(oscillatorLineStyle(kRedAccent, 1.0)),
      spanALineStyle(oscillatorLineStyle(kGreen, 1.0)), spanBLineStyle(oscillatorLineStyle(kRed, 1.0)),
      laggingLineStyle(oscillatorLineStyle(kLime, 1.0)) {
    title = QStringLiteral("ichimoku");
    isOverlay = true;
    // pipSize is fixed for this indicator: fromJson does not read it, toJson does not write it,
    // and getSeries puts the same 4 into the options.
    pipSize = 4;
}

ChartResult<IchimokuCloudIndicatorConfig> IchimokuCloudIndicatorConfig::fromJson(const QJsonObject& json) {
    IchimokuCloudIndicatorConfig config;
    // The reads in the braces all run, left to right, before firstError picks a result, so a bad
    // key does not stop the later ones from writing into config. That does no harm because the
    // half-filled config is dropped when an error is returned. Missing keys keep the constructor's
    // values, so an empty object gives periods 9, 26 and 52 and an offset of -26.
    if (auto e = firstError({readInt(json, "number", config.number), readText(json, "title", config.title),
                             readBool(json, "showLastIndicator", config.showLastIndicator),
                             readInteger(json, "conversionLinePeriod", config.conversionLinePeriod),
                             readInteger(json, "baseLinePeriod", config.baseLinePeriod),
                             readInteger(json, "spanBPeriod", config.spanBPeriod),
                             readInteger(json, "laggingSpanOffset", config.laggingSpanOffset),
                             readLineStyle(json, "conversionLineStyle", config.conversionLineStyle),
                             readLineStyle(json, "baseLineStyle", config.baseLineStyle),
                             readLineStyle(json, "spanALineStyle", config.spanALineStyle),
                             readLineStyle(json, "spanBLineStyle", config.spanBLineStyle),
                             readLineStyle(json, "laggingLineStyle", config.laggingLineStyle)}))
        return *e;
    return config;
}

QJsonObject IchimokuCloudIndicatorConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("number"), number);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("showLastIndicator"), showLastIndicator);
    // The casts choose QJsonValue's qint64 constructor; where std::int64_t is a different type
    // from qint64, the call would otherwise be ambiguous.
    json.insert(QStringLiteral("conversionLinePeriod"), static_cast<qint64>(conversionLinePeriod));
    json.insert(QStringLiteral("baseLinePeriod"), static_cast<qint64>(baseLinePeriod));
    json.insert(QStringLiteral("spanBPeriod"), static_cast<qint64>(spanBPeriod));
    json.insert(QStringLiteral("laggingSpanOffset"), static_cast<qint64>(laggingSpanOffset));
    json.insert(QStringLiteral("conversionLineStyle"), conversionLineStyle.toJson());
    json.insert(QStringLiteral("baseLineStyle"), baseLineStyle.toJson());
    json.insert(QStringLiteral("spanALineStyle"), spanALineStyle.toJson());
    json.insert(QStringLiteral("spanBLineStyle"), spanBLineStyle.toJson());
    json.insert(QStringLiteral("laggingLineStyle"), laggingLineStyle.toJson());
    writeIndicatorName(json, "ichimoku");
    return json;
}

QString IchimokuCloudIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2, %3").arg(conversionLinePeriod).arg(baseLinePeriod).arg(spanBPeriod);
}

// The lagging offset and the line styles are not part of the options; they reach the series
// through *this. The periods are passed on without a range check.
ChartResult<std::shared_ptr<Series>> IchimokuCloudIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto options = std::make_shared<IchimokuCloudOptions>();
    options->conversionLinePeriod = conversionLinePeriod;
    options->baseLinePeriod = baseLinePeriod;
    options->spanBPeriod = spanBPeriod;
    options->showLastIndicator = showLastIndicator;
    options->pipSize = 4;
    return std::shared_ptr<Series>(std::make_shared<IchimokuCloudSeries>(input, *this, std::move(options)));
}

// m_config is a reference into the object that m_sharedConfig owns, so m_sharedConfig has to stay
// declared before m_config in the class: members are initialized in declaration order.
IchimokuCloudSeries::IchimokuCloudSeries(IndicatorInput input, const IchimokuCloudIndicatorConfig& config,
                                         std::shared_ptr<const IchimokuCloudOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("IchimokuIchimokuCloudOptions"), nullptr),
      m_sharedConfig(std::make_shared<const IchimokuCloudIndicatorConfig>(config)), m_config(*m_sharedConfig) {
    std::shared_ptr<ta::Indicator> close =
        std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close);
    // The three lines read one high and one low field.
    std::shared_ptr<ta::Indicator> high =
        std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::high);
    std::shared_ptr<ta::Indicator> low = std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::low);
    auto base = ta::makeIchimokuLine(high, low, options->baseLinePeriod);
    auto conversion = ta::makeIchimokuLine(high, low, options->conversionLinePeriod);
    auto spanB = ta::makeIchimokuLine(high, low, options->spanBPeriod);
    // The span A formula reads the two lines through these raw pointers, which are valid only
    // while conversion and base are alive. The same two lines go in as its input list and must
    // stay the ones the formula reads.
    ta::CachedIndicator* b = base.get();
    ta::CachedIndicator* v = conversion.get();
    // Span A is the mean of the conversion and base lines at the same index: 1.20 and 1.00 give
    // 1.10. It takes the larger leading() of the two because the mean needs both. The two periods
    // are packed into one number, 9 * 1,000,003 + 26 = 9,000,053 with the defaults, so swapping
    // them gives a different one: 26 * 1,000,003 + 9 = 26,000,087.
    auto spanA = std::make_shared<ta::FormulaIndicator>(
        input.size(), std::vector<std::shared_ptr<ta::Indicator>>{conversion, base},
        std::max(conversion->leading(), base->leading()), "IchimokuSpanA",
        options->conversionLinePeriod * 1'000'003 + options->baseLinePeriod,
        [v, b](std::int64_t i) { return (v->value(i) + b->value(i)) / 2; });
    // The lagging span is the close itself, unchanged; only the shift given to its part below
    // moves it.
    auto lagging = std::make_shared<ta::FormulaIndicator>(
        input.size(), std::vector<std::shared_ptr<ta::Indicator>>{close}, 0, "IchimokuLagging", 0,
        [c = close.get()](std::int64_t i) { return c->value(i); });
    const bool marker = config.showLastIndicator;
    // Makes one part from ready values. The lambda captures by reference and must not outlive this
    // constructor, whereas the inner [values] lambda holds its own shared pointer and hands out
    // the same indicator on each call. Each part gets its own copy of the style, while options and
    // close are shared by all five.
    auto line = [&](std::shared_ptr<ta::CachedIndicator> values, const LineStyle& style, std::int64_t shift,
                    SingleIndicatorSeries::PainterCreator painter) {
        return std::make_shared<SingleIndicatorSeries>([values] { return values; }, close, input, std::move(painter),
                                                       std::make_shared<LineStyle>(style), options, shift,
                                                       getLastIndicatorStyle(style.color, marker));
    };
    // The order is relied on by index: paint and createPainter use 3 and 4, and the header's
    // accessors use 2, 3 and 4. A negative shift draws a line back and a positive one ahead, so
    // the defaults give -26 for the lagging span and 26 for both leading spans. The leading shift
    // is the base line period, so changing that period also moves the cloud.
    m_parts = {line(conversion, config.conversionLineStyle, 0, cloudLinePainter),
               line(base, config.baseLineStyle, 0, cloudLinePainter),
               line(lagging, config.laggingLineStyle, config.laggingSpanOffset, cloudLinePainter),
               line(spanA, config.spanALineStyle, options->baseLinePeriod, noPainter),
               line(spanB, config.spanBLineStyle, options->baseLinePeriod, noPainter)};
}

// The configuration is shared rather than copied, and m_config is bound to that same object, so it
// stays valid after the predecessor is gone. The held JSON comes along because it belongs to this
// same configuration. predecessor is not const, since handOnParts takes its parts' chain over.
IchimokuCloudSeries::IchimokuCloudSeries(IchimokuCloudSeries& predecessor, const IndicatorInput& input)
    : CompositeIndicatorSeries(predecessor.givenId(), predecessor.sharedStyle()),
      m_sharedConfig(predecessor.m_sharedConfig), m_config(*m_sharedConfig), m_configJson(predecessor.m_configJson) {
    handOnParts(predecessor, input);
}

ChartResult<std::shared_ptr<Series>> IchimokuCloudIndicatorConfig::getSuccessorSeries(const IndicatorInput& input,
                                                                                      Series& predecessor) const {
    return successorOf<IchimokuCloudSeries>(*this, input, predecessor);
}

// A null oldData or a series of another kind makes the cast fail and asks for a repaint. Otherwise
// the configuration alone decides; the entries are not compared.
bool IchimokuCloudSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const IchimokuCloudSeries*>(oldData);
    return !old || m_configJson.of(m_config) != old->m_configJson.of(old->m_config);
}

void IchimokuCloudSeries::paint(const ChartPaintArgs& args) {
    CompositeIndicatorSeries::paint(args);
    // Naming Series::paint bypasses the composite's override and runs this series' own painter,
    // the cloud fill. It comes second, so the cloud lies over the three lines, and it is skipped
    // while either span has no entries.
    if (bothHaveEntries(*m_parts[3], *m_parts[4]))
        Series::paint(args);
}

std::unique_ptr<SeriesPainter> IchimokuCloudSeries::createPainter() {
    // The colours are copies, so the styles keep their own alpha. setAlphaF replaces the
    // configured alpha rather than scaling it: an opaque and a half-transparent green both end at
    // 0.2, about 51 of 255.
    QColor first = m_config.spanALineStyle.color;
    first.setAlphaF(0.2f);
    QColor second = m_config.spanBLineStyle.color;
    second.setAlphaF(0.2f);
    // The painter gets raw pointers to the spans, so it must not be used after m_parts lets go of
    // them.
    return std::make_unique<ChannelFillPainter>(m_parts[3].get(), m_parts[4].get(), first, second);
}

FractalChaosBandIndicatorConfig::FractalChaosBandIndicatorConfig()
    : highLineStyle(oscillatorLineStyle(kBlue, 1.0)), lowLineStyle(oscillatorLineStyle(kBlue, 1.0)) {
    title = QStringLiteral("fcb");
    isOverlay = true;
}

ChartResult<FractalChaosBandIndicatorConfig> FractalChaosBandIndicatorConfig::fromJson(const QJsonObject& json) {
    FractalChaosBandIndicatorConfig config;
    // The base fields come first in the list, so a bad number or title is reported ahead of a bad
    // style or colour.
    if (auto e = firstError(
            {readIndicatorBase(json, config), readLineStyle(json, "highLineStyle", config.highLineStyle),
             readLineStyle(json, "lowLineStyle", config.lowLineStyle), readColor(json, "fillColor", config.fillColor),
             readBool(json, "showChannelFill", config.showChannelFill)}))
        return *e;
    return config;
}

QJsonObject FractalChaosBandIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("highLineStyle"), highLineStyle.toJson());
    json.insert(QStringLiteral("lowLineStyle"), lowLineStyle.toJson());
    // Written as an unsigned ARGB number: the default 0x1FFFFFFF becomes 536870911. Opaque colours
    // exceed the range of int, hence the 64-bit cast.
    json.insert(QStringLiteral("fillColor"), static_cast<qint64>(fillColor.rgba()));
    json.insert(QStringLiteral("showChannelFill"), showChannelFill);
    writeIndicatorName(json, "fcb");
    return json;
}

ChartResult<std::shared_ptr<Series>> FractalChaosBandIndicatorConfig::getSeries(const IndicatorInput& input) const {
    return std::shared_ptr<Series>(std::make_shared<FractalChaosBandSeries>(input, *this));
}

FractalChaosBandSeries::FractalChaosBandSeries(IndicatorInput input, const FractalChaosBandIndicatorConfig& config)
    : CompositeIndicatorSeries(QStringLiteral("FCB"), nullptr), m_config(config) {
    // Builds one edge, with the flag choosing the fractal highs or lows. The last argument, the
    // last-value marker style, is null, which is why showLastIndicator has no visible effect here.
    auto band = [&](bool high, const LineStyle& style) {
        std::shared_ptr<ta::Indicator> close =
            std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close);
        auto values = std::make_shared<ta::FractalChaosBandIndicator>(input.entries, high);
        return std::make_shared<SingleIndicatorSeries>([values] { return values; }, close, input, cloudLinePainter,
                                                       std::make_shared<LineStyle>(style), nullptr, 0, nullptr);
    };
    // Low is index 0 and high is index 1; the fill and the header's accessors depend on this
    // order.
    m_parts = {band(false, config.lowLineStyle), band(true, config.highLineStyle)};
}

bool FractalChaosBandSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const FractalChaosBandSeries*>(oldData);
    return !old || m_configJson.of(m_config) != old->m_configJson.of(old->m_config);
}

void FractalChaosBandSeries::paint(const ChartPaintArgs& args) {
    CompositeIndicatorSeries::paint(args);
    // showChannelFill is tested here and in createPainter, which returns no painter when it is
    // off. Both tests have to agree, so that the fill is not asked for without a painter.
    if (m_config.showChannelFill && bothHaveEntries(*m_parts[0], *m_parts[1]))
        Series::paint(args);
}

std::unique_ptr<SeriesPainter> FractalChaosBandSeries::createPainter() {
    if (!m_config.showChannelFill)
        return nullptr;
    QColor fill = m_config.fillColor;
    // The fill's own alpha is overridden: the default colour's 31 of 255 becomes about 51. Both
    // sides of the channel get this one colour, so it looks the same whichever line is on top.
    fill.setAlphaF(0.2f);
    return std::make_unique<ChannelFillPainter>(m_parts[1].get(), m_parts[0].get(), fill, fill);
}

} // namespace brakenvale::chart
