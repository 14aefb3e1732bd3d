#pragma once

#include "features/order_entry/domain/order_market_feed.h"

#include <memory>

namespace brakenvale {

class MarketWatchBloc;

// The order ticket's view of the market watch: its rows, symbol records, tradable exchanges and
// live quotes, the ask of each quote already carrying the symbol's buy spread the way the market
// watch prices it (so a buy ticket quotes what the row shows). None before the first load.
// Signals once per state the market watch emits; the ticket's live-quote symbols are subscribed
// and released through the market watch's own events, and released with the adapter.
class MarketWatchOrderFeed final : public OrderMarketFeed {
    Q_OBJECT
public:
    explicit MarketWatchOrderFeed(std::shared_ptr<MarketWatchBloc> bloc, QObject* parent = nullptr);
    ~MarketWatchOrderFeed() override;
    std::optional<TradeMarketSnapshot> snapshot() const override;
    void keepSubscribed(const QStringList& symbols) override;

private:
    std::shared_ptr<MarketWatchBloc> m_bloc;
    QStringList m_subscribed;
};

} // namespace brakenvale
