/*
 * Fetches single pages of market symbols and trade exchanges from the administration endpoints.
 * Each function builds a URL, awaits one request and hands the body to a domain parser, so paging
 * through the results is left to the caller. Failures come back as results: the symbol parser
 * judges the status itself, while the exchange fetch checks it here.
 */
#include "features/market_watch/data/market_rows_remote_source.h"

#include "core/network/api_response.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_rows_pages.h"

#include <QDateTime>
#include <QJsonObject>

namespace brakenvale {

QCoro::Task<Result<MarketRowsPage>> fetchMarketRowsPage(ApiType& api, const Api& endpoints, int page,
                                                        std::optional<bool> showInWatchlist, QString exchangeId,
                                                        QString search) {
    AdminSymbolsOptions options;
    options.pageSize = kMarketRowsPageSize;
    options.search = search.trimmed();
    QString url = MarketSetupEndpoints(endpoints).adminSymbols(exchangeId, page, options);
    // Without the flag no parameter is sent, so false differs from unset. The separator depends on
    // the URL so far: after "?page=2" the flag is joined with "&".
    if (showInWatchlist)
        url += (url.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("show_in_watchlist=") +
               (*showInWatchlist ? QStringLiteral("true") : QStringLiteral("false"));
    auto request = api.getApi(url);
    const ApiResponse reply = co_await request;
    co_return marketItemsPageFromReply(reply.status(), reply.data, page, QDateTime::currentDateTime());
}

QCoro::Task<Result<ExchangePage>> fetchTradeExchangePage(ApiType& api, const Api& endpoints, int page) {
    ExchangeSettingsListOptions options;
    options.pageNumber = page;
    options.pageSize = kExchangePageSize;
    auto request = api.getApi(MarketSetupEndpoints(endpoints).exchangeSettingsList(options));
    const ApiResponse reply = co_await request;
    // Any status but 200 fails, other 2xx ones included; 503 gives "Failed to fetch exchanges
    // (503)."
    if (reply.status() != 200)
        co_return Result<ExchangePage>(
            Failure(FailureKind::server, QStringLiteral("Failed to fetch exchanges (%1).").arg(reply.status())));
    co_return Result<ExchangePage>(exchangePageFromJson(reply.data.toObject()));
}

} // namespace brakenvale
