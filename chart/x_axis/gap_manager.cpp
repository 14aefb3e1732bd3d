/*
 * Finds the stretches without entries in a time series, holds them as gaps, and measures or moves
 * along the time axis as if they took no room. findGaps produces the ranges and GapManager stores
 * them beside a parallel array of sums, which must be updated together with the gaps and the
 * generation counter. Lookups are binary searches, so gaps have to arrive sorted and
 * non-overlapping; nothing here sorts or merges them.
 */
#include "chart/x_axis/gap_manager.h"

#include <algorithm>
#include <limits>

namespace brakenvale::chart {

namespace {

// Entry i is startSum plus the lengths of gap i and all gaps after it. Lengths 5, 3, 2 with
// startSum 0 give 10, 5, 2.
std::vector<Epoch> gapSumsFromEnd(const std::vector<TimeRange>& gaps, Epoch startSum) {
    std::vector<Epoch> sums(gaps.size());
    Epoch running = startSum;
    for (std::size_t i = gaps.size(); i-- > 0;) {
        running = saturatingAdd(running, gaps[i].length());
        sums[i] = running;
    }
    return sums;
}

// A gap begins maxStep after the earlier entry, so that entry keeps its normal width. With maxStep
// 60, epochs 0, 60, 300 give the single gap [120, 300). The pair formed by entries from - 1 and
// from is not examined; to include it, start the scan one entry earlier.
template <class List>
std::vector<TimeRange> findGapsInList(const List& entries, Epoch maxStep, std::size_t from, std::size_t to) {
    std::vector<TimeRange> out;
    to = std::min(to, entries.size());
    for (std::size_t i = from + 1; i < to; ++i) {
        const Epoch a = entries[i - 1].epoch;
        const Epoch b = entries[i].epoch;
        if (b - a > maxStep)
            out.push_back(TimeRange{a + maxStep, b});
    }
    return out;
}

Epoch gapOverlapLength(const TimeRange& gap, const TimeRange& range) {
    const auto part = gap.overlap(range);
    return part ? part->length() : 0;
}

} // namespace

// Bumps the generation even if the new gaps equal the old ones, unlike replaceFrom.
void GapManager::replaceGaps(std::vector<TimeRange> gaps) {
    ++m_generation;
    m_gaps = std::move(gaps);
    m_sums = gapSumsFromEnd(m_gaps, 0);
}

void GapManager::insertInFront(const std::vector<TimeRange>& gaps) {
    if (gaps.empty())
        return;
    ++m_generation;
    // Held sums stay correct because each counts only from its own gap to the end; the new ones
    // continue from the first of them. Held sums 5, 2 and a new gap of length 3 become 8, 5, 2.
    const std::vector<Epoch> front = gapSumsFromEnd(gaps, m_sums.empty() ? 0 : m_sums.front());
    m_gaps.insert(m_gaps.begin(), gaps.begin(), gaps.end());
    m_sums.insert(m_sums.begin(), front.begin(), front.end());
}

void GapManager::replaceFrom(Epoch start, const std::vector<TimeRange>& gaps) {
    const auto from = std::lower_bound(m_gaps.begin(), m_gaps.end(), start,
                                       [](const TimeRange& gap, Epoch at) { return gap.startEpoch < at; });
    const auto kept = static_cast<std::size_t>(from - m_gaps.begin());
    // The sizes are compared first because std::equal reads as many held gaps as there are new
    // ones. Returning here keeps positions cached under the current generation valid.
    if (m_gaps.size() - kept == gaps.size() &&
        std::equal(gaps.begin(), gaps.end(), from, [](const auto& a, const auto& b) {
            return a.startEpoch == b.startEpoch && a.endEpoch == b.endEpoch;
        }))
        return;
    ++m_generation;
    m_gaps.erase(from, m_gaps.end());
    m_gaps.insert(m_gaps.end(), gaps.begin(), gaps.end());
    // The kept gaps need new sums too, since each of their sums includes the tail just replaced.
    m_sums = gapSumsFromEnd(m_gaps, 0);
}

// Only the gaps nearest the two ends can be cut by the range, so they are measured by overlap, and
// those between them are taken whole from the sums. For gaps [10, 20), [30, 35), [50, 60) and
// range 15 to 55, the ends remove 5 each and the middle 5, leaving 25 of 40.
Epoch GapManager::removeGaps(const TimeRange& range) const {
    Epoch total = 0;
    if (__builtin_sub_overflow(range.endEpoch, range.startEpoch, &total))
        total = std::numeric_limits<Epoch>::max();
    if (m_gaps.empty())
        return total;
    const std::size_t i = indexOfNearestGap(m_gaps, range.startEpoch);
    const std::size_t j = indexOfNearestGap(m_gaps, range.endEpoch);
    Epoch removed = gapOverlapLength(m_gaps[i], range);
    if (j != i)
        removed += gapOverlapLength(m_gaps[j], range);
    // The difference covers gaps i + 1 to j - 1, leaving out the two already measured.
    if (i + 1 < j)
        removed += m_sums[i + 1] - m_sums[j];
    return total - removed;
}

// With the gaps [10, 20), [30, 35), [50, 60), epoch 55 maps to 35 and epoch 15 to 10; their
// difference, 25, is what removeGaps gives. Positions from different generations must not be
// mixed, because a gap added in front lowers every position after it.
Epoch GapManager::gapFreePosition(Epoch epoch) const {
    if (m_gaps.empty())
        return epoch;
    // i = the first gap that ends after the epoch; gaps before it lie wholly before the epoch.
    std::size_t lo = 0;
    std::size_t hi = m_gaps.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (m_gaps[mid].endEpoch <= epoch)
            lo = mid + 1;
        else
            hi = mid;
    }
    const Epoch lastSum = m_sums.back() - m_gaps.back().length(); // the start sum
    // When no gap ends after the epoch, subtracting the start sum leaves the length of all gaps.
    const Epoch sumFrom = lo < m_gaps.size() ? m_sums[lo] : lastSum;
    Epoch removed = m_sums.front() - sumFrom;
    if (lo < m_gaps.size() && m_gaps[lo].startEpoch < epoch)
        removed += epoch - m_gaps[lo].startEpoch;
    Epoch out = 0;
    if (__builtin_sub_overflow(epoch, removed, &out))
        return std::numeric_limits<Epoch>::min();
    return out;
}

bool GapManager::isInGap(Epoch epoch) const {
    if (m_gaps.empty())
        return false;
    const TimeRange& gap = m_gaps[indexOfNearestGap(m_gaps, epoch)];
    // The nearest gap may be a neighbour, or may merely end at the epoch, so the half-open test is
    // still needed.
    return gap.startEpoch <= epoch && epoch < gap.endEpoch;
}

std::vector<TimeRange> findGaps(const TickList& entries, Epoch maxStep, std::size_t from, std::size_t to) {
    return findGapsInList(entries, maxStep, from, to);
}

std::vector<TimeRange> findGaps(const CandleList& entries, Epoch maxStep, std::size_t from, std::size_t to) {
    return findGapsInList(entries, maxStep, from, to);
}

std::vector<TimeRange> findGaps(const std::vector<Epoch>& epochs, Epoch maxStep) {
    std::vector<TimeRange> out;
    for (std::size_t i = 1; i < epochs.size(); ++i) {
        if (epochs[i] - epochs[i - 1] > maxStep)
            out.push_back(TimeRange{epochs[i - 1] + maxStep, epochs[i]});
    }
    return out;
}

// Callers must rule out an empty list, for which size() - 1 would wrap around. An epoch between
// two gaps gives the later one, and an epoch past the last gap gives the last.
std::size_t indexOfNearestGap(const std::vector<TimeRange>& gaps, Epoch epoch) {
    std::size_t lo = 0;
    std::size_t hi = gaps.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (epoch < gaps[mid].startEpoch)
            hi = mid;
        else if (gaps[mid].endEpoch >= epoch)
            return mid;
        else
            lo = mid + 1;
    }
    return hi;
}

// Walks from gap to gap, spending pixels on the open time between them and jumping over each gap
// for free. With gap [100, 200) and 10 ms per pixel, epoch 50 moved by 8 px spends 5 to reach 100,
// jumps to 200 and spends 3 more, giving 230.
Epoch shiftEpochByPx(Epoch epoch, const std::vector<TimeRange>& gaps, double msPerPx, double px) {
    if (px == 0)
        return epoch;
    if (gaps.empty())
        return saturatingAdd(epoch, saturatingRound(px * msPerPx));
    const auto count = static_cast<std::ptrdiff_t>(gaps.size());
    auto i = static_cast<std::ptrdiff_t>(indexOfNearestGap(gaps, epoch));
    const bool inGap = gaps[i].startEpoch <= epoch && epoch < gaps[i].endEpoch;
    Epoch position = epoch;
    if (px > 0) {
        // A start inside a gap first moves to the gap's edge in the direction of travel, at no
        // cost. Afterwards i is the next gap to cross.
        if (inGap) {
            position = gaps[i].endEpoch;
            i += 1;
        } else if (gaps[i].endEpoch <= epoch) {
            i += 1;
        }
        while (i < count && px > 0) {
            const double d = static_cast<double>(gaps[i].startEpoch - position) / msPerPx;
            // Strict, so a shift that ends exactly at a gap's start lands on its end.
            if (px < d)
                break;
            px -= d;
            position = gaps[i].endEpoch;
            i += 1;
        }
    } else {
        if (inGap) {
            position = gaps[i].startEpoch;
            i -= 1;
        } else if (epoch < gaps[i].startEpoch) {
            i -= 1;
        }
        while (i >= 0 && px < 0) {
            // Going left, d is zero or negative like px, hence the reversed comparison below.
            const double d = static_cast<double>(gaps[i].endEpoch - position) / msPerPx;
            if (px > d)
                break;
            px -= d;
            position = gaps[i].startEpoch;
            i -= 1;
        }
    }
    return saturatingAdd(position, saturatingRound(px * msPerPx));
}

std::vector<Epoch> calculateNoOverlapGridTimestamps(const std::vector<Epoch>& timestamps,
                                                    const std::function<double(Epoch, Epoch)>& pxBetween,
                                                    const std::function<bool(Epoch)>& isInGap) {
    std::vector<Epoch> kept;
    for (const Epoch time : timestamps) {
        if (isInGap(time))
            continue;
        // Distance is measured from the last kept time, not the last candidate: times at 0, 50 and
        // 100 px keep 0 and 100.
        if (kept.empty() || pxBetween(kept.back(), time) >= 80)
            kept.push_back(time);
    }
    return kept;
}

} // namespace brakenvale::chart
