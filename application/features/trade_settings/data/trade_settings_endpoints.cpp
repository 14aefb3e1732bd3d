/*
 * Builds the addresses of the group and trade settings calls as text, without sending anything.
 * Longer paths grow out of shorter ones: the group builders start from groupsCreateForExchange,
 * the exchange settings from tradeSettingsExchangesBase, so a change to a base moves every address
 * below it. Numeric overloads turn their ids into text and pass them to the text versions, which
 * keeps one definition per path.
 */
#include "features/trade_settings/data/trade_settings_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;
using api_path::seg;

QString TradeSettingsEndpoints::groupsOverview() const {
    // The query is fixed: no search, an empty cursor and a limit of 100, so no further page can be
    // asked for through this builder.
    return apiAt(m_api, QStringLiteral("/admin/groups/overview?search=&cursor=&limit=100"));
}

QString TradeSettingsEndpoints::groupsForExchange(const QString& exchangeId, int limit) const {
    // Listing and creating share one path; the list merely adds a query to it.
    return QueryBuilder()
        .text("search", QString())
        .text("cursor", QString())
        .number("limit", limit)
        .appendTo(groupsCreateForExchange(exchangeId));
}

QString TradeSettingsEndpoints::groupsForExchange(qint64 exchangeId, int limit) const {
    return groupsForExchange(num(exchangeId), limit);
}

QString TradeSettingsEndpoints::groupsCreateForExchange(const QString& exchangeId) const {
    // The exchange id stands between two "groups" segments: exchange 12 gives
    // /admin/groups/12/groups.
    return apiAt(m_api, QStringLiteral("/admin/groups/") + seg(exchangeId) + QStringLiteral("/groups"));
}

QString TradeSettingsEndpoints::groupsUpdateForExchange(const QString& exchangeId, const QString& groupId) const {
    // The symbol addresses hang below this path, and deleting a group uses it unchanged.
    return groupsCreateForExchange(exchangeId) + u'/' + seg(groupId);
}

QString TradeSettingsEndpoints::groupsSymbolsForGroup(const QString& exchangeId, const QString& groupId,
                                                      int page) const {
    // The size is sent under two names, and both must stay equal. getGroupSymbols reads the pages
    // with its own kSymbolPageSize, so a smaller size here alone could make a full page look short
    // and end the list early.
    return QueryBuilder()
        .text("search", QString())
        .number("limit", 500)
        .number("pageNumber", page)
        .number("pageSize", 500)
        .appendTo(groupsUpdateForExchange(exchangeId, groupId) + QStringLiteral("/symbols"));
}

QString TradeSettingsEndpoints::groupsSymbolsForGroup(qint64 exchangeId, qint64 groupId, int page) const {
    return groupsSymbolsForGroup(num(exchangeId), num(groupId), page);
}

QString TradeSettingsEndpoints::groupsGroupSymbolUpdate(const QString& exchangeId, const QString& groupId,
                                                        const QString& symbolId) const {
    return groupsUpdateForExchange(exchangeId, groupId) + QStringLiteral("/symbols/") + seg(symbolId);
}

QString TradeSettingsEndpoints::groupsSymbolsImportCsv(const QString& exchangeId, const QString& groupId) const {
    return groupsUpdateForExchange(exchangeId, groupId) + QStringLiteral("/symbols/import-csv");
}

QString TradeSettingsEndpoints::groupsSymbolsImportCsv(qint64 exchangeId, qint64 groupId) const {
    return groupsSymbolsImportCsv(num(exchangeId), num(groupId));
}

QString TradeSettingsEndpoints::tradeSettingsExchangesBase() const {
    return apiAt(m_api, QStringLiteral("/admin/trade-settings/exchanges"));
}

QString TradeSettingsEndpoints::tradeSettingsExchanges(int page, int pageSize, const QString& search) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .text("search", search)
        .appendTo(tradeSettingsExchangesBase());
}

QString TradeSettingsEndpoints::tradeSettingsExchangeById(qint64 exchangeId) const {
    return tradeSettingsExchangesBase() + u'/' + num(exchangeId);
}

// The word "bulk" takes the place of an id; it cannot clash with tradeSettingsExchangeById, whose
// ids are numbers.
QString TradeSettingsEndpoints::tradeSettingsExchangesBulk() const {
    return tradeSettingsExchangesBase() + QStringLiteral("/bulk");
}

QString TradeSettingsEndpoints::tradeSettingsExchangeSymbols(qint64 exchangeId, int page, const QString& search) const {
    // The page size is fixed here and not passed in, so the code that reads these pages has to
    // assume the same 100.
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .text("search", search)
        .appendTo(tradeSettingsExchangeById(exchangeId) + QStringLiteral("/symbols"));
}

QString TradeSettingsEndpoints::tradeSettingsSymbolById(qint64 symbolId) const {
    // A symbol is addressed by its own id, with no exchange in the path, unlike the list of an
    // exchange's symbols.
    return apiAt(m_api, QStringLiteral("/admin/trade-settings/symbols/") + num(symbolId));
}

QString TradeSettingsEndpoints::tradeSettingsSymbolsBulk() const {
    return apiAt(m_api, QStringLiteral("/admin/trade-settings/symbols/bulk"));
}

} // namespace brakenvale
