#pragma once

#include "features/market_watch/presentation/market_watch_events.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Where the pointer is while a row is dragged, in the table area's coordinates.
struct QuoteDragGeometry {
    double pointerY = 0;
    double scrollOffset = 0;
    double headerHeight = 30; // the top of the rows in the area
    double rowHeight = 32;
    double areaHeight = 0;
    int topSpacers = 0;
};

// What a drop sends to the market watch state holder.
struct QuoteDragOutcome {
    std::optional<ReorderMarketItemsEvent> reorder{};
    std::optional<MoveSpacerEvent> moveSpacer{};
};

// The row drag of the quote table as plain arithmetic over the display order: the dragged
// row, the preview's top, the gap under the pointer and the gap shown, and what a drop on a
// cell or on the gap sends. A gap index g is the place before the row at display index g
// (g = n: after the last row). Spacer rows are dragged too: they neither collapse nor open gaps.
class QuoteTableDrag {
public:
    static constexpr qint64 kDropThrottleMs = 120;

    struct Change {
        bool any = false;
        bool gapChanged = false;
    };

    bool active() const { return m_id.has_value(); }
    QString draggingId() const { return m_id.value_or(QString()); }
    int draggingSlot() const { return m_slot; }
    std::optional<double> previewTop() const { return m_previewTop; }
    std::optional<int> pointerGap() const { return m_pointerGap; }
    std::optional<int> visualGap() const { return m_visualGap; }

    void start(const QString& id, int slot, double rowTop, double areaHeight, double rowHeight, double headerHeight);
    // `ids` the display order, `spacers` each row's spacer count.
    Change move(const QuoteDragGeometry& g, const QStringList& ids, const QList<int>& spacers);
    // Where the gap row stands among `n` rows, none while no gap is open.
    std::optional<int> insertGapIndex(int n) const;
    // A drop on a cell of `owner`'s row ("__top__" for the spacer rows above the first row);
    // `onSpacerRow` with the spacer row's `slot`. None when refused, throttled or a no-op.
    std::optional<QuoteDragOutcome> dropOnCell(const QString& owner, bool onSpacerRow, int slot, const QStringList& ids,
                                               qint64 nowMs);
    std::optional<QuoteDragOutcome> dropOnGap(const QStringList& ids, qint64 nowMs);
    void end();

    static double clampPreviewTop(double top, double areaHeight, double rowHeight, double headerHeight);
    std::optional<int> gapForPointer(const QuoteDragGeometry& g, const QStringList& ids,
                                     const QList<int>& spacers) const;
    std::optional<int> visualGapFor(std::optional<int> gap, const QStringList& ids) const;

private:
    bool throttled(qint64 nowMs);

    std::optional<QString> m_id;
    int m_slot = 0;
    std::optional<double> m_previewTop;
    double m_grabOffset = 0;
    std::optional<int> m_pointerGap;
    std::optional<int> m_visualGap;
    std::optional<qint64> m_lastDropAt;
};

} // namespace brakenvale
