/*
 * Fetches the spot-index selection and one page of notifications: each function builds its URL,
 * awaits the GET and hands the reply to a reader that makes the Result. The selection's reader
 * also gets the HTTP status, the notifications' reader the UTC time taken once the reply is in.
 * Both coroutines hold api and endpoints by reference, so the caller keeps those objects alive
 * until the task finishes.
 */
#include "features/market_watch/data/market_watch_side_sources.h"

#include "core/network/api_response.h"
#include "core/network/api_type.h"
#include "core/network/server_endpoints.h"
#include "features/market_watch/data/market_watch_endpoints.h"

#include <QDateTime>
#include <QJsonObject>

namespace brakenvale {

QCoro::Task<Result<QList<SpotIndexEntry>>> fetchSpotIndexSelection(ApiType& api, const Api& endpoints) {
    auto request = api.getApi(ServerEndpoints(endpoints).externalSettingsSpotIndex());
    const ApiResponse reply = co_await request;
    co_return spotIndexSelectionFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<MarketWatchNotificationsPage>> fetchMarketWatchNotificationsPage(ApiType& api, const Api& endpoints,
                                                                                    int pageNumber) {
    auto request = api.getApi(MarketWatchEndpoints(endpoints).notificationsList(pageNumber));
    const ApiResponse reply = co_await request;
    // The status is not consulted: the body says whether the page was read.
    co_return marketWatchNotificationsPageFromBody(reply.data, QDateTime::currentDateTimeUtc());
}

} // namespace brakenvale
