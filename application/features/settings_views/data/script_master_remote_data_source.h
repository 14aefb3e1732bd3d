#pragma once

#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/settings_views/data/script_master_page_reader.h"
#include "features/settings_views/domain/script_master_repository.h"

#include <functional>

namespace brakenvale {
class Api;
class ApiType;
class TableExportService;
} // namespace brakenvale

namespace brakenvale::settings_views {

// The script master over the request layer, the filter bars' exchange reads and the table
// export service.
class ScriptMasterRepositoryImpl final : public ScriptMasterRepository {
public:
    static constexpr int kPageSize = kScriptMasterPageSize;
    // A server that always has a next page is read no further than this.
    static constexpr int kPageCeiling = 200;

    ScriptMasterRepositoryImpl(ApiType& api, const Api& endpoints, ExchangeSymbolFilterReads exchanges,
                               TableExportService* exporter, std::function<qint64()> nowMs);

    QCoro::Task<Result<QList<ScriptMaster>>> getScriptMastersWithFilters(QString exchange,
                                                                         std::optional<QString> search,
                                                                         std::function<bool()> stillWanted) override;
    QCoro::Task<Result<QStringList>> getExchanges() override;
    QCoro::Task<Result<std::optional<QString>>> exportToExcel(QList<ScriptMaster> rows) override;
    QCoro::Task<Result<std::optional<QString>>> exportToPdf(QList<ScriptMaster> rows) override;

private:
    QCoro::Task<Result<std::optional<QString>>> exportRows(QList<ScriptMaster> rows, bool pdf);

    ApiType& m_api;
    const Api& m_endpoints;
    ExchangeSymbolFilterReads m_exchanges;
    TableExportService* m_exporter;
    std::function<qint64()> m_nowMs;
};

} // namespace brakenvale::settings_views
