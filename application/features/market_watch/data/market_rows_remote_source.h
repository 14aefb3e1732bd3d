#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/domain/trade_exchanges.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One page (from 1) of "/admin/symbol" as market rows, 100 a page, for an exchange id (empty:
// every exchange) and, when given, the show-in-watchlist flag; a `search` not blank keeps the
// symbols whose ticker or title holds it. Fits MarketRowsPageSource.
QCoro::Task<Result<MarketRowsPage>> fetchMarketRowsPage(ApiType& api, const Api& endpoints, int page,
                                                        std::optional<bool> showInWatchlist, QString exchangeId,
                                                        QString search = {});

// One page (from 1) of "/admin/exchanges", 100 a page, empty search. A status other than 200
// fails with "Failed to fetch exchanges (N)."; a body that is not an object reads as no
// records. Fits ExchangePageSource.
QCoro::Task<Result<ExchangePage>> fetchTradeExchangePage(ApiType& api, const Api& endpoints, int page);

} // namespace brakenvale
