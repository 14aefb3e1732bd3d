// Row editing of the tab shown: select, cut, paste, delete, undo and redo. Each handler re-reads the
// loaded state after every wait; server calls go out in the background through the personal
// watchlist sync. Undo and redo send the same calls and keep the same deleted-key bookkeeping
// as the action they replay, so a refresh shows what the user sees.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_row_editing.h"
#include "features/market_watch/domain/watchlist_id_utils.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QCoroTimer>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace brakenvale {

namespace {

// Rows with the same exchange and symbol share this key, whatever their ids. The set of deleted
// keys and the check for a remaining twin after a delete both work on it, so they tell instruments
// apart, not single rows.
QString mwEditRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

// A negative tab index means the All tab. For other tabs the id is filled in only when it is a
// server watchlist id, so a tab without one comes out as neither the All tab nor a tab with an id.
market_row_editing::EditTab mwEditTabOf(const MarketWatchData& state) {
    market_row_editing::EditTab tab;
    tab.isAllTab = state.selectedWatchlistIndex < 0;
    if (!tab.isAllTab && state.selectedWatchlistId &&
        watchlist_id_utils::isServerWatchlistId(*state.selectedWatchlistId))
        tab.watchlistId = state.selectedWatchlistId;
    return tab;
}

// Gives the whole rows of the tab, not `filteredItems`, so an edit made under a filter keeps the
// rows the filter hides. An index with no entry gives an empty list.
QList<MarketItem> mwEditTabRows(const MarketWatchData& state) {
    return state.selectedWatchlistIndex < 0 ? state.items : state.watchlistData.value(state.selectedWatchlistIndex);
}

// The position counts from 1 and is found by row id. In a list of three, the row at index 1 gives
// 2; a row that is not in the list gives 3, the last place; an empty list gives 0.
int mwEditPositionOf(const QList<MarketItem>& rows, const MarketItem& row) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == row.id)
            return i + 1;
    return int(rows.size());
}

// `rows` must be the tab's rows as they stand after the edit, since the positions sent with
// additions are measured in them. The calls go out in list order and nothing is awaited here.
// Without a sync they are dropped and the edit stays local.
void mwEditSend(PersonalWatchlistSync* sync, const QList<market_row_editing::ServerCall>& calls,
                const QList<MarketItem>& rows) {
    if (!sync)
        return;
    using Kind = market_row_editing::ServerCall::Kind;
    for (const market_row_editing::ServerCall& call : calls) {
        // The calls carry a missing watchlist as an empty id, while the sync takes an optional, so
        // empty is turned into nullopt before any call is made.
        const std::optional<QString> watchlistId =
            call.watchlistId.isEmpty() ? std::nullopt : std::optional<QString>(call.watchlistId);
        switch (call.kind) {
        case Kind::removeAllTabSymbol:
            sync->apiRemoveAllTabSymbol(call.row);
            break;
        case Kind::addAllTabSymbol:
            sync->apiAddAllTabSymbol(call.row, mwEditPositionOf(rows, call.row));
            break;
        case Kind::resequenceAllTab:
            sync->apiResequenceAllTab(call.rows);
            break;
        case Kind::removeWatchlistSymbol:
            sync->apiRemoveWatchlistSymbol(call.symbolId, watchlistId);
            break;
        case Kind::addWatchlistSymbol:
            sync->apiAddWatchlistSymbol(mwEditPositionOf(rows, call.row), call.symbolId, watchlistId);
            break;
        case Kind::updateSymbolSequence:
            // The symbol id is dereferenced below, so a sequence call that has none is passed
            // over.
            if (call.symbolId)
                sync->apiUpdateSymbolSequence(int(call.sequence), *call.symbolId, watchlistId);
            break;
        }
    }
}

// The refusal's words as the user sees them.
QString mwEditRefusalText(const QString& message) {
    QString text = message;
    // Only the first marker is cut, wherever it stands, and its 11 characters include the trailing
    // space: "Exception: List is full" becomes "List is full". Text before the marker stays, and a
    // message without it comes through unchanged.
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// Whether `row` is the symbol of `symbolId`: by its own id, else as the sync finds it.
bool mwEditIsSymbol(const MarketItem& row, qint64 symbolId, const PersonalWatchlistSync* sync) {
    // A positive id on the row settles the answer alone, even when it differs. Only a missing or
    // non-positive id falls through to the sync's lookup, and without a sync such a row counts as
    // no match.
    if (row.symbolId && *row.symbolId > 0)
        return *row.symbolId == symbolId;
    return sync && sync->symbolIdOf(row) == symbolId;
}

// `rows` without the rows of the symbol; the rows taken out go to `gone`.
QList<MarketItem> mwEditWithoutSymbol(const QList<MarketItem>& rows, qint64 symbolId, const PersonalWatchlistSync* sync,
                                      QList<MarketItem>* gone) {
    // The order of the kept rows is preserved. `gone` must not be null, because matching rows are
    // appended through it; what it already holds stays.
    QList<MarketItem> kept;
    kept.reserve(rows.size());
    // The conditional picks one of the two lists by reference, so each row is appended to exactly
    // one of them and the two together account for every input row.
    for (const MarketItem& row : rows)
        (mwEditIsSymbol(row, symbolId, sync) ? *gone : kept).append(row);
    return kept;
}

// Drops the steps of the symbol whatever their type, and keeps the others in order, so the latest
// step is still at the end.
QList<MarketWatchAction> mwEditActionsWithout(const QList<MarketWatchAction>& actions, qint64 symbolId,
                                              const PersonalWatchlistSync* sync) {
    QList<MarketWatchAction> kept;
    for (const MarketWatchAction& action : actions)
        if (!mwEditIsSymbol(action.item, symbolId, sync))
            kept.append(action);
    return kept;
}

} // namespace

// Select and refusal run to their end at once; the other handlers are coroutines that wait. Those
// get their item, id and emitter by value, so the coroutine holds its own copies after the event
// and the lambda's arguments are gone.
void MarketWatchBloc::registerEditingHandlers() {
    on<SelectMarketItemEvent>(
        [this](SelectMarketItemEvent e, Emitter<MarketWatchState> emit) { onSelectItem(e, std::move(emit)); });
    on<CutMarketItemEvent>([this](CutMarketItemEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onCutItem(std::move(e.item), std::move(emit));
    });
    on<PasteMarketItemEvent>([this](PasteMarketItemEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onPasteItem(std::move(emit));
    });
    on<DeleteMarketItemEvent>([this](DeleteMarketItemEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onDeleteItem(std::move(e.id), std::move(emit));
    });
    // Undo and redo share one handler, and the flag picks the direction, so the bookkeeping,
    // sending and storing around them cannot drift apart.
    on<UndoActionEvent>([this](UndoActionEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onUndoRedo(true, std::move(emit));
    });
    on<RedoActionEvent>([this](RedoActionEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onUndoRedo(false, std::move(emit));
    });
    on<WatchlistSymbolRefusedEvent>(
        [this](WatchlistSymbolRefusedEvent e, Emitter<MarketWatchState> emit) { onSymbolRefused(e, std::move(emit)); });
}

// Shows the message over `state`, waits, then goes back to a plain loaded state. `state` is taken
// by value because it must outlive the wait, and the first emit copies it since it may be needed
// again below.
QCoro::Task<> MarketWatchBloc::emitTransientSuccess(Emitter<MarketWatchState> emit, QString message,
                                                    MarketWatchData state) {
    emit(succeededMarketWatch(message, state));
    co_await QCoro::sleepFor(m_options.transientSuccess);
    if (!emit.isActive())
        co_return;
    // The state is read again after the wait, so rows and quotes that changed while the message
    // was up are kept. The state handed in serves only when no loaded state is found.
    const MarketWatchData* current = loadedStateOf(this->state());
    emit(loadedMarketWatch(current ? *current : std::move(state)));
}

// The selection is emitted even when no row has the id, as with an empty slot; the row search
// serves only to find the symbol for the ticker.
void MarketWatchBloc::onSelectItem(const SelectMarketItemEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        return;
    MarketWatchData next = *loaded;
    next.selectedItemId = event.id;
    next.selectedSpacerSlotIndex = event.slot;
    QString symbol;
    // The visible rows are searched first, then the full list. A match with a blank symbol does
    // not end the search, since the outer loop stops only on a non-empty symbol.
    for (const QList<MarketItem>* rows : {&next.filteredItems, &next.items}) {
        for (const MarketItem& row : *rows)
            if (row.id == event.id) {
                symbol = row.symbol.trimmed();
                break;
            }
        if (!symbol.isEmpty())
            break;
    }
    emit(loadedMarketWatch(std::move(next)));
    if (!symbol.isEmpty())
        pushTickerSubscription({symbol});
}

// Cutting takes no row out of the tab: it only fills the clipboard and marks it as a cut, and the
// rows change when the paste comes. A second cut replaces the first.
QCoro::Task<> MarketWatchBloc::onCutItem(MarketItem item, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        co_return;
    // With an empty slot selected there is no row to cut, so the message is shown over the
    // unchanged state and the clipboard keeps what it had.
    if (market_row_editing::isEmptySpaceSelected({loaded->selectedItemId, loaded->selectedSpacerSlotIndex})) {
        emit(failedMarketWatch(QString::fromLatin1(market_row_editing::kEmptySpaceCutMessage), *loaded));
        co_return;
    }
    MarketWatchData next = *loaded;
    next.clipboardItem = std::move(item);
    next.isClipboardCut = true;
    auto showing = emitTransientSuccess(emit, QStringLiteral("Script cut"), std::move(next));
    co_await showing;
}

// Computes the new rows, spacers and insert position in one step through `pasteRow`, then carries
// them to memory, the stores and the screen. With no loaded state or an empty clipboard it ends
// without a message.
QCoro::Task<> MarketWatchBloc::onPasteItem(Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !loaded->clipboardItem)
        co_return;
    const market_row_editing::EditTab tab = mwEditTabOf(*loaded);
    const MarketItem clipboard = *loaded->clipboardItem;
    const market_row_editing::PasteOutcome outcome =
        market_row_editing::pasteRow(mwEditTabRows(*loaded), loaded->expandedRowCounts,
                                     {loaded->selectedItemId, loaded->selectedSpacerSlotIndex}, clipboard);
    MarketWatchData next = *loaded;
    // The row services may be absent here; the paste then changes only the state in memory.
    MarketWatchPersistence* store = m_rows ? m_rows->persistence : nullptr;
    // The spacers are written only when the outcome asks for it, while the state takes the
    // outcome's map in either case.
    if (store && outcome.spacersStoredForSlot)
        store->persistSpacers(MarketWatchPersistence::layoutKeyFor(*loaded), outcome.spacers, outcome.rows);
    next.expandedRowCounts = outcome.spacers;
    // The step keeps the row and its insert position for a later undo. Redo is emptied because its
    // steps were recorded against rows that this paste has just changed.
    next.undoStack.append(MarketWatchAction{MarketWatchActionType::paste, clipboard, outcome.insertIndex});
    next.redoStack.clear();
    // The pasted row becomes the selection and the clipboard is emptied, so a second paste without
    // a new cut does nothing.
    next.selectedItemId = clipboard.id;
    next.selectedSpacerSlotIndex = 0;
    next.clipboardItem.reset();
    next.isClipboardCut = false;
    if (tab.isAllTab) {
        next.items = outcome.rows;
        next.filteredItems = filteredForState(outcome.rows, next);
        // A column sort would override the place the user has just chosen, so it is cleared here
        // in the state and below in the store; clearing only one would let the sort return from
        // the other.
        next.sortColumnId.reset();
        next.sortAscending = true;
        if (store) {
            store->persistSort(MarketWatchPersistence::layoutKeyFor(*loaded), std::nullopt, true);
            store->rememberAllTabOrder(outcome.rows);
            store->persistAllTabWatchlistIfAllTab(next);
        }
        if (m_rows && m_rows->sync)
            m_rows->sync->apiResequenceAllTab(outcome.rows);
    } else {
        // Inserting under an existing index replaces that tab's rows. These tabs show their rows
        // unfiltered, so `filteredItems` takes the same list.
        next.watchlistData.insert(next.selectedWatchlistIndex, outcome.rows);
        next.filteredItems = outcome.rows;
        if (store && next.selectedWatchlistId)
            store->persistWatchlistItems(*next.selectedWatchlistId, outcome.rows);
    }
    auto showing = emitTransientSuccess(emit, QStringLiteral("Script pasted"), std::move(next));
    co_await showing;
}

// Marks the row, pauses so the mark can be seen, then removes it. The state can change during the
// pause and during the `deleteRow` call, so it is read again after each. An id already in
// `m_deletingIds` is ignored, which stops a double click from deleting twice.
QCoro::Task<> MarketWatchBloc::onDeleteItem(QString id, Emitter<MarketWatchState> emit) {
    const MarketWatchData* marked = loadedStateOf(state());
    if (!marked || !m_rows || m_deletingIds.contains(id))
        co_return;
    m_deletingIds.insert(id);
    // The epoch is taken before the first wait and compared after each one; if it has moved on,
    // the rest of this delete is dropped and the newer state is left alone.
    const quint64 epoch = m_sessionEpoch;
    {
        MarketWatchData next = *marked;
        next.deletingItemId = id;
        next.selectedItemId = id;
        emit(loadedMarketWatch(std::move(next)));
    }
    co_await QCoro::sleepFor(m_options.deleteMark);
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded) {
        m_deletingIds.remove(id);
        co_return;
    }
    // The row is copied out, not pointed to, because the lists it sits in may be replaced while
    // `deleteRow` is awaited below.
    std::optional<MarketItem> target;
    for (const QList<MarketItem>* rows : {&loaded->filteredItems, &loaded->items}) {
        for (const MarketItem& row : *rows)
            if (row.id == id) {
                target = row;
                break;
            }
        if (target)
            break;
    }
    // The row went away during the pause, for example through a refresh. There is nothing left to
    // delete, so only the mark is taken off.
    if (!target) {
        m_deletingIds.remove(id);
        MarketWatchData next = *loaded;
        next.deletingItemId.reset();
        emit(loadedMarketWatch(std::move(next)));
        co_return;
    }
    const market_row_editing::EditTab tab = mwEditTabOf(*loaded);
    MarketWatchPersistence* store = m_rows->persistence;
    const QString layoutKey = MarketWatchPersistence::layoutKeyFor(*loaded);

    if (tab.isAllTab) {
        // The key is recorded before the wait on `deleteRow`, so a refresh that lands during the
        // call already counts the row as deleted.
        m_deletedRowKeys.insert(mwEditRowKey(*target));
        if (m_rows->deleteRow) {
            auto deleting = m_rows->deleteRow(id);
            const Result<bool> deleted = co_await deleting;
            if (!emit.isActive() || epoch != m_sessionEpoch)
                co_return;
            // The earlier pointer may be stale after the wait, so it is fetched again before
            // anything is read through it.
            loaded = loadedStateOf(state());
            if (!loaded) {
                m_deletingIds.remove(id);
                co_return;
            }
            // A failed delete leaves the rows and the undo history as they are: the mark comes off
            // and the failure's message is shown.
            if (deleted.isFailure()) {
                m_deletingIds.remove(id);
                MarketWatchData kept = *loaded;
                kept.deletingItemId.reset();
                emit(failedMarketWatch(deleted.failure().message(), kept));
                co_return;
            }
        }
    }

    MarketWatchData next = *loaded;
    const QList<MarketItem> tabRows = mwEditTabRows(next);
    // The position stays -1 when the row is no longer in the tab, and the delete then ends without
    // an undo step, a store write or a server call. Otherwise it is the place the row came from,
    // which the undo step and the calls need.
    int position = -1;
    const QList<MarketItem> remaining = market_row_editing::removeDeleteTarget(tabRows, *target, &position);
    if (position < 0) {
        m_deletingIds.remove(id);
        next.deletingItemId.reset();
        emit(loadedMarketWatch(std::move(next)));
        co_return;
    }
    QList<MarketItem> shown;
    if (tab.isAllTab) {
        next.items = remaining;
        // A tab may hold two rows of the same exchange and symbol. While one of them remains, the
        // symbol stays selected; only with the last one does it leave `selectedSymbols`, and a
        // list that empties becomes nullopt.
        bool keyStays = false;
        for (const MarketItem& row : remaining)
            keyStays = keyStays || mwEditRowKey(row) == mwEditRowKey(*target);
        if (!keyStays && next.selectedSymbols) {
            QStringList symbols;
            for (const QString& symbol : *next.selectedSymbols)
                if (market_keys::norm(symbol) != market_keys::norm(target->symbol))
                    symbols.append(symbol);
            next.selectedSymbols = symbols.isEmpty() ? std::nullopt : std::optional<QStringList>(symbols);
        }
        shown = filteredForState(remaining, next);
    } else {
        next.watchlistData.insert(next.selectedWatchlistIndex, remaining);
        shown = remaining;
    }
    // The removed row and its position are kept together, since an undo or a refusal by the server
    // needs both to put it back.
    next.undoStack.append(MarketWatchAction{MarketWatchActionType::deleteRow, *target, position});
    next.redoStack.clear();
    // The neighbour is chosen by comparing the visible rows before and after the delete, so the
    // selection lands on a row the filter shows.
    next.selectedItemId = market_row_editing::nextSelectedItemIdAfterDelete(id, shown, loaded->filteredItems);
    next.selectedSpacerSlotIndex = 0;
    const QMap<QString, int> spacers = MarketWatchPersistence::spacersAfterDeletingItem(
        id, loaded->filteredItems, remaining, loaded->expandedRowCounts);
    // The spacer map is stored only when the delete changed it, which spares a write for the usual
    // row without spacers.
    if (!MarketWatchPersistence::spacerMapsEqual(spacers, loaded->expandedRowCounts))
        store->persistSpacers(layoutKey, spacers, remaining);
    next.expandedRowCounts = spacers;
    next.filteredItems = shown;
    next.deletingItemId.reset();
    // Released before the final emit, so the same id can be deleted again if an undo brings the
    // row back.
    m_deletingIds.remove(id);
    if (tab.isAllTab)
        store->persistAllTabWatchlist(remaining);
    else if (next.selectedWatchlistId)
        store->persistWatchlistItems(*next.selectedWatchlistId, remaining);
    // Calls and positions are both worked out from the rows after the removal. The result is not
    // awaited: a refusal comes back later as an event and is handled in `onSymbolRefused`.
    mwEditSend(m_rows->sync, market_row_editing::callsForRemoval(tab, *target, remaining, position), remaining);
    emit(loadedMarketWatch(std::move(next)));
}

// The replay is computed in full before anything changes, so an empty history yields only a
// message over the same state. Storing the rows waits until the confirmation has been shown.
QCoro::Task<> MarketWatchBloc::onUndoRedo(bool undo, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        co_return;
    const market_row_editing::EditTab tab = mwEditTabOf(*loaded);
    const QList<MarketItem> rows = mwEditTabRows(*loaded);
    const std::optional<market_row_editing::UndoRedoOutcome> outcome =
        undo ? market_row_editing::undo(tab, rows, loaded->undoStack, loaded->redoStack)
             : market_row_editing::redo(tab, rows, loaded->undoStack, loaded->redoStack);
    if (!outcome) {
        emit(failedMarketWatch(
            QString::fromLatin1(undo ? market_row_editing::kNoUndoMessage : market_row_editing::kNoRedoMessage),
            *loaded));
        co_return;
    }
    // Additions go in before removals, so a key named in both lists ends up not deleted.
    for (const QString& key : outcome->deletedKeysAdded)
        m_deletedRowKeys.insert(key);
    for (const QString& key : outcome->deletedKeysRemoved)
        m_deletedRowKeys.remove(key);
    MarketWatchData next = *loaded;
    next.undoStack = outcome->undoStack;
    next.redoStack = outcome->redoStack;
    if (tab.isAllTab) {
        next.items = outcome->rows;
        next.filteredItems = filteredForState(outcome->rows, next);
    } else {
        next.watchlistData.insert(next.selectedWatchlistIndex, outcome->rows);
        next.filteredItems = outcome->rows;
    }
    // Sent with the replayed rows, so a row that came back gets the position it has now, not the
    // one from before the undo.
    mwEditSend(m_rows->sync, outcome->calls, outcome->rows);
    MarketWatchPersistence* store = m_rows->persistence;
    const quint64 epoch = m_sessionEpoch;
    emit(succeededMarketWatch(undo ? QStringLiteral("Action undone") : QStringLiteral("Action redone"), next));
    co_await QCoro::sleepFor(m_options.transientSuccess);
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    // The confirmation gives way to the rows as they are now: what came meanwhile (quotes, the
    // server's refusal of the calls just sent) stays. A failure shown meanwhile keeps its rows
    // until the screen restores them.
    const MarketWatchData* current = loadedStateOf(state());
    if (!current)
        co_return;
    // What is stored is the current state, not `next`, so a row refused during the wait is not
    // written back. `items` holds the All tab's rows whichever tab is open, but a watchlist is
    // stored only while it is still selected; otherwise another tab's rows would go under its id.
    if (tab.isAllTab)
        store->persistAllTabWatchlist(current->items);
    else if (current->selectedWatchlistId && current->selectedWatchlistId == next.selectedWatchlistId)
        store->persistWatchlistItems(*current->selectedWatchlistId,
                                     current->watchlistData.value(current->selectedWatchlistIndex));
    emit(loadedMarketWatch(*current));
}

// A change the server refused is taken back: an added symbol leaves the tab, its stored rows
// and the All tab's pending additions; a removed one comes back where its delete took it from;
// neither stays on the undo history as done. A refused sequence of a move is told once every
// sequence of the tab's moves is answered, with the tab in the order the server holds then (a
// sequence of no move leaves the rows as they are). The server's words are shown over the rows.
void MarketWatchBloc::onSymbolRefused(const WatchlistSymbolRefusedEvent& refusal, Emitter<MarketWatchState> emit) {
    if (!m_rows || !m_rows->persistence)
        return;
    MarketWatchPersistence* store = m_rows->persistence;
    const PersonalWatchlistSync* sync = m_rows->sync;
    const qint64 symbolId = refusal.symbolId;
    // The All tab is kept on the server as the personal watchlist, so a refusal carrying that id
    // concerns the All tab. Without a sync the refusal is treated as one for an ordinary
    // watchlist.
    const bool allTab = sync && sync->personalWatchlistId() == refusal.watchlistId;
    using Change = WatchlistSymbolRefusedEvent::Change;

    // A load under way drops the rows it built before this refusal came.
    if (refusal.change == Change::add && allTab)
        m_refusedAllTabAdds.insert(symbolId, ++m_refusals);
    // The stores first: a load reads them, whatever the screen shows meanwhile.
    QList<MarketItem> storedGone;
    if (refusal.change == Change::add) {
        if (allTab) {
            if (const std::optional<QList<MarketItem>> stored = store->readAllTabWatchlistCache()) {
                const QList<MarketItem> kept = mwEditWithoutSymbol(*stored, symbolId, sync, &storedGone);
                // The helper only takes rows out, so equal sizes mean nothing matched and the
                // write can be skipped.
                if (kept.size() != stored->size())
                    store->persistAllTabWatchlist(kept);
            }
        } else if (std::optional<QList<MarketItem>> stored = store->loadWatchlistItemsForKey(refusal.watchlistId)) {
            const QList<MarketItem> kept = mwEditWithoutSymbol(*stored, symbolId, sync, &storedGone);
            if (kept.size() != stored->size())
                store->persistWatchlistItems(refusal.watchlistId, kept);
        }
        for (const MarketItem& row : std::as_const(storedGone))
            if (allTab)
                store->clearPendingPersonalWatchlistAdd(row);
    }

    const MarketWatchData* shown = loadedStateForReaders(state());
    // With no rows on screen the stores are already corrected above, and there is nothing to show
    // the message over.
    if (!shown)
        return;
    const QString words = mwEditRefusalText(refusal.message);
    const bool allTabShown = shown->selectedWatchlistIndex < 0;
    // Tells whether the refused tab is the one on screen. `filteredItems`, the spacers and the
    // undo search below belong to the visible tab, so they are touched for the refused tab only
    // when this holds.
    const bool tabShown =
        allTab ? allTabShown : !allTabShown && shown->selectedWatchlistId == std::optional(refusal.watchlistId);
    MarketWatchData next = *shown;
    QList<MarketItem> gone;
    if (refusal.change == Change::add) {
        if (allTab) {
            // `items` is corrected even while a watchlist is open. `filteredItems` then holds that
            // watchlist's rows, so it is rebuilt only with the All tab on screen.
            next.items = mwEditWithoutSymbol(shown->items, symbolId, sync, &gone);
            if (!gone.isEmpty())
                store->persistAllTabWatchlist(next.items);
            if (allTabShown)
                next.filteredItems = filteredForState(next.items, next);
        } else if (tabShown) {
            const QList<MarketItem> rows =
                mwEditWithoutSymbol(shown->watchlistData.value(shown->selectedWatchlistIndex), symbolId, sync, &gone);
            next.watchlistData.insert(next.selectedWatchlistIndex, rows);
            next.filteredItems = rows;
            if (!gone.isEmpty())
                store->persistWatchlistItems(refusal.watchlistId, rows);
        } else if (!storedGone.isEmpty()) {
            // A tab left before the refusal came keeps its rows in memory: the refused rows go
            // from them by their own ids, which no other tab's rows carry.
            QSet<QString> ids;
            for (const MarketItem& row : std::as_const(storedGone))
                ids.insert(row.id);
            for (auto it = next.watchlistData.begin(); it != next.watchlistData.end(); ++it)
                it.value().removeIf([&ids](const MarketItem& row) { return ids.contains(row.id); });
        }
        for (const MarketItem& row : std::as_const(gone)) {
            if (allTab)
                store->clearPendingPersonalWatchlistAdd(row);
            if (next.selectedSymbols && allTab) {
                QStringList symbols;
                for (const QString& symbol : std::as_const(*next.selectedSymbols))
                    if (market_keys::norm(symbol) != market_keys::norm(row.symbol))
                        symbols.append(symbol);
                next.selectedSymbols = symbols.isEmpty() ? std::nullopt : std::optional<QStringList>(symbols);
            }
        }
        // Steps of the refused symbol leave both stacks; replaying one would act on a row that the
        // server did not take.
        next.undoStack = mwEditActionsWithout(shown->undoStack, symbolId, sync);
        next.redoStack = mwEditActionsWithout(shown->redoStack, symbolId, sync);
    } else if (refusal.change == Change::remove) {
        // The delete that took the row is the latest of the symbol on the undo history; a row the
        // symbol picker took off has no step there and comes back from what the picker kept.
        bool putBack = false;
        // Runs from the newest step back. With the tab not on screen it starts at -1 and is
        // skipped, which leaves the row to the picker path below. The first step found for the
        // symbol ends the search, whether or not it is a delete.
        for (qsizetype i = tabShown ? shown->undoStack.size() - 1 : -1; i >= 0; --i) {
            const MarketWatchAction& action = shown->undoStack[i];
            if (!mwEditIsSymbol(action.item, symbolId, sync))
                continue;
            if (action.type == MarketWatchActionType::deleteRow) {
                QList<MarketItem> rows = allTab ? next.items : next.watchlistData.value(next.selectedWatchlistIndex);
                // The symbol may be back already, for example added again since. It is then not
                // inserted twice, but the delete step still goes and the refusal counts as
                // settled.
                bool present = false;
                for (const MarketItem& row : std::as_const(rows))
                    present = present || mwEditIsSymbol(row, symbolId, sync);
                if (!present) {
                    // The list may have shrunk since the delete, so the old index is held within
                    // it: index 5 in a list of three rows becomes 3, which appends the row.
                    rows.insert(std::clamp(action.index, 0, int(rows.size())), action.item);
                    if (allTab) {
                        // Without this the next refresh would still treat the row as deleted and
                        // hide it again.
                        m_deletedRowKeys.remove(mwEditRowKey(action.item));
                        next.items = rows;
                        next.filteredItems = filteredForState(rows, next);
                        store->persistAllTabWatchlist(rows);
                    } else {
                        next.watchlistData.insert(next.selectedWatchlistIndex, rows);
                        next.filteredItems = rows;
                        store->persistWatchlistItems(refusal.watchlistId, rows);
                    }
                    pushTickerSubscription({action.item.symbol});
                }
                // `next.undoStack` is still an unchanged copy of the stack being searched, so `i`
                // points at the same step in both. The erase touches only the copy, and `action`
                // stays valid.
                next.undoStack.removeAt(i);
                next.redoStack = mwEditActionsWithout(shown->redoStack, symbolId, sync);
                putBack = true;
            }
            break;
        }
        if (!putBack)
            putBackPickerRemoval(allTab ? QString() : refusal.watchlistId, refusal.watchlistId, symbolId, next);
    } else if (refusal.change == Change::sequence) {
        // The other sequences of the move may be taken: it is told once they are all answered,
        // in the order the server holds then.
        if (holdMoveRefusal(allTab ? QString() : refusal.watchlistId, refusal.watchlistId, words))
            return;
    }
    // Only a refused addition fills `gone`. If the selected row was among those taken out, the
    // selection moves to a row that is still visible.
    if (!gone.isEmpty()) {
        for (const MarketItem& row : std::as_const(gone))
            if (next.selectedItemId == row.id) {
                next.selectedItemId =
                    market_row_editing::nextSelectedItemIdAfterDelete(row.id, next.filteredItems, shown->filteredItems);
                next.selectedSpacerSlotIndex = 0;
            }
        // The spacer map in the state belongs to the visible layout, so it is pruned only when
        // that tab lost rows, and stored only when the pruning changed it.
        if (tabShown) {
            const QMap<QString, int> spacers =
                MarketWatchPersistence::pruneSpacersForItems(shown->expandedRowCounts, next.filteredItems);
            if (!MarketWatchPersistence::spacerMapsEqual(spacers, shown->expandedRowCounts))
                store->persistSpacers(MarketWatchPersistence::layoutKeyFor(*shown), spacers, next.filteredItems);
            next.expandedRowCounts = spacers;
        }
    }
    // Emitted last, so the message appears over rows, selection and history that are already
    // corrected. It is shown even when the refused tab is not the open one.
    emit(failedMarketWatch(words, std::move(next)));
}

} // namespace brakenvale
