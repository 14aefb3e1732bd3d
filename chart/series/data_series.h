#pragma once

#include "chart/models/entry_list.h"
#include "chart/series/barriers.h"
#include "chart/series/series.h"

#include <cmath>
#include <map>

namespace brakenvale::chart {

// The window of entries in view: indexes [startIndex, endIndex) into the series' entries, or
// -1/-1 for the empty window. A view, never a copy.
template <class T>
class VisibleEntries {
public:
    VisibleEntries() = default;
    VisibleEntries(EntryList<T> list, std::int64_t startIndex, std::int64_t endIndex)
        : m_list(std::move(list)), m_start(startIndex), m_end(endIndex) {}

    static VisibleEntries empty() { return VisibleEntries(); }

    std::int64_t startIndex() const { return m_start; }
    std::int64_t endIndex() const { return m_end; }
    std::size_t size() const { return m_start < 0 ? 0 : static_cast<std::size_t>(m_end - m_start); }
    bool isEmpty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return m_list[static_cast<std::size_t>(m_start) + i]; }
    const T& first() const { return (*this)[0]; }
    const T& last() const { return (*this)[size() - 1]; }
    const EntryList<T>& list() const { return m_list; }

private:
    EntryList<T> m_list;
    std::int64_t m_start = -1;
    std::int64_t m_end = -1;
};

template <class T>
struct IndexedEntry {
    T entry;
    std::int64_t index = 0;
};

inline bool chartSameEntry(const Tick& a, const Tick& b) {
    return a.isSame(b);
}
inline bool chartSameEntry(const Candle& a, const Candle& b) {
    return a == b;
}

// The order of the value counts: -0.0 below 0.0. NaN is never counted (a NaN in the window,
// such as the leading values of an indicator, must not freeze the range).
struct ChartValueLess {
    bool operator()(double a, double b) const {
        if (a < b)
            return true;
        if (a == b)
            return std::signbit(a) && !std::signbit(b);
        return false;
    }
};

// The minimum and maximum of a window, kept incrementally: entries that enter or leave at the two
// edges are counted in or out; a window that does not overlap the previous one is recounted.
template <class T>
class MinMaxCalculator {
public:
    using ValueOf = double (*)(const T&);
    MinMaxCalculator(ValueOf minValueOf, ValueOf maxValueOf) : m_minValueOf(minValueOf), m_maxValueOf(maxValueOf) {}

    void calculate(const VisibleEntries<T>& newEntries);
    double min() const { return m_counts.empty() ? std::nan("") : m_counts.begin()->first; }
    double max() const { return m_counts.empty() ? std::nan("") : m_counts.rbegin()->first; }
    const std::map<double, int, ChartValueLess>& valueCounts() const { return m_counts; }

private:
    void countIn(const T& entry);
    void countOut(const T& entry);
    void countValueIn(double value);
    void countValueOut(double value);

    std::optional<VisibleEntries<T>> m_previous;
    ValueOf m_minValueOf;
    ValueOf m_maxValueOf;
    std::map<double, int, ChartValueLess> m_counts;
};

template <class T>
class DataSeries;

// A painter of a data series: paints only when the series has visible entries.
template <class T>
class DataPainter : public SeriesPainter {
public:
    explicit DataPainter(DataSeries<T>* series) : m_series(series) {}
    DataSeries<T>* series() const { return m_series; }

protected:
    void onPaint(const ChartPaintArgs& args) override;
    virtual void onPaintData(const ChartPaintArgs& args) = 0;
    Epoch getEpochOf(const T& entry, std::int64_t index) const;

    DataSeries<T>* m_series;
};

// The series that owns a list of ticks or candles: the window in view by binary search, its
// minimum and maximum, an optional last-tick marker and the slide of the newest entry.
template <class T>
class DataSeries : public Series {
public:
    DataSeries(EntryList<T> input, QString id, std::shared_ptr<const ChartPaintingStyle> style,
               std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle);

    const EntryList<T>& input() const { return m_input; }
    const std::optional<EntryList<T>>& entries() const { return m_entries; }
    const VisibleEntries<T>& visibleEntries() const { return m_visible; }
    const std::optional<IndexedEntry<T>>& previousLastEntry() const { return m_previousLastEntry; }
    const std::shared_ptr<HorizontalBarrier>& lastTickIndicator() const { return m_lastTickIndicator; }
    const std::shared_ptr<const HorizontalBarrierStyle>& lastTickIndicatorStyle() const {
        return m_lastTickIndicatorStyle;
    }
    bool needsMinMaxUpdate() const { return m_needsMinMaxUpdate; }

    virtual VisibleEntries<T> getVisibleEntries(std::int64_t startIndex, std::int64_t endIndex) const;
    virtual Epoch getEpochOf(const T& entry, std::int64_t index) const;
    virtual void initialize();
    virtual bool isOldDataAvailable(const DataSeries<T>& oldSeries) const;
    virtual void fillEntriesFromInput(const DataSeries<T>& oldSeries);
    // Whether there is input to take over results for (indicator series read another list).
    virtual bool hasInput() const { return !m_input.empty(); }
    void resetLastEntryAnimation() { m_previousLastEntry.reset(); }

    bool didUpdate(const ChartData* oldData) override;
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    std::optional<Epoch> getMinEpoch() const override;
    std::optional<Epoch> getMaxEpoch() const override;

protected:
    void onUpdate(Epoch leftEpoch, Epoch rightEpoch) override;
    std::array<double, 2> recalculateMinMax() override;
    void setEntries(EntryList<T> entries) { m_entries = std::move(entries); }
    // The values an entry contributes to the minimum and the maximum.
    virtual typename MinMaxCalculator<T>::ValueOf minValueOf() const = 0;
    virtual typename MinMaxCalculator<T>::ValueOf maxValueOf() const = 0;

private:
    std::int64_t findClosestIndex(Epoch epoch) const;
    std::int64_t searchLowerIndex(Epoch leftEpoch) const;
    std::int64_t searchUpperIndex(Epoch rightEpoch) const;
    void initLastTickIndicator();
    MinMaxCalculator<T>& calculator();

    EntryList<T> m_input;
    std::optional<EntryList<T>> m_entries;
    VisibleEntries<T> m_visible;
    std::optional<IndexedEntry<T>> m_previousLastEntry;
    std::shared_ptr<const HorizontalBarrierStyle> m_lastTickIndicatorStyle;
    std::shared_ptr<HorizontalBarrier> m_lastTickIndicator;
    bool m_needsMinMaxUpdate = false;
    std::optional<MinMaxCalculator<T>> m_minMaxCalculator;
};

extern template class MinMaxCalculator<Tick>;
extern template class MinMaxCalculator<Candle>;
extern template class DataPainter<Tick>;
extern template class DataPainter<Candle>;
extern template class DataSeries<Tick>;
extern template class DataSeries<Candle>;

} // namespace brakenvale::chart
