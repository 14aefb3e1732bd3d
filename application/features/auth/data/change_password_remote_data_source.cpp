#include "features/auth/data/change_password_remote_data_source.h"

#include "core/errors/exception_results.h"
#include "core/network/api_type.h"
#include "core/network/guarded_send.h"
#include "core/utils/api_isolate_parser.h"
#include "features/auth/data/auth_endpoints.h"
#include "features/auth/data/auth_request.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

constexpr QLatin1StringView kSendFailurePrefix{"Failed to change password: "};

} // namespace

ChangePasswordRemoteDataSourceImpl::ChangePasswordRemoteDataSourceImpl(ApiType& apiType, const Api& api)
    : m_apiType(apiType), m_api(api) {}

QCoro::Task<Result<QString>> ChangePasswordRemoteDataSourceImpl::post(QJsonValue body) {
    ApiType& apiType = m_apiType;
    const QString url = AuthEndpoints(m_api).changePassword();
    const ApiBody payload = body;
    const ApiCallFlags flags = keepSessionOnRefusal();
    auto send = [&apiType, url, payload, flags]() {
        return guardedSend(
            [&apiType, url, payload, flags]() { return apiType.postApi(url, payload, ApiHeaders(), flags); },
            kSendFailurePrefix);
    };
    const Result<ApiResponse> response = co_await resultOf<ApiResponse>(send);
    if (response.isFailure())
        co_return response.failure();
    const QJsonValue data = response.value().data;
    auto decode = [data]() { return ApiIsolateParser::parse(data, [](const QJsonValue& decoded) { return decoded; }); };
    const Result<QJsonValue> decoded = co_await resultOf<QJsonValue>(decode);
    if (decoded.isFailure())
        co_return decoded.failure();
    co_return readConfirmation(response.value().statusCode.value_or(0), decoded.value());
}

QCoro::Task<Result<QString>> ChangePasswordRemoteDataSourceImpl::changePassword(QString confirmPassword,
                                                                                QString newPassword,
                                                                                QString currentPassword,
                                                                                std::optional<QString> passwordType) {
    const QJsonValue body = AuthRequest::changePassword(confirmPassword, newPassword, currentPassword, passwordType);
    Result<QString> confirmation = co_await post(body);
    co_return confirmation;
}

QCoro::Task<Result<QString>> ChangePasswordRemoteDataSourceImpl::changePasswordForUser(
    QString confirmPassword, QString newPassword, std::optional<QString> passwordType, QString reason, QString authId) {
    const QJsonValue body =
        AuthRequest::changePasswordForUser(confirmPassword, newPassword, passwordType, reason, authId);
    Result<QString> confirmation = co_await post(body);
    co_return confirmation;
}

} // namespace brakenvale
