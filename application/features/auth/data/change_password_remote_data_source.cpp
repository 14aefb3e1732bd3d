#include "features/auth/data/change_password_remote_data_source.h"

#include "core/errors/app_exception.h"
#include "core/network/api.h"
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

QCoro::Task<QString> ChangePasswordRemoteDataSourceImpl::post(QJsonValue body) {
    ApiType& apiType = m_apiType;
    const QString url = AuthEndpoints(m_api).changePassword();
    const ApiBody payload = body;
    const ApiCallFlags flags = keepSessionOnRefusal();
    auto send = [&apiType, url, payload, flags]() { return apiType.postApi(url, payload, ApiHeaders(), flags); };
    const ApiResponse response = co_await guardedSend(send, kSendFailurePrefix);
    const int status = response.statusCode.value_or(0);
    auto reader = [status](const QJsonValue& decoded) { return readConfirmation(status, decoded); };
    QString confirmation = co_await ApiIsolateParser::parse(response.data, reader);
    co_return confirmation;
}

QCoro::Task<QString> ChangePasswordRemoteDataSourceImpl::changePassword(QString confirmPassword, QString newPassword,
                                                                        QString currentPassword,
                                                                        std::optional<QString> passwordType) {
    const QJsonValue body = AuthRequest::changePassword(confirmPassword, newPassword, currentPassword, passwordType);
    QString confirmation = co_await post(body);
    co_return confirmation;
}

QCoro::Task<QString> ChangePasswordRemoteDataSourceImpl::changePasswordForUser(QString confirmPassword,
                                                                               QString newPassword,
                                                                               std::optional<QString> passwordType,
                                                                               QString reason, QString authId) {
    const QJsonValue body =
        AuthRequest::changePasswordForUser(confirmPassword, newPassword, passwordType, reason, authId);
    QString confirmation = co_await post(body);
    co_return confirmation;
}

} // namespace brakenvale
