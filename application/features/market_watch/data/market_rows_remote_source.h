#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One page (from 1) of "/admin/symbol" as market rows, 100 a page, for an exchange id (empty:
// every exchange) and, when given, the show-in-watchlist flag. Fits MarketRowsPageSource.
QCoro::Task<Result<QList<MarketItem>>> fetchMarketRowsPage(ApiType& api, const Api& endpoints, int page,
                                                           std::optional<bool> showInWatchlist, QString exchangeId);

} // namespace brakenvale
