#pragma once

#include "core/network/api_response.h"
#include "features/trading_chart/domain/chart_data_service.h"

#include <QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <random>
#include <vector>

class QTimer;

namespace brakenvale {

class Api;
class ChartCandleCache;

// One GET of the request layer (never fails: a transport failure is status 0).
using ChartGet = std::function<QCoro::Task<ApiResponse>(QString url)>;
using ChartClock = std::function<qint64()>; // UTC epoch milliseconds

// The paged candles endpoint: the latest 120 candles, or a range in pages of 500 (at most 20 a
// read: of a longer range, the newest 9,999 candles' span that holds any).
class ApiChartDataService final : public ChartDataService {
public:
    static constexpr int kLatestLimit = 120;
    static constexpr int kPageSize = 500;
    static constexpr int kMaxPages = 20;

    ApiChartDataService(ChartGet get, const Api& api);
    ~ApiChartDataService() override;
    QCoro::Task<OhlcCandles> fetchCandleData(QString symbol, qint64 intervalMs,
                                             std::optional<ChartCandleRange> range = std::nullopt) override;
    // The same, with the failure of a failed request (the history service passes on to ticks).
    QCoro::Task<Result<OhlcCandles>> fetchCandles(QString symbol, qint64 intervalMs,
                                                  std::optional<ChartCandleRange> range);

private:
    ChartGet m_get;
    const Api& m_api;
    // False once this service is gone: a read whose reply comes after that ends there.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The candles of every real symbol: the cache (latest only), then the history endpoint, the
// paged candles endpoint and the raw ticks turned into candles. Also resolves symbols, with a
// per-session cache of the answers.
class ChartHistoryDataService final : public ChartDataService, public ChartSymbolResolver {
public:
    static constexpr qint64 kMinTicksSpanMs = 86'400'000;
    static constexpr int kTicksLookBackCandles = 150;

    ChartHistoryDataService(ChartGet get, const Api& api, ChartCandleCache* cache, ChartClock clock = {});
    ~ChartHistoryDataService() override;

    QCoro::Task<OhlcCandles> fetchCandleData(QString symbol, qint64 intervalMs,
                                             std::optional<ChartCandleRange> range = std::nullopt) override;
    QCoro::Task<Result<ResolvedChartSymbol>> resolve(QString symbol) override;
    void clearResolveCache() { m_resolved.clear(); }

    // The ticks request's limit for a span: the bars it holds plus 20, within 100..5,000.
    static int ticksLimitFor(qint64 spanMs, qint64 intervalMs);

private:
    QCoro::Task<OhlcCandles> fetchChain(QString symbol, qint64 intervalMs, std::optional<ChartCandleRange> range);
    qint64 nowMs() const;

    ChartGet m_get;
    const Api& m_api;
    ChartCandleCache* m_cache;
    ChartClock m_clock;
    ApiChartDataService m_candles;
    QHash<QString, ResolvedChartSymbol> m_resolved;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // as the candles endpoint's
};

// Random demo candles for the symbol "DEMO", after a short wait.
class ChartDataServiceImpl final : public ChartDataService {
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kDelay{350};

    explicit ChartDataServiceImpl(std::mt19937_64 random = std::mt19937_64(std::random_device{}()), Wait wait = {},
                                  ChartClock clock = {});
    ~ChartDataServiceImpl() override;
    // Nothing once the source is gone by the end of the wait (it goes with the engine or session
    // that made it, while a chart may still be waiting).
    QCoro::Task<OhlcCandles> fetchCandleData(QString symbol, qint64 intervalMs,
                                             std::optional<ChartCandleRange> range = std::nullopt) override;

private:
    double uniform();

    std::mt19937_64 m_random;
    Wait m_wait;
    ChartClock m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<QTimer*> m_delays; // the own delays of the reads waiting now
};

} // namespace brakenvale
