/*
 * Puts together the addresses of the positions and margin history requests, each from the API
 * root, a fixed path and, for the reads, a query. Nothing is sent here and no state changes; the
 * data source calls these and sends the result.
 */
#include "features/positions/data/positions_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString PositionsEndpoints::positionsList(OptionalId exchangeId, int page, int pageSize, OptionalId profileId,
                                          OptionalId symbolId, const QString& username) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .raw("status", QStringLiteral("OPEN"))
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("symbol_id", symbolId)
        .ifNotBlank("username", username)
        .ifPositive("profile_id", profileId)
        .flag("include_pending_carry")
        .appendTo(apiAt(m_api, QStringLiteral("/positions")));
}

// Sends one way of naming the user, never both, and a positive profile id wins. Profile 7 with a
// user name asks by `profile_id` 7 alone; a missing id, 0 or a negative one falls back to the user
// name.
QString PositionsEndpoints::positionsSummary(OptionalId profileId, const QString& username) const {
    QueryBuilder query;
    if (profileId && *profileId > 0)
        query.number("profile_id", *profileId);
    else
        query.ifNotBlank("username", username);
    return query.appendTo(apiAt(m_api, QStringLiteral("/positions/summary")));
}

QString PositionsEndpoints::positionsClose() const {
    return apiAt(m_api, QStringLiteral("/positions/close"));
}

QString PositionsEndpoints::positionsRollover() const {
    return apiAt(m_api, QStringLiteral("/positions/rollover"));
}

// The page size is fixed at 20, so a caller moves through the history by page number only.
QString PositionsEndpoints::walletMarginHistory(const QString& exchange, int page, const QString& symbol) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .ifNotBlank("symbol", symbol)
        .ifNotBlank("exchange", exchange)
        .appendTo(apiAt(m_api, QStringLiteral("/wallet/margin-history")));
}

} // namespace brakenvale
