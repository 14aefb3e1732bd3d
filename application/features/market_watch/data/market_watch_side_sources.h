#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_side_services.h"

#include <QCoroTask>
#include <QList>

namespace brakenvale {

class Api;
class ApiType;

// The administrator's spot-index choice (GET "/admin/external-settings/spot-index"): status 200
// with "success" true, else a failure with the server's message.
QCoro::Task<Result<QList<SpotIndexEntry>>> fetchSpotIndexSelection(ApiType& api, const Api& endpoints);

// One page of the market watch notifications, 15 a page, whatever the page size asked.
QCoro::Task<Result<MarketWatchNotificationsPage>> fetchMarketWatchNotificationsPage(ApiType& api, const Api& endpoints,
                                                                                    int pageNumber);

} // namespace brakenvale
