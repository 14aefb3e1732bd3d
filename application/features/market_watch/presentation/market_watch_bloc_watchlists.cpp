#include "features/market_watch/presentation/market_watch_bloc.h"

#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_rows_enrich.h"

#include <QPointer>

namespace brakenvale {
namespace {

// The All tab's rows reconciled with the watchlist defaults of the exchanges, with what the
// person is told of the read; none when the holder has no row sources or is gone.
QCoro::Task<std::optional<MarketRowsRead>> mwTabSwitchSync(QPointer<MarketWatchBloc> holder,
                                                           std::function<QCoro::Task<MarketRowsRead>()> sync) {
    if (!holder || !sync)
        co_return std::nullopt;
    auto syncing = sync();
    MarketRowsRead read = co_await syncing;
    if (!holder || holder->isClosed())
        co_return std::nullopt;
    co_return std::optional<MarketRowsRead>(std::move(read));
}

} // namespace

void MarketWatchBloc::attachWatchlistTabSwitch(std::shared_ptr<WatchlistTabSwitch> tabSwitch) {
    if (!tabSwitch || m_tabSwitch)
        return;
    m_tabSwitch = std::move(tabSwitch);
    WatchlistTabSwitch* handler = m_tabSwitch.get();
    // A tab switched to is shown through the same rules as every other emission of the holder:
    // its filters, its enrichment and a default selected row.
    QPointer<MarketWatchBloc> self(this);
    WatchlistTabSwitch::Hooks own;
    own.applyFilters = [self](const QList<MarketItem>& rows, const MarketWatchData& state) {
        return self ? self->filteredForState(rows, state) : rows;
    };
    own.excludeBinaryExchangeItems = [](const QList<MarketItem>& rows) { return excludeBinaryExchangeItems(rows); };
    own.stateWithEnrichedExpiry = [](MarketWatchData state) {
        if (std::optional<market_rows_enrich::EnrichedLists> enriched = market_rows_enrich::enrichLists(
                state.items, state.filteredItems, state.watchlistData, state.exchangeSymbols)) {
            state.items = std::move(enriched->items);
            state.filteredItems = std::move(enriched->filteredItems);
            state.watchlistData = std::move(enriched->watchlistData);
        }
        return state;
    };
    own.ensureDefaultSelectedRow = [](MarketWatchData state) {
        state.selectedItemId = market_rows_enrich::ensureDefaultSelectedRow(state.filteredItems, state.selectedItemId);
        return state;
    };
    own.syncAllTabItemsWithWatchlistDefaults = [self](QList<MarketItem> rows, QList<TradeSetting> exchanges) {
        std::function<QCoro::Task<MarketRowsRead>()> sync;
        if (self && self->m_rows && self->m_pageTable) {
            MarketWatchBloc* holder = self.data();
            sync = [holder, rows = std::move(rows), exchanges = std::move(exchanges)] {
                return holder->readAllTabItemsWithWatchlistDefaults(rows, exchanges, false);
            };
        }
        return mwTabSwitchSync(self, std::move(sync));
    };
    own.pushTickerSubscription = [self](const QStringList& symbols) {
        if (self)
            self->pushTickerSubscription(symbols);
    };
    handler->supplyMissingHooks(std::move(own));
    on<SelectWatchlistFilterEvent>([handler](SelectWatchlistFilterEvent e, Emitter<MarketWatchState> emit) {
        return handler->onSelectWatchlistFilter(std::move(e), std::move(emit));
    });
}

} // namespace brakenvale
