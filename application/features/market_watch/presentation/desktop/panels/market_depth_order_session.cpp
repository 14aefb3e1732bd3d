#include "features/market_watch/presentation/desktop/panels/market_depth_order_session.h"

#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"

namespace brakenvale {

MarketDepthOrderSession::MarketDepthOrderSession(MarketDepthBloc& bloc, QObject* parent)
    : OrderDepthSession(parent), m_bloc(&bloc) {
    connect(&bloc, &MarketDepthBloc::stateChanged, this, &OrderDepthSession::changed);
}

bool MarketDepthOrderSession::isOpen() const {
    return m_bloc && m_bloc->state().isOpen;
}

QString MarketDepthOrderSession::exchange() const {
    return m_bloc ? m_bloc->state().exchange : QString();
}

QString MarketDepthOrderSession::symbol() const {
    return m_bloc ? m_bloc->state().symbol : QString();
}

std::optional<OrderDepthData> MarketDepthOrderSession::data() const {
    if (!m_bloc || !m_bloc->state().marketDepthData)
        return std::nullopt;
    const MarketDepthData& held = *m_bloc->state().marketDepthData;
    OrderDepthData out;
    out.lotSize = held.lotSize;
    out.ltp = held.ltp;
    out.volume = held.volume;
    out.avgPrice = held.avgPrice;
    out.lowerCkt = held.lowerCkt;
    out.upperCkt = held.upperCkt;
    out.open = held.open;
    out.high = held.high;
    out.low = held.low;
    out.close = held.close;
    out.tbq = held.tbq;
    out.tsq = held.tsq;
    out.bidRows.reserve(held.bidRows.size());
    for (const MarketDepthRow& r : held.bidRows)
        out.bidRows.append(OrderDepthRow{r.price, r.quantity});
    out.askRows.reserve(held.askRows.size());
    for (const MarketDepthRow& r : held.askRows)
        out.askRows.append(OrderDepthRow{r.price, r.quantity});
    return out;
}

void MarketDepthOrderSession::open(const QString& exchange, const QString& symbol) {
    if (m_bloc)
        m_bloc->add(OpenMarketDepthEvent{exchange, symbol});
}

void MarketDepthOrderSession::close() {
    if (m_bloc)
        m_bloc->add(CloseMarketDepthEvent{});
}

} // namespace brakenvale
