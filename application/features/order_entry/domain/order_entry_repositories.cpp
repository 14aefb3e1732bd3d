/*
 * Each use case passes its call to the repository, awaits the task and returns the result
 * unchanged; the repository is held by reference and must outlive the call.
 */
#include "features/order_entry/domain/order_entry_repositories.h"

namespace brakenvale {

QCoro::Task<Result<PlacedOrder>> PlaceOrder::operator()(PlaceOrderParams params) const {
    auto placing = m_repository.placeOrder(std::move(params));
    Result<PlacedOrder> result = co_await placing;
    co_return result;
}

QCoro::Task<Result<SymbolTradeContext>> GetSymbolTradeContext::operator()(qint64 symbolId) const {
    // No profile id is passed, so the figures are the caller's own.
    auto loading = m_repository.getSymbolTradeContext(symbolId);
    Result<SymbolTradeContext> result = co_await loading;
    co_return result;
}

QCoro::Task<Result<MarginSummary>> GetMarginSummary::operator()() const {
    auto loading = m_repository.getMarginSummary();
    Result<MarginSummary> result = co_await loading;
    co_return result;
}

} // namespace brakenvale
