#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The visible exchanges and the symbols of an exchange for every filter bar, read once per
// session and kept until the session caches are cleared or the exchange or symbol
// administration writes an exchange or a symbol. Loads are shared: callers that ask while one is
// running wait for it instead of starting their own.
class ExchangeSymbolFilterRemoteDataSource {
public:
    virtual ~ExchangeSymbolFilterRemoteDataSource() = default;
    virtual QCoro::Task<Result<QStringList>> getExchanges(bool excludeBinaryTrade = true) = 0;
    virtual QCoro::Task<Result<QList<QPair<qint64, QString>>>> getExchangeIdToNameMap() = 0;
    virtual QCoro::Task<Result<std::optional<qint64>>> resolveExchangeId(QString name) = 0;
    virtual QCoro::Task<std::optional<QString>> exchangeNameForId(qint64 id) = 0;
    virtual QCoro::Task<Result<bool>> isEquityExchange(QString name) = 0;
    virtual QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(std::optional<QString> exchangeName) = 0;
    virtual void clearSessionCache() = 0;
};

} // namespace brakenvale
