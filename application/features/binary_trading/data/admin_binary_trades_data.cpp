/*
 * Turns a date range and page number into one GET and leaves the verdict to adminTradesPage, which
 * gets only the reply's body, so the HTTP status plays no part in the result.
 */
#include "features/binary_trading/data/admin_binary_trades_data.h"
#include "features/binary_trading/data/binary_replies.h"

#include "core/network/api_type.h"
#include "features/binary_trading/data/binary_trading_endpoints.h"

namespace brakenvale::binary {

QCoro::Task<Result<BinaryPage<AdminBinaryTrade>>>
AdminBinaryTradesRemoteDataSourceImpl::getTrades(GetAdminBinaryTradesParams params) {
    const QString url = BinaryTradingEndpoints(m_endpoints).adminBinaryTrades(params.from, params.page, params.to);
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    co_return binary_readers::adminTradesPage(reply.data);
}

} // namespace brakenvale::binary
