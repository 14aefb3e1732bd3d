/*
 * Builds the addresses of the exchange settings and the symbol master as strings; nothing is sent
 * here. Each one starts from one of two base methods, which root their path through apiAt, and the
 * others add path parts or a query to it. Changing a base path therefore moves every address built
 * on it.
 */
#include "core/network/market_setup_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

// The search item is written even when empty: the default options give
// pageNumber=1&pageSize=100&search= as the query.
QString MarketSetupEndpoints::exchangeSettingsList(const ExchangeSettingsListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", options.pageNumber)
        .number("pageSize", options.pageSize)
        .text("search", options.search)
        .appendTo(exchangeSettingsBase());
}

QString MarketSetupEndpoints::exchangeSessionSlots(qint64 exchangeId) const {
    return exchangeSettingsBase() + u'/' + num(exchangeId) + QStringLiteral("/session-slots");
}

// Month and year are independent and not range-checked here: exchange 7 with only month 3 ends in
// /admin/exchanges/7/holidays?month=3.
QString MarketSetupEndpoints::exchangeHolidays(qint64 exchangeId, const ExchangeHolidaysOptions& options) const {
    return QueryBuilder()
        .ifGiven("month", options.month)
        .ifGiven("year", options.year)
        .appendTo(exchangeSettingsBase() + u'/' + num(exchangeId) + QStringLiteral("/holidays"));
}

QString MarketSetupEndpoints::adminSymbols(const QString& exchangeId, int page,
                                           const AdminSymbolsOptions& options) const {
    QueryBuilder query;
    query.number("pageNumber", page)
        .number("pageSize", options.pageSize)
        .ifNotEmpty("exchangeId", exchangeId)
        .ifNotEmpty("expire_month", options.expireMonth)
        .ifNotEmpty("search", options.search);
    // The key is either written as true or left out; it is never written as false.
    if (options.includeBanned)
        query.flag("includeBanned");
    return query.appendTo(adminSymbolCreate());
}

QString MarketSetupEndpoints::adminSymbol(const QString& symbolId) const {
    return adminSymbolCreate() + u'/' + seg(symbolId);
}

QString MarketSetupEndpoints::adminSymbolBulkUpdate() const {
    return adminSymbolCreate() + QStringLiteral("/bulk-update");
}

QString MarketSetupEndpoints::exchangeSettingsBase() const {
    return apiAt(m_api, QStringLiteral("/admin/exchanges"));
}

QString MarketSetupEndpoints::adminSymbolCreate() const {
    return apiAt(m_api, QStringLiteral("/admin/symbol"));
}

} // namespace brakenvale
