/*
 * Computes two price overlays from JSON settings, a parabolic stop and reverse and a percentage
 * zigzag. The first is incremental: computeRange walks forward, reads back the state stored for
 * the index before and stores the new one, so indices must be computed in ascending order, and
 * copyFrom hands stored states to an indicator with equal factors. The zigzag is worked out in one
 * pass when its series is constructed and becomes a line with NaN at entries that are not swings.
 * Its visible range is therefore widened to neighbouring swings before drawing.
 */
#include "chart/indicators/sar_zigzag_indicators.h"

#include "chart/series/ohlc_painters.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale::chart {

namespace {

using namespace indicator_json;

constexpr double kSarNaN = std::numeric_limits<double>::quiet_NaN();
// Added to the acceleration factor at each new extreme, whatever the smallest factor is: starting
// from 0.01 the factor runs 0.01, 0.03, 0.05 until the largest caps it.
constexpr double kSarStep = 0.02;

// A tick has only its quote, which serves as its close. The index must be below the entry count.
double closeOf(const ta::IndicatorEntries& entries, std::size_t i) {
    if (const auto* ticks = std::get_if<TickList>(&entries))
        return (*ticks)[i].quote;
    return std::get<CandleList>(entries)[i].close;
}

} // namespace

bool ParabolicSAROptions::equals(const IndicatorOptions& other) const {
    const auto* same = dynamic_cast<const ParabolicSAROptions*>(&other);
    return same && same->minAccelerationFactor == minAccelerationFactor &&
           same->maxAccelerationFactor == maxAccelerationFactor;
}

ParabolicSARConfig::ParabolicSARConfig() {
    title = QStringLiteral("ParabolicSAR");
    isOverlay = true;
    showLastIndicator = false;
    pipSize = 4;
}

ChartResult<ParabolicSARConfig> ParabolicSARConfig::fromJson(const QJsonObject& json) {
    ParabolicSARConfig config;
    if (auto e = firstError({readInt(json, "number", config.number), readText(json, "title", config.title),
                             readReal(json, "minAccelerationFactor", config.minAccelerationFactor),
                             readReal(json, "maxAccelerationFactor", config.maxAccelerationFactor),
                             readScatterStyle(json, "scatterStyle", config.scatterStyle)}))
        return *e;
    return config;
}

QJsonObject ParabolicSARConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("number"), number);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("minAccelerationFactor"), minAccelerationFactor);
    json.insert(QStringLiteral("maxAccelerationFactor"), maxAccelerationFactor);
    json.insert(QStringLiteral("scatterStyle"), scatterStyle.toJson());
    writeIndicatorName(json, "ParabolicSAR");
    return json;
}

QString ParabolicSARConfig::configSummary() const {
    // The default factors read "0.02, 0.2".
    return QStringLiteral("%1, %2").arg(minAccelerationFactor).arg(maxAccelerationFactor);
}

ChartResult<std::shared_ptr<Series>> ParabolicSARConfig::getSeries(const IndicatorInput& input) const {
    auto options = std::make_shared<ParabolicSAROptions>(minAccelerationFactor, maxAccelerationFactor);
    // Both values are fixed here, so changing the config's own showLastIndicator or pipSize has no
    // effect on the series.
    options->showLastIndicator = false;
    options->pipSize = 4;
    return std::shared_ptr<Series>(
        std::make_shared<ParabolicSARSeries>(input, std::move(options), std::make_shared<ScatterStyle>(scatterStyle)));
}

CustomParabolicSarIndicator::CustomParabolicSarIndicator(const IndicatorInput& input, double minAccelerationFactor,
                                                         double maxAccelerationFactor)
    : CachedIndicator(input.size()),
      m_high(std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::high)),
      m_low(std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::low)),
      m_close(std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close)),
      m_minFactor(minAccelerationFactor), m_maxFactor(maxAccelerationFactor) {}

// A stored state can only be continued with the factors it was computed with, so both must match
// exactly before a history is taken over.
bool CustomParabolicSarIndicator::sameShape(const Indicator& other) const {
    const auto* same = dynamic_cast<const CustomParabolicSarIndicator*>(&other);
    return same && same->m_minFactor == m_minFactor && same->m_maxFactor == m_maxFactor;
}

void CustomParabolicSarIndicator::copyFrom(const Indicator& other) {
    if (&other == this || !sameShape(other) || tookOver(other))
        return;
    // The values and the five state lists have to be taken over together: stateAt reads the SAR
    // from the cached values and the rest from the lists. The cast below relies on sameShape
    // having confirmed the type.
    CachedIndicator::copyFrom(other);
    const auto& theirs = static_cast<const CustomParabolicSarIndicator&>(other);
    for (auto [mine, source] :
         {std::pair{&m_factor, &theirs.m_factor}, std::pair{&m_uptrend, &theirs.m_uptrend},
          std::pair{&m_trendStart, &theirs.m_trendStart}, std::pair{&m_extreme, &theirs.m_extreme},
          std::pair{&m_minMaxExtreme, &theirs.m_minMaxExtreme}}) {
        *mine = *source;
        // The other indicator may cover more entries than this one; states past this one's size
        // must not remain.
        mine->truncate(size());
    }
}

// Writes the five lists and the value for one index together, so that stateAt can rebuild the same
// state later. The trend is stored as 1 or 0 and the trend start as a double, which is exact for
// any realistic index.
void CustomParabolicSarIndicator::keep(std::int64_t index, const State& state) {
    const auto i = static_cast<std::size_t>(index);
    m_factor.set(i, state.accelerationFactor);
    m_uptrend.set(i, state.isUptrend ? 1 : 0);
    m_trendStart.set(i, static_cast<double>(state.startTrendIndex));
    m_extreme.set(i, state.currentExtremePoint);
    m_minMaxExtreme.set(i, state.minMaxExtremePoint);
    store(index, state.sar);
}

CustomParabolicSarIndicator::State CustomParabolicSarIndicator::stateAt(std::int64_t index) const {
    const auto i = static_cast<std::size_t>(index);
    State state;
    state.accelerationFactor = m_factor.at(i);
    state.isUptrend = m_uptrend.at(i) != 0;
    state.startTrendIndex = static_cast<std::int64_t>(m_trendStart.at(i));
    state.currentExtremePoint = m_extreme.at(i);
    state.minMaxExtremePoint = m_minMaxExtreme.at(i);
    state.sar = cached(index);
    return state;
}

std::optional<CustomParabolicSarIndicator::State> CustomParabolicSarIndicator::stateAfter(std::int64_t index) const {
    // Index 0, and any index when there are fewer than three entries, gets only a NaN value and no
    // entry in the state lists, so there is no state to return.
    if (index < 1 || index > highestComputedIndex() || size() < 3)
        return std::nullopt;
    return stateAt(index);
}

void CustomParabolicSarIndicator::computeRange(std::int64_t from, std::int64_t to) {
    const bool enough = size() >= 3;
    for (std::int64_t i = from; i <= to; ++i) {
        if (i == 0 || !enough) {
            store(i, kSarNaN);
            continue;
        }
        State next;
        if (i == 1) {
            // Index 1 has no earlier state, so the first two entries seed it. Closes of 10 and 11
            // start an uptrend, with the SAR at the lower of the two lows and the extreme at the
            // higher of the two highs. Equal closes also count as up.
            next.isUptrend = m_close->fieldValue(1) >= m_close->fieldValue(0);
            next.sar = next.isUptrend ? std::min(m_low->fieldValue(0), m_low->fieldValue(1))
                                      : std::max(m_high->fieldValue(0), m_high->fieldValue(1));
            next.currentExtremePoint = next.isUptrend ? std::max(m_high->fieldValue(0), m_high->fieldValue(1))
                                                      : std::min(m_low->fieldValue(0), m_low->fieldValue(1));
            next.accelerationFactor = m_minFactor;
            next.startTrendIndex = 1;
            next.minMaxExtremePoint = next.currentExtremePoint;
            keep(i, next);
            continue;
        }
        // For the first index of a range this state comes from an earlier call or from copyFrom,
        // so index i - 1 must already have been computed. Copying it carries over whatever the
        // branches below leave untouched.
        const State before = stateAt(i - 1);
        next = before;
        // The SAR moves towards the extreme by the factor's share of the gap: from 100 with an
        // extreme of 110 and a factor of 0.02 it goes to 100.2. The factor used is the one before
        // this entry; a raise below takes effect at the next index.
        double sar = before.sar + before.accelerationFactor * (before.currentExtremePoint - before.sar);
        const double high = m_high->fieldValue(i);
        const double low = m_low->fieldValue(i);
        if (before.isUptrend) {
            // Never above the two lows before.
            sar = std::min({sar, m_low->fieldValue(i - 1), m_low->fieldValue(i - 2)});
            // The low is tested against the limited SAR, not the raw one. On a break the new SAR
            // jumps to the old trend's highest point and the downtrend starts from this low: with
            // a SAR of 100.2, an extreme of 110 and a low of 99, the SAR becomes 110 and the
            // extreme 99. A low equal to the SAR does not reverse.
            if (low < sar) {
                next.isUptrend = false;
                sar = before.currentExtremePoint;
                next.currentExtremePoint = low;
                next.minMaxExtremePoint = low;
                next.accelerationFactor = m_minFactor;
                next.startTrendIndex = i;
            } else if (high > before.currentExtremePoint) {
                next.currentExtremePoint = high;
                next.minMaxExtremePoint = high;
                // Only a new high raises the factor; an entry that merely equals the extreme
                // leaves it alone. With a largest factor of 0.2, a factor of 0.19 goes to 0.2, not
                // 0.21.
                next.accelerationFactor = std::min(before.accelerationFactor + kSarStep, m_maxFactor);
            }
        } else {
            // The mirror of the uptrend: the SAR is held at or above the two highs before, and a
            // high above it turns the trend up.
            sar = std::max({sar, m_high->fieldValue(i - 1), m_high->fieldValue(i - 2)});
            if (high > sar) {
                next.isUptrend = true;
                sar = before.currentExtremePoint;
                next.currentExtremePoint = high;
                next.minMaxExtremePoint = high;
                next.accelerationFactor = m_minFactor;
                next.startTrendIndex = i;
            } else if (low < before.currentExtremePoint) {
                next.currentExtremePoint = low;
                next.minMaxExtremePoint = low;
                next.accelerationFactor = std::min(before.accelerationFactor + kSarStep, m_maxFactor);
            }
        }
        next.sar = sar;
        keep(i, next);
    }
}

// The base class is initialised before m_sarOptions, so it must get a copy of options; only the
// member may take the pointer by move.
ParabolicSARSeries::ParabolicSARSeries(IndicatorInput input, std::shared_ptr<const ParabolicSAROptions> options,
                                       std::shared_ptr<const ScatterStyle> style)
    : AbstractSingleIndicatorSeries(std::make_shared<ta::PriceFieldIndicator>(input.entries, ta::PriceField::close),
                                    input, QStringLiteral("ParabolicSAR"), std::move(style), options, 0, nullptr),
      m_sarOptions(std::move(options)) {}

// The factors come from the options, so options that compare equal lead to indicators that can
// take over each other's states.
std::shared_ptr<ta::CachedIndicator> ParabolicSARSeries::initializeIndicator() {
    return std::make_shared<CustomParabolicSarIndicator>(indicatorInput(), m_sarOptions->minAccelerationFactor,
                                                         m_sarOptions->maxAccelerationFactor);
}

bool ParabolicSARSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const ParabolicSARSeries*>(oldData);
    if (!old || !m_sarOptions->equals(*old->m_sarOptions))
        return true;
    // Styles are compared by content because getSeries creates a new ScatterStyle for each series;
    // comparing pointers would report a change each time.
    const auto* mine = dynamic_cast<const ScatterStyle*>(style());
    const auto* theirs = dynamic_cast<const ScatterStyle*>(old->style());
    return !mine || !theirs || !(*mine == *theirs);
}

std::unique_ptr<SeriesPainter> ParabolicSARSeries::createPainter() {
    return std::make_unique<ScatterPainter>(this);
}

ZigZagIndicatorConfig::ZigZagIndicatorConfig() {
    title = QStringLiteral("zigzag");
    isOverlay = true;
    showLastIndicator = false;
    pipSize = 4;
    lineStyle.color = QColor::fromRgba(0xFF2196F3); // blue 500
    lineStyle.thickness = 0.9;
    lineStyle.hasArea = false;
}

ChartResult<ZigZagIndicatorConfig> ZigZagIndicatorConfig::fromJson(const QJsonObject& json) {
    ZigZagIndicatorConfig config;
    if (auto e = firstError({readInt(json, "number", config.number), readText(json, "title", config.title),
                             readReal(json, "distance", config.distance),
                             readLineStyle(json, "lineStyle", config.lineStyle)}))
        return *e;
    return config;
}

QJsonObject ZigZagIndicatorConfig::toJson() const {
    QJsonObject json;
    // showLastIndicator, pipSize and the overlay flag are not written; the constructor sets them.
    json.insert(QStringLiteral("number"), number);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("distance"), distance);
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("name"), QStringLiteral("zigzag"));
    return json;
}

QString ZigZagIndicatorConfig::configSummary() const {
    return QString::number(distance);
}

ChartResult<std::shared_ptr<Series>> ZigZagIndicatorConfig::getSeries(const IndicatorInput& input) const {
    return std::shared_ptr<Series>(
        std::make_shared<ZigZagSeries>(input, std::make_shared<LineStyle>(lineStyle), distance));
}

std::vector<double> zigzagValues(const ta::IndicatorEntries& entries, double distance) {
    const std::size_t count = ta::entryCount(entries);
    std::vector<double> out(count, kSarNaN);
    // Written as !(distance > 0) so that a NaN distance is turned away along with zero and
    // negative ones. The result still has one NaN per entry.
    if (count == 0 || !(distance > 0))
        return out;
    // Example with a distance of 10 and closes 100, 105, 111, 108, 99, 97: 111 is over 10 percent
    // above 100, so 100 becomes a swing and a leg up starts. 99 is over 10 percent below 111, so
    // 111 becomes a swing. 97 carries the leg down further and ends as the provisional swing. The
    // result is 100, NaN, 111, NaN, NaN, 97.
    const double move = distance / 100;
    enum class Leg { none, up, down } leg = Leg::none;
    std::size_t extreme = 0; // the running extreme of the leg (or the start before the first leg)
    for (std::size_t i = 1; i < count; ++i) {
        const double x = closeOf(entries, i);
        const double e = closeOf(entries, extreme);
        // An entry without a close is passed over: it neither extends the leg nor ends it.
        if (std::isnan(x))
            continue;
        switch (leg) {
        case Leg::none:
            // Until the first leg starts, extreme stays 0, so moves are measured from the first
            // entry and not from the highest or lowest close since.
            if (x >= e * (1 + move) || x <= e * (1 - move)) {
                out[extreme] = e; // the first entry starts the first swing
                leg = x > e ? Leg::up : Leg::down;
                extreme = i;
            }
            break;
        case Leg::up:
            // Only a strictly higher close moves the extreme, so among equal tops the first one
            // becomes the swing.
            if (x > e) {
                extreme = i;
            } else if (x <= e * (1 - move)) {
                // A swing is written only when the opposite move confirms it. The confirming entry
                // then becomes the first extreme of the new leg.
                out[extreme] = e;
                leg = Leg::down;
                extreme = i;
            }
            break;
        case Leg::down:
            if (x < e) {
                extreme = i;
            } else if (x >= e * (1 + move)) {
                out[extreme] = e;
                leg = Leg::up;
                extreme = i;
            }
            break;
        }
    }
    // If no move was large enough, leg is still none and the list stays entirely NaN.
    if (leg != Leg::none)
        out[extreme] = closeOf(entries, extreme); // the provisional last swing
    return out;
}

namespace {

TickList zigzagTicks(const IndicatorInput& input, double distance) {
    const std::vector<double> values = zigzagValues(input.entries, distance);
    std::vector<Tick> ticks;
    ticks.reserve(values.size());
    // Valueless entries get a tick too, so positions in the line match positions in the input.
    for (std::size_t i = 0; i < values.size(); ++i)
        ticks.push_back(input.createResult(i, values[i]));
    return TickList(std::move(ticks));
}

} // namespace

ZigZagSeries::ZigZagSeries(const IndicatorInput& input, std::shared_ptr<const LineStyle> style, double distance)
    : LineSeries(zigzagTicks(input, distance), QStringLiteral("Zigzag Indicator"), std::move(style)) {}

std::pair<std::int64_t, std::int64_t> zigzagVisibleSlice(const TickList& entries, std::int64_t startIndex,
                                                         std::int64_t endIndex) {
    const auto count = static_cast<std::int64_t>(entries.size());
    // endIndex is exclusive and may equal the count. startIndex may equal it as well, which is why
    // the start is checked against count before it is read.
    if (count == 0 || startIndex < 0 || endIndex < 0 || endIndex > count || startIndex > endIndex)
        return {-1, -1};
    const auto valued = [&](std::int64_t i) { return !std::isnan(entries[static_cast<std::size_t>(i)].quote); };
    std::int64_t start = startIndex;
    // With swings at 2, 8 and 14, the view [4, 10) becomes [2, 15): entry 4 has no value, so the
    // start goes back to 2, and entry 9 has none, so the end moves past 14. An edge with no swing
    // beyond it stays where it was.
    if (start < count && !valued(start)) {
        for (std::int64_t i = start - 1; i >= 0; --i)
            if (valued(i)) {
                start = i;
                break;
            }
    }
    std::int64_t end = endIndex;
    if (end > 0 && !valued(end - 1)) {
        // The search can begin at end because end - 1 was just found valueless. The result is i +
        // 1 to keep the end exclusive while including the swing.
        for (std::int64_t i = end; i < count; ++i)
            if (valued(i)) {
                end = i + 1;
                break;
            }
    }
    return {start, end};
}

VisibleEntries<Tick> ZigZagSeries::getVisibleEntries(std::int64_t startIndex, std::int64_t endIndex) const {
    const auto& list = entries();
    if (!list)
        return VisibleEntries<Tick>::empty();
    const auto [start, end] = zigzagVisibleSlice(*list, startIndex, endIndex);
    // Valid slices start at 0 or later, so a negative start can only be the {-1, -1} of a refused
    // request.
    if (start < 0)
        return VisibleEntries<Tick>::empty();
    return VisibleEntries<Tick>(*list, start, end);
}

bool ZigZagSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const ZigZagSeries*>(oldData);
    if (!old)
        return true;
    const auto* mine = dynamic_cast<const LineStyle*>(style());
    const auto* theirs = dynamic_cast<const LineStyle*>(old->style());
    return !mine || !theirs || !(*mine == *theirs);
}

} // namespace brakenvale::chart
