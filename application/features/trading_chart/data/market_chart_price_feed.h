#pragma once

#include "features/trading_chart/domain/chart_live_feed.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace brakenvale {

class MarketDataRepository;
class SocketBootstrap;
class WSService;

// The engine's price connection for charts: ticks of the market data repository, the live-data
// session of the socket bootstrap, and symbol holds counted with the market watch (without the
// market watch, a symbol is subscribed directly and left subscribed, as nothing counts it).
class MarketChartPriceFeed final : public ChartPriceFeed {
    Q_OBJECT
public:
    MarketChartPriceFeed(std::shared_ptr<MarketDataRepository> market, std::shared_ptr<SocketBootstrap> bootstrap,
                         std::shared_ptr<WSService> connection, std::shared_ptr<LiveQuoteHolds> holds,
                         QObject* parent = nullptr);

    bool isConnected() const override;
    QCoro::Task<> startLiveSession() override;
    QCoro::Task<std::optional<QString>> connectAndHold(QString symbol) override;
    void release(const QString& symbol) override;

private:
    std::shared_ptr<MarketDataRepository> m_market;
    std::shared_ptr<SocketBootstrap> m_bootstrap;
    std::shared_ptr<WSService> m_connection;
    std::shared_ptr<LiveQuoteHolds> m_holds;
};

} // namespace brakenvale
