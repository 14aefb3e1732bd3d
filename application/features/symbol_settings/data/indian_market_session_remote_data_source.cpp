/*
 * Fetches the Indian market session's status and posts a new request token for it; each call sends
 * one request and lets a reader judge the reply from its body and status together.
 */
#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/symbol_settings/data/symbol_settings_endpoints.h"
#include "features/symbol_settings/data/symbol_settings_replies.h"

namespace brakenvale::symbol_settings {

QCoro::Task<Result<IndianMarketSessionStatus>> IndianMarketSessionRemoteDataSourceImpl::fetchStatus() {
    auto request = m_api.getApi(SymbolSettingsEndpoints(m_endpoints).adminIndianMarketSessionStatus());
    const ApiResponse reply = co_await request;
    co_return readSessionStatusReply(reply.data, reply.status());
}

// The token is taken by value, so the coroutine has its own copy when it builds the body.
QCoro::Task<Result<QString>> IndianMarketSessionRemoteDataSourceImpl::updateSession(QString requestToken) {
    auto request = m_api.postApi(SymbolSettingsEndpoints(m_endpoints).adminIndianMarketSession(),
                                 QJsonValue(QJsonObject{{QStringLiteral("request_token"), requestToken}}));
    const ApiResponse reply = co_await request;
    co_return readSessionUpdateReply(reply.data, reply.status());
}

} // namespace brakenvale::symbol_settings
