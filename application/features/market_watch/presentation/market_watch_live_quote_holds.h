#pragma once

#include "features/trading_chart/domain/chart_live_feed.h"

#include <memory>

namespace brakenvale {

class MarketWatchBloc;

// The market watch's counted live-quote subscriptions for screens outside it (the charts): each
// hold is a subscribe event and each release a release event, which the market watch counts per
// symbol and keeps while any holder or row still shows the symbol.
class MarketWatchLiveQuoteHolds final : public LiveQuoteHolds {
public:
    explicit MarketWatchLiveQuoteHolds(std::shared_ptr<MarketWatchBloc> bloc);
    void hold(const QStringList& symbols) override;
    void release(const QStringList& symbols) override;

private:
    std::shared_ptr<MarketWatchBloc> m_bloc;
};

} // namespace brakenvale
