// The market watch's row loading: the first pass shows rows from the local rows, page 1 of the
// default rows and the personal watchlist; the second pass reads every default row and the
// census, reconciles, and emits only when the rows changed. A newer second pass or a session
// reset (the load generation) makes a pending one drop its result.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "core/socket/market_data_repository.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_rows_enrich.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/domain/market_watch_filters.h"
#include "features/market_watch/domain/trade_exchanges.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <climits>

namespace brakenvale {

namespace {

QString mwLoadRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

QList<MarketItem> mwLoadWithoutBinary(const QList<MarketItem>& rows) {
    QList<MarketItem> out;
    out.reserve(rows.size());
    for (const MarketItem& row : rows)
        if (!isBinaryExchange(row.exchange))
            out.append(row);
    return out;
}

QList<MarketItem> mwLoadCleaned(const QList<MarketItem>& rows, const QSet<QString>& deleted) {
    return market_rows_merge::dedupeByExchangeAndSymbol(market_rows_merge::withoutDeleted(rows, deleted));
}

bool mwLoadSameKeys(const QList<MarketItem>& a, const QList<MarketItem>& b, bool ordered) {
    if (a.size() != b.size())
        return false;
    if (ordered) {
        for (qsizetype i = 0; i < a.size(); ++i)
            if (mwLoadRowKey(a[i]) != mwLoadRowKey(b[i]))
                return false;
        return true;
    }
    QSet<QString> keys;
    for (const MarketItem& row : a)
        keys.insert(mwLoadRowKey(row));
    for (const MarketItem& row : b)
        if (!keys.contains(mwLoadRowKey(row)))
            return false;
    return true;
}

// Whether `fresh` has an image address for a row key that `shown` lacks one for.
bool mwLoadBringsImages(const QList<MarketItem>& fresh, const QList<MarketItem>& shown) {
    QSet<QString> withImage;
    for (const MarketItem& row : fresh)
        if (row.imageUrl && !row.imageUrl->isEmpty())
            withImage.insert(mwLoadRowKey(row));
    for (const MarketItem& row : shown)
        if ((!row.imageUrl || row.imageUrl->isEmpty()) && withImage.contains(mwLoadRowKey(row)))
            return true;
    return false;
}

// Ordered as the keys say; rows without a place keep their order after them.
QList<MarketItem> mwLoadOrderedByKeys(const QList<MarketItem>& rows, const QList<MarketItem>& byOrderOf) {
    QHash<QString, int> place;
    for (int i = 0; i < byOrderOf.size(); ++i)
        place.insert(mwLoadRowKey(byOrderOf[i]), i);
    QList<MarketItem> out = rows;
    std::stable_sort(out.begin(), out.end(), [&place](const MarketItem& a, const MarketItem& b) {
        const int pa = place.value(mwLoadRowKey(a), INT_MAX);
        const int pb = place.value(mwLoadRowKey(b), INT_MAX);
        return pa < pb;
    });
    return out;
}

void mwLoadFinish(MarketWatchData& state) {
    state.selectedItemId = market_rows_enrich::ensureDefaultSelectedRow(state.filteredItems, state.selectedItemId);
    if (std::optional<market_rows_enrich::EnrichedLists> enriched = market_rows_enrich::enrichLists(
            state.items, state.filteredItems, state.watchlistData, state.exchangeSymbols)) {
        state.items = std::move(enriched->items);
        state.filteredItems = std::move(enriched->filteredItems);
        state.watchlistData = std::move(enriched->watchlistData);
    }
}

} // namespace

QList<MarketItem> MarketWatchBloc::filteredForState(const QList<MarketItem>& rows, const MarketWatchData& state) const {
    return market_watch_filters::applyFilters(rows, state.selectedWatchlistIndex, appleReviewSession());
}

void MarketWatchBloc::attachRowSources(RowSources sources) {
    if (m_rows || !sources.pages || !sources.exchanges || !sources.persistence)
        return;
    m_rows = std::move(sources);
    m_pageTable = new MarketRowsPageTable(m_rows->pages, this);
    if (m_rows->sync) {
        // A change the server refused is taken back here, on the holder's turn.
        QPointer<MarketWatchBloc> self(this);
        m_rows->sync->setRefusalListener([self](const WatchlistSymbolRefusedEvent& refusal) {
            if (self)
                self->add(refusal);
        });
    }
    on<LoadMarketItemsEvent>([this](LoadMarketItemsEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onLoadMarketItems(std::move(emit));
    });
    on<EnsureMarketWatchLoadedEvent>(
        [this](EnsureMarketWatchLoadedEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
            return onEnsureLoaded(std::move(emit));
        });
    on<ReloadMarketWatchForAccountSwitchEvent>(
        [this](ReloadMarketWatchForAccountSwitchEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
            return onAccountSwitch(std::move(emit));
        });
    // The trade exchanges and the mobile handlers read the row sources: they come with them.
    registerExchangeHandlers();
    registerMobileHandlers();
}

void MarketWatchBloc::subscribeRows(const QList<MarketItem>& rows) {
    QStringList symbols;
    symbols.reserve(rows.size());
    for (const MarketItem& row : rows)
        if (!row.symbol.trimmed().isEmpty())
            symbols.append(row.symbol);
    if (!symbols.isEmpty())
        pushTickerSubscription(symbols);
}

void MarketWatchBloc::clearLocalAllTabStore() {
    MarketWatchPersistence& store = *m_rows->persistence;
    store.persistAllTabOrderKeys({});
    store.persistAllTabWatchlist({});
}

void MarketWatchBloc::resetLoadInternals() {
    ++m_loadGeneration;
    ++m_exchangeFilterGeneration;
    clearExchangeSymbolsCache(false);
    m_loadMoreRequests.voidAll();
    m_images.clear();
    m_deletedRowKeys.clear();
    m_deletingIds.clear();
    m_refusedAllTabAdds.clear();
    m_localAllTabRowsPresent = false;
}

QList<MarketItem> MarketWatchBloc::withoutAdditionsRefusedSince(const QList<MarketItem>& rows, quint64 since) const {
    if (m_refusals <= since)
        return rows;
    const PersonalWatchlistSync* sync = m_rows ? m_rows->sync : nullptr;
    QList<MarketItem> kept;
    kept.reserve(rows.size());
    for (const MarketItem& row : rows) {
        const std::optional<qint64> symbolId =
            row.symbolId && *row.symbolId > 0 ? row.symbolId : (sync ? sync->symbolIdOf(row) : std::nullopt);
        if (symbolId && m_refusedAllTabAdds.value(*symbolId) > since) {
            m_rows->persistence->clearPendingPersonalWatchlistAdd(row);
            continue;
        }
        kept.append(row);
    }
    return kept;
}

QCoro::Task<MarketWatchBloc::InitialRows> MarketWatchBloc::resolveAllTabItemsInitial() {
    QPointer<MarketWatchBloc> self(this);
    MarketWatchPersistence* store = m_rows->persistence;
    PersonalWatchlistSync* sync = m_rows->sync;
    const std::optional<QList<MarketItem>> local = store->readAllTabWatchlistCache();
    auto page1Read = m_pageTable->fetchDetailed(1, true, std::nullopt);
    std::optional<QList<MarketItem>> personal;
    if (sync) {
        auto personalRead = sync->fetchPersonalWatchlistSymbols();
        personal = co_await personalRead;
        if (!self || self->isClosed())
            co_return InitialRows{};
    }
    const MarketRowsPageResult page1 = co_await page1Read;
    if (!self || self->isClosed())
        co_return InitialRows{};

    const bool hasLocal = local && !local->isEmpty();
    if (hasLocal)
        m_localAllTabRowsPresent = true;
    m_pageTable->seedCatalogueSymbolIds(page1.items);
    const QList<MarketItem> defaults = market_rows_merge::withoutDeleted(page1.items, m_deletedRowKeys);

    InitialRows out;
    out.page1Defaults = page1;
    if (personal && !personal->isEmpty()) {
        QList<MarketItem> rows = market_rows_merge::mergeWatchlistWithDefaults(*personal, defaults);
        rows = mwLoadCleaned(rows, m_deletedRowKeys);
        if (hasLocal)
            rows = sync->unionPersonalWatchlistWithLocal(rows, *local);
        store->rememberAllTabOrder(rows);
        out.items = mwLoadWithoutBinary(rows);
        co_return out;
    }
    if (personal && personal->isEmpty() && hasLocal && sync)
        sync->hydratePersonalWatchlistFromLocal(*local);
    QList<MarketItem> rows;
    if (hasLocal) {
        rows = defaults.isEmpty() ? *local : market_rows_merge::mergeWatchlistWithDefaults(*local, defaults);
        rows = mwLoadCleaned(rows, m_deletedRowKeys);
    } else {
        rows = market_rows_merge::dedupeByExchangeAndSymbol(defaults);
        market_rows_merge::sortBySequence(rows);
    }
    out.items = mwLoadWithoutBinary(rows);
    co_return out;
}

QCoro::Task<MarketRowsRead> MarketWatchBloc::resolveAllTabItems(std::optional<MarketRowsPage> seededPage1,
                                                                bool exchangesEmptyConfirmed) {
    QPointer<MarketWatchBloc> self(this);
    MarketWatchPersistence* store = m_rows->persistence;
    PersonalWatchlistSync* sync = m_rows->sync;
    const std::optional<QList<MarketItem>> local = store->readAllTabWatchlistCache();
    const bool hasLocal = local && !local->isEmpty();
    auto defaultsRead =
        m_pageTable->fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, seededPage1, m_deletedRowKeys);
    // No QObject owner: the census's loader is held by its own frame, so a holder that goes
    // while the census reads cannot pull the loader from under it (the frame checks `self`).
    auto censusRead = fetchAllKnownSymbolKeys(m_rows->pages, nullptr);
    std::optional<QList<MarketItem>> personal;
    MarketRowsRead out;
    if (sync) {
        auto personalRead = sync->readPersonalWatchlistSymbols();
        PersonalWatchlistSync::SymbolsRead read = co_await personalRead;
        if (!self || self->isClosed())
            co_return MarketRowsRead{};
        personal = std::move(read.symbols);
        if (!read.failure.isEmpty())
            out.notices.append(read.failure);
    }
    const MarketRowsRead defaultsAll = co_await defaultsRead;
    if (!self || self->isClosed())
        co_return MarketRowsRead{};
    const QList<MarketItem>& defaults = defaultsAll.rows;
    out.notices.append(defaultsAll.notices);
    const SymbolCensus census = co_await censusRead;
    if (!self || self->isClosed())
        co_return MarketRowsRead{};

    if (personal && !personal->isEmpty()) {
        QList<MarketItem> rows = market_rows_merge::mergeWatchlistWithDefaults(*personal, defaults);
        if (hasLocal)
            rows = sync->unionPersonalWatchlistWithLocal(rows, *local);
        rows = mwLoadCleaned(rows, m_deletedRowKeys);
        store->rememberAllTabOrder(rows);
        out.rows = rows;
        co_return out;
    }
    if (personal && personal->isEmpty() && hasLocal && sync)
        sync->hydratePersonalWatchlistFromLocal(*local);

    const bool serverHasSymbols = market_rows_enrich::hasServerSymbols(defaults, census);
    if (!census.succeeded || serverHasSymbols) {
        QList<MarketItem> rows;
        if (hasLocal) {
            // A census that stopped at its ceiling prunes nothing (pruneRowsByCensus).
            rows = pruneRowsByCensus(*local, census);
            rows = mwLoadCleaned(market_rows_merge::mergeWatchlistWithDefaults(rows, defaults), m_deletedRowKeys);
        } else {
            rows = mwLoadCleaned(defaults, m_deletedRowKeys);
            market_rows_merge::sortBySequence(rows);
        }
        out.rows = mwLoadWithoutBinary(rows);
        co_return out;
    }
    if (!exchangesEmptyConfirmed || hasLocal) {
        if (hasLocal)
            out.rows = mwLoadWithoutBinary(mwLoadCleaned(*local, m_deletedRowKeys));
        else
            store->persistAllTabWatchlist({});
        co_return out;
    }
    clearLocalAllTabStore();
    co_return out;
}

QCoro::Task<> MarketWatchBloc::onLoadMarketItems(Emitter<MarketWatchState> emit) {
    MarketWatchPersistence* store = m_rows->persistence;
    const quint64 epoch = m_sessionEpoch;
    const MarketWatchData* previousPtr = loadedStateOf(state());
    const std::optional<MarketWatchData> previous =
        previousPtr ? std::optional<MarketWatchData>(*previousPtr) : std::nullopt;
    const bool userChanged = store->applyUserSessionScope();
    const int rememberedIndex = previous && !userChanged ? previous->selectedWatchlistIndex : -1;
    const std::optional<QString> rememberedId =
        previous && !userChanged ? previous->selectedWatchlistId : std::optional<QString>();
    const QMap<int, QList<MarketItem>> rememberedTabs =
        previous && !userChanged ? previous->watchlistData : QMap<int, QList<MarketItem>>();
    if (!previous || previous->items.isEmpty())
        emit(MarketWatchState{.status = LoadStatus::loading});
    const quint64 refusalsBefore = m_refusals;
    m_pageTable->clear();
    QList<TradeSetting> knownExchanges = previous ? previous->tradeExchanges : QList<TradeSetting>{};

    // First pass.
    auto exchangesRead = loadTradeExchanges();
    store->loadAllTabOrderKeysIntoMemory();
    store->loadPendingPersonalWatchlistAdds();
    std::optional<QCoro::Task<QHash<QString, QString>>> imagesRead;
    if (m_rows->loadImageIndex)
        imagesRead.emplace(m_rows->loadImageIndex());
    auto initialRead = resolveAllTabItemsInitial();
    const InitialRows initial = co_await initialRead;
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    if (imagesRead) {
        const QHash<QString, QString> images = co_await *imagesRead;
        if (!emit.isActive() || epoch != m_sessionEpoch)
            co_return;
        m_images.rememberAll(images);
    }

    const MarketWatchData* shown = loadedStateOf(state());
    QList<MarketItem> rows = initial.items;
    if (shown && !shown->items.isEmpty() && m_rows->sync)
        rows = m_rows->sync->unionPersonalWatchlistWithLocal(rows, shown->items);
    // The rows were built before the waits: an addition refused meanwhile stays away.
    rows = withoutAdditionsRefusedSince(store->applyAllTabOrderKeys(rows), refusalsBefore);
    if (previous)
        rows = market_rows_merge::overlayLivePrices(rows, previous->items);
    m_images.rememberRows(initial.page1Defaults.items);
    rows = m_images.withRemembered(rows);

    MarketWatchData first;
    first.items = rows;
    first.filteredItems = rows;
    first.selectedItemId = previous ? previous->selectedItemId : std::nullopt;
    first.selectedWatchlistIndex = -1;
    first.watchlistData = rememberedTabs;
    first.tradeExchanges = knownExchanges;
    first.currentPage = 1;
    first.hasMoreItems = false;
    // The quotes that other screens hold (reports, books) outlive a reload of the rows: the last
    // quote of each symbol stays until its next tick, whatever ticked during the load on top.
    if (!userChanged) {
        if (previous)
            first.liveQuotesBySymbol = previous->liveQuotesBySymbol;
        if (shown)
            for (auto it = shown->liveQuotesBySymbol.constBegin(); it != shown->liveQuotesBySymbol.constEnd(); ++it)
                first.liveQuotesBySymbol.insert(it.key(), it.value());
    }
    first.expandedRowCounts = MarketWatchPersistence::hydrateSpacers(store->loadSpacers(QStringLiteral("all")), rows);
    store->persistSpacers(QStringLiteral("all"), first.expandedRowCounts, rows);
    const auto [sortColumn, sortAscending] = store->loadSort(QStringLiteral("all"));
    first.sortColumnId = sortColumn;
    first.sortAscending = sortAscending;
    mwLoadFinish(first);
    if (!first.items.isEmpty()) {
        subscribeRows(first.items);
        store->persistAllTabWatchlist(first.items);
        if (m_rows->rememberImages && m_images.size() > 0)
            m_rows->rememberImages(m_images.snapshot());
    }
    emit(loadedMarketWatch(first));

    const TradeExchangeLoad exchanges = co_await exchangesRead;
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    if (const MarketWatchData* current = loadedStateOf(state())) {
        MarketWatchData next = *current;
        next.tradeExchanges = exchanges.exchanges;
        emit(loadedMarketWatch(std::move(next)));
    }
    if (!userChanged && rememberedIndex >= 0 && rememberedId && !rememberedId->isEmpty())
        add(SelectWatchlistFilterEvent{rememberedIndex, *rememberedId});

    // Second pass.
    const int generation = ++m_loadGeneration;
    const bool exchangesEmptyConfirmed = exchanges.succeeded && exchanges.exchanges.isEmpty();
    auto fullRead = resolveAllTabItems(initial.page1Defaults, exchangesEmptyConfirmed);
    MarketRowsRead full = co_await fullRead;
    if (!emit.isActive() || epoch != m_sessionEpoch || generation != m_loadGeneration)
        co_return;
    QList<MarketItem> resolved = std::move(full.rows);
    // What the load tells over the rows it shows: exchanges or default rows cut at their bound,
    // a watchlist that could not be read.
    QStringList told = full.notices;
    if (!exchanges.failure.isEmpty())
        told.prepend(exchanges.failure);
    const QString notice = told.join(u' ');
    const MarketWatchData* current = loadedStateOf(state());
    if (!current)
        co_return;
    const bool personalActive = m_rows->sync && m_rows->sync->personalWatchlistActive();
    if (personalActive)
        resolved = m_rows->sync->unionPersonalWatchlistWithLocal(resolved, current->items);
    resolved = withoutAdditionsRefusedSince(resolved, refusalsBefore);
    if (mwLoadSameKeys(resolved, current->items, personalActive) && !mwLoadBringsImages(resolved, current->items) &&
        !mwLoadBringsImages(resolved, current->filteredItems)) {
        store->persistAllTabWatchlistIfAllTab(*current);
        if (!notice.isEmpty())
            emitLoadedTelling(emit, *current, notice);
        co_return;
    }
    resolved = market_rows_merge::overlayLivePrices(resolved, current->items);
    if (!personalActive)
        resolved = mwLoadOrderedByKeys(resolved, current->items);
    else
        store->rememberAllTabOrder(resolved);

    MarketWatchData next = *current;
    next.items = resolved;
    next.hasMoreItems = false;
    if (next.selectedWatchlistIndex != -1) {
        mwLoadFinish(next);
        store->persistAllTabWatchlist(next.items);
        emitLoadedTelling(emit, std::move(next), notice);
        co_return;
    }
    next.filteredItems = filteredForState(resolved, next);
    mwLoadFinish(next);
    store->persistAllTabWatchlist(next.items);
    emitLoadedTelling(emit, std::move(next), notice);
    subscribeRows(resolved);
}

QCoro::Task<> MarketWatchBloc::onEnsureLoaded(Emitter<MarketWatchState> emit) {
    const MarketWatchState& current = state();
    if (current.status == LoadStatus::loading || current.status == LoadStatus::failure)
        co_return;
    const MarketWatchData* loaded = loadedStateOf(current);
    if (loaded && !loaded->items.isEmpty()) {
        // Rows are there: only enrich them when that changes something.
        MarketWatchData next = *loaded;
        mwLoadFinish(next);
        if (!(next == *loaded))
            emit(loadedMarketWatch(std::move(next)));
        co_return;
    }
    auto loading = onLoadMarketItems(std::move(emit));
    co_await loading;
}

QCoro::Task<> MarketWatchBloc::onAccountSwitch(Emitter<MarketWatchState> emit) {
    // The price side and the user's data of the previous session go first, without a flush.
    onReset(emit);
    if (m_rows) {
        m_rows->persistence->resetSession();
        if (m_rows->sync)
            m_rows->sync->resetSession();
    }
    if (m_tabSwitch)
        m_tabSwitch->bumpGenerations();
    auto loading = onLoadMarketItems(emit);
    co_await loading;
    // The holder may have gone while the rows loaded: only a live emitter vouches for it.
    if (emit.isActive() && !isClosed())
        add(StartWebSocketConnectionEvent{false});
}

} // namespace brakenvale
