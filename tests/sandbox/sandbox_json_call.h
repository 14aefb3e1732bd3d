#pragma once

// A JSON request to the sandbox as one of its accounts (none: no token), for the tests of its
// routes: the status and the body of the answer.
#include "sandbox/sandbox_accounts.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace brakenvale::test {

struct SandboxJsonAnswer {
    int status = 0;
    QJsonObject body;
    bool replayed = false; // the answer is an earlier request's given again ("Idempotent-Replayed: true")
    QJsonObject data() const { return body.value(QLatin1String("data")).toObject(); }
    QString message() const { return body.value(QLatin1String("message")).toString(); }
};

inline QCoro::Task<SandboxJsonAnswer> sandboxJsonSend(QNetworkAccessManager& nam, QString method, QUrl url,
                                                      QByteArray body, QString user = {}) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return SandboxJsonAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                QJsonDocument::fromJson(reply->readAll()).object(),
                                reply->rawHeader("Idempotent-Replayed") == "true"};
}

} // namespace brakenvale::test
