// The readers of MfaTotpRemoteDataSourceImpl's replies, apart from its requests: they need no
// request layer, so they build alone (the fuzz targets link them without it).
#include "features/auth/data/mfa_totp_remote_data_source.h"

#include "core/errors/app_exception.h"
#include "core/network/api_response.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

int mfaStatusOf(const ApiResponse& response) {
    return response.statusCode.value_or(0);
}

// The envelope of a successful reply; raises with the reply's message, else
// `fixedText` + " (" + status + ").", when the reply is not one.
QJsonObject mfaSuccessfulEnvelope(const ApiResponse& response, const QString& fixedText) {
    const QJsonObject map = ApiJsonHelpers::asMap(response.data);
    const int status = mfaStatusOf(response);
    const QJsonValue success = map.value(QLatin1String("success"));
    const bool ok = status >= 200 && status <= 299 && !(success.isBool() && !success.toBool());
    if (!ok) {
        throw ServerException(ApiJsonHelpers::apiMessage(map).value_or(fixedText + QStringLiteral(" (") +
                                                                       QString::number(status) + QStringLiteral(").")));
    }
    return map;
}

QString mfaTrimmedText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    return stringIdFromJson(value).trimmed();
}

} // namespace

bool MfaTotpRemoteDataSourceImpl::readStatus(const ApiResponse& response) {
    const QJsonObject map = mfaSuccessfulEnvelope(response, QStringLiteral("Failed to load MFA status"));
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        return false;
    const QJsonValue enabled = data.toObject().value(QLatin1String("enabled"));
    return enabled.isBool() && enabled.toBool();
}

MfaTotpEnrollment MfaTotpRemoteDataSourceImpl::readEnrollment(const ApiResponse& response) {
    const QJsonObject map = mfaSuccessfulEnvelope(response, QStringLiteral("Failed to start MFA enrollment"));
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        throw ServerException(QStringLiteral("Invalid MFA enroll response."));
    const QJsonObject object = data.toObject();
    MfaTotpEnrollment enrollment;
    enrollment.otpauthUrl = mfaTrimmedText(object.value(QLatin1String("otpauth_url")));
    enrollment.qrCode = mfaTrimmedText(object.value(QLatin1String("qr_code")));
    enrollment.secret = mfaTrimmedText(object.value(QLatin1String("secret")));
    if (enrollment.otpauthUrl.isEmpty() || enrollment.qrCode.isEmpty() || enrollment.secret.isEmpty())
        throw ServerException(QStringLiteral("Incomplete MFA enroll response."));
    return enrollment;
}

QString MfaTotpRemoteDataSourceImpl::readConfirmation(const ApiResponse& response) {
    const QJsonObject map = mfaSuccessfulEnvelope(response, QStringLiteral("Failed to confirm authenticator"));
    return ApiJsonHelpers::apiMessage(map).value_or(QStringLiteral("Authenticator enabled successfully."));
}

QString MfaTotpRemoteDataSourceImpl::readDisabling(const ApiResponse& response) {
    const QJsonObject map = mfaSuccessfulEnvelope(response, QStringLiteral("Failed to disable authenticator"));
    return ApiJsonHelpers::apiMessage(map).value_or(QStringLiteral("Authenticator disabled successfully."));
}

} // namespace brakenvale
