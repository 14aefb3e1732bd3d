#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/symbol_settings/domain/script_setting.h"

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
    QList<SymbolSetting> symbols;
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
// left as the page's default.
Result<PagedListResult<RolloverMapping>> readRolloverMappingsPageReply(const QJsonValue& body, int status,
                                                                       int pageNumber, int pageSize);

} // namespace brakenvale::symbol_settings
