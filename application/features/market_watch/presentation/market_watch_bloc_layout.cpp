// The layout of the tab shown: spacer rows, dragging rows into a manual order, the column sort
// and the grid lines. Spacers and sort are stored under the tab's layout key; a drag turns the
// displayed order into the manual order and clears the sort.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "features/market_watch/domain/market_row_order.h"
#include "features/market_watch/domain/watchlist_id_utils.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

namespace brakenvale {

void MarketWatchBloc::registerLayoutHandlers() {
    on<UpdateSpacerEvent>(
        [this](UpdateSpacerEvent e, Emitter<MarketWatchState> emit) { onUpdateSpacer(e, std::move(emit)); });
    on<MoveSpacerEvent>(
        [this](MoveSpacerEvent e, Emitter<MarketWatchState> emit) { onMoveSpacer(e, std::move(emit)); });
    on<ReorderMarketItemsEvent>(
        [this](ReorderMarketItemsEvent e, Emitter<MarketWatchState> emit) { onReorder(e, std::move(emit)); });
    on<UpdateSortEvent>(
        [this](UpdateSortEvent e, Emitter<MarketWatchState> emit) { onUpdateSort(e, std::move(emit)); });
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
    m_rows->persistence->persistSpacers(MarketWatchPersistence::layoutKeyFor(next), next.expandedRowCounts,
                                        next.filteredItems);
    emit(loadedMarketWatch(std::move(next)));
}

void MarketWatchBloc::onMoveSpacer(const MoveSpacerEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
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

void MarketWatchBloc::onReorder(const ReorderMarketItemsEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
    const bool allTab = loaded->selectedWatchlistIndex < 0;
    const QList<MarketItem> base =
        market_row_order::itemsInDisplayOrder(allTab ? loaded->items : loaded->filteredItems, event.shownIds);
    int former = -1;
    for (int i = 0; i < base.size(); ++i)
        if (base[i].id == event.draggedId) {
            former = i;
            break;
        }
    if (former < 0)
        return;
    const QString top = QString::fromLatin1(market_row_order::kTopSpacerId);
    std::optional<market_row_order::RowMove> move;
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
    MarketWatchPersistence* store = m_rows->persistence;
    const QString layoutKey = MarketWatchPersistence::layoutKeyFor(*loaded);
    store->persistSpacers(layoutKey, move->spacers, rows);
    store->persistSort(layoutKey, std::nullopt, true);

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
            if (m_rows->sync)
                for (int i = 0; i < rows.size(); ++i)
                    if (rows[i].symbolId)
                        m_rows->sync->apiUpdateSymbolSequence(i + 1, *rows[i].symbolId, next.selectedWatchlistId);
        }
        emit(loadedMarketWatch(std::move(next)));
        return;
    }
    next.items = rows;
    next.filteredItems = filteredForState(rows, next);
    store->rememberAllTabOrder(rows);
    store->persistAllTabWatchlist(rows);
    if (m_rows->sync)
        m_rows->sync->apiResequenceAllTab(rows);
    emit(loadedMarketWatch(std::move(next)));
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
        if (next.selectedItemId == QLatin1String(market_row_order::kTopSpacerId))
            next.selectedItemId.reset();
    }
    emit(loadedMarketWatch(std::move(next)));
}

} // namespace brakenvale
