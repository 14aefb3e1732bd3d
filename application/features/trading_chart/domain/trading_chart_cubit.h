#pragma once

#include "core/state/cubit.h"
#include "features/trading_chart/domain/chart_data_service.h"
#include "features/trading_chart/domain/trading_chart_state.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

namespace brakenvale {

class ChartCandleCache;
class ChartPriceFeed;

// The state holder of one price chart of one symbol: loads the candles (at once from memory when
// it can), resolves the symbol's precision, keeps the last candle moving with live quotes, pages
// older history in as the view scrolls back, and writes its candles back into the cache when it
// closes. Only the latest load applies its results; closing releases the live subscription.
class TradingChartCubit : public Cubit<TradingChartState> {
    Q_OBJECT
public:
    struct Dependencies {
        ChartDataService* source = nullptr;      // required
        ChartSymbolResolver* resolver = nullptr; // none: the precision stays
        ChartCandleCache* cache = nullptr;       // none: no memory peek and no write-back
        ChartPriceFeed* feed = nullptr;          // none: no live feed of its own
        // Whether what the four above point at still lives (they belong to a signed-in session,
        // which can end while the chart is open); none: they outlive the holder. Asked at every
        // use, so a chart of an ended session reads, writes and releases nothing of it.
        std::function<bool()> servicesAlive = nullptr;
        // Waits between the retries of an empty load (tests make them instant).
        std::function<QCoro::Task<>(std::chrono::milliseconds)> wait;
        std::function<qint64()> nowMs; // UTC epoch milliseconds
    };
    static constexpr std::chrono::milliseconds kRetryDelays[] = {
        std::chrono::milliseconds(400), std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)};

    TradingChartCubit(Dependencies deps, const QString& symbol, qint64 timeframeMs, QObject* parent = nullptr);
    ~TradingChartCubit() override;

    QCoro::Task<> load();
    QCoro::Task<> setTimeframe(qint64 timeframeMs);
    QCoro::Task<> loadMoreHistory(qint64 leftEdgeMs);
    void applyLiveQuote(double ask, double bid, double last);
    QCoro::Task<> close();

    bool symbolIsLive() const;
    int loadGeneration() const { return m_generation; }

    // The shortest and longest span one older-history request covers at an interval.
    static qint64 minHistoryChunkFor(qint64 intervalMs);
    static qint64 maxHistoryChunkFor(qint64 intervalMs);

private:
    QCoro::Task<> startLiveFeed();
    bool servicesAlive() const { return !m_deps.servicesAlive || m_deps.servicesAlive(); }
    ChartDataService* source() const { return servicesAlive() ? m_deps.source : nullptr; }
    ChartSymbolResolver* resolver() const { return servicesAlive() ? m_deps.resolver : nullptr; }
    ChartCandleCache* cache() const { return servicesAlive() ? m_deps.cache : nullptr; }
    ChartPriceFeed* feed() const { return servicesAlive() ? m_deps.feed : nullptr; }
    qint64 nowMs() const;
    void onTick(const QString& symbol, double ask, double bid, double last);

    Dependencies m_deps;
    int m_generation = 0;
    bool m_historyInFlight = false;
    bool m_holding = false;
    QString m_heldSymbol;
    QMetaObject::Connection m_tickConnection;
    double m_liveLast = 0;
    double m_liveBid = 0;
    double m_liveAsk = 0;
};

} // namespace brakenvale
