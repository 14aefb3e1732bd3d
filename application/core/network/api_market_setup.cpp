// Exchanges with their session slots and holidays, and the symbol master, which many features
// read.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::exchangeSettingsList(const ExchangeSettingsListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", options.pageNumber)
        .number("pageSize", options.pageSize)
        .text("search", options.search)
        .appendTo(exchangeSettingsBase());
}

QString Api::exchangeSessionSlots(qint64 exchangeId) const {
    return exchangeSettingsBase() + u'/' + num(exchangeId) + QStringLiteral("/session-slots");
}

// Exchange 5 gives /admin/exchanges/5/holidays under the root. Month and year are separate
// options, so either can be passed without the other.
QString Api::exchangeHolidays(qint64 exchangeId, const ExchangeHolidaysOptions& options) const {
    return QueryBuilder()
        .ifGiven("month", options.month)
        .ifGiven("year", options.year)
        .appendTo(exchangeSettingsBase() + u'/' + num(exchangeId) + QStringLiteral("/holidays"));
}

// The page is a required argument while the page size comes with the options. Note expire_month in
// snake case among camel-case keys: the spelling is part of the request and must not be evened out
// here alone.
QString Api::adminSymbols(const QString& exchangeId, int page, const AdminSymbolsOptions& options) const {
    QueryBuilder query;
    query.number("pageNumber", page)
        .number("pageSize", options.pageSize)
        .ifNotEmpty("exchangeId", exchangeId)
        .ifNotEmpty("expire_month", options.expireMonth)
        .ifNotEmpty("search", options.search);
    // Added only on request; leaving the banned symbols out is expressed by the key's absence, not
    // by a false value.
    if (options.includeBanned)
        query.flag("includeBanned");
    return query.appendTo(adminSymbolCreate());
}

// The id is text, so it is encoded as one segment; a slash inside it cannot open another path
// level.
QString Api::adminSymbol(const QString& symbolId) const { return adminSymbolCreate() + u'/' + seg(symbolId); }

QString Api::adminSymbolBulkUpdate() const { return adminSymbolCreate() + QStringLiteral("/bulk-update"); }

QString Api::exchangeSettingsBase() const {
    return at(QStringLiteral("/admin/exchanges"));
}

// Also the base of the list, single-symbol and bulk-update URLs, so a change of this path moves
// them all.
QString Api::adminSymbolCreate() const {
    return at(QStringLiteral("/admin/symbol"));
}

} // namespace brakenvale
