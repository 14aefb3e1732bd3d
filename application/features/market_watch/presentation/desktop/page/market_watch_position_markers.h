#pragma once

#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/positions/domain/net_position_source.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace brakenvale {

// Keeps the quote table's client position markers in step with the session's net positions:
// follows the source while it lives (a child of the page, gone with it) and hands the table
// every open position the source holds, none before the first read or after sign-out.
class MarketWatchPositionMarkers : public QObject {
    Q_OBJECT
public:
    MarketWatchPositionMarkers(NetPositionSource& source, MarketDataTable& table, QObject* parent);

    // The table's view of the source's rows.
    static QList<QuoteTablePosition> tablePositions(const NetPositionSource& source);

private:
    void update();

    QPointer<NetPositionSource> m_source;
    QPointer<MarketDataTable> m_table;
    LiveSubscription m_follow;
};

} // namespace brakenvale
