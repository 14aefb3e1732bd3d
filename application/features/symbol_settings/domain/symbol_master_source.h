#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace brakenvale::symbol_settings {

// The administrator's symbol master: the list pages, every symbol of one exchange, the lookup
// of one symbol (the market watch's interface), and the writes. Every successful write empties
// the lookup's cache, so a symbol created, edited, imported or unbanned is found at once.
// Failures come back as `Result` values whose message is the text to show.
class SymbolMasterSource : public SymbolSettingsDatasource {
public:
    static constexpr int kPageSize = 100;

    // One page of "/admin/symbol". Without an exchange id, a named exchange keeps only the
    // records of exactly that name (the page's record count still counts them all).
    virtual QCoro::Task<Result<PagedListResult<SymbolSetting>>>
    fetchSymbolSettingsPage(std::optional<QString> exchangeId, int pageNumber, SymbolPageQuery query) = 0;
    // Every symbol of one exchange, in pages of 100 (bounded); none for exchange id 0.
    virtual QCoro::Task<Result<QList<SymbolSetting>>> fetchAllSymbolSettingsForExchange(qint64 exchangeId,
                                                                                        QString exchangeName) = 0;

    // Saves one symbol's edit and answers the record as the server saved it.
    virtual QCoro::Task<Result<SymbolSetting>> updateAdminSymbol(SymbolSetting setting) = 0;
    // A refused or failed request is a result with `success` false, not a failure; only an
    // unreadable reply is a failure.
    virtual QCoro::Task<Result<SymbolBulkUpdateResult>>
    bulkUpdateSymbols(QJsonArray items, std::optional<QString> exchange, std::optional<qint64> exchangeId) = 0;
    // A failure unless every symbol was updated.
    virtual QCoro::Task<Result<SymbolBulkUpdateResult>>
    bulkUpdateSymbolDatesOnly(SymbolBulkDates dates, qint64 exchangeId, QList<qint64> symbolIds) = 0;
    virtual QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateScriptBans(std::optional<qint64> masterProfileId,
                                                                             QJsonArray rows) = 0;
    // One page of 50 roll-over mappings.
    virtual QCoro::Task<Result<PagedListResult<RolloverMapping>>> fetchRolloverMappingsPage(int pageNumber) = 0;
    virtual QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateRolloverMappings(QJsonArray items) = 0;
    // Uploads a symbol spreadsheet: the bytes when given, else the file at `path`.
    virtual QCoro::Task<Result<SymbolExcelImportResult>> importSymbolsFromExcel(QString exchange, QByteArray bytes,
                                                                                QString path, QString fileName) = 0;

    // Forgets every looked-up symbol (and remembered miss); the exchange administration's
    // symbol writes call it too.
    virtual void clearLookupCache() = 0;

    // Runs `written`, while `receiver` lives, each time a write above saved symbols (an edit, a
    // bulk update, bans, roll-over mappings, an import): whoever keeps a copy of the symbols or
    // their names reads them again.
    void watchWrites(QObject* receiver, std::function<void()> written) override = 0;
};

} // namespace brakenvale::symbol_settings
