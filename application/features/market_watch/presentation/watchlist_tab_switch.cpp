/*
 * Moves the market watch page from one tab to another in two passes: a state built from memory and
 * the local store goes out first, and a second one may follow after an awaited read. The entry
 * handler drops a repeated choice, stores the rows of the tab being left and hands its working
 * copy of the state to one of two coroutines. After its wait each coroutine tests the alive flag,
 * its generation and the emitter, then merges into the state current at that moment instead of the
 * copy it started from. Lists are joined by row key, while ban, image and prices are carried
 * between copies of a row found by symbol id or symbol.
 */
#include "features/market_watch/presentation/watchlist_tab_switch.h"

#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/watchlist_id_utils.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/presentation/market_watch_persistence.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace brakenvale {

namespace {

QString wtsRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

// Rows whose key is empty are left out, so the result can be shorter than `rows` and positions in
// the two lists need not match.
QStringList wtsRowKeys(const QList<MarketItem>& rows) {
    QStringList keys;
    keys.reserve(rows.size());
    for (const MarketItem& row : rows) {
        const QString key = wtsRowKey(row);
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

// Blank symbols are skipped, but the others are passed on untrimmed and a repeated symbol stays
// repeated.
QStringList wtsSymbols(const QList<MarketItem>& rows) {
    QStringList symbols;
    symbols.reserve(rows.size());
    for (const MarketItem& row : rows) {
        if (!row.symbol.trimmed().isEmpty())
            symbols.append(row.symbol);
    }
    return symbols;
}

// An address made of spaces counts as no image, so it cannot block a real one from another copy of
// the row.
bool wtsHasImage(const MarketItem& row) {
    return row.imageUrl && !row.imageUrl->trimmed().isEmpty();
}

// True when a row of `rows` misses an image address that the row of its key in `result` has.
bool wtsImageWouldBeSupplied(const QList<MarketItem>& rows, const QList<MarketItem>& result) {
    // Keys with an image are gathered first, so each row of `rows` needs one lookup instead of a
    // scan of `result`.
    QSet<QString> withImage;
    for (const MarketItem& row : result) {
        if (wtsHasImage(row))
            withImage.insert(wtsRowKey(row));
    }
    for (const MarketItem& row : rows) {
        if (!wtsHasImage(row) && withImage.contains(wtsRowKey(row)))
            return true;
    }
    return false;
}

// The tab's state as emitted, with the words of a read cut short over it when there are any.
MarketWatchState wtsTelling(MarketWatchData state, const QString& notice) {
    // With a notice the state goes out as a failure that still carries the full tab data, so the
    // rows travel with the message.
    if (notice.isEmpty())
        return loadedMarketWatch(std::move(state));
    return failedMarketWatch(notice, std::move(state));
}

// Finds the row that stands for `server`, or null. An id match anywhere in the list wins over a
// symbol match nearer the front. The pointer refers into `rows`, so the list must stay alive and
// unchanged while it is used.
const MarketItem* wtsFindRow(const QList<MarketItem>& rows, const MarketItem& server) {
    if (server.symbolId) {
        for (const MarketItem& row : rows) {
            if (row.symbolId == server.symbolId)
                return &row;
        }
    }
    // Reached when the server row has no id and also when its id matched nothing. The exchange is
    // not compared here, so the first row with the same normalised symbol is taken.
    const QString symbol = market_keys::norm(server.symbol);
    for (const MarketItem& row : rows) {
        if (market_keys::norm(row.symbol) == symbol)
            return &row;
    }
    return nullptr;
}

// Starts from the server row and fills it from the tab's own row `l` and the All-tab row `a`,
// either of which may be null. Identity fields such as exchange and symbol stay the server's, so
// the merged row's key equals the server row's key.
MarketItem wtsMergeServerRow(const MarketItem& server, const QList<MarketItem>& local,
                             const QList<MarketItem>& allTab) {
    const MarketItem* l = wtsFindRow(local, server);
    const MarketItem* a = wtsFindRow(allTab, server);
    MarketItem merged = server;
    // A ban in one of the three copies is enough: server false, local false and All-tab true gives
    // true. A server false therefore does not lift a ban known locally.
    merged.banned = server.banned ? true : (l && l->banned) ? true : (a ? a->banned : false);
    // The text is chosen apart from the flag above, so `banned` and `banBy` can come from
    // different copies.
    if (!server.banBy.trimmed().isEmpty())
        merged.banBy = server.banBy;
    else if (l && !l->banBy.trimmed().isEmpty())
        merged.banBy = l->banBy;
    else if (a && !a->banBy.isEmpty())
        merged.banBy = a->banBy;
    // Server and local addresses are trimmed when taken. The All-tab value is the last resort and
    // is copied as it stands, even when it holds no address.
    if (wtsHasImage(server))
        merged.imageUrl = server.imageUrl->trimmed();
    else if (l && wtsHasImage(*l))
        merged.imageUrl = l->imageUrl->trimmed();
    else if (a)
        merged.imageUrl = a->imageUrl;
    // Quotes on the local row may have moved since the server list was made, so they replace the
    // server's figures, zeros included. A row found only in the All tab keeps the server's prices,
    // because `a` is not consulted here.
    if (l) {
        merged.buyQty = l->buyQty;
        merged.buyPrice = l->buyPrice;
        merged.sellPrice = l->sellPrice;
        merged.sellQty = l->sellQty;
        merged.netChange = l->netChange;
        merged.high = l->high;
        merged.low = l->low;
        merged.open = l->open;
        merged.close = l->close;
        merged.ltp = l->ltp;
        merged.netChangePercent = l->netChangePercent;
        merged.strikePrice = l->strikePrice;
        merged.lowerCkt = l->lowerCkt;
        merged.upperCkt = l->upperCkt;
        merged.tbq = l->tbq;
        merged.tsq = l->tsq;
        merged.lut = l->lut;
    }
    return merged;
}

} // namespace

// Both references are stored, so the persistence and the repository must outlive the switch.
WatchlistTabSwitch::WatchlistTabSwitch(MarketWatchPersistence& persistence, WatchlistRepository& watchlists,
                                       Hooks hooks)
    : m_persistence(persistence), m_watchlists(watchlists), m_hooks(std::move(hooks)) {}

// A hook given at construction wins; only empty ones are filled. Calling this again therefore
// cannot replace a hook that is already set.
void WatchlistTabSwitch::supplyMissingHooks(Hooks defaults) {
    if (!m_hooks.applyFilters)
        m_hooks.applyFilters = std::move(defaults.applyFilters);
    if (!m_hooks.stateWithEnrichedExpiry)
        m_hooks.stateWithEnrichedExpiry = std::move(defaults.stateWithEnrichedExpiry);
    if (!m_hooks.ensureDefaultSelectedRow)
        m_hooks.ensureDefaultSelectedRow = std::move(defaults.ensureDefaultSelectedRow);
    if (!m_hooks.excludeBinaryExchangeItems)
        m_hooks.excludeBinaryExchangeItems = std::move(defaults.excludeBinaryExchangeItems);
    if (!m_hooks.syncAllTabItemsWithWatchlistDefaults)
        m_hooks.syncAllTabItemsWithWatchlistDefaults = std::move(defaults.syncAllTabItemsWithWatchlistDefaults);
    if (!m_hooks.pushTickerSubscription)
        m_hooks.pushTickerSubscription = std::move(defaults.pushTickerSubscription);
}

// Clears the filters but leaves the sort column and the rows alone. The switches call it before
// building the new view, otherwise a symbol or expiry picked in the old tab would still narrow the
// new one.
void WatchlistTabSwitch::clearFilters(MarketWatchData& state) {
    state.selectedExchange.reset();
    state.selectedSymbols.reset();
    state.exchangeSymbols.clear();
    state.selectedExpiry.reset();
    state.selectedType.reset();
}

QList<MarketItem> WatchlistTabSwitch::filtered(const QList<MarketItem>& rows, const MarketWatchData& state) const {
    return m_hooks.applyFilters ? m_hooks.applyFilters(rows, state) : rows;
}

// The order matters: the default row is picked from the state that the expiry hook returned, not
// from the one before it.
MarketWatchData WatchlistTabSwitch::finish(MarketWatchData state) const {
    if (m_hooks.stateWithEnrichedExpiry)
        state = m_hooks.stateWithEnrichedExpiry(std::move(state));
    if (m_hooks.ensureDefaultSelectedRow)
        state = m_hooks.ensureDefaultSelectedRow(std::move(state));
    return state;
}

// An empty tab makes no call at all, so showing one does not push an empty symbol list.
void WatchlistTabSwitch::subscribe(const QList<MarketItem>& rows) const {
    if (m_hooks.pushTickerSubscription && !rows.isEmpty())
        m_hooks.pushTickerSubscription(wtsSymbols(rows));
}

// Example: local A, B and server B, C give A, B, C, with B and C taken from the server side. A
// stays although the server did not list it, so this merge adds and updates rows but does not
// remove a keyed row for being absent there.
QList<MarketItem> WatchlistTabSwitch::mergeNamedTabRows(const QList<MarketItem>& local, const QList<MarketItem>& server,
                                                        const QList<MarketItem>& allTab) {
    QStringList serverOrder;
    QHash<QString, MarketItem> serverByKey; // for keys met twice the later row counts
    for (const MarketItem& row : server) {
        const MarketItem merged = wtsMergeServerRow(row, local, allTab);
        const QString key = wtsRowKey(merged);
        if (key.isEmpty())
            continue;
        // A repeated key keeps its first place in the order while the insert below overwrites its
        // content: server X1, Y, X2 with X1 and X2 sharing a key gives X2, Y.
        if (!serverByKey.contains(key))
            serverOrder.append(key);
        serverByKey.insert(key, merged);
    }
    QList<MarketItem> result;
    result.reserve(local.size() + serverOrder.size());
    QSet<QString> taken;
    for (const MarketItem& row : local) {
        const QString key = wtsRowKey(row);
        // For local repeats the first row wins, and rows without a key are dropped because nothing
        // could match them.
        if (key.isEmpty() || taken.contains(key))
            continue;
        taken.insert(key);
        const auto fromServer = serverByKey.constFind(key);
        result.append(fromServer == serverByKey.cend() ? row : *fromServer);
    }
    // What is left are keys the local list did not have; they go to the end, so existing rows keep
    // their places.
    for (const QString& key : std::as_const(serverOrder)) {
        if (!taken.contains(key)) {
            taken.insert(key);
            result.append(serverByKey.value(key));
        }
    }
    return result;
}

// Does nothing unless market watch data is loaded. The tab being left is saved before either
// switch runs, because both go on to read back what is stored here.
QCoro::Task<> WatchlistTabSwitch::onSelectWatchlistFilter(SelectWatchlistFilterEvent event,
                                                          Emitter<MarketWatchState> emit) {
    const MarketWatchState now = emit.state();
    const MarketWatchData* current = loadedStateOf(now);
    if (!current)
        co_return;
    MarketWatchData state = *current;
    // The same index with another id is still a switch, since the tab at that position now stands
    // for another watchlist. A named tab without an id is not treated as a repeat and is built
    // again.
    if (event.index == state.selectedWatchlistIndex) {
        const bool sameAll = event.index < 0 && !state.selectedWatchlistId;
        const bool sameNamed = event.index >= 0 && event.watchlistId && event.watchlistId == state.selectedWatchlistId;
        if (sameAll || sameNamed)
            co_return;
    }
    // Save the tab being left.
    if (state.selectedWatchlistIndex < 0) {
        // Under a sort column `filteredItems` is taken to be in sorted order, so `items` is
        // remembered instead; saving the sorted view would turn a passing sort into the tab's own
        // order.
        const QList<MarketItem> leaving = state.sortColumnId ? state.items : state.filteredItems;
        m_persistence.rememberAllTabOrder(leaving);
        m_persistence.persistAllTabWatchlist(leaving);
        // A remembered order and a saved sort exclude each other, so the stored sort is cleared
        // once there are order keys.
        if (!m_persistence.allTabOrderKeys().isEmpty())
            m_persistence.persistSort(QStringLiteral("all"), std::nullopt, true);
    } else {
        // Kept in the state under the tab's index, from where switchToNamedTab takes it on return
        // without reading the store.
        state.watchlistData.insert(state.selectedWatchlistIndex, state.filteredItems);
    }
    if (event.index < 0) {
        auto switching = switchToAllTab(std::move(state), emit);
        co_await switching;
    } else {
        auto switching = switchToNamedTab(std::move(state), std::move(event), emit);
        co_await switching;
    }
}

QCoro::Task<> WatchlistTabSwitch::switchToAllTab(MarketWatchData state, Emitter<MarketWatchState> emit) {
    // The switch can be destroyed while this coroutine waits. The shared flag outlives it and must
    // be tested before any member is read after the wait.
    const std::shared_ptr<bool> alive = m_alive;
    // The named-tab generation need not move: a pending named refresh finds the selected index at
    // -1 and stops on that.
    const quint64 generation = ++m_allTabGeneration;
    m_persistence.loadAllTabOrderKeysIntoMemory();
    const QMap<QString, int> spacers = m_persistence.loadSpacers(QStringLiteral("all"));
    const bool hasOrder = !m_persistence.allTabOrderKeys().isEmpty();
    std::pair<std::optional<QString>, bool> sort{std::nullopt, true};
    // A remembered order takes precedence over a stored sort, which is then cleared and not
    // loaded.
    if (hasOrder)
        m_persistence.persistSort(QStringLiteral("all"), std::nullopt, true);
    else
        sort = m_persistence.loadSort(QStringLiteral("all"));

    MarketWatchData next = state;
    next.selectedWatchlistIndex = -1;
    next.selectedWatchlistId.reset();
    clearFilters(next);
    next.sortColumnId = sort.first;
    next.sortAscending = sort.second;

    const std::optional<QList<MarketItem>> stored = m_persistence.readAllTabWatchlistCache();
    QList<MarketItem> rows = MarketWatchPersistence::mergeAllTabMemoryAndHive(state.items, stored);
    rows = market_rows_merge::dropRedundantEmptyExchangeRows(rows);
    if (m_hooks.excludeBinaryExchangeItems)
        rows = m_hooks.excludeBinaryExchangeItems(rows);
    // Without remembered keys, the order of the rows in memory is handed over to arrange the
    // merged list by.
    const std::optional<QStringList> order =
        hasOrder ? std::nullopt : std::optional<QStringList>(wtsRowKeys(state.items));
    rows = m_persistence.applyAllTabOrderKeys(rows, order);

    next.items = rows;
    // Spacers are attached after the rows have their final order and content.
    next.expandedRowCounts = MarketWatchPersistence::hydrateSpacers(spacers, rows);
    next.filteredItems = filtered(rows, next);
    next.currentPage = 1;
    next.hasMoreItems = false;
    next.isLoadingMore = false;
    emit(loadedMarketWatch(finish(std::move(next))));
    m_persistence.persistAllTabWatchlist(rows);
    subscribe(rows);

    if (!m_hooks.syncAllTabItemsWithWatchlistDefaults)
        co_return;
    try {
        // Read again because the emit above passed through `finish`, whose hooks may have changed
        // the state; the reconciliation starts from what is now shown.
        const MarketWatchState before = emit.state();
        const MarketWatchData* shown = loadedStateOf(before);
        if (!shown || shown->selectedWatchlistIndex >= 0)
            co_return;
        auto syncing = m_hooks.syncAllTabItemsWithWatchlistDefaults(shown->items, shown->tradeExchanges);
        const std::optional<MarketRowsRead> synced = co_await syncing;
        // `*alive` comes first so that the generation is not read from a destroyed switch. An
        // empty `synced` leaves the tab as it is.
        if (!*alive || generation != m_allTabGeneration || !emit.isActive() || !synced)
            co_return;
        const MarketWatchState after = emit.state();
        const MarketWatchData* latest = loadedStateOf(after);
        if (!latest || latest->selectedWatchlistIndex >= 0)
            co_return;
        const QString notice = synced->notices.join(u' ');
        // The reconciled rows started from a snapshot taken before the wait, so prices that moved
        // since then are laid over them from the latest state.
        QList<MarketItem> result = market_rows_merge::overlayLivePrices(synced->rows, latest->items);
        // The order keys are looked up afresh instead of trusting `hasOrder`, as the user may have
        // arranged rows during the wait.
        const std::optional<QStringList> latestOrder = m_persistence.allTabOrderKeys().isEmpty()
                                                           ? std::optional<QStringList>(wtsRowKeys(latest->items))
                                                           : std::nullopt;
        result = m_persistence.applyAllTabOrderKeys(result, latestOrder);
        // When the order is unchanged and no shown row would gain an image, the rows are not
        // emitted again, though a notice still is. `filteredItems` is tested separately because
        // its copies of the rows can lack an image that `items` has.
        if (MarketWatchPersistence::sameAllTabItemOrder(result, latest->items) &&
            !wtsImageWouldBeSupplied(latest->items, result) &&
            !wtsImageWouldBeSupplied(latest->filteredItems, result)) {
            if (!notice.isEmpty())
                emit(wtsTelling(*latest, notice));
            co_return;
        }
        MarketWatchData refreshed = *latest;
        refreshed.items = result;
        refreshed.filteredItems = filtered(result, refreshed);
        refreshed.currentPage = 1;
        refreshed.hasMoreItems = false;
        refreshed.isLoadingMore = false;
        if (hasOrder)
            refreshed.sortColumnId.reset();
        emit(wtsTelling(finish(std::move(refreshed)), notice));
        m_persistence.persistAllTabWatchlist(result);
        subscribe(result);
    } catch (const std::exception&) {
        // A failed refresh keeps the tab as first shown.
    }
}

// Leaves `items` untouched, so the All tab's rows stay in the state and later serve the merge as a
// source of bans and images.
QCoro::Task<> WatchlistTabSwitch::switchToNamedTab(MarketWatchData state, SelectWatchlistFilterEvent event,
                                                   Emitter<MarketWatchState> emit) {
    const std::shared_ptr<bool> alive = m_alive;
    ++m_allTabGeneration; // a pending All-tab refresh stops
    const quint64 generation = ++m_namedTabGeneration;
    const int index = event.index;
    const QString id = event.watchlistId.value_or(QString());

    QList<MarketItem> rows = state.watchlistData.value(index);
    // `contains` tells a tab known to be empty from one not yet loaded; only the latter is looked
    // up in the store, and only when it has an id.
    if (!state.watchlistData.contains(index) && !id.trimmed().isEmpty()) {
        if (std::optional<QList<MarketItem>> stored = m_persistence.loadWatchlistItemsForKey(id))
            rows = *stored;
    }
    state.watchlistData.insert(index, rows);

    // A tab without an id stores its spacers and sort by position, for example under tab_2 for
    // index 2.
    const QString storageKey = id.trimmed().isEmpty() ? QStringLiteral("tab_") + QString::number(index) : id;
    QMap<QString, int> spacers = m_persistence.loadSpacers(storageKey);
    // With no rows yet there is nothing to attach spacers to, so they stay as loaded until the
    // refresh brings rows.
    if (!rows.isEmpty())
        spacers = MarketWatchPersistence::hydrateSpacers(spacers, rows);
    const std::pair<std::optional<QString>, bool> sort = m_persistence.loadSort(storageKey);

    MarketWatchData next = state;
    next.filteredItems = rows;
    next.selectedWatchlistIndex = index;
    next.selectedWatchlistId = event.watchlistId;
    clearFilters(next);
    next.expandedRowCounts = spacers;
    next.sortColumnId = sort.first;
    next.sortAscending = sort.second;
    emit(loadedMarketWatch(finish(std::move(next))));
    subscribe(rows);

    // A tab whose id is not a server watchlist id has nothing to read, so the local view is final.
    if (!watchlist_id_utils::isServerWatchlistId(event.watchlistId))
        co_return;
    try {
        ListWatchlistSymbols list(m_watchlists);
        auto reading = list(ListWatchlistSymbolsParams{id});
        const Result<QList<MarketItem>> server = co_await reading;
        if (!*alive || generation != m_namedTabGeneration || !emit.isActive())
            co_return;
        const MarketWatchState after = emit.state();
        const MarketWatchData* latest = loadedStateOf(after);
        // Index and id are both compared, since removing a tab can put another watchlist at the
        // same index. A failed read also ends here and leaves the local rows in place.
        if (!latest || latest->selectedWatchlistIndex != index || latest->selectedWatchlistId != event.watchlistId ||
            !server)
            co_return;
        // The memory entry is preferred because `filteredItems` may have been narrowed by a filter
        // chosen during the wait.
        const QList<MarketItem> local =
            latest->watchlistData.contains(index) ? latest->watchlistData.value(index) : latest->filteredItems;
        const QList<MarketItem> merged = mergeNamedTabRows(local, server.value(), latest->items);
        QMap<QString, int> refreshedSpacers;
        // Spacers on screen may be newer than the stored ones, so they are turned back into
        // persistent keys using the rows they belong to, then attached to the merged rows below.
        if (!latest->expandedRowCounts.isEmpty())
            refreshedSpacers = MarketWatchPersistence::spacersToPersistentKeys(latest->expandedRowCounts,
                                                                               local.isEmpty() ? merged : local);
        else
            refreshedSpacers = m_persistence.loadSpacers(id);
        MarketWatchData refreshed = *latest;
        refreshed.filteredItems = merged;
        refreshed.watchlistData.insert(index, merged);
        refreshed.expandedRowCounts = MarketWatchPersistence::hydrateSpacers(refreshedSpacers, merged);
        emit(loadedMarketWatch(finish(std::move(refreshed))));
        // Subscribes again because the server may have added symbols the first pass did not know.
        subscribe(merged);
    } catch (const std::exception&) {
        // A failed refresh keeps the tab as first shown.
    }
}

} // namespace brakenvale
