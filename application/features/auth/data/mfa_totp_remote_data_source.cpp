/*
 * Sends the four authenticator requests and passes each reply to its static reader. A call takes
 * its URL from AuthEndpoints, sends through sent(), and returns a sending failure before any
 * reader sees it. Enrolment, confirmation and disabling share post(), which adds the body and the
 * session flags, while the status request goes to sent() directly.
 */
#include "features/auth/data/mfa_totp_remote_data_source.h"

#include "core/errors/exception_results.h"
#include "core/network/api_type.h"
#include "core/network/guarded_send.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/auth/data/auth_endpoints.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

// Each prefix ends in a colon and a space because the text of what sending raised follows it. A
// reply that did arrive gets its failure text from the readers instead.
constexpr QLatin1StringView kStatusPrefix{"Failed to load MFA status: "};
constexpr QLatin1StringView kEnrollPrefix{"Failed to start MFA enrollment: "};
constexpr QLatin1StringView kConfirmPrefix{"Failed to confirm authenticator: "};
constexpr QLatin1StringView kDisablePrefix{"Failed to disable authenticator: "};

} // namespace

MfaTotpRemoteDataSourceImpl::MfaTotpRemoteDataSourceImpl(ApiType& apiType, const Api& api)
    : m_apiType(apiType), m_api(api) {}

// Both parameters come by value, so the coroutine frame owns them while the request is pending.
// Being a template defined in this source file, it can only be used from here.
template <class Send>
QCoro::Task<Result<ApiResponse>> MfaTotpRemoteDataSourceImpl::sent(Send send, QString prefix) {
    auto guarded = [send, prefix]() { return guardedSend(send, prefix); };
    Result<ApiResponse> response = co_await resultOf<ApiResponse>(guarded);
    co_return response;
}

QCoro::Task<Result<ApiResponse>> MfaTotpRemoteDataSourceImpl::post(QString url, QString code, bool withCode,
                                                                   QString failurePrefix) {
    // Without a code the body stays default-constructed, which is why enroll() can pass an empty
    // QString that is never read.
    ApiBody body;
    if (withCode)
        body = QJsonValue(QJsonObject{{QStringLiteral("code"), code.trimmed()}});
    // The lambda captures the request layer itself rather than this, so the ApiType must outlive
    // the request.
    ApiType& apiType = m_apiType;
    const ApiCallFlags flags = keepSessionOnRefusal();
    auto send = [&apiType, url, body, flags]() { return apiType.postApi(url, body, ApiHeaders(), flags); };
    Result<ApiResponse> response = co_await sent(send, failurePrefix);
    co_return response;
}

QCoro::Task<Result<bool>> MfaTotpRemoteDataSourceImpl::getStatus() {
    ApiType& apiType = m_apiType;
    const QString url = AuthEndpoints(m_api).mfaTotpStatus();
    // No flags are passed here, unlike in post(), so a refusal is handled as for an ordinary
    // request.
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
