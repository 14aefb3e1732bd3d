#pragma once

#include "core/state/shared_outcome.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class MarketWatchPersistence;

// Keeps the All tab in step with the user's personal watchlist: the server watchlist named
// "All" that the tab strip hides. It finds or creates that watchlist (overlapping first calls
// share one pending lookup, so only one "All" is ever created; a lookup that fails creates
// nothing, and the next call looks up again), reads it for the load passes,
// uploads local rows once to an empty one, unites the server's list with the rows kept here,
// and sends additions, removals and new sequences of the All tab and of named tabs.
//
// None of the server calls is awaited by the handler that starts it and none changes the
// state; failures print one debug line. A change of a watchlist's symbols that the server
// refused is told to the refusal listener besides (the holder takes the change back); one
// without an answer, or whose outcome is not known, is not: a pending addition of the All tab
// stays and is sent again by a later load. Calls are sent only for server watchlist ids and
// rows with a symbol id. A session reset ends the calls in flight: their answers are dropped.
class PersonalWatchlistSync {
public:
    struct Hooks {
        std::function<const MarketWatchData*()> loadedState;
        // Every exchange symbol list the holder has cached (besides the loaded state's own).
        std::function<QList<SymbolSetting>()> cachedExchangeSymbols;
        // Row keys of rows deleted in this session.
        std::function<QSet<QString>()> deletedRowKeys;
        // Fills missing image addresses from the remembered ones; unchanged when empty.
        std::function<QList<MarketItem>(const QList<MarketItem>&)> applyRememberedImages;
    };

    PersonalWatchlistSync(WatchlistRepository& watchlists, MarketWatchPersistence& persistence, Hooks hooks);
    ~PersonalWatchlistSync();
    PersonalWatchlistSync(const PersonalWatchlistSync&) = delete;
    PersonalWatchlistSync& operator=(const PersonalWatchlistSync&) = delete;

    const std::optional<QString>& personalWatchlistId() const { return m_personalId; }
    bool personalWatchlistActive() const { return m_active; }
    bool personalWatchlistHydrationStarted() const { return m_hydrationStarted; }

    QCoro::Task<std::optional<QString>> ensurePersonalWatchlistId();
    // The personal watchlist's symbols; none when it could not be found or read, and then
    // `failure` says so in words for the person (empty when the session ended meanwhile).
    struct SymbolsRead {
        std::optional<QList<MarketItem>> symbols{};
        QString failure{};
    };
    QCoro::Task<SymbolsRead> readPersonalWatchlistSymbols();
    QCoro::Task<std::optional<QList<MarketItem>>> fetchPersonalWatchlistSymbols();
    // A watchlist's symbols as the server holds them, in its order; none when they could not be
    // read or the session ended meanwhile.
    QCoro::Task<std::optional<QList<MarketItem>>> readWatchlistSymbols(QString watchlistId);
    void hydratePersonalWatchlistFromLocal(const QList<MarketItem>& localRows);
    QList<MarketItem> unionPersonalWatchlistWithLocal(const QList<MarketItem>& serverRows,
                                                      const QList<MarketItem>& localRows);

    void apiAddAllTabSymbol(const MarketItem& row, int position);
    void apiRemoveAllTabSymbol(const MarketItem& row, std::shared_ptr<const void> inFlight = {});
    // `inFlight` (any value) is held by the calls a change starts until each has its answer or
    // is dropped: its last release tells the caller that no call of the change is under way.
    void apiResequenceAllTab(const QList<MarketItem>& rows, std::shared_ptr<const void> inFlight = {});
    void apiAddWatchlistSymbol(int position, std::optional<qint64> symbolId, const std::optional<QString>& watchlistId);
    void apiRemoveWatchlistSymbol(std::optional<qint64> symbolId, const std::optional<QString>& watchlistId,
                                  std::shared_ptr<const void> inFlight = {});
    void apiResequenceWatchlist(const std::optional<QString>& watchlistId, const QList<MarketItem>& rows,
                                std::shared_ptr<const void> inFlight = {});
    void apiUpdateSymbolSequence(int position, qint64 symbolId, const std::optional<QString>& watchlistId,
                                 std::shared_ptr<const void> inFlight = {});

    std::optional<qint64> symbolIdOf(const MarketItem& row) const;

    // Told of each change the server refused, in this session, on the UI thread.
    using RefusalListener = std::function<void(const WatchlistSymbolRefusedEvent&)>;
    void setRefusalListener(RefusalListener listener) { m_refused = std::move(listener); }

    // The session reset: no personal watchlist id, both flags false, answers in flight dropped.
    void resetSession();

private:
    // The personal watchlist's id, or none and why in words (empty when the session ended).
    struct Found {
        std::optional<QString> id{};
        QString failure{};
    };
    using Lookup = SharedOutcome<Found>;

    QCoro::Task<Found> findPersonalWatchlist();
    QCoro::Task<Found> lookUpPersonalWatchlist(std::shared_ptr<Lookup> lookup);
    QCoro::Task<> uploadLocalRows(QList<MarketItem> rows);
    QCoro::Task<> addToPersonalWatchlist(qint64 symbolId, int position);
    QCoro::Task<> removeFromPersonalWatchlist(qint64 symbolId, std::shared_ptr<const void> inFlight);
    QCoro::Task<> resequencePersonalWatchlist(QList<MarketItem> rows, std::shared_ptr<const void> inFlight);
    bool current(const std::shared_ptr<bool>& alive, quint64 session) const { return *alive && session == m_session; }
    // Tells the listener of a refusal that comes while this session lasts.
    std::function<void(WatchlistSymbolRefusedEvent)> refusalTeller();

    WatchlistRepository& m_watchlists;
    MarketWatchPersistence& m_persistence;
    Hooks m_hooks;
    std::optional<QString> m_personalId;
    bool m_active = false;
    bool m_hydrationStarted = false;
    std::shared_ptr<Lookup> m_lookup; // the lookup in flight, shared by overlapping callers
    RefusalListener m_refused;
    quint64 m_session = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale
