#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brakenvale {

// One page of the exchange or symbol list the book filters choose from: its record objects and
// whether a next page follows ("hasNextPage" when the reply says, else a page of `pageSize`; a
// page with no record object ends the list). A body that is no object, or whose "success" is not
// true, is refused with its message ("message", else an "error" text), else `fallback`.
struct FilterPageRecords {
    QList<QJsonObject> records{};
    bool hasNextPage = false;
};
Result<FilterPageRecords> readFilterPageRecords(int status, const QJsonValue& body, const QString& fallback,
                                                int pageSize);
// One symbol of the filter's list: "symbol", its title and its whole id.
SymbolFilterOption readSymbolFilterOption(const QJsonObject& map);

} // namespace brakenvale
