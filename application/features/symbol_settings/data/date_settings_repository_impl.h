#pragma once

#include "features/symbol_settings/domain/date_setting.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

#include <memory>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

// The date settings over the request layer; the dates go through the symbol master's dates-only
// bulk update. The exchange's id is looked up by name among every exchange, page by page
// (bounded), not only among the first page.
class DateSettingsRepositoryImpl final : public DateSettingsRepository {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kExchangePageSize = 50;
    static constexpr int kExchangePageCeiling = 20;

    DateSettingsRepositoryImpl(ApiType& api, const Api& endpoints, std::shared_ptr<SymbolMasterSource> symbols)
        : m_api(api), m_endpoints(endpoints), m_symbols(std::move(symbols)) {}

    QCoro::Task<Result<PagedListResult<DateSetting>>> getDateSettings(QString exchange, int pageNumber,
                                                                      QString search) override;
    QCoro::Task<Result<bool>> updateDateSettings(QString exchange, QStringList symbolIds,
                                                 SymbolBulkDates dates) override;

    // The exchange's id by its name (ignoring case), none when no exchange of that name has one.
    QCoro::Task<std::optional<qint64>> exchangeIdForName(QString name);

private:
    ApiType& m_api;
    const Api& m_endpoints;
    std::shared_ptr<SymbolMasterSource> m_symbols;
};

} // namespace brakenvale::symbol_settings
