#pragma once

#include "core/socket/price_tick.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

namespace brakenvale {

// The price feed as the trading chart sees it.
class MarketDataRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The tick stream is the ticksReceived signal; ticks() starts the forwarding on first use.
    virtual MarketDataRepository& ticks() = 0;
    virtual void subscribe(const QStringList& symbols) = 0;
    virtual void unsubscribe(const QStringList& symbols) = 0;
    virtual QCoro::Task<> ensureConnected() = 0;

Q_SIGNALS:
    void tickReceived(const brakenvale::PriceTick& tick);
};

// The account event stream as a repository: no state and no operations.
class OrderStreamRepository {
public:
    virtual ~OrderStreamRepository() = default;
};

class OrderStreamRepositoryImpl final : public OrderStreamRepository {};

} // namespace brakenvale
