#include "core/socket/market_data_repository_impl.h"

#include "core/socket/socket_manager.h"

namespace brakenvale {

MarketDataRepositoryImpl::MarketDataRepositoryImpl(SocketManager& manager, QObject* parent)
    : MarketDataRepository(parent), m_manager(manager) {
    static const int id = qRegisterMetaType<PriceTick>();
    Q_UNUSED(id);
}

MarketDataRepository& MarketDataRepositoryImpl::ticks() {
    if (!m_forwarding) {
        m_forwarding = true;
        m_manager.messages<PriceTick>(
            // Stamped in UTC: no zone lookup per tick. A tick of the price stream carries the time
            // its batch arrived: no clock read per tick either.
            this,
            [](const WsFrame& frame) {
                const qint64 arrived = frame.isTick() ? frame.tick.arrived.value : 0;
                return PriceTick::fromFrame(frame, arrived != 0 ? QDateTime::fromMSecsSinceEpoch(arrived, Qt::UTC)
                                                                : QDateTime::currentDateTimeUtc());
            },
            [this](const PriceTick& tick) { Q_EMIT tickReceived(tick); });
    }
    return *this;
}

void MarketDataRepositoryImpl::subscribe(const QStringList& symbols) { m_manager.subscribeSymbols(symbols); }

void MarketDataRepositoryImpl::unsubscribe(const QStringList& symbols) { m_manager.unsubscribeSymbols(symbols); }

QCoro::Task<> MarketDataRepositoryImpl::ensureConnected() {
    const QStringList keys{SocketKeys::priceFeed};
    co_await m_manager.ensureConnected(keys);
}

} // namespace brakenvale
