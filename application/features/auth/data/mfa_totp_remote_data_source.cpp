#include "features/auth/data/mfa_totp_remote_data_source.h"

#include "core/errors/app_exception.h"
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

// The envelope of a successful reply; raises with the reply's message, else
// `fixedText` + " (" + status + ").", when the reply is not one.
QJsonObject successfulEnvelope(const ApiResponse& response, const QString& fixedText) {
    const QJsonObject map = ApiJsonHelpers::asMap(response.data);
    const int status = statusOf(response);
    const QJsonValue success = map.value(QLatin1String("success"));
    const bool ok = status >= 200 && status <= 299 && !(success.isBool() && !success.toBool());
    if (!ok) {
        throw ServerException(ApiJsonHelpers::apiMessage(map).value_or(fixedText + QStringLiteral(" (") +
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

bool MfaTotpRemoteDataSourceImpl::readStatus(const ApiResponse& response) {
    const QJsonObject map = successfulEnvelope(response, QStringLiteral("Failed to load MFA status"));
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        return false;
    const QJsonValue enabled = data.toObject().value(QLatin1String("enabled"));
    return enabled.isBool() && enabled.toBool();
}

MfaTotpEnrollment MfaTotpRemoteDataSourceImpl::readEnrollment(const ApiResponse& response) {
    const QJsonObject map = successfulEnvelope(response, QStringLiteral("Failed to start MFA enrollment"));
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        throw ServerException(QStringLiteral("Invalid MFA enroll response."));
    const QJsonObject object = data.toObject();
    MfaTotpEnrollment enrollment;
    enrollment.otpauthUrl = trimmedText(object.value(QLatin1String("otpauth_url")));
    enrollment.qrCode = trimmedText(object.value(QLatin1String("qr_code")));
    enrollment.secret = trimmedText(object.value(QLatin1String("secret")));
    if (enrollment.otpauthUrl.isEmpty() || enrollment.qrCode.isEmpty() || enrollment.secret.isEmpty())
        throw ServerException(QStringLiteral("Incomplete MFA enroll response."));
    return enrollment;
}

QString MfaTotpRemoteDataSourceImpl::readConfirmation(const ApiResponse& response) {
    const QJsonObject map = successfulEnvelope(response, QStringLiteral("Failed to confirm authenticator"));
    return ApiJsonHelpers::apiMessage(map).value_or(QStringLiteral("Authenticator enabled successfully."));
}

QString MfaTotpRemoteDataSourceImpl::readDisabling(const ApiResponse& response) {
    const QJsonObject map = successfulEnvelope(response, QStringLiteral("Failed to disable authenticator"));
    return ApiJsonHelpers::apiMessage(map).value_or(QStringLiteral("Authenticator disabled successfully."));
}

QCoro::Task<ApiResponse> MfaTotpRemoteDataSourceImpl::post(QString url, QString code, bool withCode,
                                                           QString failurePrefix) {
    ApiBody body;
    if (withCode)
        body = QJsonValue(QJsonObject{{QStringLiteral("code"), code.trimmed()}});
    ApiType& apiType = m_apiType;
    const ApiCallFlags flags = keepSessionOnRefusal();
    auto send = [&apiType, url, body, flags]() { return apiType.postApi(url, body, ApiHeaders(), flags); };
    ApiResponse response = co_await guardedSend(send, failurePrefix);
    co_return response;
}

QCoro::Task<bool> MfaTotpRemoteDataSourceImpl::getStatus() {
    ApiType& apiType = m_apiType;
    const QString url = AuthEndpoints(m_api).mfaTotpStatus();
    auto send = [&apiType, url]() { return apiType.getApi(url); };
    const QString prefix = kStatusPrefix;
    const ApiResponse response = co_await guardedSend(send, prefix);
    const bool enabled = readStatus(response);
    co_return enabled;
}

QCoro::Task<MfaTotpEnrollment> MfaTotpRemoteDataSourceImpl::enroll() {
    const QString url = AuthEndpoints(m_api).mfaTotpEnroll();
    const QString none;
    const QString prefix = kEnrollPrefix;
    const ApiResponse response = co_await post(url, none, false, prefix);
    MfaTotpEnrollment result = readEnrollment(response);
    co_return result;
}

QCoro::Task<QString> MfaTotpRemoteDataSourceImpl::confirm(QString code) {
    const QString url = AuthEndpoints(m_api).mfaTotpConfirm();
    const QString prefix = kConfirmPrefix;
    const ApiResponse response = co_await post(url, code, true, prefix);
    QString result = readConfirmation(response);
    co_return result;
}

QCoro::Task<QString> MfaTotpRemoteDataSourceImpl::disable(QString code) {
    const QString url = AuthEndpoints(m_api).mfaTotpDisable();
    const QString prefix = kDisablePrefix;
    const ApiResponse response = co_await post(url, code, true, prefix);
    QString result = readDisabling(response);
    co_return result;
}

} // namespace brakenvale
