#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::trade_settings {

// The administrator's trade settings over the request layer, without state. A failure carries
// the bare reason ("Failed to fetch trade settings symbols (500)."); the repositories word it.
class TradeSettingsRemoteDataSourceImpl {
public:
    static constexpr int kSymbolPageSize = 100;

    TradeSettingsRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    // GET "/admin/trade-settings/exchanges": the page's records ("data"."records"); a reply
    // without them is an empty page.
    QCoro::Task<Result<QList<TradeSetting>>> getTradeSettings(int pageNumber, int pageSize, QString search);
    // GET "/admin/trade-settings/exchanges/{id}/symbols", always 100 a page: the records, their
    // count (objects or not), the server's total and next-page flag when it gives them.
    QCoro::Task<Result<PagedListResult<TradeSetting>>> getTradeSettingsSymbols(int exchangeId, int pageNumber,
                                                                               QString search);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

// The exchange's groups: GET "/admin/groups/{id}/groups" with an empty search and cursor.
class GroupRemoteDataSourceImpl {
public:
    GroupRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName, int limit);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

// The administrator's exchanges: GET "/admin/exchanges" with "pageNumber", "pageSize", "search".
class ExchangeSettingsRemoteDataSourceImpl {
public:
    ExchangeSettingsRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<ExchangeModel>>> getExchangeSettings(int pageNumber, int pageSize, QString search);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::trade_settings
