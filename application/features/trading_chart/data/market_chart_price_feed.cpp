/*
 * Passes the shared price connection on to charts: ticks are sent on as signals, and a symbol is
 * held from connectAndHold until release. Each shared part may be null, and the methods then do
 * without it. Only a missing market repository is reported to the caller, as a text; no text means
 * nothing to report.
 */
#include "features/trading_chart/data/market_chart_price_feed.h"

#include "core/socket/market_data_repository.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_keys.h"
#include "core/ws_service/ws_service.h"

namespace brakenvale {

MarketChartPriceFeed::MarketChartPriceFeed(std::shared_ptr<MarketDataRepository> market,
                                           std::shared_ptr<SocketBootstrap> bootstrap,
                                           std::shared_ptr<WSService> connection, std::shared_ptr<LiveQuoteHolds> holds,
                                           QObject* parent)
    : ChartPriceFeed(parent), m_market(std::move(market)), m_bootstrap(std::move(bootstrap)),
      m_connection(std::move(connection)), m_holds(std::move(holds)) {
    // With this as the context object, Qt drops the connection when the feed is destroyed. Ticks
    // of all symbols pass unfiltered, in the order ask, bid, last.
    if (m_market)
        QObject::connect(&m_market->ticks(), &MarketDataRepository::tickReceived, this,
                         [this](const PriceTick& t) { Q_EMIT tick(t.symbol, t.quote.ask, t.quote.bid, t.quote.last); });
}

bool MarketChartPriceFeed::isConnected() const {
    return m_connection && m_connection->isConnected();
}

QCoro::Task<> MarketChartPriceFeed::startLiveSession() {
    if (!m_bootstrap)
        co_return;
    auto login = m_bootstrap->onLogin(QStringList{SocketKeys::priceFeed, SocketKeys::orders});
    co_await login;
}

QCoro::Task<std::optional<QString>> MarketChartPriceFeed::connectAndHold(QString symbol) {
    if (!m_market)
        co_return std::optional<QString>(QStringLiteral("The price connection is not available."));
    // The feed may be destroyed during the wait; then no hold is taken, as no release would
    // follow.
    QPointer<MarketChartPriceFeed> self(this);
    auto connecting = m_market->ensureConnected();
    co_await connecting;
    if (!self)
        co_return std::nullopt;
    if (m_holds)
        m_holds->hold(QStringList{symbol});
    else
        m_market->subscribe(QStringList{symbol});
    co_return std::nullopt;
}

void MarketChartPriceFeed::release(const QString& symbol) {
    if (m_holds)
        m_holds->release(QStringList{symbol});
}

} // namespace brakenvale
