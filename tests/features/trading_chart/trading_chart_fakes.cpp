/*
 * Supplies predictable candles and coroutine services that record what they are asked, so chart
 * tests run without a network or real delays. A held fetch stops on a shared timer and asks its
 * answer function only after release() has fired that timer through the event loop. The resolver,
 * the feed and the waits finish without suspending.
 */
#include "tests/features/trading_chart/trading_chart_fakes.h"
#include "tests/support/signal_once.h"

#include <QCoroSignal>

namespace brakenvale::test {

OhlcCandles fakeCandles(int count, qint64 start, qint64 step, double base) {
    OhlcCandles out;
    for (int i = 0; i < count; ++i) {
        // Open and close step through a cycle of seven, three places apart, so candles both rise
        // and fall: index 0 goes from base to base + 1.5, index 4 from base + 2 to base.
        const double open = base + (i % 7) * 0.5;
        const double close = base + ((i + 3) % 7) * 0.5;
        out.append(
            OhlcCandle{start + i * step, open, std::max(open, close) + 0.4, std::min(open, close) - 0.4, close, 0});
    }
    return out;
}

QCoro::Task<OhlcCandles> FakeChartSource::fetchCandleData(QString symbol, qint64 intervalMs,
                                                          std::optional<ChartCandleRange> range) {
    const Call call{symbol, intervalMs, range};
    calls.append(call);
    if (hold) {
        // The local copy keeps the timer alive for as long as this fetch is suspended on it.
        std::shared_ptr<QTimer> gate = m_gate;
        co_await brakenvale::test::SignalOnce(gate.get(), &QTimer::timeout);
    }
    co_return answer(call);
}

void FakeChartSource::release() {
    m_gate->setSingleShot(true);
    m_gate->start(0);
}

QCoro::Task<Result<ResolvedChartSymbol>> FakeResolver::resolve(QString symbol) {
    ++calls;
    if (fail)
        co_return Result<ResolvedChartSymbol>(
            Failure(FailureKind::server, QStringLiteral("Failed to resolve symbol.")));
    co_return Result<ResolvedChartSymbol>(ResolvedChartSymbol{symbol, symbol, QString(), pipSize, 100000});
}

QCoro::Task<> FakePriceFeed::startLiveSession() {
    ++sessions;
    connected = true;
    co_return;
}

QCoro::Task<std::optional<QString>> FakePriceFeed::connectAndHold(QString symbol) {
    // A refused hold is not recorded, so held lists successes only.
    if (error)
        co_return std::optional<QString>(*error);
    held.append(symbol);
    co_return std::nullopt;
}

namespace {
QCoro::Task<> fakeInstant() {
    co_return;
}
} // namespace

std::function<QCoro::Task<>(std::chrono::milliseconds)> InstantWaits::function() {
    // The request is recorded at the call itself, before the task is awaited. The function refers
    // to this object, which must outlive it.
    return [this](std::chrono::milliseconds ms) {
        asked.append(ms);
        return fakeInstant();
    };
}

} // namespace brakenvale::test
