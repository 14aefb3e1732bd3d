// The reader of the password change's reply, apart from its request: it needs no request layer,
// so it builds alone (the fuzz targets link it without it).
#include "features/auth/data/change_password_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"

#include <QJsonObject>

namespace brakenvale {

Result<QString> ChangePasswordRemoteDataSourceImpl::readConfirmation(int status, const QJsonValue& body) {
    if (!body.isObject())
        return UnknownFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject map = body.toObject();
    const QJsonValue success = map.value(QLatin1String("success"));
    const bool ok = status >= 200 && status <= 299 && !(success.isBool() && !success.toBool());
    std::optional<QString> message = ApiJsonHelpers::apiMessage(map);
    // Without an answer, the layer's words are told when they say what became of the change (not
    // known, or nothing done); any other failure to reach the server ends in "(0)", which the
    // form tells in plain words.
    if (status == 0 && !ApiType::isLostAnswerMessage(message.value_or(QString())))
        message.reset();
    if (!ok) {
        return ServerFailure(message.value_or(QStringLiteral("Failed to change password (") + QString::number(status) +
                                              QStringLiteral(").")));
    }
    return message.value_or(QStringLiteral("Password changed."));
}

} // namespace brakenvale
