#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/symbol_settings/domain/date_setting.h"
#include "features/symbol_settings/domain/indian_market_session.h"
#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QSet>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brakenvale::symbol_settings {

// The readers of the symbol master's replies, apart from the requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).

// One page of an exchange's symbols as an administrator reads them.
struct SymbolAdminPage {
    bool hasNextPage = false;
    int pageRecordCount = 0; // the records the page held, objects or not
    QList<SymbolSetting> symbols{};
    int totalRecordCount = 0; // the server's count, else the page's
};

// "success" given as the boolean true.
bool symbolReplySucceeded(const QJsonObject& body);
// The body's "message" as a text, trimmed; empty when absent.
QString symbolReplyMessage(const QJsonObject& body);
// " (<status>).", ending a failure's text.
QString symbolReplyStatusText(int status);

// A page of "/admin/symbols": status 200 and "success" true, else "Failed to fetch symbol
// settings (<status>)." or the server's message ("Symbol settings request failed." without one).
// A "data" that is no object is an empty page.
Result<SymbolAdminPage> readAdminSymbolPageReply(const QJsonValue& body, int status);
// A page of rollover mappings: status 200 and "success" true, else "Failed to fetch rollover
// mappings (<status>)." or the server's message ("Failed to fetch rollover mappings." without
// one). A "data" that is no object is an empty last page; a count that is no whole number is
// left as the page's default, and one below 0 or beyond what a page count holds refuses the
// page (it would be shown as another number).
Result<PagedListResult<RolloverMapping>> readRolloverMappingsPageReply(const QJsonValue& body, int status,
                                                                       int pageNumber, int pageSize);

// The texts of a bulk write's reply: what a success says without a message, a refusal without
// one, the start of a failed status's text (" (<status>)." follows), and whether the server's
// per-symbol "failures" are read.
struct SymbolBulkTexts {
    QString finished{};
    QString refused{};
    QString failed{};
    bool readFailures = true;
};
// A bulk write: a failed status or a refusal is an unsuccessful result with its message; a 2xx
// body that is no object fails; a success carries the server's failures.
Result<SymbolBulkUpdateResult> readSymbolBulkReply(const QJsonValue& body, int status, const SymbolBulkTexts& texts);
// A symbol's edit: the record of "data" as saved.
Result<SymbolSetting> readSymbolEditReply(const QJsonValue& body, int status);
// An import from a workbook: its message and the whole counts "created_count" and
// "updated_count" (absent: 0; anything else that is no whole number refuses the reply).
Result<SymbolExcelImportResult> readSymbolImportReply(const QJsonValue& body, int status);

// One page of the exchange list read while looking for an exchange by name: the id of the one
// named `wanted` (case aside) when it is on the page, how many names it held that `seen` had not
// (added to it) and how many records it held; `readable` false for a failed or unreadable page.
struct ExchangeNamePage {
    bool readable = false;
    std::optional<qint64> found{};
    int fresh = 0;
    qsizetype recordCount = 0;
};
ExchangeNamePage readExchangeNamePage(const QJsonValue& body, int status, const QString& wanted, QSet<QString>& seen);
// A page of date settings: the rows of "data"."records" (only those of `exchange` when it is
// named but its id was not found).
Result<PagedListResult<DateSetting>> readDateSettingsPageReply(const QJsonValue& body, int status, int pageNumber,
                                                               int pageSize, const QString& exchange,
                                                               bool exchangeFound);

// The Indian market session's status, and the outcome of a session update.
Result<IndianMarketSessionStatus> readSessionStatusReply(const QJsonValue& body, int status);
Result<QString> readSessionUpdateReply(const QJsonValue& body, int status);

} // namespace brakenvale::symbol_settings
