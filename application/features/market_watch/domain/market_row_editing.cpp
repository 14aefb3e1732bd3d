#include "features/market_watch/domain/market_row_editing.h"

#include "features/market_watch/domain/market_keys.h"

#include <algorithm>

namespace brakenvale::market_row_editing {

namespace {

using market_row_order::SpacerMap;

const QString& editTopId() {
    static const QString id = QString::fromLatin1(market_row_order::kTopSpacerId);
    return id;
}

int editIndexOfId(const QList<MarketItem>& rows, const QString& id) {
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return i;
    }
    return -1;
}

// Every row with the id goes; `first` is where the first of them stood (-1 when none).
QList<MarketItem> editWithoutId(const QList<MarketItem>& rows, const QString& id, int* first) {
    QList<MarketItem> kept;
    kept.reserve(rows.size());
    *first = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id) {
            if (*first < 0)
                *first = i;
            continue;
        }
        kept.append(rows[i]);
    }
    return kept;
}

QString editRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

// The calls of one row's removal or insertion at `position` (`rows` as they are after it): on
// the All tab the row's call and the whole tab resequenced; on a server watchlist the row's call
// and the new sequence of every row with an id from `position` on.
QList<ServerCall> editCallsAround(const EditTab& tab, const MarketItem& row, const QList<MarketItem>& rows,
                                  int position, ServerCall::Kind allTabKind, ServerCall::Kind watchlistKind) {
    QList<ServerCall> calls;
    if (tab.isAllTab) {
        calls.append(ServerCall{allTabKind, row, {}, row.symbolId, {}, 0});
        calls.append(ServerCall{ServerCall::Kind::resequenceAllTab, {}, rows, std::nullopt, {}, 0});
        return calls;
    }
    if (!tab.watchlistId)
        return calls;
    calls.append(ServerCall{watchlistKind, row, {}, row.symbolId, *tab.watchlistId, 0});
    for (int i = std::max(position, 0); i < rows.size(); ++i) {
        if (rows[i].symbolId)
            calls.append(
                ServerCall{ServerCall::Kind::updateSymbolSequence, {}, {}, rows[i].symbolId, *tab.watchlistId, i + 1});
    }
    return calls;
}

} // namespace

bool isEmptySpaceSelected(const Selection& selection) {
    return selection.id && (*selection.id == editTopId() || selection.slot > 0);
}

bool watchlistSymbolLimitExceeded(bool adding, int resultingCount) {
    return adding && resultingCount > kWatchlistTabSymbolLimit;
}

PasteOutcome pasteRow(const QList<MarketItem>& rows, const SpacerMap& spacers, Selection selection,
                      const MarketItem& clipboard) {
    PasteOutcome out{rows, spacers, 0, false};
    const QString& clipId = clipboard.id;
    const int cutAt = editIndexOfId(out.rows, clipId);
    if (cutAt >= 0) {
        const QString above = cutAt > 0 ? out.rows[cutAt - 1].id : editTopId();
        if (selection.id == clipId && selection.slot > 0) {
            // The selected empty row moves with its rows to the entry above: it stays selected.
            const int moved = out.spacers.take(clipId);
            const int aboveCount = out.spacers.value(above, 0);
            if (moved > 0)
                market_row_order::setSpacerCount(out.spacers, above, moved + aboveCount);
            selection = Selection{above, selection.slot + aboveCount};
        } else {
            out.spacers.remove(clipId);
            if (selection.id == clipId)
                selection = Selection{};
        }
        out.rows.removeAt(cutAt);
    }

    // The target: a valid empty row, else a row of the list (or the top block).
    if (selection.id == clipId && selection.slot > 0)
        selection = Selection{};
    const bool selectedTop = selection.id == editTopId();
    const int selectedIndex = selection.id ? editIndexOfId(out.rows, *selection.id) : -1;
    if (selection.id && selection.slot > 0 && (selectedTop || selectedIndex >= 0) &&
        market_row_order::isValidSpacerSlot(*selection.id, out.spacers, selection.slot)) {
        out.insertIndex = selectedTop ? 0 : std::min(selectedIndex + 1, int(out.rows.size()));
        out.spacers = market_row_order::spacersForSlotPlacement(*selection.id, out.spacers, clipId, selection.slot);
        out.spacersStoredForSlot = true;
    } else if (!selection.id || *selection.id == clipId) {
        out.insertIndex = int(out.rows.size());
    } else if (selectedTop) {
        out.insertIndex = 0;
    } else if (selectedIndex >= 0) {
        out.insertIndex = selectedIndex + 1;
    } else {
        out.insertIndex = int(out.rows.size());
    }
    out.rows.insert(out.insertIndex, clipboard);
    return out;
}

std::optional<QString> nextSelectedItemIdAfterDelete(const QString& deletedId, const QList<MarketItem>& remainingShown,
                                                     const QList<MarketItem>& previousShown) {
    if (remainingShown.isEmpty())
        return std::nullopt;
    const int at = editIndexOfId(previousShown, deletedId);
    if (at < 0)
        return remainingShown.first().id;
    if (at < remainingShown.size())
        return remainingShown[at].id;
    return remainingShown.last().id;
}

QList<MarketItem> removeDeleteTarget(const QList<MarketItem>& rows, const MarketItem& target, int* position) {
    const QString key = editRowKey(target);
    *position = -1;
    QList<MarketItem> out = rows;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i].id == target.id && editRowKey(out[i]) == key) {
            *position = i;
            out.removeAt(i);
            break;
        }
    }
    return out;
}

QList<ServerCall> callsForRemoval(const EditTab& tab, const MarketItem& row, const QList<MarketItem>& remaining,
                                  int position) {
    return editCallsAround(tab, row, remaining, position, ServerCall::Kind::removeAllTabSymbol,
                           ServerCall::Kind::removeWatchlistSymbol);
}

QList<ServerCall> callsForInsertion(const EditTab& tab, const MarketItem& row, const QList<MarketItem>& rows,
                                    int position) {
    return editCallsAround(tab, row, rows, position, ServerCall::Kind::addAllTabSymbol,
                           ServerCall::Kind::addWatchlistSymbol);
}

namespace {

// Puts the action's row back (at its position, appended when the list is shorter) with the
// calls and bookkeeping of adding it.
void editApplyInsertion(const EditTab& tab, const QList<MarketItem>& rows, const MarketWatchAction& action,
                        UndoRedoOutcome& out) {
    out.rows = rows;
    const int at = std::clamp(action.index, 0, int(out.rows.size()));
    out.rows.insert(at, action.item);
    if (tab.isAllTab)
        out.deletedKeysRemoved.insert(editRowKey(action.item));
    out.calls = callsForInsertion(tab, action.item, out.rows, at);
}

// Takes every row of the action's id out with the calls and bookkeeping of a delete.
void editApplyRemoval(const EditTab& tab, const QList<MarketItem>& rows, const MarketWatchAction& action,
                      UndoRedoOutcome& out) {
    int first = -1;
    out.rows = editWithoutId(rows, action.item.id, &first);
    if (first < 0)
        return; // nothing left to remove: nothing to tell the server either
    if (tab.isAllTab)
        out.deletedKeysAdded.insert(editRowKey(action.item));
    out.calls = callsForRemoval(tab, action.item, out.rows, first);
}

// One step through the history: the last action of the undo stack (`redoing`: of the redo
// stack) moves onto the other stack and is applied; a paste undone is a removal and redone an
// insertion, a delete the other way round.
std::optional<UndoRedoOutcome> editStep(const EditTab& tab, const QList<MarketItem>& rows,
                                        const QList<MarketWatchAction>& undoStack,
                                        const QList<MarketWatchAction>& redoStack, bool redoing) {
    const QList<MarketWatchAction>& from = redoing ? redoStack : undoStack;
    if (from.isEmpty())
        return std::nullopt;
    UndoRedoOutcome out;
    const MarketWatchAction action = from.last();
    out.undoStack = undoStack;
    out.redoStack = redoStack;
    (redoing ? out.redoStack : out.undoStack).removeLast();
    (redoing ? out.undoStack : out.redoStack).append(action);
    if ((action.type == MarketWatchActionType::paste) == redoing)
        editApplyInsertion(tab, rows, action, out);
    else
        editApplyRemoval(tab, rows, action, out);
    return out;
}

} // namespace

std::optional<UndoRedoOutcome> undo(const EditTab& tab, const QList<MarketItem>& rows,
                                    const QList<MarketWatchAction>& undoStack,
                                    const QList<MarketWatchAction>& redoStack) {
    return editStep(tab, rows, undoStack, redoStack, false);
}

std::optional<UndoRedoOutcome> redo(const EditTab& tab, const QList<MarketItem>& rows,
                                    const QList<MarketWatchAction>& undoStack,
                                    const QList<MarketWatchAction>& redoStack) {
    return editStep(tab, rows, undoStack, redoStack, true);
}

} // namespace brakenvale::market_row_editing
