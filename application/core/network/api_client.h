#pragma once

#include "core/network/api_response.h"
#include "core/network/api_transport.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace brakenvale {

class ApiType;

// The second configured client that the deals and user-list data sources use: a base URL, 30 s
// connect and receive time-out, JSON content type and accept headers, every status an answer,
// and one response hook that lets a 410 end the session. Like the request layer it never
// throws. One per engine, made by the request layer on first use.
//
// The base URL is the REST base of the environment current when a request is made: the
// environment is chosen at sign-in, after the engine (and data sources holding this client)
// may already exist, and may change at a later sign-in.
class ApiClient : public QObject {
    Q_OBJECT
public:
    using BaseUrl = std::function<QString()>;

    ApiClient(ApiTransport transport, ApiType& apiType, BaseUrl baseUrl, QObject* parent = nullptr);

    QString baseUrl() const { return m_baseUrl ? m_baseUrl() : QString(); }
    static ApiHeaders defaultHeaders();

    // `path` is appended to the base URL unless it is already absolute. `headers` go over the
    // defaults.
    QCoro::Task<ApiResponse> request(QString method, QString path, ApiBody body = {}, ApiHeaders headers = {});
    QCoro::Task<ApiResponse> get(QString path, ApiHeaders headers = {});
    QCoro::Task<ApiResponse> post(QString path, ApiBody body = {}, ApiHeaders headers = {});

private:
    ApiTransport m_transport;
    ApiType& m_apiType;
    BaseUrl m_baseUrl;
};

} // namespace brakenvale
