/*
 * Tracks one drag in the quote table, of a row (slot 0) or of a spacer row (any other slot), and
 * turns its drop into an event for the caller to send. start() sets the drag up, move() updates
 * the preview and the insertion gap, a drop function returns the outcome or nothing, and end()
 * clears the state; the drop functions do not end the drag themselves. A gap is an index into the
 * ids: gap i lies before row i, and the number of rows means after the last.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_table_drag.h"

#include <algorithm>

namespace brakenvale {

namespace {

// Stands in for a row id when the target is the very top, above the first row.
constexpr QLatin1StringView kDragTopOwner{"__top__"};

} // namespace

double QuoteTableDrag::clampPreviewTop(double top, double areaHeight, double rowHeight, double headerHeight) {
    // The lower limit never falls above the header, which std::clamp requires. With a header of 30
    // and rows of 24, an area of 300 allows 30 to 276, and an area of 40 only 30.
    const double bottom = std::clamp(areaHeight - rowHeight, headerHeight, std::max(headerHeight, areaHeight));
    return std::clamp(top, headerHeight, bottom);
}

void QuoteTableDrag::start(const QString& id, int slot, double rowTop, double areaHeight, double rowHeight,
                           double headerHeight) {
    m_id = id;
    m_slot = slot;
    m_grabOffset = 0;
    m_previewTop = clampPreviewTop(rowTop, areaHeight, rowHeight, headerHeight);
    m_pointerGap.reset();
    m_visualGap.reset();
}

// The time of the last drop is kept, so the throttle also holds across two quick drags.
void QuoteTableDrag::end() {
    m_id.reset();
    m_slot = 0;
    m_previewTop.reset();
    m_grabOffset = 0;
    m_pointerGap.reset();
    m_visualGap.reset();
}

std::optional<int> QuoteTableDrag::gapForPointer(const QuoteDragGeometry& g, const QStringList& ids,
                                                 const QList<int>& spacers) const {
    if (!m_id || ids.isEmpty())
        return std::nullopt;
    const int c = int(ids.indexOf(*m_id));
    if (c < 0)
        return std::nullopt;
    // The pointer's distance below the first row's top in the scrolled content, past the header
    // and the top spacers.
    double o = g.pointerY + g.scrollOffset - g.headerHeight - g.rowHeight * g.topSpacers;
    if (o < 0)
        return c == 0 ? std::nullopt : std::optional<int>(0);
    for (int i = 0; i < ids.size(); ++i) {
        // The dragged row takes no space here. Dragging row 0 of three 20 high without spacers, a
        // distance of 25 uses 20 for row 1 and leaves 5, the upper half of row 2: gap 2.
        if (i == c)
            continue;
        const double span = g.rowHeight * (1 + spacers.value(i, 0));
        if (o < span / 2)
            return i;
        if (o < span)
            return i + 1;
        o -= span;
    }
    return int(ids.size());
}

std::optional<int> QuoteTableDrag::visualGapFor(std::optional<int> gap, const QStringList& ids) const {
    if (!m_id || m_slot != 0 || !gap || ids.isEmpty() || *gap < 0 || *gap > ids.size())
        return std::nullopt;
    const int c = int(ids.indexOf(*m_id));
    // The gaps on both sides of the dragged row leave it where it is: for row 2 these are 2 and 3.
    if (c < 0 || *gap == c || *gap == c + 1)
        return std::nullopt;
    return gap;
}

QuoteTableDrag::Change QuoteTableDrag::move(const QuoteDragGeometry& g, const QStringList& ids,
                                            const QList<int>& spacers) {
    Change change;
    if (!m_id)
        return change;
    const double y = g.pointerY;
    // Measured on the first move, so that the preview keeps its distance to the pointer instead of
    // jumping to it.
    if (m_grabOffset == 0 && m_previewTop)
        m_grabOffset = y - *m_previewTop;
    const double top = clampPreviewTop(y - m_grabOffset, g.areaHeight, g.rowHeight, g.headerHeight);
    const std::optional<int> pointer = m_slot != 0 ? std::nullopt : gapForPointer(g, ids, spacers);
    const std::optional<int> visual = visualGapFor(pointer, ids);
    // The last two tests together mean that the visual gap is unchanged, both being empty
    // included.
    if (m_previewTop == top && m_pointerGap == pointer && (!visual || visual == m_visualGap) &&
        (visual || !m_visualGap))
        return change;
    // Taken before the fields change, so that the caller can tell a moved gap from a mere move of
    // the preview.
    const auto shownBefore = insertGapIndex(int(ids.size()));
    m_previewTop = top;
    m_pointerGap = pointer;
    // Without an animation to close it, a gap that no longer stands for a move closes at once.
    m_visualGap = visual;
    change.any = true;
    change.gapChanged = shownBefore != insertGapIndex(int(ids.size()));
    return change;
}

std::optional<int> QuoteTableDrag::insertGapIndex(int n) const {
    if (!m_id || m_slot != 0 || !m_visualGap || *m_visualGap < 0 || *m_visualGap > n)
        return std::nullopt;
    return m_visualGap;
}

// Asking also records the drop, so it comes after the checks that refuse one. A throttled drop
// does not extend the wait.
bool QuoteTableDrag::throttled(qint64 nowMs) {
    if (m_lastDropAt && nowMs - *m_lastDropAt < kDropThrottleMs)
        return true;
    m_lastDropAt = nowMs;
    return false;
}

std::optional<QuoteDragOutcome> QuoteTableDrag::dropOnCell(const QString& owner, bool onSpacerRow, int slot,
                                                           const QStringList& ids, qint64 nowMs) {
    if (!m_id)
        return std::nullopt;
    const bool script = m_slot == 0;
    const QString payload = *m_id;
    // A row may land on any spacer row, never on itself; a spacer row never on its own owner.
    const bool accepted = script ? (onSpacerRow || payload != owner) : payload != owner;
    if (!accepted || throttled(nowMs))
        return std::nullopt;
    const int d = int(ids.indexOf(payload));
    const bool top = owner == kDragTopOwner;
    const int a = top ? 0 : int(ids.indexOf(owner));
    const int n = int(ids.size());
    QuoteDragOutcome out;
    // A moved spacer needs only the two owners, so it leaves before the row indexes are required.
    if (!script) {
        out.moveSpacer = MoveSpacerEvent{payload, owner};
        return out;
    }
    if (d < 0 || (!top && a < 0))
        return std::nullopt;
    // On a spacer row the dragged row goes after that spacer's owner; on another row it goes after
    // it only when coming from above.
    const bool after = !top && (onSpacerRow || d < a);
    std::optional<int> insertIndex;
    if (!onSpacerRow && !top && a >= 0)
        insertIndex = (a == n - 1 && d < a) ? n : a;
    out.reorder = ReorderMarketItemsEvent{
        payload, owner, after, onSpacerRow ? std::optional<int>(slot) : std::nullopt, ids, insertIndex};
    return out;
}

std::optional<QuoteDragOutcome> QuoteTableDrag::dropOnGap(const QStringList& ids, qint64 nowMs) {
    if (!m_id || m_slot != 0)
        return std::nullopt;
    // Prefers the pointer's gap, checked against the ids as they are now, and otherwise takes the
    // gap last shown, which the test below checks again.
    const auto g = visualGapFor(m_pointerGap, ids) ? visualGapFor(m_pointerGap, ids) : m_visualGap;
    if (!g)
        return std::nullopt;
    const int d = int(ids.indexOf(*m_id));
    if (d < 0 || *g == d || *g == d + 1 || throttled(nowMs))
        return std::nullopt;
    // The target is the row above the gap: gap 2 names ids[1], gap 0 the top. The bound keeps a
    // gap from a longer list inside the ids.
    const QString target = *g > 0 ? ids[std::min(*g - 1, int(ids.size()) - 1)] : kDragTopOwner;
    QuoteDragOutcome out;
    out.reorder = ReorderMarketItemsEvent{*m_id, target, d < *g, std::nullopt, ids, *g};
    return out;
}

} // namespace brakenvale
