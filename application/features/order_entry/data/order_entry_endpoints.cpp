#include "features/order_entry/data/order_entry_endpoints.h"

#include "core/network/api.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString OrderEntryEndpoints::adminSymbolTradeContext(const QString& symbolId, OptionalId profileId) const {
    return QueryBuilder().ifPositive("profile_id", profileId).appendTo(m_api.adminSymbol(symbolId));
}

QString OrderEntryEndpoints::orders() const {
    return m_api.at(QStringLiteral("/orders/"));
}

QString OrderEntryEndpoints::walletBalance() const {
    return m_api.at(QStringLiteral("/wallet/balance"));
}

QString OrderEntryEndpoints::walletMarginSummary() const {
    return m_api.at(QStringLiteral("/wallet/margin-summary"));
}

} // namespace brakenvale
