#pragma once

#include "features/auth/domain/auth_repository.h"

namespace brakenvale {

// What the sign-in controller and the top bar call: each call forwards to the repository and
// returns its result unchanged.
class AuthService {
public:
    explicit AuthService(AuthRepository& repository) : m_repository(repository) {}

    QCoro::Task<Result<SignInReply>> login(QString password, qint64 serverId, QString userName) {
        return m_repository.login(std::move(password), serverId, std::move(userName));
    }
    QCoro::Task<Result<LoginData>> signInDirectly(QString password, qint64 serverId, QString userName) {
        return m_repository.signInDirectly(std::move(password), serverId, std::move(userName));
    }
    QCoro::Task<Result<LoginData>> loginMfa(QString code, QString challengeToken) {
        return m_repository.loginMfa(std::move(code), std::move(challengeToken));
    }
    QCoro::Task<Result<LoginData>> demoLogin() { return m_repository.demoLogin(); }
    QCoro::Task<Result<Unit>> logout() { return m_repository.logout(); }
    QCoro::Task<Result<Unit>> logoutWithAccessToken(QString accessToken) {
        return m_repository.logoutWithAccessToken(std::move(accessToken));
    }
    QCoro::Task<Result<QString>> lockMe() { return m_repository.lockMe(); }
    QCoro::Task<Result<QList<ServerData>>> searchServers(bool withAuthToken, QString query) {
        return m_repository.searchServers(withAuthToken, std::move(query));
    }

private:
    AuthRepository& m_repository;
};

} // namespace brakenvale
