/*
 * Sends a request through the transport and lets the session handler see the status of an answer
 * before the caller gets the response. The get and post calls only fix the method and pass on to
 * the shared request.
 */
#include "core/network/api_client.h"

#include "core/network/api_type.h"

#include <QPointer>
#include <QUrl>

namespace brakenvale {

ApiClient::ApiClient(ApiTransport transport, ApiType& apiType, BaseUrl baseUrl, QObject* parent)
    : QObject(parent), m_transport(std::move(transport)), m_apiType(apiType), m_baseUrl(std::move(baseUrl)) {}

ApiHeaders ApiClient::defaultHeaders() {
    return ApiHeaders{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                      {QStringLiteral("Accept"), QStringLiteral("application/json")}};
}

QCoro::Task<ApiResponse> ApiClient::request(QString method, QString path, ApiBody body, ApiHeaders headers) {
    // The client may be destroyed during the wait; this tells whether its members can still be
    // reached.
    QPointer<ApiClient> self(this);
    ApiTransport::Attempt attempt;
    attempt.method = std::move(method);
    // The two strings are joined as they are, with no slash added between them.
    attempt.url = QUrl(path).isRelative() ? baseUrl() + path : path;
    attempt.headers = defaultHeaders();
    // Laid over the defaults second, so the caller's values win.
    attempt.headers.overlay(headers);
    attempt.body = std::move(body);
    attempt.transferTimeout = m_transport.config().apiClientTimeout;
    const TransportOutcome outcome = co_await m_transport.send(std::move(attempt));
    // An outcome without an answer has no status to act on; the response is returned either way.
    if (self && outcome.answered())
        co_await m_apiType.handleApiResponseStatusCode(outcome.response.status(), false);
    co_return outcome.response;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, ApiHeaders headers) {
    return request(QStringLiteral("GET"), std::move(path), {}, std::move(headers));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, ApiBody body, ApiHeaders headers) {
    return request(QStringLiteral("POST"), std::move(path), std::move(body), std::move(headers));
}

} // namespace brakenvale
