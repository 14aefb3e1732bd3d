#pragma once

#include <QByteArray>

#include <chrono>

namespace brakenvale {

// Time-outs and trust of the engine's HTTP clients. The defaults are the production values;
// tests shorten the time-outs and add the certificate authority of their TLS server. Nothing
// else differs between a test and production: certificates are always verified.
struct NetworkConfig {
    // Qt bounds a transfer by the time without progress, from the start of the request; that one
    // limit is the client's connect, send and receive time-out.
    std::chrono::milliseconds transferTimeout{20'000};
    // The whole call, however it progresses.
    std::chrono::milliseconds overallTimeout{30'000};
    // The second configured client (ApiClient): connect and receive time-out.
    std::chrono::milliseconds apiClientTimeout{30'000};
    // The two long imports (symbol master, price file) pass this as their request time-out.
    std::chrono::milliseconds longImportTimeout{180'000};
    // Trusted in addition to the system's authorities (PEM, any number of certificates). Every
    // request of the transport verifies its peer against the system's authorities and these.
    QByteArray extraCaCertificates{};
};

} // namespace brakenvale
