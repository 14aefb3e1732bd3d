// The phone layout's watchlist handlers: load the All tab from this device and the personal
// watchlist, set one exchange's symbols on the tab shown, delete, copy into a named watchlist and
// reorder. Saves and server calls go out in the background; each handler that waits re-reads the
// loaded state afterwards.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_row_editing.h"
#include "features/market_watch/domain/market_row_order.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/market_symbol_images.h"
#include "features/market_watch/domain/market_watch_filters.h"
#include "features/market_watch/domain/market_watch_mobile.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QDateTime>
#include <QPointer>

namespace brakenvale {

namespace {

// Rows are matched by exchange and symbol, not by their id. A delete puts this key into
// m_deletedRowKeys, so the form used here has to stay the one the loads filter by.
QString mwMobRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

// Compared position by position, so order counts: rows A, B against B, A are different. That is
// how a load notices that only the saved order changed.
bool mwMobSameKeys(const QList<MarketItem>& a, const QList<MarketItem>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (mwMobRowKey(a[i]) != mwMobRowKey(b[i]))
            return false;
    return true;
}

// Whether `rows` differ from `items` in their keys or give a row of `items` an image it lacks.
bool mwMobChanges(const QList<MarketItem>& items, const QList<MarketItem>& rows) {
    return !mwMobSameKeys(items, rows) || hasMissingMarketImageUrls(items, mwMobRowKey, rows);
}

} // namespace

void MarketWatchBloc::registerMobileHandlers() {
    // The lambda hands back the member coroutine's task and is no coroutine itself, so nothing
    // that runs after a wait depends on the lambda's captures.
    on<LoadMobileWatchlistEvent>([this](LoadMobileWatchlistEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onLoadMobileWatchlist(std::move(emit));
    });
    on<MobileSetExchangeSymbolsEvent>([this](MobileSetExchangeSymbolsEvent e, Emitter<MarketWatchState> emit) {
        onMobileSetExchangeSymbols(e, std::move(emit));
    });
    on<MobileDeleteItemEvent>([this](MobileDeleteItemEvent e, Emitter<MarketWatchState> emit) {
        onMobileDeleteItem(e.itemId, std::move(emit));
    });
    on<MobileCopyItemToWatchlistEvent>(
        [this](MobileCopyItemToWatchlistEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
            return onMobileCopyItem(std::move(e), std::move(emit));
        });
    on<MobileReorderItemsEvent>(
        [this](MobileReorderItemsEvent e, Emitter<MarketWatchState> emit) { onMobileReorder(e, std::move(emit)); });
    // The named watchlists' rows are read when their tab is shown; nothing to refresh ahead.
    on<HydrateNamedWatchlistCachesEvent>([](HydrateNamedWatchlistCachesEvent, Emitter<MarketWatchState>) {});
}

// Works in two stages: the rows saved on this device are shown first, then the personal watchlist
// is read and merged in. Pointers into the state are fetched again after each wait, because an
// event handled meanwhile may have replaced the state they pointed into.
QCoro::Task<> MarketWatchBloc::onLoadMobileWatchlist(Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        co_return;
    MarketWatchPersistence* store = m_rows->persistence;
    PersonalWatchlistSync* sync = m_rows->sync;
    // The epoch as it was at the start. After each wait it is compared with the member, and a load
    // begun under another epoch ends without emitting or saving its rows.
    const quint64 epoch = m_sessionEpoch;
    store->loadPendingPersonalWatchlistAdds();
    const QList<MarketItem> local = store->readAllTabWatchlistCache().value_or(QList<MarketItem>{});
    // Holds `local` by reference, which works across the waits because both live in this
    // coroutine's frame. The items are passed in instead, since they differ before and after the
    // server read.
    const auto mergedWithLocal = [this, store, &local](const QList<MarketItem>& items) {
        QList<MarketItem> merged = MarketWatchPersistence::mergeAllTabMemoryAndHive(items, local);
        // Deleted keys are dropped after the merge, as the saved rows may still hold a row deleted
        // in this session and would bring it back. The saved order is applied last, to the rows
        // that remain.
        merged =
            market_rows_merge::dedupeByExchangeAndSymbol(market_rows_merge::withoutDeleted(merged, m_deletedRowKeys));
        return store->applyAllTabOrderKeys(merged);
    };
    if (!local.isEmpty()) {
        m_localAllTabRowsPresent = true;
        const QList<MarketItem> merged = mergedWithLocal(loaded->items);
        // Nothing is emitted or written when the device's rows add no key, order or image to what
        // is shown.
        if (mwMobChanges(loaded->items, merged)) {
            MarketWatchData next = *loaded;
            next.items = merged;
            next.filteredItems = merged;
            emit(loadedMarketWatch(std::move(next)));
            store->persistAllTabWatchlist(merged);
        }
        // Outside the check above, so prices are subscribed for even when the shown rows already
        // matched the saved ones.
        subscribeRows(merged);
    }
    // The same read as the desktop load's, so a watchlist that could not be read says so here too.
    std::optional<QList<MarketItem>> server;
    QString unread;
    if (sync) {
        auto reading = sync->readPersonalWatchlistSymbols();
        PersonalWatchlistSync::SymbolsRead read = co_await reading;
        server = std::move(read.symbols);
        unread = std::move(read.failure);
    }
    // The wait may have outlived the emitter or the session, and `loaded` may point at a state
    // that is gone, so it is not used from here on.
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    const MarketWatchData* current = loadedStateOf(state());
    if (!current)
        co_return;
    // Two cases meet here: no value, when there is no sync or the read gave none, and a value that
    // is an empty list. Only the second says anything about the server's watchlist.
    if (!server || server->isEmpty()) {
        // Needs an actual empty answer. A read that gave no list must not count as an empty
        // watchlist, or the device's rows would be hydrated on a guess. The started check keeps a
        // second load from doing it again.
        if (server && !local.isEmpty() && sync && !sync->personalWatchlistHydrationStarted())
            sync->hydratePersonalWatchlistFromLocal(
                MarketWatchPersistence::mergeAllTabMemoryAndHive(current->items, local));
        const QList<MarketItem> rows = mergedWithLocal(current->items);
        if (rows.isEmpty()) {
            if (!current->items.isEmpty()) {
                emitLoadedTelling(emit, MarketWatchData(*current), unread);
                subscribeRows(current->items);
                co_return;
            }
            // The full read looks at the watchlist again and tells what it found of it.
            auto resolving = resolveAllTabItems(std::nullopt, false);
            const MarketRowsRead resolved = co_await resolving;
            if (!emit.isActive() || epoch != m_sessionEpoch)
                co_return;
            // A second wait means a second look at the state; `current` belongs to the time before
            // it.
            const MarketWatchData* after = loadedStateOf(state());
            if (!after)
                co_return;
            MarketWatchData next = *after;
            next.items = resolved.rows;
            next.filteredItems =
                market_watch_filters::applyFilters(resolved.rows, next.selectedWatchlistIndex, appleReviewSession());
            emitLoadedTelling(emit, std::move(next), resolved.notices.join(u' '));
            subscribeRows(resolved.rows);
            co_return;
        }
        MarketWatchData next = *current;
        // Only a real change is saved, but the emission below happens either way, because it also
        // carries what the person is told of a failed read.
        if (mwMobChanges(current->items, rows)) {
            next.items = rows;
            next.filteredItems = rows;
            store->persistAllTabWatchlist(rows);
        }
        emitLoadedTelling(emit, std::move(next), unread);
        subscribeRows(rows);
        co_return;
    }
    // `sync` needs no check here: `server` can hold a value only if the sync was there to read it.
    QList<MarketItem> rows = sync->unionPersonalWatchlistWithLocal(
        *server, MarketWatchPersistence::mergeAllTabMemoryAndHive(current->items, local));
    rows = market_rows_merge::dedupeByExchangeAndSymbol(market_rows_merge::withoutDeleted(rows, m_deletedRowKeys));
    // Unlike the branch above, the saved order is not applied to these rows; the order the union
    // gives becomes the remembered one.
    store->rememberAllTabOrder(rows);
    MarketWatchData next = *current;
    next.items = rows;
    next.filteredItems = rows;
    emit(loadedMarketWatch(std::move(next)));
    store->persistAllTabWatchlist(rows);
    subscribeRows(rows);
}

void MarketWatchBloc::onMobileSetExchangeSymbols(const MobileSetExchangeSymbolsEvent& event,
                                                 Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        return;
    // One clock reading serves both the date and the millisecond argument, so the two name the
    // same instant.
    const qint64 now = nowMs();
    const market_watch_mobile::SetSymbolsOutcome outcome = market_watch_mobile::setExchangeSymbols(
        *loaded, event.exchange, event.symbols, loaded->exchangeSymbols, appleReviewSession(),
        QDateTime::fromMSecsSinceEpoch(now, Qt::UTC), now);
    if (outcome.ignored)
        return;
    // Checked before any store, server or deleted-key change, so a refused edit leaves everything
    // as it was; the failure carries the loaded state along to keep the rows.
    if (outcome.limitExceeded) {
        emit(failedMarketWatch(QString::fromLatin1(market_row_editing::kTabLimitMessage), *loaded));
        return;
    }
    MarketWatchPersistence* store = m_rows->persistence;
    MarketWatchData next = *loaded;
    // A negative index is the All tab. Only there are the deleted keys kept up and the personal
    // watchlist told.
    if (loaded->selectedWatchlistIndex < 0) {
        // Insertions come before removals, so a key found in both lists ends up not marked as
        // deleted.
        for (const QString& key : outcome.deletedKeysAdded)
            m_deletedRowKeys.insert(key);
        for (const QString& key : outcome.deletedKeysRemoved)
            m_deletedRowKeys.remove(key);
        store->persistAllTabWatchlist(outcome.rows);
        if (PersonalWatchlistSync* sync = m_rows->sync) {
            for (const MarketItem& row : outcome.removed)
                sync->apiRemoveAllTabSymbol(row); // drops its pending addition too
            // The position sent counts from 1: a row at index 4 of the new list goes out as 5.
            for (const MarketItem& row : outcome.appended)
                sync->apiAddAllTabSymbol(row, int(outcome.rows.indexOf(row)) + 1);
            // Taking a row out moves up the ones behind it, so their positions are sent again;
            // without a removal the additions above already carry theirs.
            if (!outcome.removed.isEmpty())
                sync->apiResequenceAllTab(outcome.rows);
        }
        next.items = outcome.rows;
        next.filteredItems = outcome.rows;
    } else {
        // Only this tab's entry and the shown rows change; `items` stays the All tab's list.
        next.watchlistData.insert(loaded->selectedWatchlistIndex, outcome.rows);
        next.filteredItems = outcome.rows;
        // Without a usable id there is no key to save under, so the rows then live in the state
        // alone.
        if (loaded->selectedWatchlistId && !loaded->selectedWatchlistId->trimmed().isEmpty())
            store->persistWatchlistItems(*loaded->selectedWatchlistId, outcome.rows);
    }
    emit(loadedMarketWatch(std::move(next)));
    subscribeRows(outcome.rows);
}

// Looks the id up in the All tab's `items`; an unknown id changes nothing.
void MarketWatchBloc::onMobileDeleteItem(const QString& id, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        return;
    std::optional<MarketItem> target;
    QList<MarketItem> rows;
    for (const MarketItem& row : loaded->items) {
        if (row.id == id) {
            // Every row with this id is left out of `rows`, but the first one found is the target
            // whose key and symbol are used below.
            if (!target)
                target = row;
            continue;
        }
        rows.append(row);
    }
    if (!target)
        return;
    // Remembered so that a later load, whose saved or server rows may still contain the symbol,
    // filters it out again.
    m_deletedRowKeys.insert(mwMobRowKey(*target));
    MarketWatchPersistence* store = m_rows->persistence;
    store->persistAllTabWatchlist(rows);
    if (PersonalWatchlistSync* sync = m_rows->sync) {
        sync->apiRemoveAllTabSymbol(*target);
        sync->apiResequenceAllTab(rows);
    }
    // Needs the shown rows from before the delete as well as the remaining ones, so it reads
    // `loaded` before the new state is emitted.
    const QMap<QString, int> spacers =
        MarketWatchPersistence::spacersAfterDeletingItem(id, loaded->filteredItems, rows, loaded->expandedRowCounts);
    // Spacers are written only if the delete altered them, under the watchlist's id or "all" when
    // none is selected.
    if (!MarketWatchPersistence::spacerMapsEqual(spacers, loaded->expandedRowCounts))
        store->persistSpacers(loaded->selectedWatchlistId.value_or(QStringLiteral("all")), spacers, rows);
    MarketWatchData next = *loaded;
    next.items = rows;
    next.filteredItems = rows;
    next.expandedRowCounts = spacers;
    next.selectedSpacerSlotIndex = 0;
    emit(loadedMarketWatch(std::move(next)));
    subscribeRows(rows);
}

// The event is taken by value so that it lives in the coroutine's frame; `isShown` refers to it
// for the whole run.
QCoro::Task<> MarketWatchBloc::onMobileCopyItem(MobileCopyItemToWatchlistEvent event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || event.watchlistIndex < 0 || event.watchlistId.trimmed().isEmpty())
        co_return;
    const std::optional<MarketItem> row = market_watch_mobile::findRowForCopy(*loaded, event.itemId);
    if (!row)
        co_return;
    const quint64 epoch = m_sessionEpoch;
    // Index and id must both match. A state with no selected id never equals the event's id and so
    // counts as not shown.
    const auto isShown = [&event](const MarketWatchData& state) {
        return state.selectedWatchlistIndex == event.watchlistIndex && state.selectedWatchlistId == event.watchlistId;
    };
    // The rows held for the tab come first, then the shown rows if that tab is the one open. An
    // entry that exists but is empty does not fall back to the shown rows; it goes on to the saved
    // ones below.
    QList<MarketItem> target = loaded->watchlistData.contains(event.watchlistIndex)
                                   ? loaded->watchlistData.value(event.watchlistIndex)
                                   : (isShown(*loaded) ? loaded->filteredItems : QList<MarketItem>{});
    if (target.isEmpty()) {
        // The device's saved rows of the watchlist (a read of the table's memory copy).
        std::optional<QList<MarketItem>> saved = m_rows->persistence->loadWatchlistItemsForKey(event.watchlistId);
        if (!emit.isActive() || epoch != m_sessionEpoch)
            co_return;
        if (saved && !saved->isEmpty())
            target = *saved;
    }
    const MarketWatchData* current = loadedStateOf(state());
    if (!current)
        co_return;
    // Rows held in the state win over the saved ones. Appending to an older saved list would lose
    // whatever the state has beyond it.
    if (!current->watchlistData.value(event.watchlistIndex).isEmpty())
        target = current->watchlistData.value(event.watchlistIndex);
    const market_watch_mobile::CopyOutcome outcome = market_watch_mobile::copyItemToWatchlist(*row, target, nowMs());
    // Nothing was added and the limit was not the cause. The rows found are still put into the
    // state if it had no entry for the tab, so they need not be looked up again.
    if (!outcome.added && !outcome.limitExceeded) {
        if (!current->watchlistData.contains(event.watchlistIndex) && !target.isEmpty()) {
            MarketWatchData next = *current;
            next.watchlistData.insert(event.watchlistIndex, target);
            emit(loadedMarketWatch(std::move(next)));
        }
        co_return;
    }
    if (outcome.limitExceeded) {
        emit(failedMarketWatch(QString::fromLatin1(market_row_editing::kTabLimitMessage), *current));
        co_return;
    }
    MarketWatchData next = *current;
    next.watchlistData.insert(event.watchlistIndex, outcome.rows);
    m_rows->persistence->persistWatchlistItems(event.watchlistId, outcome.rows);
    // The copy usually goes to a tab that is not open, and then the rows on screen must stay as
    // they are.
    if (isShown(next))
        next.filteredItems = outcome.rows;
    emit(loadedMarketWatch(std::move(next)));
}

void MarketWatchBloc::onMobileReorder(const MobileReorderItemsEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || event.movedId == event.targetId)
        return;
    const bool allTab = loaded->selectedWatchlistIndex < 0;
    // A reference into the loaded state, so `moved` has to be worked out before the emission
    // replaces that state.
    const QList<MarketItem>& rows = allTab ? loaded->items : loaded->filteredItems;
    const auto has = [&rows](const QString& id) {
        return std::any_of(rows.cbegin(), rows.cend(), [&id](const MarketItem& row) { return row.id == id; });
    };
    // Both ids must be among the tab's rows; a row deleted since the drag began ends the move
    // here.
    if (!has(event.movedId) || !has(event.targetId))
        return;
    const QList<MarketItem> moved = market_row_order::reorderMarketItemsByIds(event.movedId, rows, event.targetId);
    MarketWatchPersistence* store = m_rows->persistence;
    MarketWatchData next = *loaded;
    // A column sort would override an order made by hand, so it is cleared here and in the store.
    next.sortColumnId.reset();
    next.sortAscending = true;
    if (allTab) {
        store->persistSort(QStringLiteral("all"), std::nullopt, true);
        // The order is remembered along with the rows because a load puts its merged rows through
        // the saved order keys.
        store->rememberAllTabOrder(moved);
        store->persistAllTabWatchlist(moved);
        if (m_rows->sync)
            m_rows->sync->apiResequenceAllTab(moved);
        next.items = moved;
        next.filteredItems = moved;
    } else {
        next.watchlistData.insert(loaded->selectedWatchlistIndex, moved);
        store->persistSort(market_row_order::layoutKeyFor(loaded->selectedWatchlistIndex, loaded->selectedWatchlistId),
                           std::nullopt, true);
        if (loaded->selectedWatchlistId) {
            store->persistWatchlistItems(*loaded->selectedWatchlistId, moved);
            if (m_rows->sync) {
                // Positions count every row, including those without a symbol id, which are
                // skipped: of three rows where the second has none, 1 and 3 are sent.
                for (int i = 0; i < moved.size(); ++i)
                    if (moved[i].symbolId)
                        m_rows->sync->apiUpdateSymbolSequence(i + 1, *moved[i].symbolId, loaded->selectedWatchlistId);
            }
        }
        next.filteredItems = moved;
    }
    // No new subscription is needed, as a move changes only the order of the symbols.
    emit(loadedMarketWatch(std::move(next)));
}

} // namespace brakenvale
