#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/json_readers.h"
#include "features/symbol_settings/data/symbol_settings_endpoints.h"

namespace brakenvale::symbol_settings {

QCoro::Task<Result<IndianMarketSessionStatus>> IndianMarketSessionRemoteDataSourceImpl::fetchStatus() {
    auto request = m_api.getApi(SymbolSettingsEndpoints(m_endpoints).adminIndianMarketSessionStatus());
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return ServerFailure(QStringLiteral("Failed to load session status (%1).").arg(reply.status()));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("Unexpected response format."));
    const QJsonObject body = reply.data.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    if (!(success.isBool() && success.toBool())) {
        const QJsonValue message = body.value(QLatin1String("message"));
        co_return ServerFailure(message.isUndefined() || message.isNull()
                                    ? QStringLiteral("Failed to load session status.")
                                    : jsonScalarText(message));
    }
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        co_return ServerFailure(QStringLiteral("Session status response is missing data."));
    co_return IndianMarketSessionStatus::fromJson(data.toObject());
}

QCoro::Task<Result<QString>> IndianMarketSessionRemoteDataSourceImpl::updateSession(QString requestToken) {
    auto request = m_api.postApi(SymbolSettingsEndpoints(m_endpoints).adminIndianMarketSession(),
                                 QJsonValue(QJsonObject{{QStringLiteral("request_token"), requestToken}}));
    const ApiResponse reply = co_await request;
    if (reply.status() < 200 || reply.status() > 299)
        co_return ServerFailure(QStringLiteral("Failed to update session (%1).").arg(reply.status()));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("Unexpected response format."));
    const QJsonObject body = reply.data.toObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonObject inner = data.isObject() ? data.toObject() : QJsonObject();
    const QJsonValue ok = inner.value(QLatin1String("ok"));
    const QJsonValue innerMessage = inner.value(QLatin1String("message"));
    const QString message = !innerMessage.isUndefined() && !innerMessage.isNull()
                                ? jsonScalarText(innerMessage).trimmed()
                                : jsonScalarText(body.value(QLatin1String("message"))).trimmed();
    const QJsonValue success = body.value(QLatin1String("success"));
    if (!(success.isBool() && success.toBool()) || !(ok.isBool() && ok.toBool()))
        co_return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to update Indian market session.")
                                                  : message);
    co_return message.isEmpty() ? QStringLiteral("Session updated.") : message;
}

} // namespace brakenvale::symbol_settings
