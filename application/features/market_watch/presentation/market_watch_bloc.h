#pragma once

#include "core/state/bloc.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/market_watch/presentation/market_watch_spread_lookup.h"
#include "features/market_watch/presentation/market_watch_state.h"
#include "features/market_watch/presentation/watchlist_tab_switch.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QTimer>

namespace brakenvale {

class MarketDataRepository;
class MarketPriceConnection;

// The state behind every live price of one UI engine: the market watch rows and tabs, and the
// live quote of every subscribed symbol. The only subscriber of the price connection: screens
// send the subscribe and release events (usually through LiveQuotesSubscriptionSync).
//
// Handlers run concurrently (no transformer); each one that waits checks after the wait that
// the holder is open and re-reads the current state. Ticks change only liveQuotesBySymbol, in at
// most one emitted state per flush window (50 ms); the latest tick per symbol in a window wins.
using MarketWatchBlocBase =
    Bloc<MarketWatchState, StartWebSocketConnectionEvent, UpdateMarketItemFromWebSocketEvent,
         FlushPendingWebSocketTicksEvent, SubscribeSymbolsForLiveQuotesEvent, ReleaseLiveQuotesSymbolsEvent,
         PrepareLiveQuotesShellEvent, ResetMarketWatchSessionEvent, RestoreMarketWatchStateEvent,
         SelectWatchlistFilterEvent>;

class MarketWatchBloc final : public MarketWatchBlocBase {
public:
    struct Options {
        bool isChartWindowEngine = false;
        std::chrono::milliseconds flushInterval{50};
        std::chrono::milliseconds healthInterval{30'000};
        std::chrono::milliseconds startRetry{3'000};
        std::function<qint64()> nowMs;              // UTC milliseconds since 1970; the system clock when empty
        std::function<bool()> hasActiveAuthSession; // the signed-in test; false when empty
    };

    MarketWatchBloc(MarketPriceConnection& connection, MarketDataRepository& marketData,
                    SymbolSettingsDatasource* settings, Options options, QObject* parent = nullptr);
    ~MarketWatchBloc() override;

    // Read by diagnostics and tests.
    const QStringList& activeTickers() const { return m_activeTickers; }
    int pendingTickCount() const { return static_cast<int>(m_pendingTicks.size()); }
    bool flushPending() const { return m_flushTimer != nullptr; }
    bool healthMonitorRunning() const { return m_healthTimer != nullptr; }
    int healthCheckCount() const { return m_healthChecks; }
    std::optional<qint64> lastFrameMs() const { return m_lastFrameMs; }
    std::optional<qint64> lastTickMs() const { return m_lastTickMs; }
    std::optional<qint64> lastSubscribeMs() const { return m_lastSubscribeMs; }
    MarketWatchSpreadLookup& spreadLookup() { return m_spread; }

    // Handles SelectWatchlistFilterEvent from now on (market_watch_bloc_watchlists.cpp); the
    // holder keeps the switch for its life.
    void attachWatchlistTabSwitch(std::shared_ptr<WatchlistTabSwitch> tabSwitch);
    WatchlistTabSwitch* watchlistTabSwitch() const { return m_tabSwitch.get(); }

    // One firing of the health monitor (the timer calls it; tests call it with their clock).
    void runHealthCheck();
    // The frame stream's handler: pings, ticks, everything else ignored.
    void handleFrame(const WsFrame& frame);

private:
    void onStart(StartWebSocketConnectionEvent event, Emitter<MarketWatchState> emit);
    QCoro::Task<> startConnection(bool force, Emitter<MarketWatchState> emit);
    void intakeTick(WsTickModel tick);
    void scheduleFlush();
    void onFlush(Emitter<MarketWatchState> emit);
    void onSubscribe(const QStringList& symbols, Emitter<MarketWatchState> emit);
    void onRelease(const QStringList& symbols);
    void onPrepareShell(Emitter<MarketWatchState> emit);
    void onReset(Emitter<MarketWatchState> emit);

    void pushTickerSubscription(const QStringList& symbols);
    QString canonicalSubscribeSymbol(const MarketWatchLoaded* state, const QString& symbol) const;
    void bindReconnectResubscribe();
    void resubscribeActiveTickers();
    void ensureHealthMonitor();
    void cancelHealthMonitor();
    void listenToFrames();
    void teardown();
    bool signedIn() const { return m_options.hasActiveAuthSession && m_options.hasActiveAuthSession(); }
    qint64 nowMs() const;

    MarketPriceConnection& m_connection;
    MarketDataRepository& m_marketData;
    Options m_options;
    MarketWatchSpreadLookup m_spread;

    QStringList m_activeTickers;
    // Latest tick per live-quote key, and the keys in the order they first entered.
    QHash<QString, WsTickModel> m_pendingTicks;
    QStringList m_pendingOrder;
    QPointer<QTimer> m_flushTimer;
    QPointer<QTimer> m_healthTimer;
    int m_healthChecks = 0;
    std::optional<qint64> m_lastFrameMs;
    std::optional<qint64> m_lastTickMs;
    std::optional<qint64> m_lastSubscribeMs;
    QMetaObject::Connection m_frameListener;
    quint64 m_sessionEpoch = 0; // moves on at every session reset
    std::shared_ptr<WatchlistTabSwitch> m_tabSwitch;
};

} // namespace brakenvale
