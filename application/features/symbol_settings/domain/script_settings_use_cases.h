#pragma once

#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

#include <memory>

namespace brakenvale::symbol_settings {

// The script settings' reads and writes over the symbol master. A failure's message is the one
// the page shows: "Exception: " and the symbol master's text.
class ScriptSettingsUseCases {
public:
    static constexpr int kBanPageSize = 50;
    static constexpr int kSymbolPageSize = 100;

    explicit ScriptSettingsUseCases(std::shared_ptr<SymbolMasterSource> source) : m_source(std::move(source)) {}

    // Symbols for the ban and split tables (banned ones included), 100 a page.
    QCoro::Task<Result<PagedListResult<SymbolSetting>>> getBanScriptSymbols(std::optional<qint64> exchangeId,
                                                                            std::optional<QString> exchange,
                                                                            QString search, int pageNumber);
    // Ban rows, 50 a page.
    QCoro::Task<Result<PagedListResult<ScriptSetting>>> getScriptBans(std::optional<qint64> exchangeId, QString search,
                                                                      int pageNumber);
    QCoro::Task<Result<PagedListResult<RolloverMapping>>> getRolloverMappings(int pageNumber);

    // A ban or unban of the rows; the result as the server gave it. A master's ban (or unban)
    // without the signed-in master's profile id is refused before anything is sent: the server
    // would apply it to no master.
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateScriptBans(QJsonArray rows,
                                                                     std::optional<qint64> masterProfileId);
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateAdminSymbols(QString exchange, qint64 exchangeId,
                                                                       QJsonArray items);
    // The text to show; a refused save is a failure with the server's message.
    QCoro::Task<Result<QString>> bulkUpdateRolloverMappings(QJsonArray items);

    // One ban row: "symbol_id", "ban_by" upper-cased when not blank, "isBan".
    static QJsonObject buildRow(bool isBan, qint64 symbolId, const std::optional<QString>& banBy);
    // The stored profile id as a positive integer; none for a missing, non-numeric or non-positive value.
    static std::optional<qint64> masterProfileIdFrom(const QString& stored);
    static QString profileIdMissingText() { return QStringLiteral("Profile id missing; sign in again."); }

private:
    std::shared_ptr<SymbolMasterSource> m_source;
};

} // namespace brakenvale::symbol_settings
