#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The trade settings' endpoints: groups with their symbols, and the exchanges' and symbols' trade settings.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class TradeSettingsEndpoints {
public:
    explicit TradeSettingsEndpoints(const Api& api) : m_api(api) {}

    QString groupsOverview() const;
    // Group ids are the server's texts, each path-encoded as one segment.
    QString groupsForExchange(const QString& exchangeId, int limit) const;
    QString groupsCreateForExchange(const QString& exchangeId) const;
    QString groupsUpdateForExchange(const QString& exchangeId, const QString& groupId) const;
    QString groupsSymbolsForGroup(const QString& exchangeId, const QString& groupId, int page) const;
    QString groupsGroupSymbolUpdate(const QString& exchangeId, const QString& groupId, const QString& symbolId) const;
    QString groupsSymbolsImportCsv(const QString& exchangeId, const QString& groupId) const;
    // The same with numeric ids.
    QString groupsForExchange(qint64 exchangeId, int limit) const;
    QString groupsSymbolsForGroup(qint64 exchangeId, qint64 groupId, int page) const;
    QString groupsSymbolsImportCsv(qint64 exchangeId, qint64 groupId) const;
    QString tradeSettingsExchangesBase() const;
    QString tradeSettingsExchanges(int page, int pageSize, const QString& search) const;
    QString tradeSettingsExchangeById(qint64 exchangeId) const;
    QString tradeSettingsExchangesBulk() const;
    QString tradeSettingsExchangeSymbols(qint64 exchangeId, int page, const QString& search) const;
    QString tradeSettingsSymbolById(qint64 symbolId) const;
    QString tradeSettingsSymbolsBulk() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
