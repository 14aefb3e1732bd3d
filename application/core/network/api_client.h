#pragma once

#include "core/network/api_response.h"
#include "core/network/api_transport.h"

#include <QCoroTask>
#include <QObject>

namespace brakenvale {

class ApiType;

// The second configured client that the deals and user-list data sources use: a base URL (the
// REST base of the environment selected when it was made), 30 s connect and receive time-out,
// JSON content type and accept headers, every status an answer, and one response hook that
// lets a 410 end the session. Like the request layer it never throws. One per engine.
class ApiClient : public QObject {
    Q_OBJECT
public:
    ApiClient(ApiTransport transport, ApiType& apiType, QString baseUrl, QObject* parent = nullptr);

    const QString& baseUrl() const { return m_baseUrl; }
    static ApiHeaders defaultHeaders();

    // `path` is appended to the base URL unless it is already absolute. `headers` go over the
    // defaults.
    QCoro::Task<ApiResponse> request(QString method, QString path, ApiBody body = {}, ApiHeaders headers = {});
    QCoro::Task<ApiResponse> get(QString path, ApiHeaders headers = {});
    QCoro::Task<ApiResponse> post(QString path, ApiBody body = {}, ApiHeaders headers = {});

private:
    ApiTransport m_transport;
    ApiType& m_apiType;
    QString m_baseUrl;
};

} // namespace brakenvale
