#pragma once

#include <optional>

namespace brakenvale::table_paging {

inline constexpr double kLoadMoreDistance = 80;
inline constexpr double kHorizontalKeyStep = 100;

// When the table asks the screen for the next page. Arithmetic only: it runs on every scroll.
struct PagingFlags {
    bool loadMoreRequested = false; // asked, and no new rows list since
    bool scrolledFromTop = false;   // arms the prefetch trigger
    bool awayFromEnd = false;       // arms the end trigger
    bool operator==(const PagingFlags&) const = default;
};

struct ScrollGeometry {
    double offset = 0;    // o
    double viewport = 0;  // V
    double maxExtent = 0; // M
    int rowCount = 0;     // n
    double rowHeight = 0; // R
};

// On every change of the vertical position. True when the page must be requested now (the
// flag `loadMoreRequested` is then already set).
bool onVerticalScroll(PagingFlags& flags, const ScrollGeometry& g, double loadMoreDistance = kLoadMoreDistance,
                      std::optional<int> prefetchRows = std::nullopt);

// After a frame: rows that do not fill the view, or a view already at its end, ask at once.
// A view that fills and stands away from its end arms the end trigger: the position a list opens
// at fires no scroll change, so a jump from there straight to the end (the handle dragged down in
// one move, Ctrl+End) would otherwise never have been away from the end.
bool autoLoadCheck(PagingFlags& flags, const ScrollGeometry& g, double loadMoreDistance = kLoadMoreDistance);

// A new rows list: the request is answered; the arming flags stay only when a page was
// appended (the old list was not empty and the new one is at least as long).
void resetPaginationTriggers(PagingFlags& flags, int oldCount, int newCount);

// The index that arrow up (-1) or down (+1) selects from `current` (-1: none), clamped to the
// rows; nothing when there are no rows or the index would not change.
std::optional<int> moveSelectionIndex(int current, int rowCount, int delta);

// The offset that brings the span [top, bottom) into view: a span above the viewport gets its
// top aligned, one below it its bottom; nothing when it lies in view.
std::optional<double> scrollRangeIntoView(double top, double bottom, double offset, double viewport);

// The offset that brings row `index` into view, or nothing when it is already in view.
std::optional<double> scrollToIndexOffset(int index, double rowHeight, double offset, double viewport);

} // namespace brakenvale::table_paging
