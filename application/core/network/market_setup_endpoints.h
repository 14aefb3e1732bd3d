#pragma once

#include "core/network/api_fwd.h"

#include <QString>

#include <optional>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct ExchangeSettingsListOptions {
    int pageNumber = 1;
    int pageSize = 100;
    QString search{};
};
struct ExchangeHolidaysOptions {
    std::optional<int> month{};
    std::optional<int> year{};
};
struct AdminSymbolsOptions {
    QString expireMonth{};
    bool includeBanned = false;
    int pageSize = 100;
    QString search{};
};

// Exchanges with their session slots and holidays, and the symbol master, which many features
// read. Part of the shared catalogue, built over its root under the same rules (see Api); made
// where a URL is built (`MarketSetupEndpoints(m_endpoints).adminSymbols(...)`), so that only the
// files that call these builders include this header.
class MarketSetupEndpoints {
public:
    explicit MarketSetupEndpoints(const Api& api) : m_api(api) {}

    QString exchangeSettingsBase() const;
    QString exchangeSettingsList(const ExchangeSettingsListOptions& options = {}) const;
    QString exchangeSessionSlots(qint64 exchangeId) const;
    QString exchangeHolidays(qint64 exchangeId, const ExchangeHolidaysOptions& options = {}) const;
    QString adminSymbolCreate() const;
    QString adminSymbols(const QString& exchangeId, int page, const AdminSymbolsOptions& options = {}) const;
    QString adminSymbol(const QString& symbolId) const;
    QString adminSymbolBulkUpdate() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
