#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

namespace brakenvale {

// The reader of the administrator's symbol pages, apart from the page table that asks for them
// (a QObject the fuzz targets do not build).

// One open symbol of the administrator's symbol list as a market row; `fallbackSequence` stands
// in for a missing or unreadable sequence; `now` is the row's update time.
MarketItem marketItemFromAdminSymbol(const QJsonObject& record, int fallbackSequence, const QDateTime& now);

// Whether a symbol record's status is open: absent or empty, "OPEN", "1", "TRUE" or "YES".
bool isOpenSymbolStatus(const QJsonValue& status);

// A page reply of "/admin/symbol": status 200 and "success" true, its open records as rows
// ordered by sequence (then lower-case symbol), each missing sequence counted on from
// (page - 1) x 100, with the count of its records, its "hasNextPage" flag and its
// "totalRecordCount" (else "total_record_count", a number or a text of a whole number). A
// failure carries the server's message, or "Failed to get market items (N)." for another status.
Result<MarketRowsPage> marketItemsPageFromReply(int status, const QJsonValue& body, int page, const QDateTime& now);

} // namespace brakenvale
