#include "features/trades/data/manual_trade_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"

namespace brakenvale {
namespace {

QString manualTradeMessage(const QJsonValue& body, const QString& fallback) {
    if (body.isObject()) {
        if (std::optional<QString> message = ApiJsonHelpers::apiMessage(body.toObject()))
            return *message;
    }
    return fallback;
}

} // namespace

QCoro::Task<Result<QString>> ManualTradeRemoteDataSourceImpl::placeManualTrade(PlaceManualTradeParams params) {
    ApiHeaders headers;
    const QString deviceId = params.deviceId.trimmed(), deviceType = params.deviceType.trimmed(),
                  ip = params.ipAddress.trimmed();
    if (!deviceId.isEmpty())
        headers.set(QStringLiteral("X-Device-Id"), deviceId);
    if (!deviceType.isEmpty())
        headers.set(QStringLiteral("X-Device-Type"), deviceType);
    if (!ip.isEmpty())
        headers.set(QStringLiteral("X-Forwarded-For"), ip);
    auto request = m_api.postApi(m_endpoints.adminManualTrades(), QJsonValue(params.toJson()), headers);
    const ApiResponse reply = co_await request;
    if (reply.status() >= 400)
        co_return ServerFailure(
            manualTradeMessage(reply.data, QStringLiteral("Request failed (%1).").arg(reply.status())));
    if (reply.data.isObject() && reply.data.toObject().value(QLatin1String("success")) == QJsonValue(true))
        co_return manualTradeMessage(reply.data, QStringLiteral("Manual trade placed successfully."));
    co_return ServerFailure(manualTradeMessage(reply.data, QStringLiteral("Failed to place manual trade.")));
}

} // namespace brakenvale
