#pragma once

#include "core/utils/write_watchers.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/data/symbol_settings_replies.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

// The symbol master over the request layer. Its state is the engine's lookup cache, which it
// shares with every other instance of the same engine, and who watches its writes.
class SymbolSettingsDatasourceImpl final : public SymbolMasterSource {
public:
    static constexpr int kLookupPageCeiling = 50;
    static constexpr int kRolloverPageSize = 50;
    // An exchange with more pages than this is read no further (a server that never ends a list).
    static constexpr int kExchangePageCeiling = 1000;
    static constexpr qint64 kImportByteCap = 50LL * 1024 * 1024;
    static constexpr int kImportTimeoutSeconds = 180;

    SymbolSettingsDatasourceImpl(ApiType& api, const Api& endpoints, std::shared_ptr<SymbolLookupCache> cache);

    QCoro::Task<Result<PagedListResult<SymbolSetting>>>
    fetchSymbolSettingsPage(std::optional<QString> exchangeId, int pageNumber, SymbolPageQuery query) override;
    QCoro::Task<Result<QList<SymbolSetting>>> fetchAllSymbolSettingsForExchange(qint64 exchangeId,
                                                                                QString exchangeName) override;
    QCoro::Task<Result<std::optional<SymbolSetting>>>
    findSymbolSetting(QString exchange, std::optional<qint64> exchangeId, QString symbol, qint64 symbolId) override;

    QCoro::Task<Result<SymbolSetting>> updateAdminSymbol(SymbolSetting setting) override;
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbols(QJsonArray items, std::optional<QString> exchange,
                                                                  std::optional<qint64> exchangeId) override;
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbolDatesOnly(SymbolBulkDates dates, qint64 exchangeId,
                                                                          QList<qint64> symbolIds) override;
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateScriptBans(std::optional<qint64> masterProfileId,
                                                                     QJsonArray rows) override;
    QCoro::Task<Result<PagedListResult<RolloverMapping>>> fetchRolloverMappingsPage(int pageNumber) override;
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateRolloverMappings(QJsonArray items) override;
    QCoro::Task<Result<SymbolExcelImportResult>> importSymbolsFromExcel(QString exchange, QByteArray bytes,
                                                                        QString path, QString fileName) override;

    void clearLookupCache() override { m_cache->clear(); }
    void watchWrites(QObject* receiver, std::function<void()> written) override;

private:
    using AdminPage = SymbolAdminPage;
    QCoro::Task<Result<AdminPage>> fetchAdminSymbolPage(QString exchangeId, int pageNumber, int pageSize,
                                                        QString search, bool includeBanned);
    QCoro::Task<Result<std::optional<SymbolSetting>>> findUncached(QString exchange, std::optional<qint64> exchangeId,
                                                                   QString symbol, qint64 symbolId);

    ApiType& m_api;
    const Api& m_endpoints;
    std::shared_ptr<SymbolLookupCache> m_cache;
    // Held by every write while it runs, so that one ending after the source went still tells
    // the watchers left.
    std::shared_ptr<WriteWatchers> m_watchers = std::make_shared<WriteWatchers>();
};

} // namespace brakenvale::symbol_settings
