// The filters of the tab shown: the exchange (which also loads that exchange's symbols for the
// filter bar's pickers), the symbols of that exchange on the tab, the option type and expiry, and
// the user. Only the exchange choice waits; a newer choice or a session reset (the exchange filter
// generation) makes a pending one end without emitting, and a reply never lands on another
// exchange chosen meanwhile.
#include "features/market_watch/presentation/market_watch_bloc.h"

#include "core/utils/cut_short_text.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_row_order.h"
#include "features/market_watch/domain/market_rows_enrich.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/domain/market_watch_filters.h"
#include "features/market_watch/domain/trade_exchanges.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QDateTime>
#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kBinaryCacheKey{"BINARY"};

// Binary exchange names of any spelling share one key and so one cached list. Other names are
// trimmed but keep their case, so "ABC" and "abc" are two entries.
QString mwFilterCacheKey(const QString& exchange) {
    return isBinaryExchange(std::optional<QString>(exchange)) ? kBinaryCacheKey : exchange.trimmed();
}

// Has to run after `exchangeSymbols` has been set, since that list is what the rows are enriched
// from. Either all three row lists are replaced together or, when enrichLists returns nothing,
// none is.
void mwFilterEnrich(MarketWatchData& state) {
    if (std::optional<market_rows_enrich::EnrichedLists> enriched = market_rows_enrich::enrichLists(
            state.items, state.filteredItems, state.watchlistData, state.exchangeSymbols)) {
        state.items = std::move(enriched->items);
        state.filteredItems = std::move(enriched->filteredItems);
        state.watchlistData = std::move(enriched->watchlistData);
    }
}

// The trade exchange's id for a name (ignoring case); none when unknown or 0.
std::optional<qint64> mwFilterExchangeId(const MarketWatchData& state, const QString& exchange) {
    for (const TradeSetting& t : state.tradeExchanges) {
        // The first exchange of that name decides: if its id is 0 the answer is none, and no later
        // entry is tried.
        if (t.exchangeName.trimmed().compare(exchange, Qt::CaseInsensitive) == 0)
            return t.exchangeId != 0 ? std::optional<qint64>(t.exchangeId) : std::nullopt;
    }
    return std::nullopt;
}

// An exchange's open symbol as a symbol record: the market rows source reads the same list.
SymbolSetting mwFilterSettingOf(const MarketItem& row) {
    SymbolSetting s;
    // A row without an id gets 0, which the search merge reads as "no id" and then compares by
    // name alone.
    s.symbolId = row.symbolId.value_or(0);
    s.exchangeName = row.exchange;
    s.symbol = row.symbol;
    s.title = row.title;
    s.imageUrl = row.imageUrl.value_or(QString());
    s.spreadPct = row.spreadPct;
    s.spreadIsActive = row.spreadIsActive;
    s.useFloorCeiling = row.useFloorCeiling;
    s.lotSize = double(row.lotSize);
    // The record carries the day the row shows, in the server's own form ("2027-01-31T00:00:00Z"):
    // the date readers take the day before "T", so the row's instant is not moved to UTC first.
    if (row.expiry && row.expiry->isValid())
        s.expiryDate = QDateTime(row.expiry->toLocalTime().date(), QTime(0, 0), QTimeZone::utc()).toString(Qt::ISODate);
    s.banned = row.banned;
    s.banBy = row.banBy;
    return s;
}

// Keeps the order of the rows and drops blank symbols. A symbol listed for two exchanges appears
// twice.
QStringList mwFilterSymbolsOf(const QList<MarketItem>& rows) {
    QStringList out;
    for (const MarketItem& row : rows)
        if (!row.symbol.trimmed().isEmpty())
            out.append(row.symbol.trimmed());
    return out;
}

// The loaded state with one change, emitted; nothing without a loaded state.
template <class Change>
void mwFilterSet(const MarketWatchState& current, const Emitter<MarketWatchState>& emit, Change change) {
    const MarketWatchData* loaded = loadedStateOf(current);
    if (!loaded)
        return;
    // The change works on a copy, so the state now held is not altered in place.
    MarketWatchData next = *loaded;
    change(next);
    emit(loadedMarketWatch(std::move(next)));
}

// A fetch function has to return a task even when the bloc is gone, so this one finishes at once
// with a failure.
QCoro::Task<Result<QList<SymbolSetting>>> mwFilterGone() {
    co_return Result<QList<SymbolSetting>>(Failure(FailureKind::unknown, QStringLiteral("Closed.")));
}

// The row's index in `rows` by its id; the end when it is not there.
int mwFilterIndexById(const QList<MarketItem>& rows, const MarketItem& row) {
    // A missing row gives the list's size. As a removal index that means the end of the list when
    // the row is put back.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == row.id)
            return i;
    return int(rows.size());
}

// The All tab uses an empty tab key, so symbol 42 gives "|42" there and "w1|42" on a watchlist
// with the id "w1". The same symbol can thus be removed on two tabs without one entry replacing
// the other.
QString mwFilterRemovalKey(const QString& tabKey, qint64 symbolId) {
    return tabKey + u'|' + QString::number(symbolId);
}

// Counts from 1, unlike mwFilterIndexById: the third row gives 3. A row that is not there gets the
// last position, so 5 in a list of five.
int mwFilterPositionOf(const QList<MarketItem>& rows, const MarketItem& row) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == row.id)
            return i + 1;
    return int(rows.size());
}

} // namespace

// The exchange choice is registered without a rule of its own. Its handler raises
// m_exchangeFilterGeneration as it starts, and that is what outdates an earlier choice still
// waiting.
void MarketWatchBloc::registerFilterHandlers() {
    on<FilterByExchangeEvent>([this](FilterByExchangeEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
        return onFilterByExchange(std::move(e), std::move(emit));
    });
    on<FilterBySymbolsEvent>(
        [this](FilterBySymbolsEvent e, Emitter<MarketWatchState> emit) { onFilterBySymbols(e, std::move(emit)); });
    // The latest text wins: an earlier search still out ends without emitting.
    on<SearchExchangeSymbolsEvent>(
        [this](SearchExchangeSymbolsEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
            return onSearchExchangeSymbols(std::move(e), std::move(emit));
        },
        EventRule::restartable);
    // The option type, the expiry and the user only change what the bar shows and offers.
    on<FilterByTypeEvent>([this](FilterByTypeEvent e, Emitter<MarketWatchState> emit) {
        mwFilterSet(state(), emit, [&e](MarketWatchData& next) { next.selectedType = e.type; });
    });
    on<FilterByExpiryEvent>([this](FilterByExpiryEvent e, Emitter<MarketWatchState> emit) {
        mwFilterSet(state(), emit, [&e](MarketWatchData& next) { next.selectedExpiry = e.expiry; });
    });
    on<FilterByUserEvent>([this](FilterByUserEvent e, Emitter<MarketWatchState> emit) {
        mwFilterSet(state(), emit, [&e](MarketWatchData& next) { next.selectedUser = e.user; });
    });
    on<ClearFiltersEvent>(
        [this](ClearFiltersEvent, Emitter<MarketWatchState> emit) { onClearFilters(std::move(emit)); });
}

void MarketWatchBloc::onClearFilters(Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        return;
    MarketWatchData next = *loaded;
    next.selectedExchange.reset();
    next.selectedSymbols.reset();
    next.exchangeSymbols.clear();
    next.exchangeSymbolsSearchable = false;
    // On the All tab the shown rows are worked out again from `items` with the filters gone. A
    // watchlist tab takes its rows straight from watchlistData and loses the option type and
    // expiry too.
    if (next.selectedWatchlistIndex < 0) {
        // The option type and expiry stay: they narrow the pickers, not the rows.
        next.filteredItems = filteredForState(next.items, next);
        emit(loadedMarketWatch(std::move(next)));
        return;
    }
    next.selectedExpiry.reset();
    next.selectedType.reset();
    next.filteredItems = next.watchlistData.value(next.selectedWatchlistIndex);
    // Collected before the emit, because `next` is moved from there and its rows can no longer be
    // read.
    const QStringList symbols = mwFilterSymbolsOf(next.filteredItems);
    emit(loadedMarketWatch(std::move(next)));
    pushTickerSubscription(symbols);
}

// Tells whether a pending exchange choice has lost its right to emit. The generation is a member,
// so a caller that may have outlived the bloc must test the emitter itself before calling this.
bool MarketWatchBloc::exchangeFilterStale(int generation, const Emitter<MarketWatchState>& emit) const {
    return !emit.isActive() || generation != m_exchangeFilterGeneration;
}

// Stores an exchange's symbols and returns them sorted. The cache, the spread holder and the logos
// all get that same list, so callers should show the returned one and not their input.
// `keepClosed` is passed as true for binary lists; otherwise symbols without an open status are
// dropped.
QList<SymbolSetting> MarketWatchBloc::rememberExchangeSymbols(const QString& exchange,
                                                              const QList<SymbolSetting>& symbols, bool keepClosed) {
    QList<SymbolSetting> kept;
    kept.reserve(symbols.size());
    for (const SymbolSetting& s : symbols)
        if (keepClosed || isOpenSymbolStatus(QJsonValue(s.status)))
            kept.append(s);
    const QString key = mwFilterCacheKey(exchange);
    QList<SymbolSetting> sorted = market_row_order::sortMarketWatchExchangeSymbols(kept, key);
    m_exchangeSymbolCache.insert(key, sorted);
    m_spread.setExchangeSymbols(key, sorted);
    m_images.rememberSettings(sorted);
    return sorted;
}

// An empty list may mean that nothing is cached or that an empty list is; callers cannot tell the
// two apart.
QList<SymbolSetting> MarketWatchBloc::cachedExchangeSymbols(const QString& exchange) const {
    return m_exchangeSymbolCache.value(mwFilterCacheKey(exchange));
}

// Reads an exchange page by page into one list without duplicates. Success means the list is
// whole, and callers rely on that when they prune rows by it. A list that was cut, superseded or
// interrupted therefore comes back as a failure, even though rows were read.
QCoro::Task<Result<QList<SymbolSetting>>> MarketWatchBloc::fetchExchangeSymbols(qint64 exchangeId, QString exchangeName,
                                                                                ReadWanted wanted) {
    QPointer<MarketWatchBloc> self(this);
    // Copied before the first wait, so later pages are asked for without going through `m_rows`.
    const MarketRowsPageSource pages = m_rows->pages;
    m_partialExchangeSymbols.remove(mwFilterCacheKey(exchangeName)); // this read says anew
    QList<SymbolSetting> out;
    QSet<QString> seen;
    // `out` is captured by reference, so the message gives the number of symbols gathered when it
    // is called, not the number at this point.
    const auto cutShort = [&exchangeName, &out] {
        const QString whole = exchangeName.isEmpty() ? QStringLiteral("The exchange has") : exchangeName + u" has";
        return Result<QList<SymbolSetting>>(ServerFailure(cutShortText(whole, out.size(), u"symbols")));
    };
    // Pages hold open symbols only, so whether more follow is the server's page, not the rows
    // kept of it. A page that brings nothing new ends the read whole only when its reply says
    // nothing follows; a list the server has not ended by the bound is cut short.
    bool told = false;
    for (int page = 1; page <= kExchangePageCeiling; ++page) {
        auto reading = pages(page, std::nullopt, QString::number(exchangeId));
        const Result<MarketRowsPage> got = co_await reading;
        // `self` is tested before `wanted`, which ends a read between two pages once its asker has
        // moved on. The answer has to be a failure, or part of a list would pass for the whole.
        if (!self || self->isClosed() || !wanted())
            co_return Result<QList<SymbolSetting>>(Failure(FailureKind::unknown, QStringLiteral("Superseded.")));
        if (got.isFailure())
            co_return Result<QList<SymbolSetting>>(got.failure());
        const MarketRowsPage& read = got.value();
        // A list the bound cannot hold is not read page after page only to be cut: its first
        // page serves the picker, and the picker's search asks the server for the rest.
        const bool beyondBound =
            page == 1 && read.total && *read.total > qint64(kExchangePageCeiling) * kMarketRowsPageSize;
        int added = 0;
        for (const MarketItem& row : read.items) {
            // Rows are told apart by id, or by lower-case name when they have none. The "s:"
            // prefix keeps a symbol named "42" without an id from being taken for the symbol with
            // id 42.
            const QString key =
                row.symbolId ? QString::number(*row.symbolId) : QStringLiteral("s:") + row.symbol.trimmed().toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.append(mwFilterSettingOf(row));
            ++added;
        }
        // The first page is kept before the failure is returned. Callers find it in
        // m_partialExchangeSymbols and can offer it, while the failure keeps them from pruning
        // rows by a partial list.
        if (beyondBound) {
            self->m_partialExchangeSymbols.insert(mwFilterCacheKey(exchangeName), out);
            co_return Result<QList<SymbolSetting>>(
                ServerFailure(QStringLiteral("%1 has more than %2 symbols; type part of a name to find one.")
                                  .arg(exchangeName.isEmpty() ? QStringLiteral("The exchange") : exchangeName)
                                  .arg(kExchangePageCeiling * kMarketRowsPageSize)));
        }
        // Tested after the rows were added, so those of the last page are part of the result.
        if (!read.hasMoreAfter(page))
            co_return Result<QList<SymbolSetting>>(out);
        // No records at all, or only ones read before (a page of closed ones only is new).
        if (read.items.isEmpty() ? read.serverCount == 0 : added == 0)
            co_return cutShort();
        // Remembers whether the latest reply itself stated what follows. If the loop runs out
        // after such a reply, more is known to exist and the list is cut short without another
        // request.
        told = read.saysWhatFollows();
    }
    if (!told) {
        // Only a full last page suggests more: the page past the bound tells.
        auto reading = pages(kExchangePageCeiling + 1, std::nullopt, QString::number(exchangeId));
        const Result<MarketRowsPage> past = co_await reading;
        if (!self || self->isClosed() || !wanted())
            co_return Result<QList<SymbolSetting>>(Failure(FailureKind::unknown, QStringLiteral("Superseded.")));
        if (past.isFailure())
            co_return Result<QList<SymbolSetting>>(past.failure());
        // Both must be empty. A page whose records were all closed has no items but a serverCount
        // above 0, and that still proves the list goes on past the bound.
        if (past.value().items.isEmpty() && past.value().serverCount == 0)
            co_return Result<QList<SymbolSetting>>(out);
    }
    co_return cutShort();
}

QCoro::Task<Result<QList<SymbolSetting>>> MarketWatchBloc::readExchangeSymbols(qint64 exchangeId, QString exchangeName,
                                                                               ReadWanted wanted) {
    // Without a catalogue source the pages are read directly. With one, the source is given the
    // page read as a function and decides about calling it.
    if (!m_rows->catalogSymbols) {
        auto reading = fetchExchangeSymbols(exchangeId, exchangeName, std::move(wanted));
        co_return co_await reading;
    }
    QPointer<MarketWatchBloc> self(this);
    // The function may run later than this call, so it holds a guarded pointer and copies of its
    // values instead of references.
    RowSources::SymbolFetch fetch = [self, exchangeId, exchangeName, wanted]() {
        return self ? self->fetchExchangeSymbols(exchangeId, exchangeName, wanted) : mwFilterGone();
    };
    auto reading = m_rows->catalogSymbols(exchangeId, std::move(fetch));
    co_return co_await reading;
}

// Gives a test that turns false once the bloc is gone or a newer exchange choice has been made, so
// a long read stops at its next page instead of running to the end.
MarketWatchBloc::ReadWanted MarketWatchBloc::filterReadWanted(int generation) {
    QPointer<MarketWatchBloc> self(this);
    return [self, generation] { return self && generation == self->m_exchangeFilterGeneration; };
}

// Gets an exchange's symbols without emitting and without touching the exchange filter. What is
// cached is returned at once; an empty cached list counts as missing and is read again.
QCoro::Task<Result<QList<SymbolSetting>>> MarketWatchBloc::exchangeSymbolsFor(QString exchange) {
    const QString name = exchange.trimmed();
    if (const QList<SymbolSetting> kept = cachedExchangeSymbols(name); !kept.isEmpty())
        co_return kept;
    QPointer<MarketWatchBloc> self(this);
    const quint64 epoch = m_sessionEpoch;
    // Only a closed bloc or a new session ends this read. The epoch is copied before the waits so
    // that it can be compared with the one in force afterwards.
    const auto gone = [self, epoch] { return !self || self->isClosed() || epoch != self->m_sessionEpoch; };
    const auto ended = [] {
        return Result<QList<SymbolSetting>>(Failure(FailureKind::unknown, QStringLiteral("Superseded.")));
    };
    // Binary symbols come from their own source and need no exchange id. They are stored with the
    // closed ones included.
    if (isBinaryExchange(std::optional<QString>(name))) {
        auto reading = loadBinarySymbolSettings();
        const BinarySymbolsRead read = co_await reading;
        if (gone())
            co_return ended();
        if (read.settings.isEmpty())
            co_return Result<QList<SymbolSetting>>(ServerFailure(QStringLiteral("No binary symbols available")));
        co_return rememberExchangeSymbols(name, read.settings, true);
    }
    // The id comes from the exchanges of the loaded state. Without a loaded state, a rows source
    // or a listed name with a non-zero id, the request ends in a failure that names the exchange.
    const MarketWatchData* loaded = loadedStateOf(state());
    const std::optional<qint64> exchangeId = loaded && m_rows ? mwFilterExchangeId(*loaded, name) : std::nullopt;
    if (!exchangeId)
        co_return Result<QList<SymbolSetting>>(
            Failure(FailureKind::unknown, QStringLiteral("%1 is not an exchange of this session.").arg(name)));
    // The test passed on follows the session, not the filter generation, so choosing another
    // exchange in the filter bar does not stop this read.
    auto reading = readExchangeSymbols(*exchangeId, name, [gone] { return !gone(); });
    const Result<QList<SymbolSetting>> got = co_await reading;
    if (gone())
        co_return ended();
    // The kept first page is returned as a success, just as it was read; this call neither sorts
    // it nor puts it in the cache.
    if (got.isFailure()) {
        // A list too long to read whole still offers its first page.
        if (const auto partial = m_partialExchangeSymbols.constFind(mwFilterCacheKey(name));
            partial != m_partialExchangeSymbols.cend())
            co_return QList<SymbolSetting>(*partial);
        co_return got;
    }
    co_return rememberExchangeSymbols(name, got.value(), false);
}

QCoro::Task<> MarketWatchBloc::onFilterByExchange(FilterByExchangeEvent event, Emitter<MarketWatchState> emit) {
    // Raised before any check, so even a choice that ends early outdates the one still waiting.
    const int generation = ++m_exchangeFilterGeneration;
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        co_return;
    const QString name = event.exchange.value_or(QString()).trimmed();
    // Binary exchanges take a path of their own, with the generation raised above, because they
    // must leave the rows and the other filters alone.
    if (!name.isEmpty() && isBinaryExchange(std::optional<QString>(name))) {
        auto binary = filterBinaryExchange(name, std::move(event.symbols), generation, emit);
        co_await binary;
        co_return;
    }
    const bool allTab = loaded->selectedWatchlistIndex < 0;
    MarketWatchData next = *loaded;
    next.exchangeSymbolsSearchable = false;
    if (name.isEmpty()) {
        next.selectedExchange.reset();
        next.exchangeSymbols.clear();
        next.exchangeSymbolsLoading = false;
        // On a watchlist tab, clearing the exchange only empties the picker. The rows, the ticked
        // symbols, the expiry and the option type stay.
        if (!allTab) {
            emit(loadedMarketWatch(std::move(next)));
            co_return;
        }
        // Kept as designed: clearing the exchange on the All tab brings page 1 of the default rows.
        next.selectedSymbols.reset();
        next.selectedExpiry.reset();
        next.selectedType.reset();
        next.filteredItems = filteredForState(next.items, next);
        // Set only when there is a source to read from. Without one no reply would come to end the
        // indicator.
        next.isLoadingMore = m_rows.has_value();
        emit(loadedMarketWatch(std::move(next)));
        if (!m_rows)
            co_return;
        auto reloading = reloadDefaultRows(generation, emit);
        co_await reloading;
        co_return;
    }

    const bool optionChain = isCePeExchange(std::optional<QString>(name));
    next.selectedExchange = name;
    if (allTab) {
        next.selectedSymbols.reset();
        // Expiry and option type survive only a move to an option chain exchange on the All tab;
        // for other exchanges they are reset there.
        if (!optionChain) {
            next.selectedExpiry.reset();
            next.selectedType.reset();
        }
    }
    // The event brought the symbols along, so nothing is read from the server. They are stored
    // first, because the pruning and the enriching below work from the stored, sorted list.
    if (event.symbols) {
        next.exchangeSymbols = rememberExchangeSymbols(name, *event.symbols, false);
        next.exchangeSymbolsLoading = false;
        if (allTab) {
            next.items = market_watch_filters::pruneItemsForExchangeSymbols(next.items, name, next.exchangeSymbols);
            next.filteredItems = filteredForState(next.items, next);
        }
        mwFilterEnrich(next);
        if (allTab && m_rows)
            m_rows->persistence->persistAllTabWatchlistIfAllTab(next);
        emit(loadedMarketWatch(std::move(next)));
        co_return;
    }

    // A name that is not a trade exchange still becomes the filter, but no symbols are read and
    // the loading indicator stays off.
    const std::optional<qint64> exchangeId = m_rows ? mwFilterExchangeId(*loaded, name) : std::nullopt;
    QList<SymbolSetting> interim = exchangeId ? cachedExchangeSymbols(name) : QList<SymbolSetting>{};
    // For an option chain, a cached list in which no symbol has an expiry date is not offered, and
    // the picker waits for the new read. One dated symbol is enough to keep the list.
    if (optionChain) {
        bool dated = false;
        for (const SymbolSetting& s : std::as_const(interim))
            dated = dated || !s.expiryDate.trimmed().isEmpty();
        if (!dated)
            interim.clear();
    }
    // The cached list bridges the wait. The symbols are read again even when it is complete, and
    // the reply replaces it.
    next.exchangeSymbols = interim;
    next.exchangeSymbolsLoading = exchangeId.has_value();
    if (allTab)
        next.filteredItems = filteredForState(next.items, next);
    else
        mwFilterEnrich(next);
    emit(loadedMarketWatch(std::move(next)));
    if (!exchangeId)
        co_return; // not a trade exchange: no symbols to offer

    auto reading = readExchangeSymbols(*exchangeId, name, filterReadWanted(generation));
    const Result<QList<SymbolSetting>> got = co_await reading;
    // The emitter first: the holder may have gone while the symbols were read.
    if (!emit.isActive() || exchangeFilterStale(generation, emit))
        co_return;
    const MarketWatchData* current = loadedStateOf(state());
    // The name is compared as well as the generation, because ClearFiltersEvent removes the
    // exchange without raising the generation.
    if (!current || current->selectedExchange != std::optional<QString>(name))
        co_return;
    MarketWatchData after = *current;
    after.exchangeSymbolsLoading = false;
    // Worked out anew: the user may have switched tabs during the wait, and `allTab` describes the
    // state before it.
    const bool allTabNow = after.selectedWatchlistIndex < 0;
    const auto partial = m_partialExchangeSymbols.constFind(mwFilterCacheKey(name));
    // Searching makes sense only when the list was too long to read whole, so that its first page
    // was kept, and when there is a search source to ask.
    after.exchangeSymbolsSearchable = partial != m_partialExchangeSymbols.cend() && m_rows->searchSymbols;
    if (got.isFailure()) {
        // The rows stay unpruned: a list that could not be read whole says nothing of them.
        after.exchangeSymbols = after.exchangeSymbolsSearchable ? rememberExchangeSymbols(name, *partial, false)
                                                                : cachedExchangeSymbols(name);
        if (allTabNow)
            after.filteredItems = filteredForState(after.items, after);
        // The failure's message goes out with the state, so the picker keeps its partial or cached
        // list while the user is told why it is not complete.
        emitLoadedTelling(emit, std::move(after), got.failure().message());
        co_return;
    }
    after.exchangeSymbols = rememberExchangeSymbols(name, got.value(), false);
    if (allTabNow) {
        // Kept as designed: an exchange whose list comes back empty loses all its rows here.
        after.items = market_watch_filters::pruneItemsForExchangeSymbols(after.items, name, after.exchangeSymbols);
        after.filteredItems = filteredForState(after.items, after);
    }
    // Enriching comes after the pruning and filtering, so it works on the rows that are left. The
    // result is stored before the emit, which moves `after` away.
    mwFilterEnrich(after);
    if (allTabNow)
        m_rows->persistence->persistAllTabWatchlistIfAllTab(after);
    emit(loadedMarketWatch(std::move(after)));
}

QCoro::Task<> MarketWatchBloc::filterBinaryExchange(QString name, std::optional<QList<SymbolSetting>> symbols,
                                                    int generation, Emitter<MarketWatchState> emit) {
    // Without a role source the role is none, and sessionAllowsBinaryTrading decides on that. When
    // it refuses, nothing is emitted and the earlier exchange stays chosen.
    const std::optional<QString> role = m_options.sessionRole ? m_options.sessionRole() : std::nullopt;
    if (!sessionAllowsBinaryTrading(role))
        co_return;
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded)
        co_return;
    // Binary choices never touch the rows, the symbol selection, the option type or the expiry.
    MarketWatchData next = *loaded;
    next.selectedExchange = name;
    // Symbols that came with the event are stored with the closed ones kept, and the server is not
    // asked.
    if (symbols) {
        next.exchangeSymbols = rememberExchangeSymbols(name, *symbols, true);
        next.exchangeSymbolsLoading = false;
        mwFilterEnrich(next);
        emit(loadedMarketWatch(std::move(next)));
        co_return;
    }
    next.exchangeSymbols = cachedExchangeSymbols(name);
    // The indicator shows only when there is no cached list to offer. The read below runs in both
    // cases, so a cached list is renewed quietly.
    next.exchangeSymbolsLoading = next.exchangeSymbols.isEmpty();
    emit(loadedMarketWatch(std::move(next)));
    QPointer<MarketWatchBloc> self(this);
    const quint64 epoch = m_sessionEpoch;
    auto reading = loadBinarySymbolSettings();
    const BinarySymbolsRead read = co_await reading;
    const QList<SymbolSetting>& got = read.settings;
    if (!self || self->isClosed() || epoch != m_sessionEpoch)
        co_return; // a list of an ended session is not kept
    const bool fresh = !got.isEmpty();
    // Stored before the generation is tested: within the same session the list is worth keeping
    // even if the user has since chosen another exchange, and the next binary choice finds it in
    // the cache.
    if (fresh)
        rememberExchangeSymbols(name, got, true);
    if (exchangeFilterStale(generation, emit))
        co_return;
    const MarketWatchData* current = loadedStateOf(state());
    // Any binary name is accepted here, not just the one asked for, because they share one cached
    // list.
    if (!current || !isBinaryExchange(current->selectedExchange))
        co_return;
    MarketWatchData after = *current;
    // A read that brought nothing leaves the symbols already offered in place and only ends the
    // indicator.
    if (fresh)
        after.exchangeSymbols = cachedExchangeSymbols(name);
    after.exchangeSymbolsLoading = false;
    mwFilterEnrich(after);
    // Cut at the bound: the symbols read stay in the list, and the notice says they are not all.
    emitLoadedTelling(emit, std::move(after), read.cut);
}

QCoro::Task<> MarketWatchBloc::onSearchExchangeSymbols(SearchExchangeSymbolsEvent event,
                                                       Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    const QString text = event.text.trimmed();
    // A search runs only for an exchange whose list was too long to read whole. Blank text asks
    // nothing and leaves the offered list as it is.
    if (!loaded || !loaded->exchangeSymbolsSearchable || !loaded->selectedExchange || text.isEmpty() || !m_rows ||
        !m_rows->searchSymbols)
        co_return;
    const QString name = loaded->selectedExchange->trimmed();
    const std::optional<qint64> exchangeId = mwFilterExchangeId(*loaded, name);
    if (!exchangeId)
        co_return;
    // Read but not raised: a search must not outdate a pending exchange choice, while a newer
    // choice does outdate the search.
    const int generation = m_exchangeFilterGeneration;
    // Kept by value: the state read before the wait may have been replaced by the time it ends.
    const std::optional<QString> searchedExchange = loaded->selectedExchange;
    auto reading = m_rows->searchSymbols(QString::number(*exchangeId), text);
    const Result<MarketRowsPage> got = co_await reading;
    if (!emit.isActive() || exchangeFilterStale(generation, emit))
        co_return;
    const MarketWatchData* current = loadedStateOf(state());
    // The list may have stopped being searchable during the wait, for instance after the filters
    // were cleared, and then the matches have no place to go.
    if (!current || current->selectedExchange != searchedExchange || !current->exchangeSymbolsSearchable)
        co_return;
    if (got.isFailure()) {
        emitLoadedTelling(emit, *current, got.failure().message());
        co_return;
    }
    // What was offered stays (a ticked symbol keeps its label); the matches join it.
    QList<SymbolSetting> merged = current->exchangeSymbols;
    QSet<qint64> ids;
    QSet<QString> symbols;
    // Ids and names are both noted, since a match may carry an id while the offered record of the
    // same symbol has none.
    for (const SymbolSetting& s : std::as_const(merged)) {
        ids.insert(s.symbolId);
        symbols.insert(s.symbol.trimmed().toLower());
    }
    bool grew = false;
    for (const MarketItem& row : got.value().items) {
        const SymbolSetting s = mwFilterSettingOf(row);
        // With symbol 7 "ABC" offered, a match with id 7 is skipped, and so is id 9 named "abc";
        // id 9 named "ABD" joins the list. An id of 0 is never compared.
        if ((s.symbolId != 0 && ids.contains(s.symbolId)) || symbols.contains(s.symbol.trimmed().toLower()))
            continue;
        // Accepted matches enter the sets at once, so a symbol repeated within the reply is added
        // only once.
        ids.insert(s.symbolId);
        symbols.insert(s.symbol.trimmed().toLower());
        merged.append(s);
        grew = true;
    }
    if (!grew)
        co_return;
    MarketWatchData after = *current;
    // The whole merged list is stored, not just the matches, because rememberExchangeSymbols
    // replaces the cached list of the exchange.
    after.exchangeSymbols = rememberExchangeSymbols(name, merged, false);
    mwFilterEnrich(after);
    emit(loadedMarketWatch(std::move(after)));
}

// Brings page 1 of the default rows back after the exchange was cleared on the All tab. The caller
// has already set isLoadingMore, so both the failed and the successful reply must end it here.
QCoro::Task<> MarketWatchBloc::reloadDefaultRows(int generation, Emitter<MarketWatchState> emit) {
    const MarketRowsPageSource pages = m_rows->pages;
    auto reading = pages(1, true, QString());
    const Result<MarketRowsPage> got = co_await reading;
    if (!emit.isActive() || exchangeFilterStale(generation, emit))
        co_return;
    const MarketWatchData* current = loadedStateOf(state());
    if (!current)
        co_return;
    MarketWatchData next = *current;
    next.isLoadingMore = false;
    // The rows shown before stay, and no message is given.
    if (got.isFailure()) {
        emit(loadedMarketWatch(std::move(next)));
        co_return;
    }
    // Rows the user deleted would come back with the server's page, so they are taken out first;
    // duplicates and binary rows follow.
    const QList<MarketItem> rows = excludeBinaryExchangeItems(market_rows_merge::dedupeByExchangeAndSymbol(
        market_rows_merge::withoutDeleted(got.value().items, m_deletedRowKeys)));
    next.items = rows;
    next.filteredItems = filteredForState(rows, next);
    // Paging starts over with these rows, so the next load-more asks for page 2.
    next.currentPage = 1;
    next.hasMoreItems = got.value().hasMoreAfter(1);
    m_rows->persistence->persistAllTabWatchlistIfAllTab(next);
    emit(loadedMarketWatch(std::move(next)));
    // Tested again because the emit above may have set off a newer exchange choice, for which
    // these rows should not be subscribed.
    if (!exchangeFilterStale(generation, emit))
        subscribeRows(rows);
}

void MarketWatchBloc::onFilterBySymbols(const FilterBySymbolsEvent& event, Emitter<MarketWatchState> emit) {
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded || !m_rows)
        return;
    const bool allTab = loaded->selectedWatchlistIndex < 0;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
    // Works out the new rows, what was added and removed, and whether the limit was passed.
    // Nothing is stored or sent until those answers have been checked below.
    const market_watch_filters::SymbolSelectionOutcome outcome =
        market_watch_filters::applySymbolSelection(*loaded, event.symbols, loaded->exchangeSymbols, now, nowMs());
    MarketWatchData next = *loaded;
    next.selectedSymbols = outcome.selectedSymbols;
    // With the same rows as before only the selection is updated; the store, the server and the
    // subscription are not touched.
    if (!outcome.changed) {
        emit(loadedMarketWatch(std::move(next)));
        return;
    }
    if (outcome.limitExceeded) {
        // Emits the state as it was, not `next`, so the ticks that went over the limit do not stay
        // in the selection.
        emit(failedMarketWatch(QStringLiteral("You can add up to 100 symbols per watchlist tab."), *loaded));
        return;
    }
    MarketWatchPersistence* store = m_rows->persistence;
    PersonalWatchlistSync* sync = m_rows->sync;
    const QString layoutKey = MarketWatchPersistence::layoutKeyFor(*loaded);
    // Spacers of rows that are gone are dropped. The store is written only when that changed
    // something.
    const QMap<QString, int> spacers =
        MarketWatchPersistence::pruneSpacersForItems(loaded->expandedRowCounts, outcome.rows);
    if (!MarketWatchPersistence::spacerMapsEqual(spacers, loaded->expandedRowCounts))
        store->persistSpacers(layoutKey, spacers, outcome.rows);
    next.expandedRowCounts = spacers;
    next.filteredItems = outcome.rows;
    if (allTab) {
        next.items = outcome.rows;
        store->persistAllTabWatchlistIfAllTab(next);
        // The index is looked up in the rows before the change, where the removed row can still be
        // found. The kept removal goes along with the server call so that the row can be put back.
        // A row without a symbol id is removed locally only.
        for (const MarketItem& row : outcome.removed) {
            store->clearPendingPersonalWatchlistAdd(row);
            if (sync && row.symbolId)
                sync->apiRemoveAllTabSymbol(
                    row, keepPickerRemoval(QString(), *row.symbolId, row, mwFilterIndexById(loaded->items, row)));
        }
        if (sync) {
            // Added rows are sent with their place in the new list, counted from 1. The whole
            // order is sent again only when rows were removed.
            for (const MarketItem& row : outcome.added)
                sync->apiAddAllTabSymbol(row, mwFilterPositionOf(outcome.rows, row));
            if (!outcome.removed.isEmpty())
                sync->apiResequenceAllTab(outcome.rows);
        }
        emit(loadedMarketWatch(std::move(next)));
        pushTickerSubscription(outcome.selectedSymbols.value_or(QStringList()));
        return;
    }
    next.watchlistData.insert(next.selectedWatchlistIndex, outcome.rows);
    // A tab without an id changes in the state alone: there is no key to store it under and none
    // to name to the server.
    if (next.selectedWatchlistId) {
        store->persistWatchlistItems(*next.selectedWatchlistId, outcome.rows);
        if (sync) {
            // The positions come from the tab's old rows. With A, B, C and B removed the kept
            // index is 1, so B would return between A and C.
            const QList<MarketItem> before = loaded->watchlistData.value(loaded->selectedWatchlistIndex);
            for (const MarketItem& row : outcome.removed)
                sync->apiRemoveWatchlistSymbol(row.symbolId, next.selectedWatchlistId,
                                               row.symbolId
                                                   ? keepPickerRemoval(*next.selectedWatchlistId, *row.symbolId, row,
                                                                       mwFilterIndexById(before, row))
                                                   : nullptr);
            for (const MarketItem& row : outcome.added)
                sync->apiAddWatchlistSymbol(mwFilterPositionOf(outcome.rows, row), row.symbolId,
                                            next.selectedWatchlistId);
        }
    }
    emit(loadedMarketWatch(std::move(next)));
    pushTickerSubscription(mwFilterSymbolsOf(outcome.rows));
}

// Keeps a removed row, with its place, until the server has answered. The returned holder carries
// the clean-up and must be passed on with the server call.
std::shared_ptr<const void> MarketWatchBloc::keepPickerRemoval(const QString& tabKey, qint64 symbolId,
                                                               const MarketItem& row, int index) {
    const QString key = mwFilterRemovalKey(tabKey, symbolId);
    // The token tells two removals of the same symbol apart. If a second one replaces the entry
    // under token 6, the clean-up of the first still holds 5 and leaves the newer entry alone.
    const quint64 token = ++m_moveTokens;
    m_pickerRemovals.insert(key, PickerRemoval{token, m_sessionEpoch, row, index});
    QPointer<MarketWatchBloc> self(this);
    return heldUntilAnswered([self, key, token] {
        if (self && self->m_pickerRemovals.value(key).token == token)
            self->m_pickerRemovals.remove(key);
    });
}

// Puts a removed row back into its tab. True means that the row is in place, also when it already
// was; false means that no removal of this session was kept. Only `next` and the store are
// changed, so the caller has to emit.
bool MarketWatchBloc::putBackPickerRemoval(const QString& tabKey, const QString& watchlistId, qint64 symbolId,
                                           MarketWatchData& next) {
    const auto it = m_pickerRemovals.constFind(mwFilterRemovalKey(tabKey, symbolId));
    if (it == m_pickerRemovals.constEnd())
        return false;
    // Copied first because the erase makes the iterator invalid. The entry goes before any further
    // check, so one removal is put back at most once.
    const PickerRemoval kept = *it;
    m_pickerRemovals.erase(it);
    // Rows of an earlier session must not turn up in this one, so a removal kept under another
    // epoch is dropped.
    if (kept.epoch != m_sessionEpoch || !m_rows)
        return false;
    MarketWatchPersistence* store = m_rows->persistence;
    // The symbol id is compared as well as the row id, because a symbol added again in the
    // meantime may sit in a row with a different id.
    const auto holds = [&kept](const QList<MarketItem>& rows) {
        for (const MarketItem& row : rows)
            if (row.id == kept.row.id || (row.symbolId && row.symbolId == kept.row.symbolId))
                return true;
        return false;
    };
    const auto withRow = [&kept](QList<MarketItem> rows) {
        // The list may have become shorter since the removal: index 4 in a list of two rows is
        // brought down to 2, which is the end.
        rows.insert(std::clamp(kept.index, 0, int(rows.size())), kept.row);
        return rows;
    };
    // An empty tab key stands for the All tab. Its rows are mended even while a watchlist tab is
    // shown, but the shown rows are then left as they are.
    if (tabKey.isEmpty()) {
        if (holds(next.items))
            return true;
        next.items = withRow(next.items);
        if (next.selectedWatchlistIndex < 0)
            next.filteredItems = filteredForState(next.items, next);
        store->persistAllTabWatchlist(next.items);
        // The symbol also returns to the selection, so the picker shows it ticked again along with
        // its row.
        QStringList symbols = next.selectedSymbols.value_or(QStringList());
        if (!symbols.contains(kept.row.symbol)) {
            symbols.append(kept.row.symbol);
            next.selectedSymbols = symbols;
        }
    } else if (next.selectedWatchlistIndex >= 0 && next.selectedWatchlistId == std::optional(watchlistId)) {
        // This watchlist is the one shown, so the row goes back into the state, and the shown rows
        // and the stored ones follow from that.
        const QList<MarketItem> rows = next.watchlistData.value(next.selectedWatchlistIndex);
        if (holds(rows))
            return true;
        next.watchlistData.insert(next.selectedWatchlistIndex, withRow(rows));
        next.filteredItems = next.watchlistData.value(next.selectedWatchlistIndex);
        store->persistWatchlistItems(watchlistId, next.filteredItems);
    } else {
        // A tab left meanwhile gets the row back in its stored rows, which its next read keeps.
        const QList<MarketItem> rows = store->loadWatchlistItemsForKey(watchlistId).value_or(QList<MarketItem>());
        if (holds(rows))
            return true;
        // Only the stored rows change for a tab that is not shown, so this path returns before the
        // subscription below.
        store->persistWatchlistItems(watchlistId, withRow(rows));
        return true;
    }
    // Reached only when `next` got the row back; a row that was already there needs no new
    // subscription.
    pushTickerSubscription({kept.row.symbol});
    return true;
}

} // namespace brakenvale
