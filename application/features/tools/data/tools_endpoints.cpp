/*
 * Builds the tools' request addresses, each from its query items and a base path out of the shared
 * catalogue.
 */
#include "features/tools/data/tools_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/market_setup_endpoints.h"
#include "core/network/query_builder.h"

namespace brakenvale {

// The page size of 100 has to equal `MarketTimingRepositoryImpl::kPageSize`, which the paged read
// compares its counts with; change both together.
QString ToolsEndpoints::exchangeSettingsOpenOnly(int page) const {
    return QueryBuilder()
        .flag("open_only")
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(MarketSetupEndpoints(m_api).exchangeSettingsBase());
}

QString ToolsEndpoints::reportsVolumeCurrent(OptionalId exchangeId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/volume/current")));
}

} // namespace brakenvale
