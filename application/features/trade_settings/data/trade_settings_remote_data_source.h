#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"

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

    // Symbol ids win: with any, only those symbols are updated (PUT "…/symbols/bulk", chunks of
    // 100). With exchange ids alone the symbols of the exchanges are collected first (each id
    // once; a failed page changes nothing), then one PUT "…/exchanges/bulk" and the symbol
    // chunks, strictly in sequence. A chunk failing after the exchange PUT is a failure that
    // says what was saved: "Exchange settings saved; updating symbols failed after 3 of 5
    // chunks: …". Applying again is harmless.
    QCoro::Task<Result<TradeSettingsBulkUpdateResult>>
    updateTradeSettings(TradeSettingsUpdatePayload payload, QList<int> exchangeIds, QList<int> symbolIds);
    // PUT "…/symbols/{id}" and "…/exchanges/{id}" with the body unchanged: accepted on a 2xx
    // whose "success" is not false.
    QCoro::Task<Result<Unit>> saveSymbol(QJsonObject body, int symbolId);
    QCoro::Task<Result<Unit>> saveExchange(QJsonObject body, int exchangeId);

    // The most symbol pages one exchange is read for an update (20,000 symbols): a server that
    // never ends its pages fails the update before anything is written.
    static constexpr int kSymbolPageCeiling = 200;
    static constexpr int kSymbolChunk = 100;

private:
    struct ChunkRun;
    QCoro::Task<Result<QList<int>>> collectSymbolIds(QList<int> exchangeIds);
    QCoro::Task<ChunkRun> putSymbolChunks(QJsonObject fields, QList<int> symbolIds);

    ApiType& m_api;
    const Api& m_endpoints;
};

// The symbol groups under "/admin/groups": the overview, an exchange's groups, their create,
// update and delete, a group's symbols (every page), a symbol's limits and the file import.
// Ids go into the paths encoded, each as one segment. A failure carries the bare reason.
class GroupRemoteDataSourceImpl {
public:
    static constexpr int kSymbolPageSize = 500;
    // A group's symbols are read for at most this many pages (100,000 symbols); a server whose
    // pages never end fails the read there.
    static constexpr int kSymbolPageCeiling = 200;

    GroupRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<Group>>> getGroups();
    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName, int limit);
    QCoro::Task<Result<bool>> addGroup(QString exchangeId, QString name, bool isDefault, bool isHidden);
    QCoro::Task<Result<QString>> updateGroup(QString exchangeId, QString groupId, QString name, bool isDefault,
                                             bool isHidden);
    QCoro::Task<Result<QString>> deleteGroup(QString exchangeId, QString groupId);
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString exchangeId, QString groupId);
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol symbol);
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString exchangeId, QString groupId, QString fileName,
                                                       QString filePath, QByteArray fileBytes);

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
