/*
 * Builds oscillators as series composed of `SingleIndicatorSeries` parts, and reads and writes
 * their configurations as JSON. A configuration's `getSeries` makes the options and the series,
 * whose constructor creates the parts, each with a closure that supplies its indicator and one
 * that makes its painter. The composite then forwards updates, painting and value range to the
 * parts. MACD and ADX can also be built from their predecessor, taking its indicator chains over
 * instead of making them again. Parts of two builds are matched by position, so the order in which
 * a constructor adds them has to stay the same.
 */
#include "chart/indicators/oscillator_indicators.h"
#include "chart/indicators/oscillator_io.h"

#include "chart/helpers/paint_helpers.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"
#include "chart/ta/oscillators.h"

#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace brakenvale::chart {

using namespace indicator_json;

namespace {

// The lines of one series and their predecessors, paired by position and gathered on the stack, to
// ask once whether their shared input continues the previous one. Lines past the first few ask for
// themselves.
class ContinuationPairs {
public:
    // A full gatherer drops the pair silently: of ten lines the first eight are gathered and the
    // last two left out. That costs no correctness, because the callers still run `didUpdate` on
    // every line afterwards.
    void add(AbstractSingleIndicatorSeries* line, const AbstractSingleIndicatorSeries* predecessor) {
        if (m_count == kLines)
            return;
        m_lines[m_count] = line;
        m_predecessors[m_count] = predecessor;
        ++m_count;
    }
    // Both spans have the length `m_count`, so index i in the second is the predecessor of index i
    // in the first.
    void share() const {
        AbstractSingleIndicatorSeries::shareInputContinuation({m_lines.data(), m_count},
                                                              {m_predecessors.data(), m_count});
    }

private:
    static constexpr std::size_t kLines = 8;
    // Borrowed pointers: the series own the lines, and a gatherer lives no longer than the
    // `didUpdate` call that fills it.
    std::array<AbstractSingleIndicatorSeries*, kLines> m_lines{};
    std::array<const AbstractSingleIndicatorSeries*, kLines> m_predecessors{};
    std::size_t m_count = 0;
};

} // namespace

// ---- MACD

bool MACDOptions::equals(const IndicatorOptions& other) const {
    // A null cast result ends the comparison before a field is read. The three periods are
    // compared because each of them feeds the shared chain.
    const auto* same = castLike<MACDOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->fastMAPeriod == fastMAPeriod && same->slowMAPeriod == slowMAPeriod &&
           same->signalPeriod == signalPeriod;
}

// `fromJson` starts from this constructor, so these values are also what absent JSON keys mean.
// The overlay flag is cleared because the base class sets it.
MACDIndicatorConfig::MACDIndicatorConfig()
    : lineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)), signalLineStyle(oscillatorLineStyle(0xFFFF5252, 1.0)) {
    title = QStringLiteral("macd");
    isOverlay = false;
}

// The overlay flag isn't among the keys read, so it stays as the constructor left it whatever the
// JSON holds.
ChartResult<MACDIndicatorConfig> MACDIndicatorConfig::fromJson(const QJsonObject& json) {
    MACDIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "fastMAPeriod", config.fastMAPeriod),
                             readInteger(json, "slowMAPeriod", config.slowMAPeriod),
                             readInteger(json, "signalPeriod", config.signalPeriod),
                             readBarStyle(json, "barStyle", config.barStyle),
                             readLineStyle(json, "lineStyle", config.lineStyle),
                             readLineStyle(json, "signalLineStyle", config.signalLineStyle)}))
        return *e;
    return config;
}

// Each key written here has its reader in `fromJson`; a new field needs both, or it is lost when a
// stored configuration is read back.
QJsonObject MACDIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("fastMAPeriod"), static_cast<qint64>(fastMAPeriod));
    json.insert(QStringLiteral("slowMAPeriod"), static_cast<qint64>(slowMAPeriod));
    json.insert(QStringLiteral("signalPeriod"), static_cast<qint64>(signalPeriod));
    json.insert(QStringLiteral("barStyle"), barStyle.toJson());
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("signalLineStyle"), signalLineStyle.toJson());
    writeIndicatorName(json, "macd");
    return json;
}

QString MACDIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2, %3").arg(fastMAPeriod).arg(slowMAPeriod).arg(signalPeriod);
}

// The price is fixed to the close, so there is no field text to look up and, unlike the stochastic
// and DPO kinds, no error to return.
ChartResult<std::shared_ptr<Series>> MACDIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto options = std::make_shared<MACDOptions>(fastMAPeriod, slowMAPeriod, signalPeriod);
    options->showLastIndicator = showLastIndicator;
    options->pipSize = pipSize;
    return std::shared_ptr<Series>(std::make_shared<MACDSeries>(input, *this, std::move(options)));
}

// The constructor makes the whole chain first and then wraps its three ends in parts. All parts
// share the one options object, so a change of any period makes each of them differ from its
// predecessor.
MACDSeries::MACDSeries(IndicatorInput input, const MACDIndicatorConfig& config,
                       std::shared_ptr<const MACDOptions> options)
    : Series(QString(), nullptr) {
    std::shared_ptr<ta::Indicator> close =
        std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close);
    // One chain for the three lines: each average is computed once per tick.
    const ta::MacdChain chain =
        ta::makeMacdChain(close, options->fastMAPeriod, options->slowMAPeriod, options->signalPeriod);
    // The closure hands out the indicator already made instead of making one. It captures a copy
    // of the shared pointer, which keeps the indicator alive after the local `chain` is gone.
    m_macd = std::make_shared<SingleIndicatorSeries>(
        [macd = chain.macd] { return macd; }, close, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            OscillatorLinePainter::Options zero;
            // Adds a level at zero to this line; the signal line has a plain painter, so the level
            // is drawn once.
            zero.secondaryHorizontalLines = {0.0};
            return std::make_unique<OscillatorLinePainter>(series, std::move(zero));
        },
        std::make_shared<LineStyle>(config.lineStyle), options, 0,
        getLastIndicatorStyle(config.lineStyle.color, config.showLastIndicator));
    m_signal = std::make_shared<SingleIndicatorSeries>(
        [signal = chain.signal] { return signal; }, close, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<LinePainter>(series);
        },
        std::make_shared<LineStyle>(config.signalLineStyle), options, 0,
        getLastIndicatorStyle(config.signalLineStyle.color, config.showLastIndicator));
    // The null last argument means that the histogram gets no last-value style, even when
    // `showLastIndicator` is set for the two lines.
    m_histogram =
        std::make_shared<SingleIndicatorSeries>([histogram = chain.histogram] { return histogram; }, close, input,
                                                [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
                                                    return std::make_unique<BarPainter>(series, histogramBarIsPositive);
                                                },
                                                std::make_shared<BarStyle>(config.barStyle), options, 0, nullptr);
}

// Call this only after `canHandOn` returned true for the same input, as `successorOf` does. The
// configuration isn't read again: id, style and parts come from the predecessor, which is not
// const because its chain is taken over.
MACDSeries::MACDSeries(MACDSeries& predecessor, const IndicatorInput& input)
    : Series(predecessor.givenId(), predecessor.sharedStyle()) {
    // The three parts hang on one chain, so they are handed on under one walk number instead of
    // one each.
    const std::uint64_t walk = ta::Indicator::newRebindWalk();
    m_macd = std::make_shared<SingleIndicatorSeries>(*predecessor.m_macd, input, walk);
    m_signal = std::make_shared<SingleIndicatorSeries>(*predecessor.m_signal, input, walk);
    m_histogram = std::make_shared<SingleIndicatorSeries>(*predecessor.m_histogram, input, walk);
}

// All or nothing: a single part that refuses sends `successorOf` to a build from scratch, so the
// lines don't end up split between an old chain and a new one.
bool MACDSeries::canHandOn(const IndicatorInput& input) const {
    return m_macd->canHandOn(input) && m_signal->canHandOn(input) && m_histogram->canHandOn(input);
}

// This object has to be the one that built `predecessor`. Its fields are read only when the series
// is built from scratch, so settings changed in between would not show in a successor.
ChartResult<std::shared_ptr<Series>> MACDIndicatorConfig::getSuccessorSeries(const IndicatorInput& input,
                                                                             Series& predecessor) const {
    return successorOf<MACDSeries>(*this, input, predecessor);
}

// A null or different predecessor is fine: each part then updates against null. The shared
// question about the input comes first, so that its answer is there when the parts update.
bool MACDSeries::didUpdate(const ChartData* oldData) {
    const auto* old = castLike<MACDSeries>(oldData, static_cast<const ChartData&>(*this));
    if (old) {
        ContinuationPairs pairs;
        pairs.add(m_macd.get(), old->m_macd.get());
        pairs.add(m_signal.get(), old->m_signal.get());
        pairs.add(m_histogram.get(), old->m_histogram.get());
        pairs.share();
    }
    // Always all three, each with its counterpart by position.
    const bool a = m_macd->didUpdate(old ? old->m_macd.get() : nullptr);
    const bool b = m_signal->didUpdate(old ? old->m_signal.get() : nullptr);
    const bool c = m_histogram->didUpdate(old ? old->m_histogram.get() : nullptr);
    // The results are joined only here, because `||` between the calls themselves would stop at
    // the first true and leave the later parts without their update.
    return a || b || c;
}

// Asking changes nothing in the parts, so unlike in `didUpdate` it is fine to stop at the first
// one that wants a repaint.
bool MACDSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const MACDSeries*>(oldData);
    if (!old)
        return true;
    return m_macd->shouldRepaint(old->m_macd.get()) || m_signal->shouldRepaint(old->m_signal.get()) ||
           m_histogram->shouldRepaint(old->m_histogram.get());
}

// The order is the stacking: bars at the bottom, the MACD line over them and the signal line on
// top.
void MACDSeries::paint(const ChartPaintArgs& args) {
    m_histogram->paint(args);
    m_macd->paint(args);
    m_signal->paint(args);
}

void MACDSeries::onUpdate(Epoch leftEpoch, Epoch rightEpoch) {
    m_macd->update(leftEpoch, rightEpoch);
    m_signal->update(leftEpoch, rightEpoch);
    m_histogram->update(leftEpoch, rightEpoch);
}

// The range covers the three parts together. With lines between -2 and 3 and bars reaching down to
// -4 the result is {-4, 3}, so no part is cut off.
std::array<double, 2> MACDSeries::recalculateMinMax() {
    const ChartDataList list = parts();
    return {getMinValue(list), getMaxValue(list)};
}

std::optional<Epoch> MACDSeries::getMinEpoch() const {
    // The `chart::` qualifier is needed: inside the class the plain name finds this member, which
    // hides the free function.
    return chart::getMinEpoch(parts());
}

std::optional<Epoch> MACDSeries::getMaxEpoch() const {
    return chart::getMaxEpoch(parts());
}

// ---- stochastic oscillator

bool StochasticOscillatorOptions::equals(const IndicatorOptions& other) const {
    const auto* same = castLike<StochasticOscillatorOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->period == period && same->isSmooth == isSmooth;
}

// The fast line is white and the slow one red, so the two can be told apart without any
// configuration.
StochasticOscillatorIndicatorConfig::StochasticOscillatorIndicatorConfig()
    : lineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)), fastLineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)),
      slowLineStyle(oscillatorLineStyle(0xFFF44336, 1.0)) {
    title = QStringLiteral("StochasticOscillator");
    isOverlay = false;
}

// `fieldType` is taken as plain text. A name that isn't a supported price field passes here and
// turns into an error in `getSeries`.
ChartResult<StochasticOscillatorIndicatorConfig>
StochasticOscillatorIndicatorConfig::fromJson(const QJsonObject& json) {
    StochasticOscillatorIndicatorConfig config;
    if (auto e = firstError(
            {readIndicatorBase(json, config), readInteger(json, "period", config.period),
             readReal(json, "overBoughtPrice", config.overBoughtPrice),
             readReal(json, "overSoldPrice", config.overSoldPrice), readLineStyle(json, "lineStyle", config.lineStyle),
             oscillator_io::readLines(json, "oscillatorLinesConfig", config.oscillatorLinesConfig),
             readText(json, "fieldType", config.fieldType), readBool(json, "isSmooth", config.isSmooth),
             readBool(json, "showZones", config.showZones), readLineStyle(json, "fastLineStyle", config.fastLineStyle),
             readLineStyle(json, "slowLineStyle", config.slowLineStyle)}))
        return *e;
    return config;
}

QJsonObject StochasticOscillatorIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("overBoughtPrice"), overBoughtPrice);
    json.insert(QStringLiteral("overSoldPrice"), overSoldPrice);
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("oscillatorLinesConfig"), oscillatorLinesConfig.toJson());
    json.insert(QStringLiteral("fieldType"), fieldType);
    json.insert(QStringLiteral("isSmooth"), isSmooth);
    json.insert(QStringLiteral("showZones"), showZones);
    json.insert(QStringLiteral("fastLineStyle"), fastLineStyle.toJson());
    json.insert(QStringLiteral("slowLineStyle"), slowLineStyle.toJson());
    writeIndicatorName(json, "StochasticOscillator");
    return json;
}

// Period 14 on "high" gives "14, H".
QString StochasticOscillatorIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2").arg(period).arg(fieldType.left(1).toUpper());
}

// The price field is resolved before anything else is made, so an unknown name returns its error
// with no series built.
ChartResult<std::shared_ptr<Series>> StochasticOscillatorIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    auto options = std::make_shared<StochasticOscillatorOptions>(period, isSmooth);
    return std::shared_ptr<Series>(
        std::make_shared<StochasticOscillatorSeries>(field.value(), input, *this, std::move(options)));
}

// Makes two parts in a fixed order, the fast line at index 0 and the slow one at index 1. Both run
// over the same price field and differ in the flag passed to `makeStochasticLine`.
StochasticOscillatorSeries::StochasticOscillatorSeries(std::shared_ptr<ta::Indicator> inputIndicator,
                                                       IndicatorInput input,
                                                       const StochasticOscillatorIndicatorConfig& config,
                                                       std::shared_ptr<const StochasticOscillatorOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("StochasticOscillator"), nullptr) {
    // The closures below capture these locals by value instead of referring to `input`, `config`
    // or `options`, so they stay valid whenever a part calls them, even after the constructor has
    // returned.
    const ta::IndicatorEntries entries = input.entries;
    const std::int64_t period = options->period;
    const bool smooth = options->isSmooth;
    // Stays empty when the zones are off, and the painter closure of the fast line takes that as
    // the sign to use a plain line.
    std::optional<OscillatorLinePainter::Options> levels;
    if (config.showZones) {
        // Works on a copy, because the two price fields replace the values stored in the lines
        // object. With `overBoughtPrice` 80 and a stored `overboughtValue` of 70 the level is set
        // to 80, while the other settings of the lines object are kept.
        OscillatorLinesConfig lines = config.oscillatorLinesConfig;
        lines.overboughtValue = config.overBoughtPrice;
        lines.oversoldValue = config.overSoldPrice;
        levels = oscillator_io::levelsOptions(lines, std::nullopt);
    }
    // The levels belong to the fast line alone. If the slow line had them as well, they would be
    // drawn twice.
    m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
        [entries, inputIndicator, period, smooth] {
            return ta::makeStochasticLine(entries, inputIndicator, period, false, smooth);
        },
        inputIndicator, input,
        [levels](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            if (levels)
                return std::make_unique<OscillatorLinePainter>(series, *levels);
            return std::make_unique<LinePainter>(series);
        },
        std::make_shared<LineStyle>(config.fastLineStyle), options, 0,
        getLastIndicatorStyle(config.fastLineStyle.color, config.showLastIndicator)));
    // Passing true instead of false is what makes this the slow line; period, smoothing and input
    // are the same as above.
    m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
        [entries, inputIndicator, period, smooth] {
            return ta::makeStochasticLine(entries, inputIndicator, period, true, smooth);
        },
        inputIndicator, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<LinePainter>(series);
        },
        std::make_shared<LineStyle>(config.slowLineStyle), options, 0,
        getLastIndicatorStyle(config.slowLineStyle.color, config.showLastIndicator)));
}

// With no parts the answer is true, since `all_of` holds for an empty range. A subclass that reads
// fixed positions has to check the count itself, as ADX does.
bool CompositeIndicatorSeries::canHandOn(const IndicatorInput& input) const {
    return std::all_of(m_parts.begin(), m_parts.end(), [&](const auto& part) { return part->canHandOn(input); });
}

// Appends, so `m_parts` must still be empty when this is called. The predecessor's order is kept,
// which `didUpdate` needs to pair the parts, and one walk number serves the whole set.
void CompositeIndicatorSeries::handOnParts(CompositeIndicatorSeries& predecessor, const IndicatorInput& input) {
    const std::uint64_t walk = ta::Indicator::newRebindWalk();
    m_parts.reserve(predecessor.m_parts.size());
    for (const auto& part : predecessor.m_parts)
        m_parts.push_back(std::make_shared<SingleIndicatorSeries>(*part, input, walk));
}

// Works without a predecessor, and with one that has another number of parts; a part that finds no
// counterpart updates against null.
bool CompositeIndicatorSeries::didUpdate(const ChartData* oldData) {
    const auto* old = castLike<CompositeIndicatorSeries>(oldData, static_cast<const ChartData&>(*this));
    // Pairs go by index, so the shared question is asked only when the counts agree. Otherwise the
    // loop below still updates each part, just without that preparation.
    if (old && old->m_parts.size() == m_parts.size()) {
        ContinuationPairs pairs;
        for (std::size_t i = 0; i < m_parts.size(); ++i)
            pairs.add(m_parts[i].get(), old->m_parts[i].get());
        pairs.share();
    }
    bool changed = false;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        // With two old parts and three new ones, indices 0 and 1 get their counterpart and index 2
        // gets null, which keeps the access within the old vector.
        const ChartData* previous = old && i < old->m_parts.size() ? old->m_parts[i].get() : nullptr;
        // The call stands to the left of `||` so that it runs even when an earlier part has
        // already reported a change.
        changed = m_parts[i]->didUpdate(previous) || changed;
    }
    return changed;
}

// A different number of parts is a change in itself. Checking it first also keeps the indexing
// into the old parts within bounds.
bool CompositeIndicatorSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const CompositeIndicatorSeries*>(oldData);
    if (!old || old->m_parts.size() != m_parts.size())
        return true;
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i]->shouldRepaint(old->m_parts[i].get()))
            return true;
    return false;
}

// Parts are painted in the order they were added, so later ones lie on top. A series that needs
// another stacking overrides this, as Aroon and ADX do.
void CompositeIndicatorSeries::paint(const ChartPaintArgs& args) {
    for (const auto& part : m_parts)
        part->paint(args);
}

// Every part gets the same window, so their visible ranges match when `recalculateMinMax` combines
// them.
void CompositeIndicatorSeries::onUpdate(Epoch leftEpoch, Epoch rightEpoch) {
    for (const auto& part : m_parts)
        part->update(leftEpoch, rightEpoch);
}

std::array<double, 2> CompositeIndicatorSeries::recalculateMinMax() {
    const ChartDataList list = partList();
    return {getMinValue(list), getMaxValue(list)};
}

std::optional<Epoch> CompositeIndicatorSeries::getMinEpoch() const {
    return chart::getMinEpoch(partList());
}

std::optional<Epoch> CompositeIndicatorSeries::getMaxEpoch() const {
    return chart::getMaxEpoch(partList());
}

// ---- Aroon

AroonIndicatorConfig::AroonIndicatorConfig()
    : upLineStyle(oscillatorLineStyle(0xFF4CAF50, 1.0)), downLineStyle(oscillatorLineStyle(0xFFF44336, 1.0)) {
    // With the initialisers above, an Aroon without settings has a green up line and a red down
    // line, outside the main chart.
    title = QStringLiteral("Aroon");
    isOverlay = false;
}

ChartResult<AroonIndicatorConfig> AroonIndicatorConfig::fromJson(const QJsonObject& json) {
    AroonIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "period", config.period),
                             readLineStyle(json, "upLineStyle", config.upLineStyle),
                             readLineStyle(json, "downLineStyle", config.downLineStyle)}))
        return *e;
    return config;
}

QJsonObject AroonIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("upLineStyle"), upLineStyle.toJson());
    json.insert(QStringLiteral("downLineStyle"), downLineStyle.toJson());
    writeIndicatorName(json, "Aroon");
    return json;
}

ChartResult<std::shared_ptr<Series>> AroonIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto options = oscillator_io::periodOptions<AroonOptions>(period, false, 4);
    return std::shared_ptr<Series>(std::make_shared<AroonSeries>(input, *this, std::move(options)));
}

// The two lines differ in price field, direction flag and style, so a loop makes both. Each
// creator builds its own indicator over the highs or the lows, while the close serves as the input
// of both parts.
AroonSeries::AroonSeries(IndicatorInput input, const AroonIndicatorConfig& config,
                         std::shared_ptr<const AroonOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("Aroon") + options->toString(), nullptr) {
    const ta::IndicatorEntries entries = input.entries;
    const std::int64_t period = options->period;
    std::shared_ptr<ta::Indicator> close = std::make_shared<ta::PriceFieldIndicator>(entries, ta::PriceField::close);
    auto plain = [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        return std::make_unique<LinePainter>(series);
    };
    // Up comes first, which puts the up line at index 0 and the down line at index 1; `paint`
    // relies on these positions.
    for (const bool up : {true, false}) {
        // A reference is enough here, because the part gets a copy of the style and `config`
        // outlives the loop.
        const LineStyle& style = up ? config.upLineStyle : config.downLineStyle;
        m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
            [entries, period, up] {
                return ta::makeAroon(
                    std::make_shared<ta::PriceFieldIndicator>(entries, up ? ta::PriceField::high : ta::PriceField::low),
                    period, up);
            },
            close, input, plain, std::make_shared<LineStyle>(style), options, 0,
            getLastIndicatorStyle(style.color, config.showLastIndicator)));
    }
}

// Reverses the order of the parts: the down line is painted first, so the up line stays visible
// where they cross.
void AroonSeries::paint(const ChartPaintArgs& args) {
    m_parts[1]->paint(args);
    m_parts[0]->paint(args);
}

// ---- ADX

bool directionalBarIsPositive(double, double current) {
    // The sign of the current value decides alone; the first argument is ignored. Because the sign
    // bit is tested, 0.0 counts as positive and -0.0 as negative, while NaN is positive whatever
    // its sign bit.
    return std::isnan(current) || !std::signbit(current);
}

bool ADXOptions::equals(const IndicatorOptions& other) const {
    const auto* same = castLike<ADXOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->period == period && same->smoothingPeriod == smoothingPeriod;
}

ADXIndicatorConfig::ADXIndicatorConfig()
    : lineStyle(oscillatorLineStyle(0xFFFFFFFF, 1.0)), positiveLineStyle(oscillatorLineStyle(0xFF4CAF50, 1.0)),
      negativeLineStyle(oscillatorLineStyle(0xFFF44336, 1.0)) {
    title = QStringLiteral("adx");
    isOverlay = false;
}

// Reads in three stages, numbers, switches and styles, and returns at the first stage that fails.
// A bad period is therefore reported before a bad style.
ChartResult<ADXIndicatorConfig> ADXIndicatorConfig::fromJson(const QJsonObject& json) {
    ADXIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config), readInteger(json, "period", config.period),
                             readInteger(json, "smoothingPeriod", config.smoothingPeriod)}))
        return *e;
    // The pointers lead into `config`, so one loop fills four members. The first pair spells out
    // its type because the element type is deduced from it; the bare braces after it couldn't
    // supply one.
    for (const auto& [key, flag] : {std::pair<const char*, bool*>{"showChannelFill", &config.showChannelFill},
                                    {"showHistogram", &config.showHistogram},
                                    {"showShading", &config.showShading},
                                    {"showSeries", &config.showSeries}})
        if (auto e = readBool(json, key, *flag))
            return *e;
    if (auto e = firstError({readLineStyle(json, "lineStyle", config.lineStyle),
                             readLineStyle(json, "positiveLineStyle", config.positiveLineStyle),
                             readLineStyle(json, "negativeLineStyle", config.negativeLineStyle),
                             readBarStyle(json, "barStyle", config.barStyle)}))
        return *e;
    return config;
}

// `ADXSeries::shouldRepaint` compares this form and nothing else. A setting that affects painting
// but isn't written here would change without causing a repaint.
QJsonObject ADXIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("smoothingPeriod"), static_cast<qint64>(smoothingPeriod));
    json.insert(QStringLiteral("showChannelFill"), showChannelFill);
    json.insert(QStringLiteral("showHistogram"), showHistogram);
    json.insert(QStringLiteral("showShading"), showShading);
    json.insert(QStringLiteral("showSeries"), showSeries);
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("positiveLineStyle"), positiveLineStyle.toJson());
    json.insert(QStringLiteral("negativeLineStyle"), negativeLineStyle.toJson());
    json.insert(QStringLiteral("barStyle"), barStyle.toJson());
    writeIndicatorName(json, "adx");
    return json;
}

QString ADXIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2").arg(period).arg(smoothingPeriod);
}

ChartResult<std::shared_ptr<Series>> ADXIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto options = std::make_shared<ADXOptions>(period, smoothingPeriod);
    return std::shared_ptr<Series>(std::make_shared<ADXSeries>(input, *this, std::move(options)));
}

// Makes the three lines and the histogram from one directional chain. The configuration is copied
// into shared ownership so that successors can hold the same object. `m_sharedConfig` has to be
// declared before `m_config`, which is initialised from it.
ADXSeries::ADXSeries(IndicatorInput input, const ADXIndicatorConfig& config, std::shared_ptr<const ADXOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("ADXADXOptions"), nullptr),
      m_sharedConfig(std::make_shared<const ADXIndicatorConfig>(config)), m_config(*m_sharedConfig) {
    const ta::IndicatorEntries entries = input.entries;
    const std::int64_t period = options->period;
    const std::int64_t smoothing = options->smoothingPeriod;
    // The positive and negative indicators feed the histogram and the ADX line as well as their
    // own lines, so the four results rest on the same computed values.
    const ta::DirectionalChain directional = ta::makeDirectionalChain(entries, period);
    const auto& negative = directional.negative;
    const auto& positive = directional.positive;
    auto histogram = ta::makeDirectionalHistogram(positive, negative);
    auto adx = ta::makeAverageDirectionalIndex(positive, negative, smoothing);
    auto plain = [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        return std::make_unique<LinePainter>(series);
    };
    // Capturing by reference is fine for this helper, which is called only inside the constructor.
    // The closure it passes on captures `indicator` by value, because the part keeps it.
    auto line = [&](std::shared_ptr<ta::CachedIndicator> indicator, const LineStyle& style,
                    SingleIndicatorSeries::PainterCreator painter) {
        // Each build computes from its own chain; the previous series' values arrive through didUpdate.
        return std::make_shared<SingleIndicatorSeries>([indicator] { return indicator; }, indicator, input,
                                                       std::move(painter), std::make_shared<LineStyle>(style), options,
                                                       0, getLastIndicatorStyle(style.color, config.showLastIndicator));
    };
    // Only the ADX line gets the level at zero; the two directional lines use the plain painter.
    auto adxSeries = line(adx, config.lineStyle, [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        OscillatorLinePainter::Options zero;
        zero.secondaryHorizontalLines = {0.0};
        return std::make_unique<OscillatorLinePainter>(series, std::move(zero));
    });
    auto positiveSeries = line(positive, config.positiveLineStyle, plain);
    auto negativeSeries = line(negative, config.negativeLineStyle, plain);
    // Built even when it is hidden, so that `didUpdate` and the successor constructor can count on
    // `m_histogram` being there.
    m_histogram = std::make_shared<SingleIndicatorSeries>(
        [histogram] { return histogram; }, histogram, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<BarPainter>(series, directionalBarIsPositive);
        },
        std::make_shared<BarStyle>(config.barStyle), options, 0, nullptr);
    // Fixed positions: 0 is the ADX line, 1 the positive and 2 the negative one. `paint`,
    // `createPainter`, `didUpdate` and the successor constructor index by them, so a new part has
    // to go behind these three.
    m_parts = {adxSeries, positiveSeries, negativeSeries};
    // When shown, the same object is both part 3 and `m_histogram`. When hidden, the composite's
    // loops over the parts pass it by.
    if (config.showHistogram)
        m_parts.push_back(m_histogram);
}

// Requires a predecessor that passed `canHandOn`. The configuration is shared and not copied, and
// a JSON form the predecessor has already written is carried along, so it needn't be written
// again.
ADXSeries::ADXSeries(ADXSeries& predecessor, const IndicatorInput& input)
    : CompositeIndicatorSeries(predecessor.givenId(), predecessor.sharedStyle()),
      m_sharedConfig(predecessor.m_sharedConfig), m_config(*m_sharedConfig), m_configJson(predecessor.m_configJson) {
    // The histogram is a part only when shown; it is handed on either way.
    const bool histogramIsPart = predecessor.m_parts.size() > 3;
    const std::uint64_t walk = ta::Indicator::newRebindWalk();
    m_parts.reserve(predecessor.m_parts.size());
    // Exactly the three lines; a histogram at index 3 is left to the code below, since handing it
    // on here as well would make two series of one.
    for (std::size_t i = 0; i < 3; ++i)
        m_parts.push_back(std::make_shared<SingleIndicatorSeries>(*predecessor.m_parts[i], input, walk));
    m_histogram = std::make_shared<SingleIndicatorSeries>(*predecessor.m_histogram, input, walk);
    // Adds the very object held in `m_histogram`, so what the composite updates as a part is also
    // what `paint` draws.
    if (histogramIsPart)
        m_parts.push_back(m_histogram);
}

// The count guards the fixed indices that the successor constructor reads. The histogram is asked
// separately because the base class sees it only when it is shown.
bool ADXSeries::canHandOn(const IndicatorInput& input) const {
    return m_parts.size() >= 3 && CompositeIndicatorSeries::canHandOn(input) && m_histogram->canHandOn(input);
}

// As with MACD, the fields of this configuration matter only when the chain can't be taken over
// and the series is built anew.
ChartResult<std::shared_ptr<Series>> ADXIndicatorConfig::getSuccessorSeries(const IndicatorInput& input,
                                                                            Series& predecessor) const {
    return successorOf<ADXSeries>(*this, input, predecessor);
}

// Replaces the composite's version because that one walks `m_parts` and would miss a hidden
// histogram. Here the histogram is updated against its predecessor either way, and its values are
// kept going while it isn't shown.
bool ADXSeries::didUpdate(const ChartData* oldData) {
    const auto* old = castLike<ADXSeries>(oldData, static_cast<const ChartData&>(*this));
    if (old) {
        ContinuationPairs pairs;
        // Three lines and the histogram make four pairs, well within the eight a gatherer holds.
        for (std::size_t i = 0; i < 3; ++i)
            pairs.add(m_parts[i].get(), old->m_parts[i].get());
        pairs.add(m_histogram.get(), old->m_histogram.get());
        pairs.share();
    }
    bool changed = false;
    // The part is called before `changed` is looked at, so none is skipped once a change has been
    // found. The histogram below follows the same rule.
    for (std::size_t i = 0; i < 3; ++i)
        changed = m_parts[i]->didUpdate(old ? old->m_parts[i].get() : nullptr) || changed;
    changed = m_histogram->didUpdate(old ? old->m_histogram.get() : nullptr) || changed;
    return changed;
}

bool ADXSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const ADXSeries*>(oldData);
    if (!old)
        return true;
    // The configurations decide alone, with no question to the parts. A successor shares its
    // predecessor's configuration, so the two forms are equal and the answer is false.
    return m_configJson.of(m_config) != old->m_configJson.of(old->m_config);
}

// The switches work independently: with `showSeries` off, the histogram and the shading can still
// appear. The ADX line is painted after the two directional lines so that it lies over them.
void ADXSeries::paint(const ChartPaintArgs& args) {
    if (m_config.showSeries) {
        m_parts[1]->paint(args);
        m_parts[2]->paint(args);
        m_parts[0]->paint(args);
    }
    if (m_config.showHistogram)
        m_histogram->paint(args);
    if (m_config.showShading)
        Series::paint(args);
}

// The shading is the one thing this series paints itself, so without it there is no painter. The
// painter gets plain pointers to parts 1 and 2, which this series owns.
std::unique_ptr<SeriesPainter> ADXSeries::createPainter() {
    if (!m_config.showShading)
        return nullptr;
    // Copies, so that setting the opacity to one fifth affects the fill and leaves the lines' own
    // colours as they are.
    QColor first = m_config.positiveLineStyle.color;
    QColor second = m_config.negativeLineStyle.color;
    first.setAlphaF(0.2f);
    second.setAlphaF(0.2f);
    return std::make_unique<ChannelFillPainter>(m_parts[1].get(), m_parts[2].get(), first, second);
}

// ---- DPO

DPOIndicatorConfig::DPOIndicatorConfig() {
    // These assignments replace the values the members start with, so an absent "period" key means
    // 14 for this kind.
    period = 14;
    title = QStringLiteral("dpo");
    isOverlay = false;
}

ChartResult<DPOIndicatorConfig> DPOIndicatorConfig::fromJson(const QJsonObject& json) {
    DPOIndicatorConfig config;
    if (auto e = firstError({readIndicatorBase(json, config),
                             readAverageKeys(json, config.period, config.movingAverageType, config.fieldType),
                             readLineStyle(json, "lineStyle", config.lineStyle),
                             readBool(json, "isCentered", config.isCentered)}))
        return *e;
    return config;
}

QJsonObject DPOIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    writeAverageKeys(json, period, movingAverageType, fieldType);
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("isCentered"), isCentered);
    writeIndicatorName(json, "dpo");
    return json;
}

// Style and centring travel inside the options, since the series constructor gets no
// configuration. Only the switch for the last value is passed separately.
ChartResult<std::shared_ptr<Series>> DPOIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    auto options = std::make_shared<DPOOptions>(period, movingAverageType, lineStyle, isCentered);
    options->showLastIndicator = showLastIndicator;
    options->pipSize = pipSize;
    return std::shared_ptr<Series>(
        std::make_shared<DPOSeries>(field.value(), input, std::move(options), showLastIndicator));
}

// Makes a single part, yet as a composite, which supplies the forwarding of updates, painting and
// range.
DPOSeries::DPOSeries(std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input,
                     std::shared_ptr<const DPOOptions> options, bool showLastIndicator)
    : CompositeIndicatorSeries(options->toString(), nullptr) {
    // A centred line gets a negative offset: if the shift for the period is 8, the offset is -8.
    // Otherwise it is 0.
    const std::int64_t offset = options->isCentered ? -ta::detrendedShift(options->period) : 0;
    // The closure holds its own share of the options, so they live as long as the closure may need
    // them.
    std::shared_ptr<const DPOOptions> dpo = options;
    m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
        [inputIndicator, dpo] {
            // The options are passed as `MAOptions`, which supplies period and type. The average
            // runs over the same price field that the oscillator then compares it with.
            auto average = MASeries::getMAIndicator(inputIndicator, *dpo);
            return ta::makeDetrendedPriceOscillator(inputIndicator, average, dpo->period, dpo->isCentered);
        },
        inputIndicator, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            OscillatorLinePainter::Options zero;
            zero.secondaryHorizontalLines = {0.0};
            return std::make_unique<OscillatorLinePainter>(series, std::move(zero));
        },
        std::make_shared<LineStyle>(options->lineStyle), options, offset,
        getLastIndicatorStyle(options->lineStyle.color, showLastIndicator)));
}

// ---- SMI

bool SMIOptions::equals(const IndicatorOptions& other) const {
    // The signal options are compared through their own `equals`, so a new signal period or
    // average type makes the whole set differ although the three SMI periods are unchanged.
    const auto* same = castLike<SMIOptions>(&other, static_cast<const IndicatorOptions&>(*this));
    return same && same->period == period && same->smoothingPeriod == smoothingPeriod &&
           same->doubleSmoothingPeriod == doubleSmoothingPeriod && same->signalOptions.equals(signalOptions);
}

// The levels start at 40 and -40; the thickness is then set on both styles, replacing whatever
// `withLevels` gave them.
SMIIndicatorConfig::SMIIndicatorConfig() : smiOscillatorLimits(OscillatorLinesConfig::withLevels(40.0, -40.0)) {
    smiOscillatorLimits.overboughtStyle.thickness = 1.0;
    smiOscillatorLimits.oversoldStyle.thickness = 1.0;
    title = QStringLiteral("SMI");
    isOverlay = false;
}

// Reads step by step and returns at the first failing step, so the later keys aren't looked at
// after an error.
ChartResult<SMIIndicatorConfig> SMIIndicatorConfig::fromJson(const QJsonObject& json) {
    SMIIndicatorConfig config;
    if (auto e = readIndicatorBase(json, config))
        return *e;
    for (const auto& [key, value] : {std::pair<const char*, std::int64_t*>{"period", &config.period},
                                     {"smoothingPeriod", &config.smoothingPeriod},
                                     {"doubleSmoothingPeriod", &config.doubleSmoothingPeriod},
                                     {"signalPeriod", &config.signalPeriod}})
        if (auto e = readInteger(json, key, *value))
            return *e;
    // The key here is "maType", not the "movingAverageType" of `readAverageKeys`, so the average
    // is read by hand. The int starts from the current type, which an absent key therefore keeps.
    int type = static_cast<int>(config.maType);
    if (auto e = readEnum(json, "maType", movingAverageTypeNames(), type))
        return *e;
    config.maType = static_cast<MovingAverageType>(type);
    if (auto e = firstError({oscillator_io::readLines(json, "smiOscillatorLimits", config.smiOscillatorLimits),
                             readBool(json, "showZones", config.showZones),
                             readLineStyle(json, "lineStyle", config.lineStyle),
                             readLineStyle(json, "signalLineStyle", config.signalLineStyle)}))
        return *e;
    return config;
}

QJsonObject SMIIndicatorConfig::toJson() const {
    QJsonObject json;
    writeIndicatorBase(json, *this);
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("smoothingPeriod"), static_cast<qint64>(smoothingPeriod));
    json.insert(QStringLiteral("doubleSmoothingPeriod"), static_cast<qint64>(doubleSmoothingPeriod));
    json.insert(QStringLiteral("signalPeriod"), static_cast<qint64>(signalPeriod));
    json.insert(QStringLiteral("maType"), movingAverageTypeNames().value(static_cast<int>(maType)));
    json.insert(QStringLiteral("smiOscillatorLimits"), smiOscillatorLimits.toJson());
    json.insert(QStringLiteral("showZones"), showZones);
    // An unset style writes no key, which keeps "not set" distinct from a style that happens to
    // look like the default.
    if (lineStyle)
        json.insert(QStringLiteral("lineStyle"), lineStyle->toJson());
    if (signalLineStyle)
        json.insert(QStringLiteral("signalLineStyle"), signalLineStyle->toJson());
    writeIndicatorName(json, "SMI");
    return json;
}

QString SMIIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2, %3, %4")
        .arg(period)
        .arg(smoothingPeriod)
        .arg(doubleSmoothingPeriod)
        .arg(signalPeriod);
}

ChartResult<std::shared_ptr<Series>> SMIIndicatorConfig::getSeries(const IndicatorInput& input) const {
    // The signal average has options of its own, nested in the SMI options, because its period and
    // type are separate from the three periods of the index.
    MAOptions signal(signalPeriod, maType);
    signal.showLastIndicator = false;
    signal.pipSize = 4;
    auto options = std::make_shared<SMIOptions>(period, smoothingPeriod, doubleSmoothingPeriod, signal);
    options->showLastIndicator = showLastIndicator;
    options->pipSize = pipSize;
    return std::shared_ptr<Series>(std::make_shared<SMISeries>(input, *this, std::move(options)));
}

// The momentum index is made once and used twice: the first part shows it and the second averages
// it, so both lines follow the same values.
SMISeries::SMISeries(IndicatorInput input, const SMIIndicatorConfig& config, std::shared_ptr<const SMIOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("SMI"), nullptr) {
    const ta::IndicatorEntries entries = input.entries;
    auto index = ta::makeStochasticMomentumIndex(entries, options->period, options->smoothingPeriod,
                                                 options->doubleSmoothingPeriod);
    std::shared_ptr<ta::Indicator> close = std::make_shared<ta::PriceFieldIndicator>(entries, ta::PriceField::close);
    OscillatorLinePainter::Options levels =
        oscillator_io::levelsOptions(config.smiOscillatorLimits, oscillatorLineStyle(0xFF85ACB0, 1.0));
    // An unset line style is passed on as null, and there is then no colour for a last-value
    // style, so that is null too.
    m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
        [index] { return index; }, close, input,
        [levels](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<OscillatorLinePainter>(series, levels);
        },
        config.lineStyle ? std::make_shared<LineStyle>(*config.lineStyle) : nullptr, options, 0,
        config.lineStyle ? getLastIndicatorStyle(config.lineStyle->color, config.showLastIndicator) : nullptr));
    // Copied so that the closure below can hold it by value, independent of the options object.
    const MAOptions signal = options->signalOptions;
    // Unlike the main line, the signal line falls back to opaque red when no style is set. The
    // last-value style still depends on a style having been configured and doesn't use the
    // fallback colour.
    const LineStyle signalStyle = config.signalLineStyle.value_or(oscillatorLineStyle(0xFFF44336, 1.0));
    // The input is the index and not the close, since the signal is an average of the index
    // itself.
    m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
        [index, signal] { return MASeries::getMAIndicator(index, signal); }, index, input,
        [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
            return std::make_unique<LinePainter>(series);
        },
        std::make_shared<LineStyle>(signalStyle), options, 0,
        config.signalLineStyle ? getLastIndicatorStyle(signalStyle.color, config.showLastIndicator) : nullptr));
}

} // namespace brakenvale::chart
