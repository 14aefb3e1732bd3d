#pragma once

#include "core/errors/result.h"
#include "core/state/shared_outcome.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/account_stream/domain/exchange_symbol_filter_source.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <memory>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The filters' source over the server's exchanges and symbol master.
class ExchangeSymbolFilterRemoteDataSourceImpl : public QObject, public ExchangeSymbolFilterRemoteDataSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    ExchangeSymbolFilterRemoteDataSourceImpl(ApiType& api, const Api& endpoints, QObject* parent = nullptr);
    ~ExchangeSymbolFilterRemoteDataSourceImpl() override;

    QCoro::Task<Result<QStringList>> getExchanges(bool excludeBinaryTrade = true) override;
    QCoro::Task<Result<QList<QPair<qint64, QString>>>> getExchangeIdToNameMap() override;
    QCoro::Task<Result<std::optional<qint64>>> resolveExchangeId(QString name) override;
    QCoro::Task<std::optional<QString>> exchangeNameForId(qint64 id) override;
    QCoro::Task<Result<bool>> isEquityExchange(QString name) override;
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(std::optional<QString> exchangeName) override;
    void clearSessionCache() override;

    // One load of all pages of a list (one cache key), which every caller that asks meanwhile
    // waits for: its failure, none once loaded.
    using SharedLoad = SharedOutcome<std::optional<Failure>>;

private:
    QCoro::Task<Result<QList<ExchangeModel>>> loadVisibleExchanges();
    QCoro::Task<Result<QList<SymbolFilterOption>>> loadSymbols(QString key, QString shownName, qint64 exchangeId);

    ApiType& m_api;
    const Api& m_endpoints;
    QHash<QString, qint64> m_exchangeIdsByName;      // name in upper case
    QList<QPair<QString, qint64>> m_exchangeIdOrder; // the same, in display order
    QHash<QString, QList<SymbolFilterOption>> m_symbolsByExchange;
    std::optional<QList<ExchangeModel>> m_visibleExchanges;
    std::shared_ptr<SharedLoad> m_exchangeLoad;
    QHash<QString, std::shared_ptr<SharedLoad>> m_symbolLoads;
    quint64 m_cacheGeneration = 0;
};

} // namespace brakenvale
