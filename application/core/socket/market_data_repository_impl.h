#pragma once

#include "core/socket/market_data_repository.h"

namespace brakenvale {

class SocketManager;

// Turns the price feed connection's frames into PriceTicks and routes symbol subscriptions to
// the socket manager.
class MarketDataRepositoryImpl final : public MarketDataRepository {
    Q_OBJECT
public:
    explicit MarketDataRepositoryImpl(SocketManager& manager, QObject* parent = nullptr);

    MarketDataRepository& ticks() override;
    void subscribe(const QStringList& symbols) override;
    void unsubscribe(const QStringList& symbols) override;
    QCoro::Task<> ensureConnected() override;

private:
    SocketManager& m_manager;
    bool m_forwarding = false;
};

} // namespace brakenvale
