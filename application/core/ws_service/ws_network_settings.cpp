/*
 * Gives a WebSocket its proxy and TLS settings before it connects. The proxy is looked up per URL
 * from the process environment, and certificate checking is set explicitly.
 */
#include "core/ws_service/ws_network_settings.h"

#include <QWebSocket>

namespace brakenvale {

WsNetworkSettings WsNetworkSettings::fromProcessEnvironment() {
    return WsNetworkSettings(EnvironmentProxy::fromProcessEnvironment());
}

QNetworkProxy WsNetworkSettings::proxyFor(const QUrl& url) const {
    return m_proxy.proxyFor(url);
}

QSslConfiguration WsNetworkSettings::sslConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

void WsNetworkSettings::applyTo(QWebSocket& socket, const QUrl& url) const {
    socket.setProxy(proxyFor(url));
    // The comparison ignores case, so "WSS" gets the TLS settings too; a "ws" URL leaves them
    // untouched.
    if (url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0)
        socket.setSslConfiguration(sslConfiguration());
}

} // namespace brakenvale
