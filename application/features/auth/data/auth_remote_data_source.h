#pragma once

#include "core/errors/api_parser.h"
#include "features/auth/domain/auth_repository.h"

#include <QJsonValue>

namespace brakenvale {

class Api;
class ApiType;
class DeviceIdentity;

// The authentication calls over the request layer, the data source that is the repository:
// each reply is read by the readers of LoginReply and this file's own, and every outcome comes
// back as a value. Sign-in family calls go without the bearer token and without refresh, and a
// refused sign-in never ends the current session (an account switch signs in while one is
// active). Passwords, codes and tokens are never logged.
class AuthRemoteDataSourceImpl final : public AuthRepository {
public:
    AuthRemoteDataSourceImpl(ApiType& apiType, const Api& api, DeviceIdentity& deviceIdentity);

    QCoro::Task<Result<SignInReply>> login(QString password, qint64 serverId, QString userName) override;
    QCoro::Task<Result<LoginData>> signInDirectly(QString password, qint64 serverId, QString userName) override;
    QCoro::Task<Result<LoginData>> loginMfa(QString code, QString challengeToken) override;
    QCoro::Task<Result<LoginData>> demoLogin() override;
    QCoro::Task<Result<Unit>> logout() override;
    QCoro::Task<Result<Unit>> logoutWithAccessToken(QString accessToken) override;
    QCoro::Task<Result<QString>> lockMe() override;
    QCoro::Task<Result<QList<ServerData>>> searchServers(bool withAuthToken, QString query) override;

    // Statuses 200..299, 401 and 403 count as signed out.
    static Result<Unit> readLogoutReply(int status, const QJsonValue& body);
    static Result<QString> readLockReply(int status, const QJsonValue& body);

private:
    // The sign-in's reply, classified (no answer as noInternet, keeping the transport's body).
    QCoro::Task<ApiParser<QJsonValue>> sendSignIn(QString password, qint64 serverId, QString userName);

    ApiType& m_apiType;
    const Api& m_api;
    DeviceIdentity& m_deviceIdentity;
};

} // namespace brakenvale
