#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace brakenvale {

class TradingChartCubit;

// What a host of a trading chart takes from the registry: a new state holder per chart with the
// candle source the symbol needs (demo candles for "DEMO" and an empty symbol, the server's
// history otherwise) and the engine's cache and price feed. The host calls `load` and, when it
// goes away, `close`.
class TradingChartServices {
public:
    virtual ~TradingChartServices() = default;
    virtual std::unique_ptr<TradingChartCubit> createCubit(const QString& symbol, qint64 timeframeMs,
                                                           QObject* parent = nullptr) = 0;
};

} // namespace brakenvale
