// The layout of the tab shown: spacer rows, dragging rows into a manual order, the column sort
// and the grid lines. Spacers and sort are stored under the tab's layout key; a drag turns the
// displayed order into the manual order and clears the sort.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "features/market_watch/domain/market_row_order.h"
#include "features/market_watch/domain/watchlist_id_utils.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>

namespace brakenvale {

namespace {

// Held by the server calls of one change; its last release tells the holder they are all answered.
struct MwCallsInFlight {
    // May be empty, in which case the destructor calls nothing.
    std::function<void()> answered;
    // Runs once, when the last shared copy goes, whichever call held it. If no call took a copy,
    // that is when the creator drops its own.
    ~MwCallsInFlight() {
        if (answered)
            answered();
    }
};

// `rows` in the order of `earlier` by row id, each with its earlier sequence; rows that came
// since keep their order after them.
QList<MarketItem> mwLayoutOrderedAs(const QList<MarketItem>& rows, const QList<MarketItem>& earlier) {
    // Maps each row id to its index in the earlier order. If an id came twice, the later index
    // would win, since insert overwrites.
    QHash<QString, int> place;
    for (int i = 0; i < earlier.size(); ++i)
        place.insert(earlier[i].id, i);
    QList<MarketItem> out = rows;
    // Unknown ids all compare as INT_MAX, so they tie at the end and the stable sort keeps their
    // order. With rows A, N, B, C and earlier C, A, B the result is C, A, B, N.
    std::stable_sort(out.begin(), out.end(), [&place](const MarketItem& a, const MarketItem& b) {
        return place.value(a.id, INT_MAX) < place.value(b.id, INT_MAX);
    });
    for (MarketItem& row : out)
        if (const auto it = place.constFind(row.id); it != place.constEnd())
            row.sequence = earlier[it.value()].sequence;
    return out;
}

// Compares the ids without regard to order. The size check plus one-way lookup is enough as long
// as ids are unique within each list; two empty lists match.
bool mwLayoutSameIds(const QList<MarketItem>& a, const QList<MarketItem>& b) {
    if (a.size() != b.size())
        return false;
    QSet<QString> ids;
    for (const MarketItem& row : a)
        ids.insert(row.id);
    for (const MarketItem& row : b)
        if (!ids.contains(row.id))
            return false;
    return true;
}

} // namespace

void MarketWatchBloc::registerLayoutHandlers() {
    on<UpdateSpacerEvent>(
        [this](UpdateSpacerEvent e, Emitter<MarketWatchState> emit) { onUpdateSpacer(e, std::move(emit)); });
    on<MoveSpacerEvent>(
        [this](MoveSpacerEvent e, Emitter<MarketWatchState> emit) { onMoveSpacer(e, std::move(emit)); });
    on<ReorderMarketItemsEvent>(
        [this](ReorderMarketItemsEvent e, Emitter<MarketWatchState> emit) { onReorder(e, std::move(emit)); });
    // This handler returns the task instead of finishing at once, because it waits for a server
    // read. Event and emitter are moved into it by value so that they outlive this call.
    on<WatchlistMovesSettledEvent>(
        [this](WatchlistMovesSettledEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
            return onMovesSettled(std::move(e), std::move(emit));
        });
    on<UpdateSortEvent>(
        [this](UpdateSortEvent e, Emitter<MarketWatchState> emit) { onUpdateSort(e, std::move(emit)); });
    // Flips the flag in the state alone; nothing is written to the store here, and without a
    // loaded state the event does nothing.
    on<ToggleGridEvent>([this](ToggleGridEvent, Emitter<MarketWatchState> emit) {
        if (const MarketWatchData* loaded = loadedStateOf(state())) {
            MarketWatchData next = *loaded;
            next.showGrid = !next.showGrid;
            emit(loadedMarketWatch(std::move(next)));
        }
    });
}

void MarketWatchBloc::onUpdateSpacer(const UpdateSpacerEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
    MarketWatchData next = *loaded;
    market_row_order::setSpacerCount(next.expandedRowCounts, event.id, event.count);
    // Stored before the emit below, which moves `next` away.
    m_rows->persistence->persistSpacers(MarketWatchPersistence::layoutKeyFor(next), next.expandedRowCounts,
                                        next.filteredItems);
    emit(loadedMarketWatch(std::move(next)));
}

void MarketWatchBloc::onMoveSpacer(const MoveSpacerEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
    // An empty result means there is nothing to move, so neither the store nor the state is
    // touched.
    const std::optional<market_row_order::SpacerMap> moved =
        market_row_order::moveSpacer(loaded->expandedRowCounts, event.sourceId, event.destinationId);
    if (!moved)
        return;
    MarketWatchData next = *loaded;
    next.expandedRowCounts = *moved;
    m_rows->persistence->persistSpacers(MarketWatchPersistence::layoutKeyFor(next), next.expandedRowCounts,
                                        next.filteredItems);
    emit(loadedMarketWatch(std::move(next)));
}

// Works out the new order first and returns without side effects if there is none. Only then does
// it keep the old order for a possible refusal, write the store, send the sequences and emit.
void MarketWatchBloc::onReorder(const ReorderMarketItemsEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
    const bool allTab = loaded->selectedWatchlistIndex < 0;
    // The All tab starts from all its items, not just the filtered ones, because the result
    // replaces `items` as a whole and rows hidden by the filter must survive the drag.
    const QList<MarketItem> base =
        market_row_order::itemsInDisplayOrder(allTab ? loaded->items : loaded->filteredItems, event.shownIds);
    int former = -1;
    for (int i = 0; i < base.size(); ++i)
        if (base[i].id == event.draggedId) {
            former = i;
            break;
        }
    // A dragged id that is not among the rows ends the drag before anything is stored or sent.
    if (former < 0)
        return;
    const QString top = QString::fromLatin1(market_row_order::kTopSpacerId);
    std::optional<market_row_order::RowMove> move;
    // The most exact drop position wins: a spacer slot above 0, then a display index, then the
    // target row. Slot 2 with display index 5 uses the slot; slot 0 with display index 5 uses the
    // index. With neither, an empty target id means the top spacer.
    if (event.targetSpacerSlot && *event.targetSpacerSlot > 0) {
        move = market_row_order::reorderWithSpacerSlot(event.targetId, loaded->expandedRowCounts, event.draggedId,
                                                       event.after, base, *event.targetSpacerSlot);
    } else if (event.displayIndex) {
        move = market_row_order::reorderAtDisplayIndex(loaded->expandedRowCounts, event.draggedId, *event.displayIndex,
                                                       base);
    } else {
        move = market_row_order::reorderOntoTarget(loaded->expandedRowCounts, event.draggedId,
                                                   event.targetId.isEmpty() ? top : event.targetId, event.after, base);
    }
    if (!move)
        return;
    const QList<MarketItem> rows = market_row_order::renumberSequences(move->items);
    // Only the All tab and watchlists with a server id have their order sent, so only these need
    // an earlier order to fall back on.
    const bool serverTab = allTab || (loaded->selectedWatchlistId &&
                                      watchlist_id_utils::isServerWatchlistId(*loaded->selectedWatchlistId));
    // Released once every sequence the move sends is answered (at once when none goes).
    const std::shared_ptr<const void> inFlight =
        serverTab && m_rows->sync ? keepOrderBeforeMove(allTab ? QString() : *loaded->selectedWatchlistId, *loaded)
                                  : nullptr;
    MarketWatchPersistence* store = m_rows->persistence;
    // The key is taken from the state before the move, and both the spacers and the cleared sort
    // go under it.
    const QString layoutKey = MarketWatchPersistence::layoutKeyFor(*loaded);
    store->persistSpacers(layoutKey, move->spacers, rows);
    store->persistSort(layoutKey, std::nullopt, true);

    // The state shown follows what was just stored: the new spacers, no sort column, and the
    // dragged row itself selected rather than one of its spacer slots.
    MarketWatchData next = *loaded;
    next.expandedRowCounts = move->spacers;
    next.sortColumnId.reset();
    next.sortAscending = true;
    next.selectedItemId = event.draggedId;
    next.selectedSpacerSlotIndex = 0;
    if (!allTab) {
        next.watchlistData.insert(next.selectedWatchlistIndex, rows);
        next.filteredItems = rows;
        if (next.selectedWatchlistId && watchlist_id_utils::isServerWatchlistId(*next.selectedWatchlistId)) {
            store->persistWatchlistItems(*next.selectedWatchlistId, rows);
            // Sequences count from 1 by position, and a row without a symbol id is skipped but
            // still uses up its number. Rows with ids 7, none, 9 send 7 as 1 and 9 as 3. Each call
            // shares `inFlight`, so the move counts as answered only after the last of them lets
            // go.
            if (m_rows->sync)
                for (int i = 0; i < rows.size(); ++i)
                    if (rows[i].symbolId)
                        m_rows->sync->apiUpdateSymbolSequence(i + 1, *rows[i].symbolId, next.selectedWatchlistId,
                                                              inFlight);
        }
        emit(loadedMarketWatch(std::move(next)));
        return;
    }
    next.items = rows;
    // The filter is applied again to the new order, so the visible rows follow it while `items`
    // keeps them all.
    next.filteredItems = filteredForState(rows, next);
    store->rememberAllTabOrder(rows);
    store->persistAllTabWatchlist(rows);
    if (m_rows->sync)
        m_rows->sync->apiResequenceAllTab(rows, inFlight);
    emit(loadedMarketWatch(std::move(next)));
}

// Registers one more move for the tab and returns the hold its server calls share. An empty
// `tabKey` stands for the All tab. Moves that overlap share one record: with a second drag made
// before the first is answered, the rows kept are still those from before the first, and the count
// is 2.
std::shared_ptr<const void> MarketWatchBloc::keepOrderBeforeMove(const QString& tabKey, const MarketWatchData& before) {
    auto it = m_ordersBeforeMove.find(tabKey);
    if (it == m_ordersBeforeMove.end() || it->epoch != m_sessionEpoch) {
        // The first move since the server answered all others: the order it holds is this one.
        OrderBeforeMove kept;
        // A fresh token sets this record apart from an earlier one under the same key, so late
        // answers to a replaced record cannot lower its count.
        kept.token = ++m_moveTokens;
        kept.epoch = m_sessionEpoch;
        kept.rows = tabKey.isEmpty() ? before.items : before.watchlistData.value(before.selectedWatchlistIndex);
        kept.spacers = before.expandedRowCounts;
        kept.sortColumnId = before.sortColumnId;
        kept.sortAscending = before.sortAscending;
        kept.layoutKey = MarketWatchPersistence::layoutKeyFor(before);
        it = m_ordersBeforeMove.insert(tabKey, kept);
    }
    // Counts moves, not server calls: one move may send many calls but releases its hold once.
    ++it->movesInFlight;
    QPointer<MarketWatchBloc> self(this);
    // The calls may outlive the bloc, hence the guarded pointer. The token is copied now because
    // the record may be replaced before the answer comes.
    return heldUntilAnswered([self, tabKey, token = it->token] {
        if (self)
            self->moveAnswered(tabKey, token);
    });
}

// The caller sees only an opaque pointer, yet the shared pointer still destroys the real type,
// which is what runs `answered`.
std::shared_ptr<const void> MarketWatchBloc::heldUntilAnswered(std::function<void()> answered) {
    auto inFlight = std::make_shared<MwCallsInFlight>();
    inFlight->answered = std::move(answered);
    return inFlight;
}

void MarketWatchBloc::moveAnswered(const QString& tabKey, quint64 token) {
    const auto it = m_ordersBeforeMove.find(tabKey);
    // The order of the tests matters: the count drops only when the token matches. With two moves
    // in flight the first answer takes it from 2 to 1 and stops here; the second takes it to 0 and
    // goes on.
    if (it == m_ordersBeforeMove.end() || it->token != token || --it->movesInFlight > 0)
        return;
    // Copied before the erase, which ends the record the iterator points to.
    const OrderBeforeMove kept = *it;
    m_ordersBeforeMove.erase(it);
    // With no refusal the new order stands and the kept one is simply dropped. The same goes for a
    // record from an earlier session epoch.
    if (!kept.refusal || kept.epoch != m_sessionEpoch)
        return;
    // Told on the holder's next turn: the last answer's call is still ending.
    m_settlingMoves.insert(tabKey, kept);
    QPointer<MarketWatchBloc> self(this);
    QTimer::singleShot(0, this, [self, tabKey, token] {
        if (self)
            self->add(WatchlistMovesSettledEvent{tabKey, token});
    });
}

// Returns true if the refusal was noted on a move still in flight, to be told once all are
// answered, and false if there is none in this session. It has to be called while the refused call
// still holds its share, since the record is erased with the last release.
bool MarketWatchBloc::holdMoveRefusal(const QString& tabKey, const QString& watchlistId, const QString& words) {
    const auto it = m_ordersBeforeMove.find(tabKey);
    if (it == m_ordersBeforeMove.end() || it->epoch != m_sessionEpoch)
        return false;
    // The first refusal's words are kept, so several refused calls lead to one message.
    if (!it->refusal)
        it->refusal = words;
    it->watchlistId = watchlistId;
    return true;
}

// Puts a refused order back after asking the server what it now holds. The wait in the middle lets
// other events run, so everything checked before it is checked again after it.
QCoro::Task<> MarketWatchBloc::onMovesSettled(WatchlistMovesSettledEvent event, Emitter<MarketWatchState> emit) {
    const auto found = m_settlingMoves.constFind(event.tabKey);
    if (found == m_settlingMoves.cend() || found->token != event.token || !m_rows || !m_rows->sync)
        co_return;
    // A copy, because the map may change during the wait and leave `found` invalid.
    const OrderBeforeMove kept = *found;
    QPointer<MarketWatchBloc> self(this);
    auto reading = m_rows->sync->readWatchlistSymbols(kept.watchlistId);
    const std::optional<QList<MarketItem>> held = co_await reading;
    // Must come before any member is used: the bloc may have been destroyed or closed during the
    // wait.
    if (!self || self->isClosed())
        co_return;
    // Looked up afresh, since a later refused move of the same tab may have replaced the record;
    // its own event then does the work.
    const auto settling = m_settlingMoves.constFind(event.tabKey);
    if (settling == m_settlingMoves.cend() || settling->token != event.token)
        co_return;
    m_settlingMoves.erase(settling);
    // The state is read only now, so that changes made during the wait are kept.
    const MarketWatchData* shown = loadedStateForReaders(state());
    if (!m_rows || kept.epoch != m_sessionEpoch || !shown)
        co_return;
    MarketWatchData next = *shown;
    // A move made since has its own answers to wait for; the order they leave stays.
    if (!m_ordersBeforeMove.contains(event.tabKey)) {
        // If the read gave no list, this order from before the moves is put back unchanged.
        OrderBeforeMove order = kept;
        if (held) {
            // The rows from before the moves, those the server lists in its order among the places
            // they held; a row it does not list keeps its own place.
            QHash<qint64, int> place;
            for (int i = 0; i < held->size(); ++i)
                if (const std::optional<qint64> id = held->at(i).symbolId; id && !place.contains(*id))
                    place.insert(*id, i);
            // A row without a symbol id never counts as listed, which also makes the dereferences
            // in the sort below valid.
            const auto listed = [&place](const MarketItem& row) {
                return row.symbolId && place.contains(*row.symbolId);
            };
            // Example: the rows were A, B, C, D and the server lists D, A, C. The slots are 0, 2
            // and 3, B stays at 1, and the result is D, B, A, C with the sequences still in their
            // old places.
            QList<int> slots;
            QList<MarketItem> listedRows;
            for (int i = 0; i < order.rows.size(); ++i)
                if (listed(order.rows[i])) {
                    slots.append(i);
                    listedRows.append(order.rows[i]);
                }
            std::stable_sort(listedRows.begin(), listedRows.end(), [&place](const MarketItem& a, const MarketItem& b) {
                return place.value(*a.symbolId) < place.value(*b.symbolId);
            });
            // Each place keeps its sequence, whichever row comes to it.
            for (int i = 0; i < slots.size(); ++i) {
                // Read before the row is overwritten. The rows themselves come from the copies in
                // `listedRows`, so filling one slot loses nothing needed for a later one.
                const qint64 sequence = order.rows[slots[i]].sequence;
                order.rows[slots[i]] = listedRows[i];
                order.rows[slots[i]].sequence = sequence;
            }
        }
        putBackOrder(order, event.tabKey, kept.watchlistId, next);
    }
    // The refusal is told even when a newer move kept the order from being put back. The words are
    // present because only records with a refusal are set to settle.
    emit(failedMarketWatch(*kept.refusal, std::move(next)));
}

// Reorders the rows as they are now instead of restoring the old list, so rows added or removed
// since stay that way. The store is updated in every case; what the user sees changes only if the
// tab is the one shown.
void MarketWatchBloc::putBackOrder(const OrderBeforeMove& kept, const QString& tabKey, const QString& watchlistId,
                                   MarketWatchData& next) {
    MarketWatchPersistence* store = m_rows->persistence;
    const bool allTab = tabKey.isEmpty();
    const bool shown = allTab
                           ? next.selectedWatchlistIndex < 0
                           : next.selectedWatchlistIndex >= 0 && next.selectedWatchlistId == std::optional(watchlistId);
    QList<MarketItem> rows;
    if (allTab) {
        rows = mwLayoutOrderedAs(next.items, kept.rows);
        next.items = rows;
        if (shown)
            next.filteredItems = filteredForState(rows, next);
        store->rememberAllTabOrder(rows);
        store->persistAllTabWatchlist(rows);
    } else {
        if (shown) {
            rows = mwLayoutOrderedAs(next.watchlistData.value(next.selectedWatchlistIndex), kept.rows);
            next.watchlistData.insert(next.selectedWatchlistIndex, rows);
            next.filteredItems = rows;
        } else {
            // A tab left meanwhile: its rows kept in memory are those of the same ids.
            for (auto tab = next.watchlistData.begin(); tab != next.watchlistData.end(); ++tab)
                if (mwLayoutSameIds(tab.value(), kept.rows))
                    tab.value() = mwLayoutOrderedAs(tab.value(), kept.rows);
            // The stored rows are the base for a tab not shown; the kept rows stand in if the
            // store has none.
            rows = mwLayoutOrderedAs(store->loadWatchlistItemsForKey(watchlistId).value_or(kept.rows), kept.rows);
        }
        store->persistWatchlistItems(watchlistId, rows);
    }
    // A row may have gone since the move, so its spacers are dropped before the map is stored.
    const QMap<QString, int> spacers = MarketWatchPersistence::pruneSpacersForItems(kept.spacers, rows);
    store->persistSpacers(kept.layoutKey, spacers, rows);
    store->persistSort(kept.layoutKey, kept.sortColumnId, kept.sortAscending);
    // Spacers and sort in the state belong to the tab shown, so another tab's must not overwrite
    // them.
    if (shown) {
        next.expandedRowCounts = spacers;
        next.sortColumnId = kept.sortColumnId;
        next.sortAscending = kept.sortAscending;
    }
}

void MarketWatchBloc::onUpdateSort(const UpdateSortEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
    const QString layoutKey = MarketWatchPersistence::layoutKeyFor(*loaded);
    m_rows->persistence->persistSort(layoutKey, event.columnId, event.ascending);
    MarketWatchData next = *loaded;
    next.sortColumnId = event.columnId;
    next.sortAscending = event.ascending;
    if (!next.expandedRowCounts.isEmpty()) {
        // A sort removes the tab's spacers.
        m_rows->persistence->persistSpacers(layoutKey, {}, next.filteredItems);
        next.expandedRowCounts.clear();
        next.selectedSpacerSlotIndex = 0;
        // The top spacer goes with the others, so a selection on it would point at nothing; a
        // selected row stays selected.
        if (next.selectedItemId == QLatin1String(market_row_order::kTopSpacerId))
            next.selectedItemId.reset();
    }
    emit(loadedMarketWatch(std::move(next)));
}

} // namespace brakenvale
