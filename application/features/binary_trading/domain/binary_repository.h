/*
 * Declares the abstract source of binary trading data and four small callable objects that forward
 * to it. A caller fills a params record, invokes the matching object and awaits the returned task,
 * whose Result carries the data or the failure. The callables hold nothing but a shared pointer,
 * so they can share one repository.
 */
#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale::binary {

// The binary symbols, timeframes and the signed-in user's trades. Every failure comes back as a
// CacheFailure holding a message ready for display.
class BinaryRepository {
public:
    virtual ~BinaryRepository() = default;
    virtual QCoro::Task<Result<BinaryPage<BinarySymbol>>> getSymbols(bool refresh, int page, int pageSize) = 0;
    virtual QCoro::Task<Result<BinaryPage<BinaryTimeframe>>> getTimeframes(int page) = 0;
    // The params come by value because a coroutine may suspend; a reference to a caller's
    // temporary could dangle by the time it resumes.
    virtual QCoro::Task<Result<BinaryPage<BinaryTrade>>> getTrades(GetBinaryTradesParams params) = 0;
    virtual QCoro::Task<Result<BinaryTrade>> placeTrade(PlaceBinaryTradeParams params) = 0;
};

class GetBinarySymbols {
public:
    // The pointer must not be null, since operator() dereferences it without a check.
    explicit GetBinarySymbols(std::shared_ptr<BinaryRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<BinaryPage<BinarySymbol>>> operator()(GetBinarySymbolsParams params) const {
        // Returns the repository's own task without wrapping it. The task does not hold
        // m_repository, so an owner must keep the repository alive until it finishes.
        return m_repository->getSymbols(params.refresh, params.page, params.pageSize);
    }

private:
    std::shared_ptr<BinaryRepository> m_repository;
};

class GetBinaryTimeframes {
public:
    explicit GetBinaryTimeframes(std::shared_ptr<BinaryRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<BinaryPage<BinaryTimeframe>>> operator()(GetBinaryTimeframesParams params) const {
        return m_repository->getTimeframes(params.page);
    }

private:
    std::shared_ptr<BinaryRepository> m_repository;
};

class GetBinaryTrades {
public:
    explicit GetBinaryTrades(std::shared_ptr<BinaryRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<BinaryPage<BinaryTrade>>> operator()(GetBinaryTradesParams params) const {
        return m_repository->getTrades(std::move(params));
    }

private:
    std::shared_ptr<BinaryRepository> m_repository;
};

class PlaceBinaryTrade {
public:
    explicit PlaceBinaryTrade(std::shared_ptr<BinaryRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<BinaryTrade>> operator()(PlaceBinaryTradeParams params) const {
        return m_repository->placeTrade(std::move(params));
    }

private:
    std::shared_ptr<BinaryRepository> m_repository;
};

} // namespace brakenvale::binary
