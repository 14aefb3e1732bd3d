/*
 * Adapts a WSService to the market watch's connection interface: calls go straight to the service,
 * and its frames come back out as this object's own signal.
 */
#include "features/market_watch/presentation/market_price_connection.h"

#include "core/ws_service/ws_service.h"

namespace brakenvale {

WsMarketPriceConnection::WsMarketPriceConnection(WSService& service, QObject* parent)
    : MarketPriceConnection(parent), m_service(service) {
    // Qualified because this class's own connect() hides QObject's. The service is held by
    // reference, not owned, so it must outlive this object.
    QObject::connect(&m_service, &WSService::frameReceived, this, &MarketPriceConnection::frameReceived);
}

bool WsMarketPriceConnection::isConnected() const {
    return m_service.isConnected();
}

QCoro::Task<> WsMarketPriceConnection::connect() {
    co_await m_service.connect();
}

QCoro::Task<> WsMarketPriceConnection::disconnect(bool allowReconnect) {
    co_await m_service.disconnect(allowReconnect);
}

void WsMarketPriceConnection::send(const QJsonObject& message) {
    m_service.send(message);
}

void WsMarketPriceConnection::subscribeToTickers(const QStringList& symbols) {
    m_service.subscribeToTickers(symbols);
}

void WsMarketPriceConnection::setOnConnected(std::function<void()> callback) {
    m_service.setOnConnected(std::move(callback));
}

// Ends the shared service itself, not just this adapter.
QCoro::Task<> WsMarketPriceConnection::dispose() {
    co_await m_service.dispose();
}

} // namespace brakenvale
