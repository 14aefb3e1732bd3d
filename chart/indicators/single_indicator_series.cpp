/*
 * Turns an indicator's values into the ticks of a chart series and passes that work on to a
 * successor series. A series begins either with no results or with a predecessor's chain rebound
 * to the new input. From there, initialize computes from index 0, while fillEntriesFromInput, for
 * an old series that isOldDataAvailable accepts, recomputes from the first index that can differ;
 * both finish in resultTicks. An answer from shareInputContinuation has to be set before the reuse
 * test that needs it, because either update clears it. The offset is added when an epoch is looked
 * up, not stored in the ticks.
 */
#include "chart/indicators/single_indicator_series.h"

#include "chart/helpers/paint_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace brakenvale::chart {

namespace {

Epoch indicatorSaturatingMul(std::int64_t steps, Epoch granularity) {
    if (steps == 0 || granularity == 0)
        return 0;
    constexpr Epoch maxEpoch = std::numeric_limits<Epoch>::max();
    constexpr Epoch minEpoch = std::numeric_limits<Epoch>::min();
    Epoch product = 0;
    // On overflow the direction comes from the factors' signs: a large negative step count times a
    // positive granularity gives minEpoch.
    if (__builtin_mul_overflow(steps, granularity, &product))
        return (steps > 0) == (granularity > 0) ? maxEpoch : minEpoch;
    return product;
}

double indicatorQuoteOf(const Tick& tick) {
    return tick.quote;
}

} // namespace

std::shared_ptr<const HorizontalBarrierStyle> getLastIndicatorStyle(const QColor& color, bool showLastIndicator) {
    if (!showLastIndicator)
        return nullptr;
    auto style = std::make_shared<HorizontalBarrierStyle>();
    style->color = color;
    style->labelBackgroundColor = color;
    style->auxiliaryColor = color;
    ChartTextStyle text;
    text.color = calculateTextColor(color);
    text.fontSize = 10;
    text.fontWeight = 400;
    text.height = 1.3;
    text.fontFeatures = {QStringLiteral("tnum")};
    style->textStyle = text;
    style->isDashed = true;
    style->backgroundColor = QColor::fromRgba(0xFF0E0E0E);
    style->labelShape = LabelShape::rectangle;
    style->labelHeight = 24;
    style->labelPadding = 4;
    style->auxiliaryFlag = false;
    style->arrowSize = 5;
    style->hasArrow = true;
    style->hasLine = false;
    style->lineColor = Qt::black;
    return style;
}

// The first entry is read from m_input, since the parameter has been moved from by then; m_input
// must stay declared before m_firstInputEntry. m_result stays null until the first update.
AbstractSingleIndicatorSeries::AbstractSingleIndicatorSeries(
    std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input, QString id,
    std::shared_ptr<const DataSeriesStyle> style, std::shared_ptr<const IndicatorOptions> options, std::int64_t offset,
    std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle)
    : DataSeries<Tick>(TickList(), std::move(id), std::move(style), std::move(lastTickIndicatorStyle)),
      m_inputIndicator(std::move(inputIndicator)), m_input(std::move(input)), m_options(std::move(options)),
      m_offset(offset), m_firstInputEntry(firstEntryOf(m_input)) {}

// m_handedOnBy marks a chain not yet brought up to date: both update paths test it to choose
// between reusing the chain and making one, then clear it.
AbstractSingleIndicatorSeries::AbstractSingleIndicatorSeries(AbstractSingleIndicatorSeries& predecessor,
                                                             IndicatorInput input, std::uint64_t walk)
    : DataSeries<Tick>(TickList(), predecessor.givenId(), predecessor.sharedStyle(),
                       predecessor.lastTickIndicatorStyle()),
      m_inputIndicator(predecessor.m_inputIndicator), m_input(std::move(input)), m_options(predecessor.m_options),
      m_offset(predecessor.m_offset), m_result(std::move(predecessor.m_result)),
      m_firstInputEntry(firstEntryOf(m_input)), m_handedOnBy(&predecessor) {
    predecessor.m_result = nullptr;
    if (m_result)
        m_result->rebind(m_input.entries, walk);
    if (m_inputIndicator)
        m_inputIndicator->rebind(m_input.entries, walk);
}

bool AbstractSingleIndicatorSeries::canHandOn(const IndicatorInput& input) const {
    return m_result && m_input.entries.index() == input.entries.index();
}

AbstractSingleIndicatorSeries::FirstEntry AbstractSingleIndicatorSeries::firstEntryOf(const IndicatorInput& input) {
    if (input.size() == 0)
        return std::monostate{};
    return std::visit([](const auto& list) { return FirstEntry(list[0]); }, input.entries);
}

bool AbstractSingleIndicatorSeries::sameFirstEntry(const FirstEntry& a, const FirstEntry& b) {
    // Equal indices make the std::get calls below valid. Two empty inputs count as different, so
    // an empty series is not reused.
    if (a.index() != b.index() || std::holds_alternative<std::monostate>(a))
        return false;
    if (const auto* tick = std::get_if<Tick>(&a))
        return tick->isSame(std::get<Tick>(b));
    return std::get<Candle>(a) == std::get<Candle>(b);
}

// With a previous list, values before `from` are not looked at, so `from` must not lie after the
// first one that changed.
TickList AbstractSingleIndicatorSeries::resultTicks(std::size_t from, const TickList* previous) const {
    const std::size_t count = m_input.size();
    // Sizes must match as well: if 100 entries shrink to 99 and `from` is 99, no tick is built to
    // clear the flag, and the old list would come back one entry too long.
    bool allKept = previous && count == previous->size();
    auto tickAt = [&](std::size_t i) {
        const double value = m_result->value(static_cast<std::int64_t>(i));
        // An unchanged value keeps its tick (and so its identity): nothing slides or repaints for it.
        // A recomputed window sum may differ from the slid one in its last bits; that is no change.
        if (previous && i < previous->size()) {
            const Tick& before = (*previous)[i];
            // NaN differs from itself under ==, so two undefined values need their own test. The
            // tolerance grows with values above 1: 5e-8 for 50000, but 1e-12 for 0.5. NaN against
            // a number fails all three tests and counts as a change.
            const bool same = before.quote == value || (std::isnan(before.quote) && std::isnan(value)) ||
                              std::abs(before.quote - value) <= 1e-12 * std::max(1.0, std::abs(value));
            if (same && before.epoch == ta::entryEpoch(m_input.entries, i))
                return before;
        }
        allKept = false;
        return m_input.createResult(i, value);
    };
    // Must run after the tail has been gathered, since tickAt clears allKept as it goes, and needs
    // a previous list.
    auto made = [&](std::span<const Tick> tail) {
        // Every value as it was: the previous list is handed on as it is.
        if (allKept)
            return *previous;
        return previous->withTailFrom(from, tail);
    };
    // A live tick's tail (a value or two) is gathered on the stack.
    constexpr std::size_t kShortTail = 8;
    // The test count > from comes first because the subtraction is unsigned and would wrap. With
    // 101 entries and `from` 99, two ticks are built without a vector.
    if (previous && count > from && count - from <= kShortTail) {
        std::array<Tick, kShortTail> tail;
        for (std::size_t i = from; i < count; ++i)
            tail[i - from] = tickAt(i);
        return made(std::span<const Tick>(tail.data(), count - from));
    }
    std::vector<Tick> tail;
    tail.reserve(count > from ? count - from : 0);
    for (std::size_t i = from; i < count; ++i)
        tail.push_back(tickAt(i));
    if (!previous)
        return TickList(tail);
    return made(tail);
}

void AbstractSingleIndicatorSeries::initialize() {
    if (m_handedOnBy && m_result) {
        // Not updated from its predecessor after all (another history): the chain it holds is
        // computed again from the start.
        m_result->invalidateFrom(0);
    } else {
        m_result = initializeIndicator();
    }
    m_handedOnBy = nullptr;
    m_continuationOf = nullptr;
    m_result->calculateAll();
    setEntries(resultTicks(0, nullptr));
}

bool AbstractSingleIndicatorSeries::continuesInputOf(const AbstractSingleIndicatorSeries& old) const {
    if (m_continuationOf == &old)
        return m_continues;
    return std::visit(
        [&](const auto& newList) {
            using List = std::decay_t<decltype(newList)>;
            const auto* oldList = std::get_if<List>(&old.m_input.entries);
            if (!oldList)
                return false;
            const std::size_t common = std::min(newList.size(), oldList->size());
            // The last common entry is left out because a live tick may change it in place: 100
            // old and 101 new entries compare the first 99, and fillEntriesFromInput checks index
            // 99 itself. With no common entry, common - 1 would wrap.
            return common > 0 && newList.samePrefixAs(*oldList, common - 1);
        },
        m_input.entries);
}

namespace {

// Asks about storage, not contents: equal lists kept apart give false, and the line then compares
// for itself.
bool sameEntryStorage(const ta::IndicatorEntries& a, const ta::IndicatorEntries& b) {
    return std::visit(
        [&](const auto& list) {
            using List = std::decay_t<decltype(list)>;
            const auto* other = std::get_if<List>(&b);
            return other && list.sharesStorageWith(*other);
        },
        a);
}

} // namespace

void AbstractSingleIndicatorSeries::shareInputContinuation(
    std::span<AbstractSingleIndicatorSeries* const> lines,
    std::span<const AbstractSingleIndicatorSeries* const> predecessors) {
    if (lines.size() < 2 || predecessors.size() < lines.size() || !lines[0] || !predecessors[0])
        return;
    const AbstractSingleIndicatorSeries& first = *lines[0];
    const AbstractSingleIndicatorSeries& firstOld = *predecessors[0];
    // Three lines over one list compare its entries once here instead of three times.
    const bool continues = first.continuesInputOf(firstOld);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        AbstractSingleIndicatorSeries* line = lines[i];
        const AbstractSingleIndicatorSeries* old = predecessors[i];
        if (!line || !old || !sameEntryStorage(line->m_input.entries, first.m_input.entries) ||
            !sameEntryStorage(old->m_input.entries, firstOld.m_input.entries))
            continue;
        line->m_continuationOf = old;
        line->m_continues = continues;
    }
}

bool AbstractSingleIndicatorSeries::isOldDataAvailable(const DataSeries<Tick>& oldSeries) const {
    if (!DataSeries<Tick>::isOldDataAvailable(oldSeries))
        return false;
    const auto* old = castLike<AbstractSingleIndicatorSeries>(&oldSeries, static_cast<const DataSeries<Tick>&>(*this));
    // The predecessor's chain is here already, and its options are this series' own.
    if (old && m_handedOnBy == old && m_result)
        return old->m_input.size() != 0 && sameFirstEntry(m_firstInputEntry, old->m_firstInputEntry) &&
               continuesInputOf(*old);
    if (!old || !old->m_result || !m_inputIndicator || !old->m_inputIndicator)
        return false;
    if (!m_inputIndicator->sameComputation(*old->m_inputIndicator))
        return false;
    // The first entry is compared on its own because continuesInputOf leaves out the last common
    // one: with a single common entry it compares nothing, and two unrelated inputs would pass.
    if (old->m_input.size() == 0 || !sameFirstEntry(m_firstInputEntry, old->m_firstInputEntry) ||
        !continuesInputOf(*old))
        return false;
    if (!m_options || !old->m_options)
        return !m_options && !old->m_options;
    return m_options->equals(*old->m_options);
}

// Expects an old series that isOldDataAvailable accepted: the cast is unchecked, and both inputs
// must have entries, or the last common index would be -1.
void AbstractSingleIndicatorSeries::fillEntriesFromInput(const DataSeries<Tick>& oldSeries) {
    const auto& old = static_cast<const AbstractSingleIndicatorSeries&>(oldSeries);
    if (m_handedOnBy != &old || !m_result) {
        m_result = initializeIndicator();
        m_result->copyFrom(*old.m_result);
    }
    m_handedOnBy = nullptr;
    m_continuationOf = nullptr;
    const auto m = static_cast<std::int64_t>(old.m_input.size());
    const auto n = static_cast<std::int64_t>(m_input.size());
    // A value that looks ahead (a fractal) can change with the entries after it: those before the
    // first new or changed entry are computed again too.
    const std::int64_t ahead = m_result->lookahead();
    std::int64_t from = n;
    // The last entry both inputs have (every one before it is the same, as the reuse test asked).
    const bool lastCommonSame = std::visit(
        [&](const auto& newList) {
            using List = std::decay_t<decltype(newList)>;
            const auto* oldList = std::get_if<List>(&old.m_input.entries);
            const std::size_t last = static_cast<std::size_t>(std::min(n, m) - 1);
            return oldList && chartSameEntry(newList[last], (*oldList)[last]);
        },
        m_input.entries);
    // With 100 old entries, 100 new ones with a changed last give 99. A list cut to 99 with its
    // last entry unchanged also gives 99, its own length, so nothing is left to compute. A list
    // grown to 101 gives 99 and redoes two values.
    if (n == m) {
        from = lastCommonSame ? std::max<std::int64_t>(0, std::min(m_result->highestComputedIndex(), n - 1)) : n - 1;
    } else if (n < m) {
        from = lastCommonSame ? n : n - 1;
    } else {
        // The entry that was last may have changed with the ones after it (a candle closing and
        // the next opening between two builds): it is computed again too.
        from = std::max<std::int64_t>(0, m - 1);
    }
    // A lookahead of 2 moves 99 back to 97; the clamp keeps a short input from going below 0.
    from = std::max<std::int64_t>(0, from - ahead);
    // Cached values have to be dropped before the loop asks for them, or it would get the old ones
    // back.
    m_result->invalidateFrom(from);
    for (std::int64_t i = from; i < n; ++i)
        m_result->value(i);
    const auto& oldEntries = old.entries();
    setEntries(resultTicks(static_cast<std::size_t>(from), oldEntries ? &*oldEntries : nullptr));
}

// Expects at least one input entry. With 100 entries and a granularity of 60, position 102 is
// three steps after the last one, at its epoch plus 180; position -2 is at the first epoch minus
// 120. Inside the list the entries' own epochs are used, so uneven spacing is kept.
Epoch AbstractSingleIndicatorSeries::epochAtPosition(std::int64_t position) const {
    const auto count = static_cast<std::int64_t>(m_input.size());
    const Epoch granularity = m_input.granularity;
    if (position >= 0 && position < count)
        return ta::entryEpoch(m_input.entries, static_cast<std::size_t>(position));
    if (position >= count)
        return saturatingAdd(ta::entryEpoch(m_input.entries, static_cast<std::size_t>(count - 1)),
                             indicatorSaturatingMul(position - count + 1, granularity));
    return saturatingAdd(ta::entryEpoch(m_input.entries, 0), indicatorSaturatingMul(position, granularity));
}

Epoch AbstractSingleIndicatorSeries::getEpochOf(const Tick& entry, std::int64_t index) const {
    if (!entries() || entries()->empty() || m_input.size() == 0)
        return saturatingAdd(entry.epoch, indicatorSaturatingMul(m_offset, m_input.granularity));
    std::int64_t position = 0;
    // Overflow needs both operands of one sign, so the offset's sign gives the direction. Half the
    // limit leaves room for the arithmetic in epochAtPosition.
    if (__builtin_add_overflow(index, m_offset, &position))
        position =
            m_offset > 0 ? std::numeric_limits<std::int64_t>::max() / 2 : std::numeric_limits<std::int64_t>::min() / 2;
    return epochAtPosition(position);
}

std::optional<Epoch> AbstractSingleIndicatorSeries::getMinEpoch() const {
    if (m_input.size() == 0)
        return std::nullopt;
    // Entry 0 lands on position m_offset: an offset of 26 starts the series at input entry 26, or
    // past the end if the input is shorter.
    return epochAtPosition(m_offset);
}

std::optional<Epoch> AbstractSingleIndicatorSeries::getMaxEpoch() const {
    if (m_input.size() == 0)
        return std::nullopt;
    std::int64_t position = 0;
    // The last index is not negative here, so the sum can overflow upwards only and one limit is
    // enough.
    if (__builtin_add_overflow(static_cast<std::int64_t>(m_input.size()) - 1, m_offset, &position))
        position = std::numeric_limits<std::int64_t>::max() / 2;
    return epochAtPosition(position);
}

MinMaxCalculator<Tick>::ValueOf AbstractSingleIndicatorSeries::minValueOf() const {
    return &indicatorQuoteOf;
}

MinMaxCalculator<Tick>::ValueOf AbstractSingleIndicatorSeries::maxValueOf() const {
    return &indicatorQuoteOf;
}

// The options pointer is copied into the base call, not moved, because its toString is read in the
// same argument list, where the order of evaluation is not fixed. The two references point into
// *m_creators, which therefore has to be initialized before them.
SingleIndicatorSeries::SingleIndicatorSeries(IndicatorCreator indicatorCreator,
                                             std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input,
                                             PainterCreator painterCreator,
                                             std::shared_ptr<const DataSeriesStyle> style,
                                             std::shared_ptr<const IndicatorOptions> options, std::int64_t offset,
                                             std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle)
    : AbstractSingleIndicatorSeries(std::move(inputIndicator), std::move(input),
                                    options ? options->toString() : QStringLiteral("null"), std::move(style), options,
                                    offset, std::move(lastTickIndicatorStyle)),
      m_creators(std::make_shared<const Creators>(Creators{std::move(indicatorCreator), std::move(painterCreator)})),
      m_indicatorCreator(m_creators->indicator), m_painterCreator(m_creators->painter) {}

// The references bind to an object this series co-owns, so they stay valid after the predecessor
// is gone.
SingleIndicatorSeries::SingleIndicatorSeries(SingleIndicatorSeries& predecessor, IndicatorInput input,
                                             std::uint64_t walk)
    : AbstractSingleIndicatorSeries(predecessor, std::move(input), walk), m_creators(predecessor.m_creators),
      m_indicatorCreator(m_creators->indicator), m_painterCreator(m_creators->painter) {}

} // namespace brakenvale::chart
