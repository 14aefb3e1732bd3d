#pragma once

#include "core/errors/result.h"
#include "features/order_entry/domain/order_entry_types.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

// Places orders: checks the request, sends it and reads the placed order, or fails with a
// message ready for display.
class TradeOrderRepository {
public:
    virtual ~TradeOrderRepository() = default;
    virtual QCoro::Task<Result<PlacedOrder>> placeOrder(PlaceOrderParams params) = 0;
    // Starts resolving the device details the order request carries, without waiting.
    virtual void warmDeviceInfo() {}
};

// The symbol's trade context and the trader's money.
class TradeWalletRepository {
public:
    virtual ~TradeWalletRepository() = default;
    // The margin figures and limits are those of `profileId`, a client the caller trades for, when
    // given; else the caller's own.
    virtual QCoro::Task<Result<SymbolTradeContext>>
    getSymbolTradeContext(qint64 symbolId, std::optional<qint64> profileId = std::nullopt) = 0;
    virtual QCoro::Task<Result<MarginSummary>> getMarginSummary() = 0;
    virtual QCoro::Task<Result<WalletBalance>> getWalletBalance() = 0;
};

// The use cases forward to their repository unchanged.
class PlaceOrder {
public:
    explicit PlaceOrder(TradeOrderRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<PlacedOrder>> operator()(PlaceOrderParams params) const;
    TradeOrderRepository& repository() const { return m_repository; }

private:
    TradeOrderRepository& m_repository;
};

class GetSymbolTradeContext {
public:
    explicit GetSymbolTradeContext(TradeWalletRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<SymbolTradeContext>> operator()(qint64 symbolId) const;

private:
    TradeWalletRepository& m_repository;
};

class GetMarginSummary {
public:
    explicit GetMarginSummary(TradeWalletRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<MarginSummary>> operator()() const;

private:
    TradeWalletRepository& m_repository;
};

} // namespace brakenvale
