#include "features/auth/data/mfa_totp_remote_data_source.h"

#include "core/errors/exception_results.h"
#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/network/guarded_send.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/auth/data/auth_endpoints.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

constexpr QLatin1StringView kStatusPrefix{"Failed to load MFA status: "};
constexpr QLatin1StringView kEnrollPrefix{"Failed to start MFA enrollment: "};
constexpr QLatin1StringView kConfirmPrefix{"Failed to confirm authenticator: "};
constexpr QLatin1StringView kDisablePrefix{"Failed to disable authenticator: "};

int statusOf(const ApiResponse& response) {
    return response.statusCode.value_or(0);
}

// The envelope of a successful reply; a ServerFailure with the reply's message, else
// `fixedText` + " (" + status + ").", when the reply is not one; an UnknownFailure when the body
// is no object.
Result<QJsonObject> successfulEnvelope(const ApiResponse& response, const QString& fixedText) {
    if (!response.data.isObject())
        return UnknownFailure(QStringLiteral("API must return a JSON object (got ") +
                              ApiJsonHelpers::typeName(response.data) + QStringLiteral(")."));
    const QJsonObject map = response.data.toObject();
    const int status = statusOf(response);
    const QJsonValue success = map.value(QLatin1String("success"));
    const bool ok = status >= 200 && status <= 299 && !(success.isBool() && !success.toBool());
    if (!ok) {
        return ServerFailure(ApiJsonHelpers::apiMessage(map).value_or(fixedText + QStringLiteral(" (") +
                                                                      QString::number(status) + QStringLiteral(").")));
    }
    return map;
}

QString trimmedText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    return stringIdFromJson(value).trimmed();
}

} // namespace

MfaTotpRemoteDataSourceImpl::MfaTotpRemoteDataSourceImpl(ApiType& apiType, const Api& api)
    : m_apiType(apiType), m_api(api) {}

Result<bool> MfaTotpRemoteDataSourceImpl::readStatus(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to load MFA status"));
    if (map.isFailure())
        return map.failure();
    const QJsonValue data = map.value().value(QLatin1String("data"));
    if (!data.isObject())
        return false;
    const QJsonValue enabled = data.toObject().value(QLatin1String("enabled"));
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
    if (enrollment.otpauthUrl.isEmpty() || enrollment.qrCode.isEmpty() || enrollment.secret.isEmpty())
        return ServerFailure(QStringLiteral("Incomplete MFA enroll response."));
    return enrollment;
}

Result<QString> MfaTotpRemoteDataSourceImpl::readConfirmation(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to confirm authenticator"));
    if (map.isFailure())
        return map.failure();
    return ApiJsonHelpers::apiMessage(map.value()).value_or(QStringLiteral("Authenticator enabled successfully."));
}

Result<QString> MfaTotpRemoteDataSourceImpl::readDisabling(const ApiResponse& response) {
    const Result<QJsonObject> map = successfulEnvelope(response, QStringLiteral("Failed to disable authenticator"));
    if (map.isFailure())
        return map.failure();
    return ApiJsonHelpers::apiMessage(map.value()).value_or(QStringLiteral("Authenticator disabled successfully."));
}

template <class Send>
QCoro::Task<Result<ApiResponse>> MfaTotpRemoteDataSourceImpl::sent(Send send, QString prefix) {
    auto guarded = [send, prefix]() { return guardedSend(send, prefix); };
    Result<ApiResponse> response = co_await resultOf<ApiResponse>(guarded);
    co_return response;
}

QCoro::Task<Result<ApiResponse>> MfaTotpRemoteDataSourceImpl::post(QString url, QString code, bool withCode,
                                                                   QString failurePrefix) {
    ApiBody body;
    if (withCode)
        body = QJsonValue(QJsonObject{{QStringLiteral("code"), code.trimmed()}});
    ApiType& apiType = m_apiType;
    const ApiCallFlags flags = keepSessionOnRefusal();
    auto send = [&apiType, url, body, flags]() { return apiType.postApi(url, body, ApiHeaders(), flags); };
    Result<ApiResponse> response = co_await sent(send, failurePrefix);
    co_return response;
}

QCoro::Task<Result<bool>> MfaTotpRemoteDataSourceImpl::getStatus() {
    ApiType& apiType = m_apiType;
    const QString url = AuthEndpoints(m_api).mfaTotpStatus();
    auto send = [&apiType, url]() { return apiType.getApi(url); };
    const Result<ApiResponse> response = co_await sent(send, kStatusPrefix);
    if (response.isFailure())
        co_return response.failure();
    co_return readStatus(response.value());
}

QCoro::Task<Result<MfaTotpEnrollment>> MfaTotpRemoteDataSourceImpl::enroll() {
    const QString url = AuthEndpoints(m_api).mfaTotpEnroll();
    const Result<ApiResponse> response = co_await post(url, QString(), false, kEnrollPrefix);
    if (response.isFailure())
        co_return response.failure();
    co_return readEnrollment(response.value());
}

QCoro::Task<Result<QString>> MfaTotpRemoteDataSourceImpl::confirm(QString code) {
    const QString url = AuthEndpoints(m_api).mfaTotpConfirm();
    const Result<ApiResponse> response = co_await post(url, code, true, kConfirmPrefix);
    if (response.isFailure())
        co_return response.failure();
    co_return readConfirmation(response.value());
}

QCoro::Task<Result<QString>> MfaTotpRemoteDataSourceImpl::disable(QString code) {
    const QString url = AuthEndpoints(m_api).mfaTotpDisable();
    const Result<ApiResponse> response = co_await post(url, code, true, kDisablePrefix);
    if (response.isFailure())
        co_return response.failure();
    co_return readDisabling(response.value());
}

} // namespace brakenvale
