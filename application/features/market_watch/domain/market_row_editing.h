#pragma once

#include "features/market_watch/domain/market_row_order.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brakenvale {

// Row editing of the tab shown: paste of a cut row, delete, undo and redo, as plans the market
// watch holder carries out (rows, stacks, deleted keys and the server calls to send).
namespace market_row_editing {

inline constexpr auto kEmptySpaceCutMessage = "empty space cant be cut & paste";
inline constexpr auto kNoUndoMessage = "No actions to undo";
inline constexpr auto kNoRedoMessage = "No actions to redo";
inline constexpr auto kTabLimitMessage = "You can add up to 100 symbols per watchlist tab.";
inline constexpr int kWatchlistTabSymbolLimit = 100;

struct Selection {
    std::optional<QString> id{}; // a row id or "__top__"
    int slot = 0;
    bool operator==(const Selection&) const = default;
};

bool isEmptySpaceSelected(const Selection& selection);
bool watchlistSymbolLimitExceeded(bool adding, int resultingCount);

struct PasteOutcome {
    QList<MarketItem> rows{};
    market_row_order::SpacerMap spacers{};
    int insertIndex = 0;
    bool spacersStoredForSlot = false; // pasted into an empty row: the new map is stored at once
};

// Moves the clipboard row to the selection: into the selected empty row, after the selected row,
// first for the top block, else at the end. A row cut from another tab is added here.
PasteOutcome pasteRow(const QList<MarketItem>& rows, const market_row_order::SpacerMap& spacers, Selection selection,
                      const MarketItem& clipboard);

// The row selected after a delete: the one that moved into the deleted one's place, else the last,
// the first when the deleted one was not shown, none when nothing remains.
std::optional<QString> nextSelectedItemIdAfterDelete(const QString& deletedId, const QList<MarketItem>& remainingShown,
                                                     const QList<MarketItem>& previousShown);

// Without the first row of that id and row key; the position it had, -1 when none.
QList<MarketItem> removeDeleteTarget(const QList<MarketItem>& rows, const MarketItem& target, int* position);

// A call to the server that an edit makes; sent in the background.
struct ServerCall {
    enum class Kind {
        removeAllTabSymbol,
        addAllTabSymbol,
        resequenceAllTab,
        removeWatchlistSymbol,
        addWatchlistSymbol,
        updateSymbolSequence
    };
    Kind kind = Kind::resequenceAllTab;
    MarketItem row{};         // the symbol removed or added
    QList<MarketItem> rows{}; // the All tab's rows to resequence
    std::optional<qint64> symbolId{};
    QString watchlistId{};
    qint64 sequence = 0;
    bool operator==(const ServerCall&) const = default;
};

// The tab an edit applies to.
struct EditTab {
    bool isAllTab = true;
    std::optional<QString> watchlistId{}; // a named tab's server id (only ids the server gave)
};

// The calls that removing `row` from a tab leaves behind: on the All tab the removal and the
// resequence; on a named tab with an id the removal and the new positions from `position` on.
QList<ServerCall> callsForRemoval(const EditTab& tab, const MarketItem& row, const QList<MarketItem>& remaining,
                                  int position);
// The calls that inserting `row` at `position` leaves behind.
QList<ServerCall> callsForInsertion(const EditTab& tab, const MarketItem& row, const QList<MarketItem>& rows,
                                    int position);

// Undo or redo of the last action: the rows of the tab, the stacks, the deleted-key changes of
// the All tab and the server calls. An undone delete puts the symbol back on the server too, and
// a redone one removes it again, so that a refresh shows what the user sees.
struct UndoRedoOutcome {
    QList<MarketItem> rows{};
    QList<MarketWatchAction> undoStack{};
    QList<MarketWatchAction> redoStack{};
    QSet<QString> deletedKeysAdded{};
    QSet<QString> deletedKeysRemoved{};
    QList<ServerCall> calls{};
};
std::optional<UndoRedoOutcome> undo(const EditTab& tab, const QList<MarketItem>& rows,
                                    const QList<MarketWatchAction>& undoStack,
                                    const QList<MarketWatchAction>& redoStack);
std::optional<UndoRedoOutcome> redo(const EditTab& tab, const QList<MarketItem>& rows,
                                    const QList<MarketWatchAction>& undoStack,
                                    const QList<MarketWatchAction>& redoStack);

} // namespace market_row_editing

} // namespace brakenvale
