// The readers of MfaTotpRemoteDataSourceImpl's replies, apart from its requests: they need no
// request layer, so they build alone (the fuzz targets link them without it).
#include "features/auth/data/mfa_totp_remote_data_source.h"

#include "core/network/api_response.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

// A missing status counts as 0, which lies outside 200 to 299, so successfulEnvelope() refuses
// such a reply and its fallback text ends in "(0).".
int statusOf(const ApiResponse& response) {
    return response.statusCode.value_or(0);
}

// The envelope of a successful reply; a ServerFailure with the reply's message, else
// `fixedText` + " (" + status + ").", when the reply is not one; an UnknownFailure when the body
// is no object.
Result<QJsonObject> successfulEnvelope(const ApiResponse& response, const QString& fixedText) {
    // The body's type is checked before the status, so a 500 with a plain text body ends as an
    // UnknownFailure and its status is not reported.
    if (!response.data.isObject())
        return UnknownFailure(ApiJsonHelpers::notAnObjectText(response.data));
    const QJsonObject map = response.data.toObject();
    const int status = statusOf(response);
    const QJsonValue success = map.value(QLatin1String("success"));
    // "success" counts against the reply only when it is the boolean false; when it is missing,
    // null or a string, the status alone decides. Thus 200 with success false is refused, 200
    // without the field passes, and 404 with success true is still refused.
    const bool ok = status >= 200 && status <= 299 && !(success.isBool() && !success.toBool());
    if (!ok) {
        // With status 503, no message in the body and the status request's fixed text, this gives
        // "Failed to load MFA status (503).".
        return ServerFailure(ApiJsonHelpers::apiMessage(map).value_or(fixedText + QStringLiteral(" (") +
                                                                      QString::number(status) + QStringLiteral(").")));
    }
    return map;
}

// Missing and null values become an empty string, and so does text of nothing but spaces, which
// lets readEnrollment() test for all of these with isEmpty().
QString trimmedText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    return stringIdFromJson(value).trimmed();
}

} // namespace

Result<bool> MfaTotpRemoteDataSourceImpl::readStatus(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to load MFA status"));
    if (map.isFailure())
        return map.failure();
    const QJsonValue data = map.value().value(QLatin1String("data"));
    // A successful reply without a "data" object reads as not enabled instead of failing.
    if (!data.isObject())
        return false;
    const QJsonValue enabled = data.toObject().value(QLatin1String("enabled"));
    // Only the boolean true counts as enabled; a number 1 or the text "true" reads as false.
    return enabled.isBool() && enabled.toBool();
}

Result<MfaTotpEnrollment> MfaTotpRemoteDataSourceImpl::readEnrollment(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to start MFA enrollment"));
    if (map.isFailure())
        return map.failure();
    const QJsonValue data = map.value().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Invalid MFA enroll response."));
    const QJsonObject object = data.toObject();
    MfaTotpEnrollment enrollment;
    enrollment.otpauthUrl = trimmedText(object.value(QLatin1String("otpauth_url")));
    enrollment.qrCode = trimmedText(object.value(QLatin1String("qr_code")));
    enrollment.secret = trimmedText(object.value(QLatin1String("secret")));
    // The three values are needed together, so one missing or blank field fails the whole
    // enrolment and no partly filled record is returned.
    if (enrollment.otpauthUrl.isEmpty() || enrollment.qrCode.isEmpty() || enrollment.secret.isEmpty())
        return ServerFailure(QStringLiteral("Incomplete MFA enroll response."));
    return enrollment;
}

Result<QString> MfaTotpRemoteDataSourceImpl::readConfirmation(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to confirm authenticator"));
    if (map.isFailure())
        return map.failure();
    // The envelope has already been accepted here, so the text is the reply's own success message,
    // with a fixed sentence when it has none.
    return ApiJsonHelpers::apiMessage(map.value()).value_or(QStringLiteral("Authenticator enabled successfully."));
}

Result<QString> MfaTotpRemoteDataSourceImpl::readDisabling(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to disable authenticator"));
    if (map.isFailure())
        return map.failure();
    // Works as in readConfirmation(): a reply without a message still yields a text to show, so a
    // success is never without words unless the reply's own message is empty.
    return ApiJsonHelpers::apiMessage(map.value()).value_or(QStringLiteral("Authenticator disabled successfully."));
}

} // namespace brakenvale
