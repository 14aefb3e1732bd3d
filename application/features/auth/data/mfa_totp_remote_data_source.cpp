#include "features/auth/data/mfa_totp_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/network/guarded_send.h"
#include "features/auth/data/auth_endpoints.h"

namespace brakenvale {
namespace {

constexpr QLatin1StringView kStatusPrefix{"Failed to load MFA status: "};
constexpr QLatin1StringView kEnrollPrefix{"Failed to start MFA enrollment: "};
constexpr QLatin1StringView kConfirmPrefix{"Failed to confirm authenticator: "};
constexpr QLatin1StringView kDisablePrefix{"Failed to disable authenticator: "};

} // namespace

MfaTotpRemoteDataSourceImpl::MfaTotpRemoteDataSourceImpl(ApiType& apiType, const Api& api)
    : m_apiType(apiType), m_api(api) {}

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
