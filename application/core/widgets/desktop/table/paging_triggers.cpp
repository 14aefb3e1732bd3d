/*
 * Decides when a scrolled table should request its next page, and works out selection steps and
 * the offsets that bring rows into view. The functions hold no state of their own:
 * onVerticalScroll and autoLoadCheck both read and set the caller's PagingFlags, and
 * loadMoreRequested blocks a second request until resetPaginationTriggers clears it.
 */
#include "core/widgets/desktop/table/paging_triggers.h"

#include <algorithm>
#include <cmath>

namespace brakenvale::table_paging {

namespace {

bool pagingNearEnd(const ScrollGeometry& g, double D) {
    return g.offset >= std::max(g.rowCount * g.rowHeight - g.viewport, 0.0) - D;
}

bool pagingNearMax(const ScrollGeometry& g, double D) {
    return g.maxExtent > 1 && g.maxExtent - g.offset <= D;
}

} // namespace

bool onVerticalScroll(PagingFlags& flags, const ScrollGeometry& g, double D, std::optional<int> prefetchRows) {
    const int n = g.rowCount;
    const double R = g.rowHeight;
    if (n <= 0 || R <= 0)
        return false;
    const double o = g.offset;
    const double V = g.viewport;
    // Rows that fit the view, give or take a pixel, leave the flags untouched here; autoLoadCheck
    // handles them as unfilled.
    if (n * R <= V + 1)
        return false;
    const int first = std::clamp(int(std::floor(o / R)), 0, n - 1);
    // With R 20, V 100 and offset 0 this gives 5, the first row under the view, so rowsBelow
    // counts the rows after that one.
    const int last = std::clamp(int(std::ceil((o + V) / R)), 0, n - 1);
    const int rowsBelow = n - 1 - last;
    const bool nearEnd = pagingNearEnd(g, D);
    const bool prefetchHit = prefetchRows && rowsBelow <= *prefetchRows;
    const bool nearMax = pagingNearMax(g, D);
    if (first > 0 || o > D)
        flags.scrolledFromTop = true;
    if (!nearEnd && !prefetchHit && !nearMax)
        flags.awayFromEnd = true;
    // awayFromEnd is never set in a call that is near the end, so the end trigger needs an earlier
    // call to arm it; scrolledFromTop can arm and fire in one call.
    const bool trigger = prefetchRows ? ((prefetchHit || nearMax) && flags.scrolledFromTop)
                                      : ((nearEnd || nearMax) && flags.awayFromEnd);
    if (!trigger || flags.loadMoreRequested)
        return false;
    flags.loadMoreRequested = true;
    return true;
}

bool autoLoadCheck(PagingFlags& flags, const ScrollGeometry& g, double D) {
    if (flags.loadMoreRequested || g.rowCount <= 0 || g.rowHeight <= 0)
        return false;
    const bool unfilled = g.viewport > 1 && g.rowCount * g.rowHeight <= g.viewport + 1;
    const bool atEnd = pagingNearMax(g, D);
    if (!unfilled && !atEnd) {
        if (g.viewport > 1 && !pagingNearEnd(g, D))
            flags.awayFromEnd = true;
        return false;
    }
    flags.loadMoreRequested = true;
    return true;
}

void resetPaginationTriggers(PagingFlags& flags, int oldCount, int newCount) {
    flags.loadMoreRequested = false;
    const bool appended = oldCount > 0 && newCount >= oldCount;
    if (!appended) {
        flags.scrolledFromTop = false;
        flags.awayFromEnd = false;
    }
}

std::optional<int> moveSelectionIndex(int current, int rowCount, int delta) {
    if (rowCount <= 0)
        return std::nullopt;
    // From -1 both directions select row 0: -1 - 1 is -2, clamped to 0.
    const int next = std::clamp(current + delta, 0, rowCount - 1);
    if (next == current)
        return std::nullopt;
    return next;
}

std::optional<double> scrollRangeIntoView(double top, double bottom, double offset, double viewport) {
    if (top < offset)
        return top;
    if (bottom > offset + viewport)
        return bottom - viewport;
    return std::nullopt;
}

std::optional<double> scrollToIndexOffset(int index, double rowHeight, double offset, double viewport) {
    const double top = index * rowHeight;
    return scrollRangeIntoView(top, top + rowHeight, offset, viewport);
}

} // namespace brakenvale::table_paging
