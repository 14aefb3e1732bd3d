/*
 * Starts from a copy of Qt's default TLS configuration and sets peer verification explicitly,
 * whatever that default holds.
 */
#include "core/network/network_config.h"

namespace brakenvale {

QSslConfiguration NetworkConfig::sslConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!extraCaCertificates.isEmpty())
        configuration.addCaCertificates(extraCaCertificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace brakenvale
