// Exchanges with their session slots and holidays, the symbol master, bans, roll-over
// mappings, exchange symbol groups, trade settings and the Indian market session.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::exchangeSettingsBase() const { return at(QStringLiteral("/admin/exchanges")); }

QString Api::exchangeSettingsList(const ExchangeSettingsListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", options.pageNumber)
        .number("pageSize", options.pageSize)
        .text("search", options.search)
        .appendTo(exchangeSettingsBase());
}

QString Api::exchangeSettingsOpenOnly(int page) const {
    return QueryBuilder()
        .flag("open_only")
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(exchangeSettingsBase());
}

QString Api::exchangeSettingById(const QString& exchangeId) const {
    return exchangeSettingsBase() + u'/' + seg(exchangeId);
}

QString Api::exchangeSettingsBatch() const { return exchangeSettingsBase() + QStringLiteral("/settings/bulk"); }

QString Api::exchangeSessionSlots(qint64 exchangeId) const {
    return exchangeSettingsBase() + u'/' + num(exchangeId) + QStringLiteral("/session-slots");
}

QString Api::exchangeSessionSlotById(qint64 slotId) const {
    return exchangeSettingsBase() + QStringLiteral("/session-slots/") + num(slotId);
}

QString Api::exchangeHolidays(qint64 exchangeId, const ExchangeHolidaysOptions& options) const {
    return QueryBuilder()
        .ifGiven("month", options.month)
        .ifGiven("year", options.year)
        .appendTo(exchangeSettingsBase() + u'/' + num(exchangeId) + QStringLiteral("/holidays"));
}

QString Api::exchangeHolidayById(qint64 holidayId) const {
    return exchangeSettingsBase() + QStringLiteral("/holidays/") + num(holidayId);
}

QString Api::adminIndianMarketSession() const { return at(QStringLiteral("/admin/indian-market/session")); }

QString Api::adminIndianMarketSessionStatus() const {
    return adminIndianMarketSession() + QStringLiteral("/status?page=1&limit=3");
}

QString Api::adminSymbolCreate() const { return at(QStringLiteral("/admin/symbol")); }

QString Api::adminSymbols(const QString& exchangeId, int page, const AdminSymbolsOptions& options) const {
    QueryBuilder query;
    query.number("pageNumber", page)
        .number("pageSize", options.pageSize)
        .ifNotEmpty("exchangeId", exchangeId)
        .ifNotEmpty("expire_month", options.expireMonth)
        .ifNotEmpty("search", options.search);
    if (options.includeBanned)
        query.flag("includeBanned");
    return query.appendTo(adminSymbolCreate());
}

QString Api::adminSymbol(const QString& symbolId) const { return adminSymbolCreate() + u'/' + seg(symbolId); }

QString Api::adminSymbolTradeContext(const QString& symbolId, OptionalId profileId) const {
    return QueryBuilder().ifPositive("profile_id", profileId).appendTo(adminSymbol(symbolId));
}
QString Api::adminSymbolBulkUpdate() const { return adminSymbolCreate() + QStringLiteral("/bulk-update"); }

QString Api::adminSymbolImportExcel(const QString& exchange) const {
    return QueryBuilder().text("exchange", exchange).appendTo(adminSymbolCreate() + QStringLiteral("/import-excel"));
}

QString Api::adminSymbolRolloverMappings(int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 50)
        .appendTo(adminSymbolCreate() + QStringLiteral("/rollover-mappings"));
}

QString Api::adminSymbolRolloverMappingsBulk() const {
    return adminSymbolCreate() + QStringLiteral("/rollover-mappings/bulk");
}

QString Api::scriptSettingsBans(const QString& banKind, const QString& exchangeId, int page,
                                const QString& search) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 50)
        .text("search", search)
        .ifNotBlank("exchangeId", exchangeId)
        .ifNotBlank("banBy", banKind.toUpper())
        .appendTo(at(QStringLiteral("/admin/script-settings/bans")));
}

QString Api::scriptSettingsBansBulk() const { return at(QStringLiteral("/admin/script-settings/bans/bulk")); }

QString Api::groupsOverview() const { return at(QStringLiteral("/admin/groups/overview?search=&cursor=&limit=100")); }

QString Api::groupsForExchange(const QString& exchangeId, int limit) const {
    return QueryBuilder()
        .text("search", QString())
        .text("cursor", QString())
        .number("limit", limit)
        .appendTo(groupsCreateForExchange(exchangeId));
}

QString Api::groupsCreateForExchange(const QString& exchangeId) const {
    return at(QStringLiteral("/admin/groups/") + seg(exchangeId) + QStringLiteral("/groups"));
}

QString Api::groupsUpdateForExchange(const QString& exchangeId, const QString& groupId) const {
    return groupsCreateForExchange(exchangeId) + u'/' + seg(groupId);
}

QString Api::groupsSymbolsForGroup(const QString& exchangeId, const QString& groupId, int page) const {
    return QueryBuilder()
        .text("search", QString())
        .number("limit", 500)
        .number("pageNumber", page)
        .number("pageSize", 500)
        .appendTo(groupsUpdateForExchange(exchangeId, groupId) + QStringLiteral("/symbols"));
}

QString Api::groupsGroupSymbolUpdate(const QString& exchangeId, const QString& groupId, const QString& symbolId) const {
    return groupsUpdateForExchange(exchangeId, groupId) + QStringLiteral("/symbols/") + seg(symbolId);
}

QString Api::groupsSymbolsImportCsv(const QString& exchangeId, const QString& groupId) const {
    return groupsUpdateForExchange(exchangeId, groupId) + QStringLiteral("/symbols/import-csv");
}

QString Api::groupsForExchange(qint64 exchangeId, int limit) const {
    return groupsForExchange(num(exchangeId), limit);
}

QString Api::groupsSymbolsForGroup(qint64 exchangeId, qint64 groupId, int page) const {
    return groupsSymbolsForGroup(num(exchangeId), num(groupId), page);
}

QString Api::groupsSymbolsImportCsv(qint64 exchangeId, qint64 groupId) const {
    return groupsSymbolsImportCsv(num(exchangeId), num(groupId));
}

QString Api::tradeSettingsExchangesBase() const { return at(QStringLiteral("/admin/trade-settings/exchanges")); }

QString Api::tradeSettingsExchanges(int page, int pageSize, const QString& search) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .text("search", search)
        .appendTo(tradeSettingsExchangesBase());
}

QString Api::tradeSettingsExchangeById(qint64 exchangeId) const {
    return tradeSettingsExchangesBase() + u'/' + num(exchangeId);
}

QString Api::tradeSettingsExchangesBulk() const { return tradeSettingsExchangesBase() + QStringLiteral("/bulk"); }

QString Api::tradeSettingsExchangeSymbols(qint64 exchangeId, int page, const QString& search) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .text("search", search)
        .appendTo(tradeSettingsExchangeById(exchangeId) + QStringLiteral("/symbols"));
}

QString Api::tradeSettingsSymbolById(qint64 symbolId) const {
    return at(QStringLiteral("/admin/trade-settings/symbols/") + num(symbolId));
}

QString Api::tradeSettingsSymbolsBulk() const { return at(QStringLiteral("/admin/trade-settings/symbols/bulk")); }

} // namespace brakenvale
