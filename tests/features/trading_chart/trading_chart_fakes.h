#pragma once

#include "features/trading_chart/domain/chart_data_service.h"
#include "features/trading_chart/domain/chart_live_feed.h"

#include <QList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale::test {

constexpr qint64 kFakeMinute = 60'000;
constexpr qint64 kFakeStart = 1'704'448'800'000; // 2024-01-05 10:00 UTC

OhlcCandles fakeCandles(int count, qint64 start = kFakeStart, qint64 step = kFakeMinute, double base = 100);

// A candle source that answers from a function, optionally holding each answer until released.
class FakeChartSource final : public ChartDataService {
public:
    struct Call {
        QString symbol;
        qint64 intervalMs = 0;
        std::optional<ChartCandleRange> range;
    };
    QCoro::Task<OhlcCandles> fetchCandleData(QString symbol, qint64 intervalMs,
                                             std::optional<ChartCandleRange> range = std::nullopt) override;
    // Lets every held answer go.
    void release();

    // Runs for each fetch and receives its arguments, so an answer can depend on the interval or
    // on whether a range was given.
    std::function<OhlcCandles(const Call&)> answer = [](const Call&) { return OhlcCandles(); };
    // Read when a fetch begins. release() does not reset it, so later fetches are held again until
    // the next release.
    bool hold = false;
    QList<Call> calls;

private:
    // One timer serves the held fetches together, so they cannot be released one by one.
    std::shared_ptr<QTimer> m_gate = std::make_shared<QTimer>();
};

class FakeResolver final : public ChartSymbolResolver {
public:
    QCoro::Task<Result<ResolvedChartSymbol>> resolve(QString symbol) override;
    int pipSize = 5;
    bool fail = false;
    int calls = 0;
};

class FakePriceFeed final : public ChartPriceFeed {
public:
    bool isConnected() const override { return connected; }
    QCoro::Task<> startLiveSession() override;
    QCoro::Task<std::optional<QString>> connectAndHold(QString symbol) override;
    void release(const QString& symbol) override { released.append(symbol); }

    bool connected = true;
    int sessions = 0;
    // When set, connectAndHold() fails with this text.
    std::optional<QString> error;
    QStringList held;
    QStringList released;
};

// Waits that return at once, recording what was asked.
struct InstantWaits {
    QList<std::chrono::milliseconds> asked;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> function();
};

} // namespace brakenvale::test
