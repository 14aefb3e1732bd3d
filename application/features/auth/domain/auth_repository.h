#pragma once

#include "core/errors/api_parser.h"
#include "core/errors/result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

namespace brakenvale {

// The authentication calls. Sign-in calls never raise: every outcome is a classified raw
// result. Sign-out and self-lock fail with a message ready to log or show.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<ApiParser<QJsonValue>> login(QString password, qint64 serverId, QString userName) = 0;
    virtual QCoro::Task<ApiParser<QJsonValue>> loginMfa(QString code, QString challengeToken) = 0;
    virtual QCoro::Task<ApiParser<QJsonValue>> demoLogin() = 0;
    // Signs the session out with its own headers.
    virtual QCoro::Task<Result<Unit>> logout() = 0;
    // Signs out whoever owns `accessToken`, leaving the session's tokens alone.
    virtual QCoro::Task<Result<Unit>> logoutWithAccessToken(QString accessToken) = 0;
    // The text to show after locking the signed-in account.
    virtual QCoro::Task<Result<QString>> lockMe() = 0;
    virtual QCoro::Task<ApiParser<QJsonValue>> getServerList(bool withAuthToken, QString query) = 0;
};

} // namespace brakenvale
