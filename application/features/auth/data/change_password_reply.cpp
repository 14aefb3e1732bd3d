// The reader of the password change's reply, apart from its request: it needs no request layer,
// so it builds alone (the fuzz targets link it without it).
#include "features/auth/data/change_password_remote_data_source.h"

#include "core/errors/app_exception.h"
#include "core/utils/api_json_helpers.h"

#include <QJsonObject>

namespace brakenvale {

QString ChangePasswordRemoteDataSourceImpl::readConfirmation(int status, const QJsonValue& body) {
    const QJsonObject map = ApiJsonHelpers::asMap(body);
    const QJsonValue success = map.value(QLatin1String("success"));
    const bool ok = status >= 200 && status <= 299 && !(success.isBool() && !success.toBool());
    const std::optional<QString> message = ApiJsonHelpers::apiMessage(map);
    if (!ok) {
        throw ServerException(message.value_or(QStringLiteral("Failed to change password (") + QString::number(status) +
                                               QStringLiteral(").")));
    }
    return message.value_or(QStringLiteral("Password changed."));
}

} // namespace brakenvale
