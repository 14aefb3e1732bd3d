#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The market watch's endpoints: the signed-in user's watchlists with their symbols, and the notifications.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class MarketWatchEndpoints {
public:
    explicit MarketWatchEndpoints(const Api& api) : m_api(api) {}

    QString userWatchlists() const;
    QString userWatchlistsList() const;
    QString userWatchlistById(qint64 watchlistId) const;
    QString userWatchlistDeleteById(qint64 watchlistId) const;
    QString userWatchlistSymbols(const QString& watchlistId) const;
    QString userWatchlistSymbolsList(const QString& watchlistId, int page) const;
    QString notificationsList(int page) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
