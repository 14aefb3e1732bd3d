#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The symbol settings' endpoints: the Indian market session, the symbol import, rollover mappings and the bulk bans.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class SymbolSettingsEndpoints {
public:
    explicit SymbolSettingsEndpoints(const Api& api) : m_api(api) {}

    QString adminIndianMarketSession() const;
    QString adminIndianMarketSessionStatus() const;
    QString adminSymbolImportExcel(const QString& exchange) const;
    QString adminSymbolRolloverMappings(int page) const;
    QString adminSymbolRolloverMappingsBulk() const;
    QString scriptSettingsBansBulk() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
