#include "features/auth/data/auth_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/device_identity.h"
#include "core/network/request_headers.h"
#include "core/network/server_endpoints.h"
#include "features/auth/data/auth_endpoints.h"
#include "features/auth/data/auth_request.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/auth_logging.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

ApiCallFlags signInFlags() {
    ApiCallFlags flags;
    flags.disableAuthToken = true;
    flags.skipTokenRefresh = true;
    flags.skipUnauthorizedLogout = true;
    return flags;
}

ApiCallFlags logoutFlags() {
    ApiCallFlags flags;
    flags.skipTokenRefresh = true;
    flags.skipUnauthorizedLogout = true;
    return flags;
}

ApiParser<QJsonValue> noInternet(const ApiResponse& response, bool keepData) {
    ApiParser<QJsonValue> out;
    out.statusType = ApiResponseType::noInternet;
    out.exception = ApiType::networkFailureMessageFromResponse(response);
    if (keepData)
        out.data = QJsonObject{{"_httpStatus", 0}, {"_body", response.data}};
    return out;
}

ApiHeaders bearer(const QString& token) {
    ApiHeaders headers = HeaderType::buildJsonApiHeadersWithoutAuth();
    headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    return headers;
}

} // namespace

AuthRemoteDataSourceImpl::AuthRemoteDataSourceImpl(ApiType& apiType, const Api& api, DeviceIdentity& deviceIdentity)
    : m_apiType(apiType), m_api(api), m_deviceIdentity(deviceIdentity) {}

QCoro::Task<ApiParser<QJsonValue>> AuthRemoteDataSourceImpl::sendSignIn(QString password, qint64 serverId,
                                                                        QString userName) {
    const LoginDeviceDetails device = co_await m_deviceIdentity.resolveLoginDeviceInfo();
    const QString url = AuthEndpoints(m_api).login();
    authLog(QStringLiteral("[LOGIN] POST ") + url + QStringLiteral(" user=") + userName + QStringLiteral(" serverId=") +
            QString::number(serverId) + QStringLiteral(" deviceType=") + device.deviceType +
            QStringLiteral(" deviceId=") + device.deviceId);
    const QJsonObject body = AuthRequest::login(device.deviceId, password, serverId, userName);
    const ApiResponse response = co_await m_apiType.postApi(url, QJsonValue(body), {}, signInFlags());
    authLog(QStringLiteral("[LOGIN] status=") + QString::number(response.status()));
    if (response.status() == 0) {
        ApiParser<QJsonValue> out = noInternet(response, true);
        co_return out;
    }
    ApiParser<QJsonValue> out = LoginReply::classify(LoginReply::Call::login, response.status(), response.data);
    co_return out;
}

QCoro::Task<Result<SignInReply>> AuthRemoteDataSourceImpl::login(QString password, qint64 serverId, QString userName) {
    auto sending = sendSignIn(std::move(password), serverId, std::move(userName));
    const ApiParser<QJsonValue> reply = co_await sending;
    Result<SignInReply> out = LoginReply::readSignIn(reply);
    co_return out;
}

QCoro::Task<Result<LoginData>> AuthRemoteDataSourceImpl::signInDirectly(QString password, qint64 serverId,
                                                                        QString userName) {
    auto sending = sendSignIn(std::move(password), serverId, std::move(userName));
    const ApiParser<QJsonValue> reply = co_await sending;
    Result<LoginData> out = LoginReply::readDirectSignIn(reply);
    co_return out;
}

QCoro::Task<Result<LoginData>> AuthRemoteDataSourceImpl::loginMfa(QString code, QString challengeToken) {
    const QJsonObject body = AuthRequest::loginMfa(code, challengeToken);
    const ApiResponse response =
        co_await m_apiType.postApi(AuthEndpoints(m_api).loginMfa(), QJsonValue(body), {}, signInFlags());
    const ApiParser<QJsonValue> reply =
        response.status() == 0 ? noInternet(response, false)
                               : LoginReply::classify(LoginReply::Call::mfaOrDemo, response.status(), response.data);
    Result<LoginData> out = LoginReply::readMfaSignIn(reply);
    co_return out;
}

QCoro::Task<Result<LoginData>> AuthRemoteDataSourceImpl::demoLogin() {
    const LoginDeviceDetails device = co_await m_deviceIdentity.resolveLoginDeviceInfo();
    const QString demoId = m_deviceIdentity.resolveDemoDeviceId(device);
    const QString location = DeviceIdentity::resolveLoginDeviceLocation();
    const QString url = AuthEndpoints(m_api).demo();
    authLog(QStringLiteral("[DEMO] POST ") + url + QStringLiteral(" deviceType=") + device.deviceType +
            QStringLiteral(" deviceId=") + demoId + QStringLiteral(" location=") + location);
    const QJsonObject body = AuthRequest::demo(demoId, location);
    const ApiResponse response = co_await m_apiType.postApi(url, QJsonValue(body), {}, signInFlags());
    authLog(QStringLiteral("[DEMO] status=") + QString::number(response.status()));
    const ApiParser<QJsonValue> reply =
        response.status() == 0 ? noInternet(response, false)
                               : LoginReply::classify(LoginReply::Call::mfaOrDemo, response.status(), response.data);
    Result<LoginData> out = LoginReply::readDemoSignIn(reply);
    co_return out;
}

QCoro::Task<Result<Unit>> AuthRemoteDataSourceImpl::logout() {
    const ApiResponse response =
        co_await m_apiType.postApi(AuthEndpoints(m_api).logout(), QJsonValue(QJsonObject{}), {}, logoutFlags());
    Result<Unit> out = readLogoutReply(response.status(), response.data);
    co_return out;
}

QCoro::Task<Result<Unit>> AuthRemoteDataSourceImpl::logoutWithAccessToken(QString accessToken) {
    const QString token = accessToken.trimmed();
    if (token.isEmpty()) {
        Result<Unit> missing = ServerFailure(QStringLiteral("Missing access token for logout."));
        co_return missing;
    }
    // Straight over the transport: the request layer would refresh and retry a 401 with the
    // session's own token, which would sign out the wrong user.
    ApiTransport::Attempt attempt;
    attempt.method = QStringLiteral("POST");
    attempt.url = AuthEndpoints(m_api).logout();
    attempt.headers = bearer(token);
    attempt.body = QJsonValue(QJsonObject{});
    const TransportOutcome outcome = co_await m_apiType.transport().send(attempt);
    Result<Unit> out = readLogoutReply(outcome.response.status(), outcome.response.data);
    co_return out;
}

QCoro::Task<Result<QString>> AuthRemoteDataSourceImpl::lockMe() {
    const ApiResponse response =
        co_await m_apiType.postApi(AuthEndpoints(m_api).usersMeLock(), QJsonValue(QJsonObject{}));
    Result<QString> out = readLockReply(response.status(), response.data);
    co_return out;
}

QCoro::Task<Result<QList<ServerData>>> AuthRemoteDataSourceImpl::searchServers(bool withAuthToken, QString query) {
    ServersListOptions options;
    options.pageSize = 20;
    options.search = query;
    const ApiParser<QJsonValue> reply =
        co_await m_apiType.runApi(ServerEndpoints(m_api).serversList(options), !withAuthToken);
    Result<QList<ServerData>> out = LoginReply::readServerList(reply);
    co_return out;
}

} // namespace brakenvale
