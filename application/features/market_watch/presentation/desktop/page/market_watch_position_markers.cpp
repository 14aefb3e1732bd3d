#include "features/market_watch/presentation/desktop/page/market_watch_position_markers.h"

namespace brakenvale {

MarketWatchPositionMarkers::MarketWatchPositionMarkers(NetPositionSource& source, MarketDataTable& table,
                                                       QObject* parent)
    : QObject(parent), m_source(&source), m_table(&table) {
    connect(&source, &NetPositionSource::positionsChanged, this, &MarketWatchPositionMarkers::update);
    // The table leaves room for the markers from the start; the rows come with the first read.
    table.setClientPositions({}, true);
    m_follow = source.follow();
    update();
}

QList<QuoteTablePosition> MarketWatchPositionMarkers::tablePositions(const NetPositionSource& source) {
    QList<QuoteTablePosition> out;
    if (!source.isLoaded())
        return out;
    for (const NetPosition& p : source.positions())
        out << QuoteTablePosition{p.exchange, p.symbol, p.symbolTitle, p.displaySymbol(), p.symbolId, p.netQty};
    return out;
}

void MarketWatchPositionMarkers::update() {
    // The table skips a list equal to the one it shows, so quiet changes rebuild nothing.
    if (m_source && m_table)
        m_table->setClientPositions(tablePositions(*m_source), true);
}

} // namespace brakenvale
