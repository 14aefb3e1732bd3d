#pragma once

#include "core/network/wire/environment_proxy.h"

#include <QHash>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class QWebSocket;

namespace brakenvale {

// The network settings as a live stream installs them on its own socket (nothing process-wide
// is changed): the proxy chosen from the process environment, server certificates verified by
// the platform's standard verification. The 30 s limit on establishing the connection is the
// worker's (WsTimings::connection). The 60 s idle time-out of the HTTP clients has nothing to act
// on here: a stream makes no HTTP request besides the socket's opening handshake, and an open
// socket is never idle (protocol pings every 15 s).
class SocketNetworkSettings {
public:
    // A snapshot of the process environment as it is now.
    static SocketNetworkSettings fromProcessEnvironment();
    explicit SocketNetworkSettings(QHash<QString, QString> environment = {}) : m_proxy(std::move(environment)) {}
    explicit SocketNetworkSettings(EnvironmentProxy proxy) : m_proxy(std::move(proxy)) {}

    // The proxy for a socket URL, as every client of the program chooses it (EnvironmentProxy):
    // "ws" as "http", "wss" as "https".
    QNetworkProxy proxyFor(const QUrl& url) const;

    // TLS: the system's configuration with peer verification on; no certificate error is
    // ever ignored.
    static QSslConfiguration sslConfiguration();

    // Applies the proxy and the TLS configuration to a socket that is about to open `url`.
    void applyTo(QWebSocket& socket, const QUrl& url) const;

private:
    EnvironmentProxy m_proxy;
};

} // namespace brakenvale
