/*
 * Gives a single QWebSocket its proxy and TLS settings. applyTo() must run before the socket is
 * opened, as the connection is set up with both.
 */
#include "core/network/wire/socket_network_settings.h"

#include <QWebSocket>

namespace brakenvale {

SocketNetworkSettings SocketNetworkSettings::fromProcessEnvironment() {
    return SocketNetworkSettings(EnvironmentProxy::fromProcessEnvironment());
}

QNetworkProxy SocketNetworkSettings::proxyFor(const QUrl& url) const {
    return m_proxy.proxyFor(url);
}

QSslConfiguration SocketNetworkSettings::sslConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

void SocketNetworkSettings::applyTo(QWebSocket& socket, const QUrl& url) const {
    socket.setProxy(proxyFor(url));
    // Plain "ws" uses no TLS, so the socket's TLS settings stay untouched there.
    if (url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0)
        socket.setSslConfiguration(sslConfiguration());
}

} // namespace brakenvale
