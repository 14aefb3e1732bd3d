/*
 * Presents a MarketDepthBloc through the OrderDepthSession interface: the getters read the bloc's
 * state afresh on each call, open and close go out as events, and nothing is cached here. Once the
 * bloc is destroyed the QPointer is null, so the getters answer closed or empty and the commands
 * do nothing.
 */
#include "features/market_watch/presentation/desktop/panels/market_depth_order_session.h"

#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"

namespace brakenvale {

MarketDepthOrderSession::MarketDepthOrderSession(MarketDepthBloc& bloc, QObject* parent)
    : OrderDepthSession(parent), m_bloc(&bloc) {
    // Relayed for every state change, whichever part of the state differs.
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
    return m_bloc ? m_bloc->state().marketDepthData : std::nullopt;
}

void MarketDepthOrderSession::open(const QString& exchange, const QString& symbol) {
    if (m_bloc)
        m_bloc->add(OpenMarketDepthEvent{exchange, symbol});
}

void MarketDepthOrderSession::close() {
    if (m_bloc)
        m_bloc->add(CloseMarketDepthEvent{});
}

// An empty spread passes an empty override; this is a direct call, not an event.
void MarketDepthOrderSession::priceFor(std::optional<TradeSpread> spread) {
    if (m_bloc)
        m_bloc->setSpreadOverride(
            spread ? std::optional<SpreadParams>(SpreadParams{spread->active, spread->percent, spread->rounding})
                   : std::nullopt);
}

} // namespace brakenvale
