/*
 * Cuts a list of ticks or candles down to the entries around the shown epoch range and tracks the
 * lowest and highest values among them. didUpdate takes the window and bounds over from the series
 * being replaced, so that an unchanged window needs no new count. onUpdate finds the window by
 * binary search and notes whether its first or last entry changed, and recalculateMinMax recounts
 * only then. Painting skips an empty window and draws the last entry's indicator on top. Entries
 * must be in ascending epoch order, which both the searches and the counting rely on.
 */
#include "chart/series/data_series.h"

#include <QPainter>

namespace brakenvale::chart {

// Keeps a count per value, so a high shared by two entries survives when one of them leaves the
// window. NaN is skipped because it equals nothing, itself included, and so cannot work as a key.
template <class T>
void MinMaxCalculator<T>::countValueIn(double value) {
    if (std::isnan(value))
        return;
    ++m_counts[value];
}

template <class T>
void MinMaxCalculator<T>::countValueOut(double value) {
    if (std::isnan(value))
        return;
    auto found = m_counts.find(value);
    if (found == m_counts.end())
        return;
    // The key goes with its last use; a leftover key with count 0 would still look like a value in
    // the window.
    if (--found->second <= 0)
        m_counts.erase(found);
}

// An entry whose lowest and highest values are equal counts twice under one key; countOut takes
// both off again, so the two methods must stay symmetrical.
template <class T>
void MinMaxCalculator<T>::countIn(const T& entry) {
    countValueIn(m_minValueOf(entry));
    countValueIn(m_maxValueOf(entry));
}

template <class T>
void MinMaxCalculator<T>::countOut(const T& entry) {
    countValueOut(m_minValueOf(entry));
    countValueOut(m_maxValueOf(entry));
}

// Updates the counts from the difference between the last window and the new one. Going from
// epochs 10 to 50 in steps of 10 to epochs 30 to 70 removes 10 and 20 and adds 70 and 60. Entries
// in the shared stretch are not counted again, so they are taken to be unchanged between calls.
template <class T>
void MinMaxCalculator<T>::calculate(const VisibleEntries<T>& newEntries) {
    if (newEntries.isEmpty()) {
        m_counts.clear();
        m_previous = newEntries;
        return;
    }
    // Windows that share just one epoch still overlap. With a gap between them nothing can be
    // reused, and the counts are rebuilt.
    const bool overlaps = m_previous && !m_previous->isEmpty() &&
                          !(m_previous->last().epoch < newEntries.first().epoch) &&
                          !(newEntries.last().epoch < m_previous->first().epoch);
    if (overlaps) {
        const VisibleEntries<T>& previous = *m_previous;
        const std::size_t newCount = newEntries.size();
        const std::size_t oldCount = previous.size();
        std::vector<const T*> toAdd;
        std::vector<const T*> toRemove;
        if (previous.first().epoch < newEntries.first().epoch) {
            for (std::size_t i = 0; i < oldCount && previous[i].epoch < newEntries.first().epoch; ++i)
                toRemove.push_back(&previous[i]);
        } else {
            for (std::size_t i = 0; i < newCount && newEntries[i].epoch < previous.first().epoch; ++i)
                toAdd.push_back(&newEntries[i]);
        }
        if (newEntries.last().epoch < previous.last().epoch) {
            // The index is tested before it is decremented, so entry 0 is visited and the unsigned
            // counter is not used after wrapping.
            for (std::size_t i = oldCount; i-- > 0 && previous[i].epoch > newEntries.last().epoch;)
                toRemove.push_back(&previous[i]);
        } else {
            for (std::size_t i = newCount; i-- > 0 && newEntries[i].epoch > previous.last().epoch;)
                toAdd.push_back(&newEntries[i]);
        }
        for (const T* entry : toAdd)
            countIn(*entry);
        for (const T* entry : toRemove)
            countOut(*entry);
    } else {
        m_counts.clear();
        for (std::size_t i = 0; i < newEntries.size(); ++i)
            countIn(newEntries[i]);
    }
    // Must come last: toRemove points at entries reached through the old m_previous.
    m_previous = newEntries;
}

// Thanks to this check onPaintData can rely on at least one visible entry.
template <class T>
void DataPainter<T>::onPaint(const ChartPaintArgs& args) {
    if (m_series->visibleEntries().isEmpty())
        return;
    onPaintData(args);
}

template <class T>
Epoch DataPainter<T>::getEpochOf(const T& entry, std::int64_t index) const {
    return m_series->getEpochOf(entry, index);
}

template <class T>
DataSeries<T>::DataSeries(EntryList<T> input, QString id, std::shared_ptr<const ChartPaintingStyle> style,
                          std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle)
    : Series(std::move(id), std::move(style)), m_input(std::move(input)),
      m_lastTickIndicatorStyle(std::move(lastTickIndicatorStyle)) {}

// Built on first use, so minValueOf and maxValueOf are asked for then and not during construction.
template <class T>
MinMaxCalculator<T>& DataSeries<T>::calculator() {
    if (!m_minMaxCalculator)
        m_minMaxCalculator.emplace(minValueOf(), maxValueOf());
    return *m_minMaxCalculator;
}

// The range is half open, with endIndex excluded. The searches return -1 when the shown range lies
// wholly after or wholly before the data, which gives an empty window here.
template <class T>
VisibleEntries<T> DataSeries<T>::getVisibleEntries(std::int64_t startIndex, std::int64_t endIndex) const {
    if (!m_entries || startIndex == -1 || endIndex == -1)
        return VisibleEntries<T>::empty();
    return VisibleEntries<T>(*m_entries, startIndex, endIndex);
}

template <class T>
Epoch DataSeries<T>::getEpochOf(const T& entry, std::int64_t) const {
    return entry.epoch;
}

template <class T>
void DataSeries<T>::initialize() {
    m_entries = m_input;
}

template <class T>
bool DataSeries<T>::isOldDataAvailable(const DataSeries<T>& oldSeries) const {
    return oldSeries.m_entries && !oldSeries.m_entries->empty();
}

template <class T>
void DataSeries<T>::fillEntriesFromInput(const DataSeries<T>&) {
    m_entries = m_input;
}

// Needs m_entries to be set. When the loop ends without a match, high is the entry just before the
// epoch and low the one just after, unless one of them is off the list. A tie goes to the earlier
// entry: for 25 in 10, 20, 30 both distances are 5, so the result is index 1.
template <class T>
std::int64_t DataSeries<T>::findClosestIndex(Epoch epoch) const {
    const EntryList<T>& list = *m_entries;
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(list.size()) - 1;
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        const Epoch at = getEpochOf(list[static_cast<std::size_t>(middle)], middle);
        if (at == epoch)
            return middle;
        if (at < epoch)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (low >= static_cast<std::int64_t>(list.size()))
        return high;
    if (high < 0)
        return low;
    const Epoch lowEpoch = getEpochOf(list[static_cast<std::size_t>(low)], low);
    const Epoch highEpoch = getEpochOf(list[static_cast<std::size_t>(high)], high);
    return (lowEpoch - epoch < epoch - highEpoch) ? low : high;
}

// Steps back to the last entry at or before the left edge, then one further, so the window begins
// outside the shown range where the data allows it. For epochs 10, 20, 30, 40 and left edge 38,
// the closest is index 3, which lies after the edge, so c becomes 2 and the result is 1. The list
// must not be empty.
template <class T>
std::int64_t DataSeries<T>::searchLowerIndex(Epoch leftEpoch) const {
    const EntryList<T>& list = *m_entries;
    const auto count = static_cast<std::int64_t>(list.size());
    if (leftEpoch < getEpochOf(list.front(), 0))
        return 0;
    if (leftEpoch > getEpochOf(list.back(), count - 1))
        return -1;
    std::int64_t c = findClosestIndex(leftEpoch);
    if (getEpochOf(list[static_cast<std::size_t>(c)], c) > leftEpoch)
        c = std::max<std::int64_t>(0, c - 1);
    return std::max<std::int64_t>(0, c - 1);
}

// Returns an exclusive end that takes in the first entry at or after the right edge. For epochs
// 10, 20, 30, 40 and right edge 22, the closest is index 1, which lies before the edge, so c
// becomes 2 and the result is 3: entry 30 is still in the window.
template <class T>
std::int64_t DataSeries<T>::searchUpperIndex(Epoch rightEpoch) const {
    const EntryList<T>& list = *m_entries;
    const auto count = static_cast<std::int64_t>(list.size());
    if (rightEpoch < getEpochOf(list.front(), 0))
        return -1;
    if (rightEpoch > getEpochOf(list.back(), count - 1))
        return count;
    std::int64_t c = findClosestIndex(rightEpoch);
    if (getEpochOf(list[static_cast<std::size_t>(c)], c) < rightEpoch)
        c = std::min(count, c + 1);
    return c == count ? c : c + 1;
}

template <class T>
void DataSeries<T>::onUpdate(Epoch leftEpoch, Epoch rightEpoch) {
    // Covers a series that is updated without a didUpdate call before it.
    if (!m_entries) {
        initialize();
        initLastTickIndicator();
    }
    if (m_lastTickIndicator)
        m_lastTickIndicator->update(leftEpoch, rightEpoch);
    if (m_entries->empty()) {
        m_visible = VisibleEntries<T>::empty();
        return;
    }
    const std::int64_t start = searchLowerIndex(leftEpoch);
    const std::int64_t end = searchUpperIndex(rightEpoch);
    VisibleEntries<T> window = getVisibleEntries(start, end);
    // Compared before m_visible is replaced below. An empty window on either side counts as a
    // change.
    m_needsMinMaxUpdate =
        !(!window.isEmpty() && !m_visible.isEmpty() && chartSameEntry(window.first(), m_visible.first()) &&
          chartSameEntry(window.last(), m_visible.last()));
    m_visible = std::move(window);
}

template <class T>
std::array<double, 2> DataSeries<T>::recalculateMinMax() {
    if (m_needsMinMaxUpdate) {
        MinMaxCalculator<T>& calc = calculator();
        calc.calculate(m_visible);
        return {calc.min(), calc.max()};
    }
    // The window has the same ends as before, so the stored bounds are returned, possibly those
    // didUpdate copied from the old series.
    return {minValue(), maxValue()};
}

template <class T>
void DataSeries<T>::initLastTickIndicator() {
    if (!m_entries || m_entries->empty() || !m_lastTickIndicatorStyle)
        return;
    const auto lastIndex = static_cast<std::int64_t>(m_entries->size()) - 1;
    const T& last = m_entries->back();
    HorizontalBarrier::Options options;
    options.epoch = getEpochOf(last, lastIndex);
    // A short line starts at the last entry's x instead of the left edge.
    options.longLine = false;
    m_lastTickIndicator = std::make_shared<HorizontalBarrier>(last.quote, m_lastTickIndicatorStyle, options);
}

// Returns true if the last entry differs from the old one or if no old data could be used. Entries
// come from this series' own input in either case; only the window, the bounds and the animation
// state are taken from the old series.
template <class T>
bool DataSeries<T>::didUpdate(const ChartData* oldData) {
    const auto* old = castLike<DataSeries<T>>(oldData, static_cast<const ChartData&>(*this));
    bool changed = false;
    if (old && hasInput() && isOldDataAvailable(*old)) {
        fillEntriesFromInput(*old);
        m_visible = old->m_visible;
        setStoredMinMax(old->minValue(), old->maxValue());
        const bool lastDiffers = !m_entries || !old->m_entries || m_entries->empty() || old->m_entries->empty() ||
                                 !chartSameEntry(m_entries->back(), old->m_entries->back());
        if (lastDiffers) {
            if (old->m_entries && !old->m_entries->empty()) {
                // The old last entry is kept with its index as the starting point for the new-tick
                // animation.
                m_previousLastEntry =
                    IndexedEntry<T>{old->m_entries->back(), static_cast<std::int64_t>(old->m_entries->size()) - 1};
                changed = true;
            }
        } else {
            // The same last entry may still be animating, so its starting point is passed on.
            m_previousLastEntry = old->m_previousLastEntry;
        }
    } else {
        initialize();
        changed = true;
    }
    initLastTickIndicator();
    // Follows initLastTickIndicator, as the new indicator must exist before it can take its start
    // position from the old one.
    if (m_lastTickIndicator)
        m_lastTickIndicator->didUpdate(old ? old->m_lastTickIndicator.get() : nullptr);
    return changed;
}

template <class T>
bool DataSeries<T>::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const DataSeries<T>*>(oldData);
    const bool mineEmpty = m_visible.isEmpty();
    const bool oldEmpty = !old || old->m_visible.isEmpty();
    if (mineEmpty && oldEmpty)
        return false;
    if (mineEmpty != oldEmpty)
        return true;
    // From here on both windows have entries, so old is not null.
    if (!chartSameEntry(m_visible.first(), old->m_visible.first()))
        return true;
    if (!chartSameEntry(m_visible.last(), old->m_visible.last()))
        return true;
    const ChartPaintingStyle* mine = style();
    const ChartPaintingStyle* theirs = old->style();
    // equals is reached only if both styles are set or both are missing, and the check on mine
    // rules out the second case.
    if ((mine == nullptr) != (theirs == nullptr) || (mine && !mine->equals(*theirs)))
        return true;
    if (!m_entries || m_entries->empty())
        return false;
    // With equal ends and style, a repaint is still needed while the newest entry is in view,
    // since it is the one the new-tick animation moves.
    return chartSameEntry(m_entries->back(), m_visible.last());
}

template <class T>
void DataSeries<T>::paint(const ChartPaintArgs& args) {
    if (args.yAxisConfig)
        args.yAxisConfig->yAxisClipping(args.canvas, args.size, [&] { Series::paint(args); });
    else
        Series::paint(args);
    // Painted outside the clipping call, so the indicator and its label are not bound by the
    // series' clip.
    if (m_lastTickIndicator)
        m_lastTickIndicator->paint(args);
    if (args.animationInfo.newTickProgress == 1)
        m_previousLastEntry.reset();
}

// Reads m_input, not m_entries, so the epoch limits are known before the first update.
template <class T>
std::optional<Epoch> DataSeries<T>::getMinEpoch() const {
    if (m_input.empty())
        return std::nullopt;
    return getEpochOf(m_input.front(), 0);
}

template <class T>
std::optional<Epoch> DataSeries<T>::getMaxEpoch() const {
    if (m_input.empty())
        return std::nullopt;
    return getEpochOf(m_input.back(), static_cast<std::int64_t>(m_input.size()) - 1);
}

// The member templates are defined in this source file, so another entry type needs its own lines
// here or it will not link.
template class MinMaxCalculator<Tick>;
template class MinMaxCalculator<Candle>;
template class DataPainter<Tick>;
template class DataPainter<Candle>;
template class DataSeries<Tick>;
template class DataSeries<Candle>;

} // namespace brakenvale::chart
