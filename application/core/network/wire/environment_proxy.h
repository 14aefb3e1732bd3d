#pragma once

#include <QHash>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QString>
#include <QUrl>

namespace brakenvale {

// The proxy every client of the program takes, read from the process environment by the rule of
// Dart's HttpClient.findProxyFromEnvironment that the original client used: "http" and "ws" by
// "http_proxy" (else "HTTP_PROXY"), "https" and "wss" by "https_proxy" (else "HTTPS_PROXY"); a
// host that ends with an entry of "no_proxy" (else "NO_PROXY"; "[addr]" for IPv6, "*" for every
// host) goes direct; the proxy value may carry a scheme, credentials and a path, and its port
// defaults to 1080. Loopback hosts always go direct. NoProxy when none applies.
class EnvironmentProxy {
public:
    // A snapshot of the process environment's proxy variables.
    static EnvironmentProxy fromProcessEnvironment();
    explicit EnvironmentProxy(QHash<QString, QString> environment = {}) : m_environment(std::move(environment)) {}

    QNetworkProxy proxyFor(const QUrl& url) const;

private:
    QString variable(const char* lower, const char* upper) const;

    QHash<QString, QString> m_environment;
};

// An HTTP client's proxy by the rule above, answered at once from the snapshot. Qt's own system
// lookup runs the platform's proxy library on a thread of its own while the asking thread waits
// for it, for every request: the UI thread then waited on that thread (on a busy machine, for
// seconds) before each request went out.
class EnvironmentProxyFactory final : public QNetworkProxyFactory {
public:
    explicit EnvironmentProxyFactory(EnvironmentProxy proxy = EnvironmentProxy::fromProcessEnvironment())
        : m_proxy(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query = QNetworkProxyQuery()) override;

private:
    EnvironmentProxy m_proxy;
};

} // namespace brakenvale
