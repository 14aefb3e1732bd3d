#pragma once

#include <QString>

namespace brakenvale {

// Moves the market watch's exchange filter to one exchange, as its own exchange filter does, for
// a screen that follows a symbol of that exchange (the margin calculator). Registered by the
// market watch feature; a call after the market watch closed does nothing.
class MarketWatchExchangeFilter {
public:
    virtual ~MarketWatchExchangeFilter() = default;
    virtual void selectExchange(const QString& exchange) = 0;
};

} // namespace brakenvale
