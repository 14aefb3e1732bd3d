/*
 * Builds the request URLs by extending one another: each watchlist path grows from
 * userWatchlists(), so a change to that base reaches them all. Numeric ids pass through num and
 * text ids through seg before they join the path. The paged symbol and notification lists add
 * their query last, through QueryBuilder.
 */
#include "features/market_watch/data/market_watch_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;
using api_path::seg;

QString MarketWatchEndpoints::userWatchlists() const {
    return apiAt(m_api, QStringLiteral("/users/me/watchlists"));
}

QString MarketWatchEndpoints::userWatchlistsList() const {
    return userWatchlists() + QStringLiteral("?pageNumber=1&pageSize=100");
}

QString MarketWatchEndpoints::userWatchlistById(qint64 watchlistId) const {
    return userWatchlists() + u'/' + num(watchlistId);
}

QString MarketWatchEndpoints::userWatchlistDeleteById(qint64 watchlistId) const {
    return userWatchlistById(watchlistId);
}

QString MarketWatchEndpoints::userWatchlistSymbols(const QString& watchlistId) const {
    return userWatchlists() + u'/' + seg(watchlistId) + QStringLiteral("/symbols");
}

QString MarketWatchEndpoints::userWatchlistSymbolsList(const QString& watchlistId, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(userWatchlistSymbols(watchlistId));
}

QString MarketWatchEndpoints::notificationsList(int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 15)
        .appendTo(apiAt(m_api, QStringLiteral("/notifications")));
}

} // namespace brakenvale
