// The market watch's trade exchanges and its load-more: seeding and refreshing the session's
// exchange list (the All tab's rows reconciled with the defaults of the new list), and the next
// page of default rows when the quote table nears its end.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "core/state/paged_list_loader.h"
#include "core/utils/cut_short_text.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_rows_enrich.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/domain/watchlist_logging.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <climits>

namespace brakenvale {

namespace {

// Together these bound the read at 50 pages of 50, which is 2,500 records. If page 50 still
// reports another page, the list is marked as cut rather than read on.
constexpr int kBinarySymbolPageCeiling = 50;
constexpr int kBinarySymbolPageSize = 50;

// The load-more's check for new rows and the order kept by a refresh both use this key, so a row
// is told apart by exchange and symbol together, not by its id.
QString mwExRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

// The exchange id of the exchange filter: the first trade exchange of that name, as decimal text.
std::optional<QString> mwExSelectedExchangeId(const MarketWatchData& state) {
    // An unset filter and one made only of spaces are treated alike and give none.
    const QString wanted = state.selectedExchange.value_or(QString()).trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // Both names are compared trimmed and without regard to case: a filter of " abc" finds an
    // exchange named "ABC", and with an id of 7 the result is the text "7". The first match wins.
    for (const TradeSetting& exchange : state.tradeExchanges)
        if (exchange.exchangeName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return QString::number(exchange.exchangeId);
    return std::nullopt;
}

// Also true when no filter is set, so a refresh resets the choice only when a chosen name is gone
// from the new list.
bool mwExFilterStillListed(const MarketWatchData& state, const QList<TradeSetting>& exchanges) {
    const QString wanted = state.selectedExchange.value_or(QString()).trimmed();
    if (wanted.isEmpty())
        return true;
    return std::any_of(exchanges.cbegin(), exchanges.cend(), [&wanted](const TradeSetting& exchange) {
        return exchange.exchangeName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

// Rows in the order of `keys` (row keys); rows without a place keep their order after them.
QList<MarketItem> mwExOrderedByKeys(const QList<MarketItem>& rows, const QStringList& keys) {
    // Without keys there is no order to apply, so the rows go back as they came.
    if (keys.isEmpty())
        return rows;
    QHash<QString, int> place;
    // The first place of a repeated key counts: the keys A, B, A put A at 0 and B at 1.
    for (int i = 0; i < keys.size(); ++i)
        if (!place.contains(keys[i]))
            place.insert(keys[i], i);
    QList<MarketItem> out = rows;
    // The sort has to be stable. Rows without a place all compare as INT_MAX, and only stability
    // keeps them in their old order. With keys B, A and rows C, A, B, D the result is B, A, C, D.
    std::stable_sort(out.begin(), out.end(), [&place](const MarketItem& a, const MarketItem& b) {
        return place.value(mwExRowKey(a), INT_MAX) < place.value(mwExRowKey(b), INT_MAX);
    });
    return out;
}

// The empty loaded state holding only the given exchanges.
MarketWatchData mwExShellWith(const QList<TradeSetting>& exchanges) {
    MarketWatchData shell;
    shell.tradeExchanges = exchanges;
    return shell;
}

} // namespace

// The load-more and the refresh are coroutines, so other events can change the state while they
// wait, and both read the state anew afterwards. Seeding never waits and works on one state from
// start to end.
void MarketWatchBloc::registerExchangeHandlers() {
    on<LoadMoreMarketItemsEvent>([this](LoadMoreMarketItemsEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onLoadMore(std::move(emit));
    });
    on<SeedTradeExchangesEvent>([this](SeedTradeExchangesEvent e, Emitter<MarketWatchState> emit) {
        onSeedTradeExchanges(e.exchanges, std::move(emit));
    });
    on<RefreshTradeExchangesEvent>([this](RefreshTradeExchangesEvent, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onRefreshTradeExchanges(std::move(emit));
    });
}

// The notice travels with the data: the failed state is built with `next` as well, so the rows are
// not lost when there is something to tell. An empty notice gives a plain loaded state.
void MarketWatchBloc::emitLoadedTelling(Emitter<MarketWatchState>& emit, MarketWatchData next, const QString& notice) {
    if (notice.isEmpty())
        emit(loadedMarketWatch(std::move(next)));
    else
        emit(failedMarketWatch(notice, std::move(next)));
}

// The load is returned even when the bloc was closed during the read, so the caller must make its
// own check before it touches members.
QCoro::Task<TradeExchangeLoad> MarketWatchBloc::loadTradeExchanges() {
    // Taken before the wait because the bloc may be destroyed while the read is out. After the
    // wait no member may be used until `self` has been tested.
    const QPointer<MarketWatchBloc> self(this);
    auto reading = loadAllTradeExchangesUnique(m_rows->exchanges, this);
    TradeExchangeLoad loaded = co_await reading;
    if (!self || self->isClosed())
        co_return TradeExchangeLoad(loaded);
    // The hook is optional and is told of successful reads only; the caller learns of a failure
    // from the returned load.
    if (loaded.succeeded && m_rows && m_rows->exchangesLoaded)
        m_rows->exchangesLoaded(loaded.exchanges);
    co_return TradeExchangeLoad(loaded);
}

// Joins the symbols cached per exchange with those the spread holder keeps. The exchange lists are
// taken first, so their record is the one kept when both hold the same id.
QList<SymbolSetting> MarketWatchBloc::allCachedSymbolSettings() const {
    QList<SymbolSetting> out;
    QSet<qint64> seen;
    const auto take = [&out, &seen](const SymbolSetting& s) {
        // An id of 0 or less cannot tell symbols apart, so such records are taken without a
        // duplicate check. The ids 5, 0, 0, 5 give three records.
        if (s.symbolId > 0) {
            if (seen.contains(s.symbolId))
                return;
            seen.insert(s.symbolId);
        }
        out.append(s);
    };
    for (const QList<SymbolSetting>& list : m_exchangeSymbolCache)
        for (const SymbolSetting& s : list)
            take(s);
    for (const SymbolSetting& s : m_spread.cachedSettings())
        take(s);
    return out;
}

void MarketWatchBloc::clearExchangeSymbolsCache(bool keepSymbolLogos) {
    // A refresh of the exchanges keeps the logos the lists brought; a session reset does not.
    if (keepSymbolLogos)
        m_images.rememberSettings(allCachedSymbolSettings());
    // The logos have to be gathered above this point, because allCachedSymbolSettings reads the
    // exchange cache and the spread settings that are emptied from here on.
    m_exchangeSymbolCache.clear();
    m_partialExchangeSymbols.clear();
    m_spread.clear();
    if (m_pageTable) {
        m_pageTable->clear();
        m_pageTable->clearCatalogueSymbolIds();
    }
}

// Asks for page after page until one says nothing follows. A failed page ends the read but keeps
// what the earlier pages brought, and the failure is only logged, so an empty result may mean an
// empty list or a failed first page.
QCoro::Task<MarketWatchBloc::BinarySymbolsRead> MarketWatchBloc::loadBinarySymbolSettings() {
    BinarySymbolsRead read;
    QList<SymbolSetting>& out = read.settings;
    if (!m_rows || !m_rows->binarySymbols) {
        watchlistLog(QStringLiteral("GetBinarySymbols is not registered"));
        co_return read;
    }
    QPointer<MarketWatchBloc> self(this);
    // Copied so that the loop can call the source without going through `m_rows` after each wait.
    const auto source = m_rows->binarySymbols;
    for (int page = 1; page <= kBinarySymbolPageCeiling; ++page) {
        auto reading = source(page, kBinarySymbolPageSize);
        const std::optional<Result<RowSources::BinarySymbolsPage>> got = co_await reading;
        // Only locals may be used once the bloc is gone. `read` lives in the coroutine, so it can
        // still be returned.
        if (!self || self->isClosed())
            co_return read;
        if (!got) {
            watchlistLog(QStringLiteral("GetBinarySymbols is not registered"));
            break;
        }
        if (got->isFailure()) {
            watchlistLog(QStringLiteral("Binary symbols load failed: ") + got->failure().message());
            break;
        }
        // Records with a blank symbol are dropped. Whether the loop goes on depends on the
        // server's hasNextPage, so a page of nothing but blanks does not end the read.
        for (const SymbolSetting& setting : got->value().settings)
            if (!setting.symbol.trimmed().isEmpty())
                out.append(setting);
        if (!got->value().hasNextPage)
            break;
        // Reached only when this page said another follows, so `cut` is filled only when the bound
        // really left symbols out.
        if (page == kBinarySymbolPageCeiling)
            read.cut = cutShortText(u"The list holds", out.size(), u"symbols");
    }
    co_return read;
}

// ---- load more ----

QCoro::Task<> MarketWatchBloc::onLoadMore(Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    // Another page is wanted only for the default rows of the All tab (index -1), with no symbols
    // ticked, no page already on its way and more to come. A symbol selection that is set but
    // empty counts as none.
    if (!loaded || loaded->isLoadingMore || !loaded->hasMoreItems || loaded->selectedWatchlistIndex != -1 ||
        (loaded->selectedSymbols && !loaded->selectedSymbols->isEmpty()))
        co_return;
    // The page, exchange id and exchange name are copied here because the emit below may replace
    // the state that `loaded` points into.
    const int page = loaded->currentPage + 1;
    const std::optional<QString> exchangeId = mwExSelectedExchangeId(*loaded);
    const std::optional<QString> exchange = loaded->selectedExchange;
    {
        // Emitted before the wait, the flag works as a lock as well as an indicator: another
        // load-more event finds isLoadingMore set and returns.
        MarketWatchData next = *loaded;
        next.isLoadingMore = true;
        emit(loadedMarketWatch(std::move(next)));
    }
    // Bounded like every paging of the rows: past the page cap there is nothing more to ask for.
    if (page > PagedListCore::kDefaultPageCap) {
        // The flag raised above has to be taken back here, since no reply will come to do it.
        // Clearing hasMoreItems stops the table from asking again.
        if (const MarketWatchData* current = loadedStateOf(state())) {
            MarketWatchData next = *current;
            next.isLoadingMore = false;
            next.hasMoreItems = false;
            emit(loadedMarketWatch(std::move(next)));
        }
        co_return;
    }
    // Three marks are taken before the wait: the request ticket, the session epoch and the load
    // generation. If one of them has moved on when the reply comes, the page is dropped without an
    // emit.
    const RequestTicket ticket = m_loadMoreRequests.begin();
    const quint64 epoch = m_sessionEpoch;
    const int generation = m_loadGeneration;
    auto reading = m_rows->pages(page, true, exchangeId.value_or(QString()));
    const Result<MarketRowsPage> read = co_await reading;
    // The emitter is tested first, because the members compared after it may be read only while
    // the bloc is still there.
    if (!emit.isActive() || !ticket.isCurrent() || epoch != m_sessionEpoch || generation != m_loadGeneration)
        co_return;
    const MarketWatchData* current = loadedStateOf(state());
    // A reload, a tab switch or another exchange filter since the request: the page is not theirs.
    if (!current || !current->isLoadingMore)
        co_return;
    MarketWatchData next = *current;
    next.isLoadingMore = false;
    // The page must follow directly on the one shown: a reply for page 4 is taken only while
    // currentPage is still 3, otherwise rows would be skipped or put under the wrong filter.
    if (current->currentPage != page - 1 || current->selectedWatchlistIndex != -1 ||
        current->selectedExchange != exchange) {
        emit(loadedMarketWatch(std::move(next))); // only the indicator ends
        co_return;
    }
    // currentPage and hasMoreItems stay as they were, so the same page can be asked for again.
    if (read.isFailure()) {
        emit(loadedMarketWatch(std::move(next)));
        co_return;
    }
    const QList<MarketItem>& pageRows = read.value().items;
    QSet<QString> shownSymbols;
    QSet<QString> shownKeys;
    // Two sets are needed. The key tells whether a row is new to the table, the bare symbol
    // whether it still needs a subscription: a symbol already shown for one exchange adds a row
    // for another but is not subscribed again.
    for (const MarketItem& row : std::as_const(current->items)) {
        shownSymbols.insert(row.symbol.trimmed().toLower());
        shownKeys.insert(mwExRowKey(row));
    }
    // Deleted rows are taken out before the counting below, so a page made up only of deleted or
    // shown rows counts as bringing nothing new.
    const QList<MarketItem> fresh = market_rows_merge::withoutDeleted(pageRows, m_deletedRowKeys);
    QStringList newSymbols;
    bool addsRow = false;
    for (const MarketItem& row : fresh) {
        addsRow = addsRow || !shownKeys.contains(mwExRowKey(row));
        if (!shownSymbols.contains(row.symbol.trimmed().toLower()) && !row.symbol.trimmed().isEmpty())
            newSymbols.append(row.symbol);
    }
    next.items = market_rows_merge::dedupeByExchangeAndSymbol(current->items + fresh);
    next.filteredItems = filteredForState(next.items, next);
    next.currentPage = page;
    // Another page follows when the server says so, unless this one brought nothing new (a
    // server that repeats its last page must not keep the table asking).
    next.hasMoreItems = read.value().hasMoreAfter(page) && addsRow;
    emit(loadedMarketWatch(std::move(next)));
    if (!newSymbols.isEmpty())
        pushTickerSubscription(newSymbols);
}

// ---- seeding and refreshing the trade exchanges ----

void MarketWatchBloc::onSeedTradeExchanges(const QList<TradeSetting>& exchanges, Emitter<MarketWatchState> emit) {
    // Seeding only fills a gap: an empty list changes nothing, and neither does any list once the
    // loaded state has exchanges.
    if (exchanges.isEmpty())
        return;
    if (const MarketWatchData* loaded = loadedStateOf(state())) {
        if (!loaded->tradeExchanges.isEmpty())
            return;
        MarketWatchState next = state(); // a success keeps its message
        next.data.tradeExchanges = exchanges;
        emit(std::move(next));
        return;
    }
    // While a load is running nothing is emitted, because the shell would replace the loading
    // status with a loaded state that has no rows.
    if (state().status != LoadStatus::loading)
        emit(loadedMarketWatch(mwExShellWith(exchanges)));
}

// Works out the rows the All tab shows after a refresh: the defaults of the new exchanges are
// merged with `rows`, then pruned by the census of known symbols. The lists are taken by value
// because they must outlive the waits.
QCoro::Task<MarketRowsRead> MarketWatchBloc::readAllTabItemsWithWatchlistDefaults(QList<MarketItem> rows,
                                                                                  QList<TradeSetting> exchanges,
                                                                                  bool exchangesEmptyConfirmed) {
    QPointer<MarketWatchBloc> self(this);
    // True when a personal watchlist is active or local All tab rows are present. It decides which
    // merge is used and whether the rows survive when the server has no symbols at all.
    const bool keepRows = (m_rows->sync && m_rows->sync->personalWatchlistActive()) || m_localAllTabRowsPresent;
    auto defaultsRead = m_pageTable->fetchAllWatchlistDefaults(exchanges, m_deletedRowKeys);
    const MarketRowsRead read = co_await defaultsRead;
    if (!self || self->isClosed())
        co_return MarketRowsRead{};
    const QList<MarketItem>& defaults = read.rows;
    MarketRowsRead out;
    out.notices = read.notices;
    // A confirmed empty exchange list gets an extra look. If the census succeeded and finds no
    // server symbols, there is nothing to merge: the rows are kept as they are or the local store
    // is cleared, depending on `keepRows`.
    if (exchangesEmptyConfirmed) {
        auto censusRead = fetchAllKnownSymbolKeys(m_rows->pages, nullptr);
        const SymbolCensus census = co_await censusRead;
        if (!self || self->isClosed())
            co_return MarketRowsRead{};
        // A failed census proves nothing, so it must not lead to the store being cleared; the
        // ordinary merge below runs instead.
        if (census.succeeded && !market_rows_enrich::hasServerSymbols(defaults, census)) {
            if (keepRows)
                out.rows = rows;
            else
                clearLocalAllTabStore();
            co_return out;
        }
    }
    QList<MarketItem> merged =
        keepRows ? market_rows_merge::mergeWatchlistWithDefaults(rows, defaults)
                 : market_rows_merge::mergeAllTabWithWatchlistDefaults(rows, defaults, m_deletedRowKeys);
    auto censusRead = fetchAllKnownSymbolKeys(m_rows->pages, nullptr);
    const SymbolCensus census = co_await censusRead;
    if (!self || self->isClosed())
        co_return MarketRowsRead{};
    // A census that failed or stopped at its ceiling prunes nothing.
    merged = pruneRowsByCensus(merged, census);
    // Deleted rows are removed here for both merges, since mergeWatchlistWithDefaults is not given
    // the deleted keys.
    merged = market_rows_merge::dedupeByExchangeAndSymbol(market_rows_merge::withoutDeleted(merged, m_deletedRowKeys));
    out.rows = excludeBinaryExchangeItems(merged);
    co_return out;
}

QCoro::Task<> MarketWatchBloc::onRefreshTradeExchanges(Emitter<MarketWatchState> emit) {
    const quint64 epoch = m_sessionEpoch;
    auto reading = loadTradeExchanges();
    const TradeExchangeLoad exchanges = co_await reading;
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    // A failed read can come with an empty list too, so emptiness counts only together with
    // success. Without this test a lost connection could clear the stored rows.
    const bool exchangesEmptyConfirmed = exchanges.succeeded && exchanges.exchanges.isEmpty();
    // Done before the defaults are fetched, so that the page table they are read through starts
    // out empty.
    clearExchangeSymbolsCache(true);

    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded) {
        if (state().status == LoadStatus::loading)
            co_return;
        if (state().status == LoadStatus::initial) {
            add(LoadMarketItemsEvent{});
            co_return;
        }
        // With exchanges at hand the shell is shown first, so the exchange filter has its choices
        // while the rows are still being loaded.
        if (!exchanges.exchanges.isEmpty()) {
            emit(loadedMarketWatch(mwExShellWith(exchanges.exchanges)));
            add(LoadMarketItemsEvent{});
        } else {
            add(EnsureMarketWatchLoadedEvent{});
        }
        co_return;
    }

    MarketWatchPersistence* store = m_rows->persistence;
    QList<MarketItem> rows = loaded->items;
    // Nothing on screen: the stored All tab rows serve as the base of the merge, or an empty list
    // when none are stored.
    if (rows.isEmpty())
        rows = store->readAllTabWatchlistCache().value_or(QList<MarketItem>{});
    // The order is noted before the merge, which may put rows elsewhere, and is applied to the
    // merged rows afterwards.
    QStringList keys;
    for (const MarketItem& row : std::as_const(rows)) {
        const QString key = mwExRowKey(row);
        if (!key.isEmpty())
            keys.append(key);
    }
    auto syncing = readAllTabItemsWithWatchlistDefaults(rows, exchanges.exchanges, exchangesEmptyConfirmed);
    MarketRowsRead synced = co_await syncing;
    if (!emit.isActive() || epoch != m_sessionEpoch)
        co_return;
    QList<MarketItem> result = std::move(synced.rows);
    QStringList told = synced.notices;
    // The exchange failure is told first and the notices follow, joined by spaces: "A." and "B."
    // become "A. B.".
    if (!exchanges.failure.isEmpty())
        told.prepend(exchanges.failure);
    const QString notice = told.join(u' ');
    const MarketWatchData* current = loadedStateOf(state());
    if (!current)
        co_return;
    // The order of the rows at the start wins. The stored order is applied only when there were no
    // keys to go by.
    result = keys.isEmpty() ? store->applyAllTabOrderKeys(result) : mwExOrderedByKeys(result, keys);

    MarketWatchData next = *current;
    next.items = result;
    next.tradeExchanges = exchanges.exchanges;
    next.exchangeSymbolsLoading = false;
    // The ticked symbols and the picker's list belong to the chosen exchange, so they go with it.
    // This comes before the filtering below, which would otherwise still use the old choice.
    if (!mwExFilterStillListed(*current, exchanges.exchanges)) {
        next.selectedExchange.reset();
        next.selectedSymbols.reset();
        next.exchangeSymbols.clear();
    }
    // Only the All tab shows these rows. On a watchlist tab the new items and exchanges enter the
    // state, but the shown rows, the stored list and the subscription are left alone.
    if (next.selectedWatchlistIndex < 0) {
        next.filteredItems = filteredForState(result, next);
        store->persistAllTabWatchlist(result);
        emitLoadedTelling(emit, std::move(next), notice);
        if (!result.isEmpty())
            subscribeRows(result);
        co_return;
    }
    emitLoadedTelling(emit, std::move(next), notice);
}

} // namespace brakenvale
