#pragma once

// A price connection and a market data repository that do nothing but hand the benchmark's
// frames to the market watch holder.
#include "core/socket/market_data_repository.h"
#include "features/market_watch/presentation/market_price_connection.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace brakenvale::bench {

class BenchPriceConnection final : public MarketPriceConnection {
public:
    bool isConnected() const override { return true; }
    QCoro::Task<> connect() override { co_return; }
    QCoro::Task<> disconnect(bool) override { co_return; }
    void send(const QJsonObject&) override {}
    void subscribeToTickers(const QStringList&) override {}
    void setOnConnected(std::function<void()>) override {}
    QCoro::Task<> dispose() override { co_return; }
    void deliver(const WsFrame& frame) { Q_EMIT frameReceived(frame); }
};

class BenchMarketData final : public MarketDataRepository {
public:
    MarketDataRepository& ticks() override { return *this; }
    void subscribe(const QStringList&) override {}
    void unsubscribe(const QStringList&) override {}
    QCoro::Task<> ensureConnected() override { co_return; }
};

} // namespace brakenvale::bench
