/*
 * Drives one chart through loading, live quotes and paging, which all write the same state. load
 * shows remembered candles, fetches fresh ones and then starts the feed, whose ticks enter
 * applyLiveQuote; setTimeframe clears what no longer fits and loads again; loadMoreHistory puts
 * older candles in front. The chart can be reloaded, closed or destroyed during a wait, so the
 * code after it checks the object and, where results are applied, m_generation. Changes to the
 * list go through markCandlesChanged, which keeps candlesRevision in step.
 */
#include "features/trading_chart/domain/trading_chart_cubit.h"

#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/chart_live_feed.h"
#include "features/trading_chart/domain/live_candle_updater.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QMap>

#include <algorithm>

namespace brakenvale {

namespace {

// Every new candle list goes through here: a new revision, and how the list came from the one
// of the revision before when a live quote replaced its newest candle or appended one.
// A new revision of the state's candles, made from the last one by `edit`.
void markCandlesChanged(TradingChartState& s, LiveCandleEdit edit) {
    // The old edit is cleared first, so a rebuilt list carries none and a reader has to take it
    // whole.
    s.candlesEdit.reset();
    // The base revision is read before it is raised: appending at revision 7 records 7 as the base
    // and leaves the state at 8. A reader that holds 7 can follow the edit, any other cannot.
    if (edit != LiveCandleEdit::rebuilt)
        s.candlesEdit = TradingChartCandlesEdit{edit, s.candlesRevision};
    ++s.candlesRevision;
}

void setChartCandles(TradingChartState& s, OhlcCandles candles, LiveCandleEdit edit = LiveCandleEdit::rebuilt) {
    markCandlesChanged(s, edit);
    s.candles = std::move(candles);
}

constexpr qint64 kChartDayMs = 86'400'000;
constexpr qint64 kChartHourMs = 3'600'000;
constexpr qint64 kChartMinuteMs = 60'000;

TradingChartState initialChartState(const QString& symbol, qint64 timeframeMs) {
    TradingChartState state;
    state.symbol = symbol;
    state.timeframeMs = timeframeMs;
    return state;
}

} // namespace

TradingChartCubit::TradingChartCubit(Dependencies deps, const QString& symbol, qint64 timeframeMs, QObject* parent)
    : Cubit<TradingChartState>(initialChartState(symbol, timeframeMs), parent), m_deps(std::move(deps)) {}

// Covers a chart destroyed without close(). After close() m_holding is false, so the hold is not
// released twice.
TradingChartCubit::~TradingChartCubit() {
    QObject::disconnect(m_tickConnection);
    if (ChartPriceFeed* held = feed(); m_holding && held)
        held->release(m_heldSymbol);
}

bool TradingChartCubit::symbolIsLive() const {
    return isLiveChartSymbol(state().symbol);
}

qint64 TradingChartCubit::nowMs() const {
    return m_deps.nowMs ? m_deps.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Checked from the longest interval down, first match wins: one hour gives 7 days, five minutes
// gives one day.
qint64 TradingChartCubit::minHistoryChunkFor(qint64 intervalMs) {
    if (intervalMs >= 7 * kChartDayMs)
        return 90 * kChartDayMs;
    if (intervalMs >= kChartDayMs)
        return 30 * kChartDayMs;
    if (intervalMs >= kChartHourMs)
        return 7 * kChartDayMs;
    if (intervalMs >= 15 * kChartMinuteMs)
        return 3 * kChartDayMs;
    return kChartDayMs;
}

// Uses the same steps as minHistoryChunkFor, and each maximum lies above its minimum.
// loadMoreHistory relies on that, since std::clamp needs ordered bounds.
qint64 TradingChartCubit::maxHistoryChunkFor(qint64 intervalMs) {
    if (intervalMs >= 7 * kChartDayMs)
        return 1825 * kChartDayMs;
    if (intervalMs >= kChartDayMs)
        return 365 * kChartDayMs;
    if (intervalMs >= kChartHourMs)
        return 90 * kChartDayMs;
    if (intervalMs >= 15 * kChartMinuteMs)
        return 30 * kChartDayMs;
    return 7 * kChartDayMs;
}

QCoro::Task<> TradingChartCubit::load() {
    if (isClosed() || !source())
        co_return;
    // Raising the number makes each load or history page still waiting drop its result when it
    // resumes.
    const int generation = ++m_generation;
    QPointer<TradingChartCubit> self(this);
    // After every wait: still the latest load, and its services still there.
    auto current = [&] {
        // `self` has to be tested first: the other checks read members of an object that may be
        // gone.
        return self && !self->isClosed() && self->m_generation == generation && self->servicesAlive();
    };
    // Copied before the first wait, so that all requests of this load use the same symbol and
    // interval even if the state changes meanwhile.
    const QString symbol = state().symbol;
    const qint64 timeframe = state().timeframeMs;
    const bool live = isLiveChartSymbol(symbol);

    std::optional<OhlcCandles> memory;
    if (cache() && live)
        memory = cache()->peekMemory(symbol, timeframe);
    updateState([&](TradingChartState s) {
        if (memory)
            setChartCandles(s, *memory);
        // Remembered candles are shown without the loading sign while the fresh ones are fetched.
        s.isLoading = !memory;
        s.isLoadingMore = false;
        s.hasMoreHistory = true;
        s.errorMessage.reset();
        return s;
    });

    int pipSize = state().pipSize;
    if (resolver() && live) {
        auto resolving = resolver()->resolve(symbol);
        const Result<ResolvedChartSymbol> resolved = co_await resolving;
        if (!current())
            co_return;
        // A failed lookup is not an error for the chart: the precision it had stays.
        if (resolved.isOk())
            pipSize = resolved.value().pipSize;
    }

    auto first = source()->fetchCandleData(symbol, timeframe);
    OhlcCandles candles = co_await first;
    if (!current())
        co_return;
    // An empty answer is retried after 0.4, 1 and 2 seconds, so up to four fetches in all; the
    // first one with candles ends the loop.
    if (candles.isEmpty() && live) {
        for (const std::chrono::milliseconds delay : kRetryDelays) {
            if (m_deps.wait) {
                auto wait = m_deps.wait(delay);
                co_await wait;
            } else {
                co_await QCoro::sleepFor(delay);
            }
            if (!current())
                co_return;
            auto again = source()->fetchCandleData(symbol, timeframe);
            candles = co_await again;
            if (!current())
                co_return;
            if (!candles.isEmpty())
                break;
        }
    }
    updateState([&](TradingChartState s) {
        s.isLoading = false;
        s.isLoadingMore = false;
        s.hasMoreHistory = true;
        s.pipSize = pipSize;
        // An empty result does not wipe candles already on show, for instance those from memory;
        // the message appears only when there is nothing to draw.
        if (!candles.isEmpty()) {
            setChartCandles(s, candles);
            s.errorMessage.reset();
        } else if (s.candles.isEmpty()) {
            s.errorMessage = QStringLiteral("No chart data available");
        }
        return s;
    });

    auto feed = startLiveFeed();
    co_await feed;
    if (!current())
        co_return;
    // The fetched list replaced the one that quotes had been moving, so the last known quote is
    // put on top of it again.
    if (m_liveLast > 0 || m_liveBid > 0 || m_liveAsk > 0)
        applyLiveQuote(m_liveAsk, m_liveBid, m_liveLast);
}

QCoro::Task<> TradingChartCubit::setTimeframe(qint64 timeframeMs) {
    if (isClosed())
        co_return;
    updateState([&](TradingChartState s) {
        // Candles of another interval cannot be mixed with the new ones, so they go at once;
        // choosing the same interval keeps them on show during the reload.
        if (s.timeframeMs != timeframeMs)
            setChartCandles(s, OhlcCandles());
        s.timeframeMs = timeframeMs;
        s.hasMoreHistory = true;
        return s;
    });
    auto loading = load();
    co_await loading;
}

QCoro::Task<> TradingChartCubit::startLiveFeed() {
    ChartPriceFeed* feed = this->feed();
    const QString symbol = state().symbol.trimmed();
    if (!feed || !isLiveChartSymbol(symbol)) {
        QObject::disconnect(m_tickConnection);
        m_tickConnection = {};
        co_return;
    }
    QPointer<TradingChartCubit> self(this);
    if (!feed->isConnected()) {
        auto session = feed->startLiveSession();
        co_await session;
        if (!self || isClosed() || !servicesAlive())
            co_return;
    }
    // Set before the wait, so that a second load arriving while this one connects does not take a
    // second hold.
    if (!m_holding) {
        // One hold per holder, released when it closes.
        m_holding = true;
        // The trimmed name is remembered because release has to name the same symbol as the hold.
        m_heldSymbol = symbol;
        auto connecting = feed->connectAndHold(symbol);
        const std::optional<QString> error = co_await connecting;
        if (!self)
            co_return;
        if (!servicesAlive()) {
            m_holding = false; // the feed went with its session, and its holds with it
            co_return;
        }
        if (error) {
            m_holding = false; // nothing to release; the next load tries again
            if (!isClosed())
                updateState([&](TradingChartState s) {
                    s.errorMessage = *error;
                    return s;
                });
            co_return;
        }
    }
    // close() may have run during the waits; connecting now would bring ticks to a closed chart.
    if (isClosed())
        co_return;
    // Connected once and kept over later loads; a second connection would apply each tick twice.
    if (!m_tickConnection) {
        const QString key = chartSymbolKey(symbol);
        m_tickConnection =
            QObject::connect(feed, &ChartPriceFeed::tick, this,
                             [this, key](const QString& tickSymbol, double ask, double bid, double last) {
                                 if (chartSymbolKey(tickSymbol) == key)
                                     applyLiveQuote(ask, bid, last);
                             });
    }
}

void TradingChartCubit::applyLiveQuote(double ask, double bid, double last) {
    if (isClosed() || !symbolIsLive())
        return;
    // Each side is remembered by itself, so a tick that carries only a bid leaves the known ask
    // and last price alone.
    if (last > 0)
        m_liveLast = last;
    if (bid > 0)
        m_liveBid = bid;
    if (ask > 0)
        m_liveAsk = ask;
    // Made from this tick alone, not from the remembered values: bid 101 and ask 103 without a
    // last price give 102, even if an earlier last price was 100.
    const double price = LiveCandleUpdater::quotePrice(ask, bid, last);
    const TradingChartState& now = state();
    if (price > 0) {
        const double lastClose = now.candles.isEmpty() ? 0 : now.candles.last().close;
        // Keeps stray prices out of the candles: after a close of 100 only 20 to 500 is accepted.
        // Without a close to compare with, any price above 0 passes.
        const bool plausible =
            now.candles.isEmpty() || !(lastClose > 0) || (price >= 0.2 * lastClose && price <= 5 * lastClose);
        if (plausible) {
            qint64 quoteTime = nowMs();
            // If the clock is behind the newest candle, the quote is dated just inside that
            // candle, so it still moves it.
            if (!now.candles.isEmpty() && quoteTime < now.candles.last().timeMs)
                quoteTime = now.candles.last().timeMs + 1;
            // Edited in place: a quote changes the newest candle or adds one, and a copy of the
            // state would copy the whole history with it.
            editState([&](TradingChartState& s) {
                const std::optional<LiveCandleEdit> edit =
                    LiveCandleUpdater::applyPriceTo(s.candles, quoteTime, s.timeframeMs, price, 0, true);
                if (edit)
                    markCandlesChanged(s, *edit);
                // Quote values and a standing error message count as changes too, so a tick that
                // leaves the candles alone can still be reported.
                const bool changed = edit || s.liveLast != m_liveLast || s.liveBid != m_liveBid ||
                                     s.liveAsk != m_liveAsk || s.errorMessage.has_value();
                s.liveLast = m_liveLast;
                s.liveBid = m_liveBid;
                s.liveAsk = m_liveAsk;
                s.errorMessage.reset();
                return changed;
            });
            return;
        }
    } else if (!(m_liveLast > 0 || m_liveBid > 0 || m_liveAsk > 0)) {
        return;
    }
    // Reached by a price too far off to draw, or by a tick without a price when older values are
    // known: only the quote fields are written and the candles stay.
    updateState([&](TradingChartState s) {
        s.liveLast = m_liveLast;
        s.liveBid = m_liveBid;
        s.liveAsk = m_liveAsk;
        return s;
    });
}

QCoro::Task<> TradingChartCubit::loadMoreHistory(qint64 leftEdgeMs) {
    const TradingChartState& s0 = state();
    // One page at a time. m_historyInFlight is needed beside isLoadingMore because load() resets
    // the latter while an older request may still be waiting.
    if (isClosed() || m_historyInFlight || s0.isLoading || s0.isLoadingMore || !s0.hasMoreHistory ||
        s0.candles.isEmpty() || !symbolIsLive() || !source())
        co_return;
    const qint64 first = s0.candles.first().timeMs;
    const qint64 step = s0.timeframeMs > 0 ? s0.timeframeMs : 60'000;
    // Nothing is fetched until the view's left edge comes within 12 intervals of the oldest
    // candle, or passes it.
    if (leftEdgeMs > first + 12 * step)
        co_return;
    const qint64 minChunk = minHistoryChunkFor(s0.timeframeMs);
    const qint64 maxChunk = maxHistoryChunkFor(s0.timeframeMs);
    // Past the oldest candle, the gap plus 20 intervals is asked for. At one minute a gap of 2000
    // minutes gives 2020, within the limits; a gap of 100 gives 120 and is raised to the minimum
    // of one day.
    const qint64 wanted = leftEdgeMs < first ? (first - leftEdgeMs) + 20 * step : minChunk;
    const qint64 chunk = std::clamp(wanted, minChunk, maxChunk);
    const QString symbol = s0.symbol;
    const qint64 timeframe = s0.timeframeMs;
    const int generation = m_generation;
    const int shownBefore = int(s0.candles.size());

    m_historyInFlight = true;
    updateState([](TradingChartState s) {
        s.isLoadingMore = true;
        return s;
    });
    QPointer<TradingChartCubit> self(this);
    // Both ends of a range are included, so it stops one millisecond before the oldest candle.
    qint64 end = first - 1;
    qint64 start = end - chunk;
    OhlcCandles older;
    // An empty window may be just a pause in trading, so up to six windows of equal length are
    // tried, each ending right before the previous one.
    for (int attempt = 0; attempt < 6 && end > start && source(); ++attempt) {
        auto fetch = source()->fetchCandleData(symbol, timeframe, ChartCandleRange{start, end});
        older = co_await fetch;
        if (!self)
            co_return;
        // Leaves the loop rather than the method, so that m_historyInFlight is still cleared
        // below.
        if (isClosed() || m_generation != generation || !servicesAlive())
            break;
        if (!older.isEmpty())
            break;
        end = start - 1;
        start = end - chunk;
    }
    // Cleared before the generation check: a page overtaken by a reload would otherwise block
    // paging for good.
    m_historyInFlight = false;
    if (isClosed() || m_generation != generation)
        co_return;
    if (older.isEmpty()) {
        updateState([](TradingChartState s) {
            s.isLoadingMore = false;
            s.hasMoreHistory = false;
            return s;
        });
        co_return;
    }
    updateState([&](TradingChartState s) {
        // The map sorts by start time and holds one candle per time, which keeps the list oldest
        // first without duplicates.
        QMap<qint64, OhlcCandle> merged;
        for (const OhlcCandle& c : older)
            merged.insert(c.timeMs, c);
        // Inserted second, so where times meet the candle on show wins over the fetched one and
        // live changes are not lost.
        for (const OhlcCandle& c : s.candles)
            merged.insert(c.timeMs, c);
        OhlcCandles list;
        list.reserve(merged.size());
        for (const OhlcCandle& c : merged)
            list.append(c);
        // More history is assumed only if the list grew beyond its size at the time of the
        // request. Read before the list is moved away below.
        s.hasMoreHistory = list.size() > shownBefore;
        setChartCandles(s, std::move(list));
        s.isLoadingMore = false;
        s.errorMessage.reset();
        return s;
    });
}

QCoro::Task<> TradingChartCubit::close() {
    if (isClosed())
        co_return;
    const TradingChartState& s = state();
    // Done while the state still holds the candles and before the holder closes. An empty list is
    // not stored, so it cannot replace a remembered one.
    if (ChartCandleCache* held = cache(); !s.candles.isEmpty() && symbolIsLive() && held) {
        // Started, not awaited: the memory tier takes the candles before the first wait.
        auto store = held->put(s.symbol, s.timeframeMs, s.candles);
        Q_UNUSED(store)
    }
    QObject::disconnect(m_tickConnection);
    m_tickConnection = {};
    if (ChartPriceFeed* held = feed(); m_holding && held)
        held->release(m_heldSymbol);
    // Tells the destructor that the hold is already settled.
    m_holding = false;
    StateHolder::close();
}

} // namespace brakenvale
