// The readers of the sign-out and lock replies, apart from their requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).
#include "features/auth/data/auth_remote_data_source.h"

#include "core/utils/api_json_helpers.h"

#include <QJsonObject>

namespace brakenvale {

namespace {

QJsonObject objectOrEmpty(const QJsonValue& body) {
    return body.isObject() ? body.toObject() : QJsonObject{};
}

} // namespace

Result<Unit> AuthRemoteDataSourceImpl::readLogoutReply(int status, const QJsonValue& body) {
    if ((status >= 200 && status <= 299) || status == 401 || status == 403)
        return Unit{};
    const auto message = ApiJsonHelpers::apiMessage(objectOrEmpty(body));
    return ServerFailure(message.value_or(QStringLiteral("Logout failed (%1).").arg(status)));
}

Result<QString> AuthRemoteDataSourceImpl::readLockReply(int status, const QJsonValue& body) {
    const QJsonObject object = objectOrEmpty(body);
    const auto message = ApiJsonHelpers::apiMessage(object);
    if (status < 200 || status > 299)
        return ServerFailure(message.value_or(QStringLiteral("Failed to lock account (%1).").arg(status)));
    const QJsonValue success = object.value(QLatin1String("success"));
    if (object.contains(QLatin1String("success")) && !(success.isBool() && success.toBool()))
        return ServerFailure(message.value_or(QStringLiteral("Failed to lock account.")));
    return message.value_or(QStringLiteral("Account locked successfully."));
}

} // namespace brakenvale
