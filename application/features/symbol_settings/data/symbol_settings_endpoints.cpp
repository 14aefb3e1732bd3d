/*
 * Builds the addresses of the symbol settings requests, either from the API root or from the
 * symbol collection's address, and sends nothing itself.
 */
#include "features/symbol_settings/data/symbol_settings_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/market_setup_endpoints.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString SymbolSettingsEndpoints::adminIndianMarketSession() const {
    return apiAt(m_api, QStringLiteral("/admin/indian-market/session"));
}

QString SymbolSettingsEndpoints::adminIndianMarketSessionStatus() const {
    return adminIndianMarketSession() + QStringLiteral("/status?page=1&limit=3");
}

QString SymbolSettingsEndpoints::adminSymbolImportExcel(const QString& exchange) const {
    // adminSymbolCreate serves as the base address here, so the import and rollover paths follow
    // it if it changes.
    return QueryBuilder()
        .text("exchange", exchange)
        .appendTo(MarketSetupEndpoints(m_api).adminSymbolCreate() + QStringLiteral("/import-excel"));
}

// The page size is fixed at 50 here. kRolloverPageSize in the datasource has to stay equal to it,
// because results report that constant as their page size.
QString SymbolSettingsEndpoints::adminSymbolRolloverMappings(int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 50)
        .appendTo(MarketSetupEndpoints(m_api).adminSymbolCreate() + QStringLiteral("/rollover-mappings"));
}

QString SymbolSettingsEndpoints::adminSymbolRolloverMappingsBulk() const {
    return MarketSetupEndpoints(m_api).adminSymbolCreate() + QStringLiteral("/rollover-mappings/bulk");
}

QString SymbolSettingsEndpoints::scriptSettingsBansBulk() const {
    return apiAt(m_api, QStringLiteral("/admin/script-settings/bans/bulk"));
}

} // namespace brakenvale
