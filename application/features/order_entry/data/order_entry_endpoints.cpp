/*
 * Builds the order ticket's URLs from the shared API root; nothing is sent from here.
 */
#include "features/order_entry/data/order_entry_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/market_setup_endpoints.h"
#include "core/network/query_builder.h"

namespace brakenvale {

// The symbol's path comes from the shared market setup catalogue; `profile_id` is added just when
// it is positive, so no profile leaves the query without it.
QString OrderEntryEndpoints::adminSymbolTradeContext(const QString& symbolId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("profile_id", profileId)
        .appendTo(MarketSetupEndpoints(m_api).adminSymbol(symbolId));
}

QString OrderEntryEndpoints::orders() const {
    return apiAt(m_api, QStringLiteral("/orders/"));
}

QString OrderEntryEndpoints::walletBalance() const {
    return apiAt(m_api, QStringLiteral("/wallet/balance"));
}

QString OrderEntryEndpoints::walletMarginSummary() const {
    return apiAt(m_api, QStringLiteral("/wallet/margin-summary"));
}

} // namespace brakenvale
