#include "features/trades/data/manual_trade_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/host_network.h"
#include "core/utils/api_json_helpers.h"
#include "features/trades/data/trades_endpoints.h"

#include <algorithm>

namespace brakenvale {
namespace {

// A typed value that may go out as a header: not blank, at most 128 characters, no control
// characters (a line break would start a header of its own).
bool manualTradeHeaderValueSafe(const QString& value) {
    if (value.isEmpty() || value.size() > 128)
        return false;
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

QCoro::Task<Result<QString>> ManualTradeRemoteDataSourceImpl::placeManualTrade(PlaceManualTradeParams params) {
    ApiHeaders headers;
    const QString deviceId = params.deviceId.trimmed(), deviceType = params.deviceType.trimmed(),
                  ip = params.ipAddress.trimmed();
    if (manualTradeHeaderValueSafe(deviceId))
        headers.set(QStringLiteral("X-Device-Id"), deviceId);
    if (manualTradeHeaderValueSafe(deviceType))
        headers.set(QStringLiteral("X-Device-Type"), deviceType);
    if (manualTradeHeaderValueSafe(ip) && readHostAddress(ip).valid)
        headers.set(QStringLiteral("X-Forwarded-For"), ip);
    auto request =
        m_api.postApi(TradesEndpoints(m_endpoints).adminManualTrades(), QJsonValue(params.toJson()), headers);
    const ApiResponse reply = co_await request;
    if (reply.status() >= 400)
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Request failed (%1).").arg(reply.status())));
    if (ApiJsonHelpers::succeeded(reply.data))
        co_return ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Manual trade placed successfully."));
    co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to place manual trade.")));
}

} // namespace brakenvale
