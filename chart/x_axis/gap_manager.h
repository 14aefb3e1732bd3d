#pragma once

#include "chart/models/chart_models.h"
#include "chart/models/entry_list.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace brakenvale::chart {

// The market gaps of the main series: sorted, non-overlapping ranges [start, end) left out of the
// time axis, with cumulative lengths summed from the end so that measuring any range costs two
// bisections and one subtraction however many gaps it spans.
class GapManager {
public:
    const std::vector<TimeRange>& gaps() const { return m_gaps; }
    const std::vector<Epoch>& cumulativeSums() const { return m_sums; }

    void replaceGaps(std::vector<TimeRange> gaps);
    // `gaps` lie before every held gap.
    void insertInFront(const std::vector<TimeRange>& gaps);
    // The held gaps that start at or after `start` become `gaps` (sorted, all starting there or
    // later); nothing changes, the generation included, when they are the same.
    void replaceFrom(Epoch start, const std::vector<TimeRange>& gaps);

    // Milliseconds of `range` (start <= end) outside market gaps.
    Epoch removeGaps(const TimeRange& range) const;
    // Milliseconds outside gaps from an arbitrary fixed origin to `epoch` (one bisection): the
    // difference of two positions is removeGaps of the range between them.
    Epoch gapFreePosition(Epoch epoch) const;
    // Changes whenever the gaps change, so that positions can be cached.
    std::uint64_t generation() const { return m_generation; }
    bool isInGap(Epoch epoch) const;

private:
    std::vector<TimeRange> m_gaps;
    std::vector<Epoch> m_sums;
    std::uint64_t m_generation = 0;
};

// One gap [a + maxStep, b) for each pair of consecutive entries further apart than `maxStep`;
// `from`/`to` limit the scan to entries [from, to).
std::vector<TimeRange> findGaps(const TickList& entries, Epoch maxStep, std::size_t from = 0,
                                std::size_t to = static_cast<std::size_t>(-1));
std::vector<TimeRange> findGaps(const CandleList& entries, Epoch maxStep, std::size_t from = 0,
                                std::size_t to = static_cast<std::size_t>(-1));
std::vector<TimeRange> findGaps(const std::vector<Epoch>& epochs, Epoch maxStep);

// The gap containing `epoch` (its end counted as contained) or a neighbour; `gaps` is not empty.
std::size_t indexOfNearestGap(const std::vector<TimeRange>& gaps, Epoch epoch);

// The epoch `px` pixels later (negative: earlier) than `epoch` at `msPerPx`, gaps taking no pixels.
Epoch shiftEpochByPx(Epoch epoch, const std::vector<TimeRange>& gaps, double msPerPx, double px);

// The grid times that may be drawn: none inside a gap, none closer than 80 px to the previous.
std::vector<Epoch> calculateNoOverlapGridTimestamps(const std::vector<Epoch>& timestamps,
                                                    const std::function<double(Epoch, Epoch)>& pxBetween,
                                                    const std::function<bool(Epoch)>& isInGap);

} // namespace brakenvale::chart
