#pragma once

#include <QString>

namespace brakenvale {

// Which stored keys belong to a user's own watchlists, so that they survive the clearing of a
// session (in the box store and in the market-watch table).
class MarketWatchLocalStorageKeys {
public:
    static bool shouldPreserveAcrossSessions(const QString& key);
};

} // namespace brakenvale
