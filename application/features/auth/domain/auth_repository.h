#pragma once

#include "core/errors/result.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/domain/server_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {

// The authentication calls. None of them raises: each answers its record or a failure in the
// words its screen shows (a refusal or no answer a ServerFailure, a reply that cannot be read an
// UnknownFailure).
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // The sign-in page's sign-in: the session, or the server's request for a one-time code.
    virtual QCoro::Task<Result<SignInReply>> login(QString password, qint64 serverId, QString userName) = 0;
    // A sign-in that must open a session at once (an account switch, a sign-in only for its
    // token): a request for a one-time code is a failure.
    virtual QCoro::Task<Result<LoginData>> signInDirectly(QString password, qint64 serverId, QString userName) = 0;
    virtual QCoro::Task<Result<LoginData>> loginMfa(QString code, QString challengeToken) = 0;
    virtual QCoro::Task<Result<LoginData>> demoLogin() = 0;
    // Signs the session out with its own headers.
    virtual QCoro::Task<Result<Unit>> logout() = 0;
    // Signs out whoever owns `accessToken`, leaving the session's tokens alone.
    virtual QCoro::Task<Result<Unit>> logoutWithAccessToken(QString accessToken) = 0;
    // The text to show after locking the signed-in account.
    virtual QCoro::Task<Result<QString>> lockMe() = 0;
    // The trading servers whose names match `query`, first page.
    virtual QCoro::Task<Result<QList<ServerData>>> searchServers(bool withAuthToken, QString query) = 0;
};

} // namespace brakenvale
