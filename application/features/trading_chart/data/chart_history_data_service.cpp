/*
 * Gets the candles a chart draws, from the server or from a random walk. A read through
 * ChartHistoryDataService tries the cache (latest candles only), then fetchChain, which goes from
 * the history endpoint to the paged candles and on to ticks until one gives candles. A step that
 * fails and one that comes back empty count the same, so the caller sees an empty list either way.
 * The reads are coroutines that may outlive their service: each copies the shared alive flag
 * before a wait and checks it before touching members again, and the destructors clear that flag.
 */
#include "features/trading_chart/data/chart_history_data_service.h"

#include "core/errors/failure.h"
#include "core/network/api.h"
#include "core/utils/cut_short_text.h"
#include "features/trading_chart/data/chart_bar_readers.h"
#include "features/trading_chart/data/trading_chart_endpoints.h"
#include "features/trading_chart/domain/chart_candle_cache.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// Whole seconds for the history endpoint; the rest is cut off, so 1,999 ms gives 1.
qint64 chartSecondsOf(qint64 ms) {
    return ms / 1000;
}

// The length of the candles an interval code asks for ("45m", "4h").
qint64 chartIntervalMsOf(const QString& code) {
    // A count that can't be read gives 0 and is raised to 1, so the length is never zero. "45m"
    // gives 2,700,000 ms and "4h" 14,400,000 ms.
    const qint64 count = std::max<qint64>(1, code.left(code.size() - 1).toLongLong());
    return code.endsWith(u'h') ? count * 3'600'000 : count * 60'000;
}

} // namespace

// ---- the candles endpoint ----

ApiChartDataService::ApiChartDataService(ChartGet get, const Api& api) : m_get(std::move(get)), m_api(api) {}

// Reads still waiting hold their own copy of the pointer, so the flag outlives the service and
// tells them to stop.
ApiChartDataService::~ApiChartDataService() {
    *m_alive = false;
}

// Drops the reason of a failure: an empty list means no symbol, no candles or a failed request.
// fetchCandles keeps them apart.
QCoro::Task<OhlcCandles> ApiChartDataService::fetchCandleData(QString symbol, qint64 intervalMs,
                                                              std::optional<ChartCandleRange> range) {
    auto fetch = fetchCandles(std::move(symbol), intervalMs, range);
    const Result<OhlcCandles> result = co_await fetch;
    co_return result.isOk() ? OhlcCandles(result.value()) : OhlcCandles();
}

QCoro::Task<Result<OhlcCandles>> ApiChartDataService::fetchCandles(QString symbol, qint64 intervalMs,
                                                                   std::optional<ChartCandleRange> range) {
    symbol = symbol.trimmed();
    if (symbol.isEmpty())
        co_return Result<OhlcCandles>(OhlcCandles());
    MarketCandlesQuery query;
    query.symbol = symbol;
    query.interval = chartIntervalFor(intervalMs);
    if (!range) {
        query.limit = kLatestLimit;
        // Nothing of the service is read after this wait, so this branch needs no alive check.
        auto request = m_get(m_api.marketCandles(query));
        const ApiResponse reply = co_await request;
        co_return chart_readers::candlesPage(reply.data);
    }
    // One read takes at most kMaxPages pages. A range of more candles than they hold is read
    // from its newest end, the part next to the candles a chart shows; the chart asks for what
    // lies before them as it is scrolled back. An empty part moves on to the one before it,
    // within the range. A part holds one candle fewer than the pages, so a last page that comes
    // full says the server had more than the part can hold.
    const qint64 slotMs = chartIntervalMsOf(query.interval);
    // 500 * 20 - 1 = 9,999 candles; at one minute each, a part spans 599,940,000 ms.
    const qint64 partSpan = slotMs * (qint64(kPageSize) * kMaxPages - 1);
    const std::shared_ptr<bool> alive = m_alive;
    qint64 partTo = range->toMs;
    for (int part = 0; part < kMaxPages && partTo >= range->fromMs; ++part) {
        // Both ends belong to the part, hence the + 1 here and the - 1 when moving on:
        // neighbouring parts neither overlap nor leave a gap. The oldest part is cut at the start
        // of the range.
        const qint64 partFrom = partTo - range->fromMs >= partSpan ? partTo - partSpan + 1 : range->fromMs;
        query.from = chartIsoZ(partFrom);
        query.to = chartIsoZ(partTo);
        query.sizePerPage = kPageSize;
        OhlcCandles collected;
        QSet<qint64> seen;
        for (int page = 1; page <= kMaxPages; ++page) {
            query.page = page;
            auto request = m_get(m_api.marketCandles(query));
            const ApiResponse reply = co_await request;
            // The next page needs m_get and m_api, which are gone with the service.
            if (!*alive)
                co_return Result<OhlcCandles>(OhlcCandles()); // the service went meanwhile
            const Result<OhlcCandles> parsed = chart_readers::candlesPage(reply.data);
            if (parsed.isFailure())
                co_return Result<OhlcCandles>(parsed.failure());
            const OhlcCandles& candles = parsed.value();
            int added = 0;
            for (const OhlcCandle& c : candles) {
                // A candle that comes again on a later page is dropped; the first one read stays.
                if (seen.contains(c.timeMs))
                    continue;
                seen.insert(c.timeMs);
                collected.append(c);
                ++added;
            }
            // A page that isn't full is the last: 1,200 candles come as 500, 500 and 200, in three
            // requests. A page with nothing new also ends the part, so a server repeating itself
            // isn't asked twenty times.
            if (candles.isEmpty() || candles.size() < kPageSize || added == 0)
                break;
            // Candles finer than asked: what was read is not the whole part, nor shown as if it were.
            if (page == kMaxPages)
                co_return Result<OhlcCandles>(
                    ServerFailure(cutShortText(u"The chart's history holds", collected.size(), u"candles here")));
        }
        if (!collected.isEmpty()) {
            // Oldest first, whatever order the pages came in.
            std::stable_sort(collected.begin(), collected.end(),
                             [](const OhlcCandle& a, const OhlcCandle& b) { return a.timeMs < b.timeMs; });
            co_return Result<OhlcCandles>(std::move(collected));
        }
        partTo = partFrom - 1;
    }
    co_return Result<OhlcCandles>(OhlcCandles());
}

// ---- the history service ----

ChartHistoryDataService::ChartHistoryDataService(ChartGet get, const Api& api, ChartCandleCache* cache,
                                                 ChartClock clock)
    : m_get(get), m_api(api), m_cache(cache), m_clock(std::move(clock)), m_candles(get, api) {}

// The body runs before m_candles is destroyed and clears its own flag, so a chain waiting inside
// the paged read finds both flags false.
ChartHistoryDataService::~ChartHistoryDataService() {
    *m_alive = false;
}

qint64 ChartHistoryDataService::nowMs() const {
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// A begun bar counts as whole. One day at 5 minutes is 288 bars, so 308; at one hour it is 24, so
// 44 is raised to 100. An interval below 1 can't be divided by and counts as 500 bars, and a
// negative span as none.
int ChartHistoryDataService::ticksLimitFor(qint64 spanMs, qint64 intervalMs) {
    qint64 bars = 500;
    if (intervalMs >= 1) {
        const qint64 span = std::max<qint64>(0, spanMs);
        bars = span / intervalMs + (span % intervalMs != 0 ? 1 : 0);
    }
    return int(std::clamp<qint64>(bars + 20, 100, 5000));
}

QCoro::Task<OhlcCandles> ChartHistoryDataService::fetchCandleData(QString symbol, qint64 intervalMs,
                                                                  std::optional<ChartCandleRange> range) {
    symbol = symbol.trimmed();
    if (symbol.isEmpty())
        co_return OhlcCandles();
    const std::shared_ptr<bool> alive = m_alive;
    // A range skips the cache both ways: it is neither looked up here nor stored below.
    if (!range && m_cache) {
        auto cached = m_cache->get(symbol, intervalMs);
        const std::optional<OhlcCandles> hit = co_await cached;
        if (hit && !hit->isEmpty())
            co_return OhlcCandles(*hit);
        if (!*alive)
            co_return OhlcCandles();
    }
    auto chain = fetchChain(symbol, intervalMs, range);
    OhlcCandles candles = co_await chain;
    // Candles already fetched are still handed over; only the storing, which needs m_cache, is
    // left out.
    if (!*alive)
        co_return candles;
    // An empty result isn't stored, so the next read asks the server again.
    if (!range && !candles.isEmpty() && m_cache) {
        auto store = m_cache->put(symbol, intervalMs, candles);
        co_await store;
    }
    co_return candles;
}

QCoro::Task<OhlcCandles> ChartHistoryDataService::fetchChain(QString symbol, qint64 intervalMs,
                                                             std::optional<ChartCandleRange> range) {
    // 1. The history endpoint (from = to = 0: the server's latest bars).
    const qint64 from = range ? std::max<qint64>(0, chartSecondsOf(range->fromMs)) : 0;
    const qint64 to = range ? chartSecondsOf(range->toMs) : 0;
    // Each step reads the service again, so a service gone while a reply was awaited ends the chain.
    const std::shared_ptr<bool> alive = m_alive;
    {
        auto request =
            m_get(TradingChartEndpoints(m_api).marketChartHistory(from, chartResolutionFor(intervalMs), symbol, to));
        const ApiResponse reply = co_await request;
        const Result<OhlcCandles> bars = chart_readers::historyReply(reply.data);
        // Returned before the alive check, as handing over the bars needs nothing more of the
        // service.
        if (bars.isOk() && !bars.value().isEmpty())
            co_return OhlcCandles(bars.value());
        if (!*alive)
            co_return OhlcCandles();
    }
    // 2. The paged candles endpoint.
    {
        auto request = m_candles.fetchCandles(symbol, intervalMs, range);
        const Result<OhlcCandles> candles = co_await request;
        if (candles.isOk() && !candles.value().isEmpty())
            co_return OhlcCandles(candles.value());
        if (!*alive)
            co_return OhlcCandles();
    }
    // 3. Raw ticks turned into candles.
    const qint64 toMs = range ? range->toMs : nowMs();
    // The division keeps the product from overflowing; an interval too long or not positive falls
    // back to one day. 150 candles of 4 hours look back 25 days, while 150 of one minute are only
    // 2.5 hours, so the one-day minimum applies.
    const qint64 lookBack = intervalMs > 0 && intervalMs <= (std::numeric_limits<qint64>::max() / kTicksLookBackCandles)
                                ? intervalMs * kTicksLookBackCandles
                                : kMinTicksSpanMs;
    const qint64 fromMs = range ? range->fromMs : toMs - std::max(lookBack, kMinTicksSpanMs);
    MarketTicksOptions options;
    options.limit = ticksLimitFor(toMs - fromMs, intervalMs);
    options.interval = chartIntervalFor(intervalMs);
    options.intervalStart = chartIsoZ(fromMs);
    auto request = m_get(m_api.marketTicks(chartIsoZ(fromMs), symbol, chartIsoZ(toMs), options));
    const ApiResponse reply = co_await request;
    const Result<OhlcCandles> ticks = chart_readers::ticksReply(reply.data, intervalMs);
    co_return ticks.isOk() ? OhlcCandles(ticks.value()) : OhlcCandles();
}

// Answers are kept under the upper-case symbol, so "eurusd" and "EURUSD" share one, while the
// request carries the symbol as given, trimmed. A failure isn't kept, and a later call asks again.
QCoro::Task<Result<ResolvedChartSymbol>> ChartHistoryDataService::resolve(QString symbol) {
    symbol = symbol.trimmed();
    if (symbol.isEmpty())
        co_return Result<ResolvedChartSymbol>(ResolvedChartSymbol{QString(), QString(), QString(), 2, 100});
    const QString key = symbol.toUpper();
    if (auto it = m_resolved.constFind(key); it != m_resolved.cend())
        co_return Result<ResolvedChartSymbol>(ResolvedChartSymbol(*it));
    const std::shared_ptr<bool> alive = m_alive;
    auto request = m_get(TradingChartEndpoints(m_api).marketChartResolve(symbol));
    const ApiResponse reply = co_await request;
    Result<ResolvedChartSymbol> resolved = chart_readers::resolveReply(reply.data, symbol);
    if (resolved.isOk() && *alive)
        m_resolved.insert(key, resolved.value());
    co_return resolved;
}

// ---- the demo source ----

ChartDataServiceImpl::ChartDataServiceImpl(std::mt19937_64 random, Wait wait, ChartClock clock)
    : m_random(std::move(random)), m_wait(std::move(wait)), m_clock(std::move(clock)) {}

// The flag goes first: a read woken by its timer must find it false and leave m_delays alone.
ChartDataServiceImpl::~ChartDataServiceImpl() {
    *m_alive = false;
    // The delays still running end on the next turn of the event loop: a read waits no longer
    // than its source, and none is left suspended when the program ends soon after.
    for (QTimer* delay : m_delays)
        delay->start(0);
}

// From 0 up to but not including 1. Each call advances m_random, so the order of the draws decides
// the candles a given seed yields.
double ChartDataServiceImpl::uniform() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
}

QCoro::Task<OhlcCandles> ChartDataServiceImpl::fetchCandleData(QString, qint64 intervalMs,
                                                               std::optional<ChartCandleRange> range) {
    const std::shared_ptr<bool> alive = m_alive;
    if (m_wait) {
        auto wait = m_wait(kDelay);
        co_await wait;
    } else {
        // The timer lives in this coroutine, and m_delays only points to it. The pointer must be
        // taken out before the block ends, but only while the source, and so the list, still
        // exists.
        QTimer delay;
        delay.setSingleShot(true);
        delay.start(kDelay);
        m_delays.push_back(&delay);
        co_await delay;
        if (*alive)
            std::erase(m_delays, &delay);
    }
    // An interval below 1 would divide by zero further down.
    if (!*alive || intervalMs < 1)
        co_return OhlcCandles();
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    const qint64 to = range ? range->toMs : now;
    qint64 count = 120;
    qint64 start = 0;
    if (range) {
        const qint64 span = std::max<qint64>(0, to - range->fromMs);
        // 90 seconds at one minute give 2 candles. Beyond 500, the range is filled from its start
        // and the newer end stays empty.
        count = std::clamp<qint64>(span / intervalMs + (span % intervalMs != 0 ? 1 : 0), 2, 500);
        start = range->fromMs;
    } else {
        // Rounded down to a whole interval: at 10:07:30 with one-minute candles, they run from
        // 08:07 to 10:06.
        start = (now / intervalMs) * intervalMs - count * intervalMs;
    }
    OhlcCandles candles;
    candles.reserve(count);
    double open = 100 + 20 * uniform();
    for (qint64 i = 0; i < count; ++i) {
        // Each step lies between -0.96 and +1.04, so prices drift slightly upwards. The next
        // candle opens at this close, which leaves no gaps.
        const double close = std::clamp(open + (uniform() - 0.48) * 2, 1.0, 1'000'000.0);
        const double high = std::max(open, close) + 1.5 * uniform();
        const double low = std::min(open, close) - 1.5 * uniform();
        candles.append(OhlcCandle{start + i * intervalMs, open, high, low, close, 0});
        open = close;
    }
    co_return candles;
}

} // namespace brakenvale
