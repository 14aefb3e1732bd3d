#pragma once

#include "core/state/bloc.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class MarketWatchPersistence;
class WatchlistRepository;

// The market watch page's choice of tab: -1 and no id for the All tab, else the named tab's
// index and its watchlist id.
struct SelectWatchlistFilterEvent {
    int index = -1;
    std::optional<QString> watchlistId{};
    bool operator==(const SelectWatchlistFilterEvent&) const = default;
};

// The tab switch of the market watch state holder. It saves what the tab being left shows,
// shows the chosen tab at once from memory or the local store, then brings it up to date from
// the server in the background; a later switch (of either kind) or a market watch reset makes
// a pending refresh stop at its next check, and a refresh never writes into another tab.
//
// The rules of other parts of the holder come in as hooks; a hook left empty is the identity
// (no filters, no enrichment, no reconciliation with the server's defaults).
class WatchlistTabSwitch {
public:
    struct Hooks {
        std::function<QList<MarketItem>(const QList<MarketItem>&, const MarketWatchData&)> applyFilters;
        std::function<MarketWatchData(MarketWatchData)> stateWithEnrichedExpiry;
        std::function<MarketWatchData(MarketWatchData)> ensureDefaultSelectedRow;
        std::function<QList<MarketItem>(const QList<MarketItem>&)> excludeBinaryExchangeItems;
        // The All tab's rows reconciled with the server's watchlist defaults of the exchanges,
        // with a line for each default list cut at its bound (said over the tab's rows).
        std::function<QCoro::Task<std::optional<MarketRowsRead>>(QList<MarketItem>, QList<TradeSetting>)>
            syncAllTabItemsWithWatchlistDefaults;
        std::function<void(const QStringList&)> pushTickerSubscription;
    };

    WatchlistTabSwitch(MarketWatchPersistence& persistence, WatchlistRepository& watchlists, Hooks hooks);

    // Takes each hook of `defaults` that the switch was built without (the holder gives its own
    // filters, enrichment and reconciliation when the switch is attached to it).
    void supplyMissingHooks(Hooks defaults);

    QCoro::Task<> onSelectWatchlistFilter(SelectWatchlistFilterEvent event, Emitter<MarketWatchState> emit);

    // The market watch reset: every pending refresh stops.
    void bumpGenerations() {
        ++m_allTabGeneration;
        ++m_namedTabGeneration;
    }
    quint64 allTabGeneration() const { return m_allTabGeneration; }
    quint64 namedTabGeneration() const { return m_namedTabGeneration; }

    // A named tab's rows after its server read: the local rows in their order, each replaced by
    // its server row (which keeps the local row's live prices and, when it has none, the ban and
    // image of the local or All-tab row), then the server's new rows in server order.
    static QList<MarketItem> mergeNamedTabRows(const QList<MarketItem>& local, const QList<MarketItem>& server,
                                               const QList<MarketItem>& allTab);
    static void clearFilters(MarketWatchData& state);

private:
    QCoro::Task<> switchToAllTab(MarketWatchData state, Emitter<MarketWatchState> emit);
    QCoro::Task<> switchToNamedTab(MarketWatchData state, SelectWatchlistFilterEvent event,
                                   Emitter<MarketWatchState> emit);
    MarketWatchData finish(MarketWatchData state) const;
    QList<MarketItem> filtered(const QList<MarketItem>& rows, const MarketWatchData& state) const;
    void subscribe(const QList<MarketItem>& rows) const;

    MarketWatchPersistence& m_persistence;
    WatchlistRepository& m_watchlists;
    Hooks m_hooks;
    quint64 m_allTabGeneration = 0;
    quint64 m_namedTabGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~WatchlistTabSwitch() { *m_alive = false; }
    WatchlistTabSwitch(const WatchlistTabSwitch&) = delete;
    WatchlistTabSwitch& operator=(const WatchlistTabSwitch&) = delete;
};

} // namespace brakenvale
