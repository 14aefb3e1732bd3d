#pragma once

#include "core/network/api_diagnostics.h"
#include "core/network/api_response.h"
#include "core/network/http_network.h"
#include "core/network/network_config.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <optional>

namespace brakenvale {

// How one attempt ended.
enum class TransportEnd {
    answered,       // the server answered; every status is an answer
    transport,      // no answer: time-out, refusal, TLS, cancellation, connection (status 0)
    overallTimeout, // our own overall timer abandoned the call (status 0)
    clientError,    // the client failed in a way that is none of those (status 500)
    format,         // the answer's body looked like JSON but was not (status 500)
};

// One attempt and how it ended; `label` is set for every end but answered.
struct TransportOutcome {
    ApiResponse response{};
    TransportEnd end = TransportEnd::answered;
    ApiFailureLabel label = ApiFailureLabel::error;
    QString errorText{};
    qint64 elapsedMs = 0;

    bool answered() const { return end == TransportEnd::answered; }
};

// The transport message and diagnostics label of a client error that got no answer.
struct TransportFailureText {
    QString message{};
    ApiFailureLabel label{};
    bool noAnswer; // status 0; otherwise an unclassified client error (status 500)
};

// Sends one request over the engine's HTTP access and turns whatever happens into an
// outcome: it never throws. TLS is verified against the configured trust; every status is an
// answer; bodies are decoded (large ones on a worker thread).
class ApiTransport {
public:
    // `undecodedWhenOk`: as `text`, but a 200's body is left in the pieces it came in
    // (`ApiResponse::bodyPieces`).
    enum class BodyMode { text, bytes, undecodedWhenOk };

    struct Attempt {
        QString method{};
        QString url{};
        ApiHeaders headers{};
        ApiBody body{};
        std::chrono::milliseconds transferTimeout{20'000};
        std::optional<std::chrono::milliseconds> overallTimeout{};
        BodyMode mode = BodyMode::text;
    };

    static constexpr QLatin1StringView kOverallTimeoutMessage{"Request timeout. Please check your connection."};
    static constexpr QLatin1StringView kUnknownClientError{"The HTTP client failed with an unknown error."};

    ApiTransport(HttpNetwork& network, NetworkConfig config) : m_network(&network), m_config(std::move(config)) {}

    const NetworkConfig& config() const { return m_config; }

    QCoro::Task<TransportOutcome> send(Attempt attempt) const;

    // A request whose method may change what the server holds: it is sent once and never again
    // by the transport, whatever becomes of its connection.
    static bool actsOnServer(const QString& method);

    // The HTTP client's error kinds mapped onto the layer's transport messages.
    static TransportFailureText failureText(wire::HttpError code, const QString& errorString);
    // Whether a reply that ended with `code` lost its connection partway (its body is not whole,
    // whatever status its head gave).
    static bool brokenMidAnswer(wire::HttpError code);

    // The boundary a form is sent with: made from the form's own content, so every attempt at
    // one form sends the same bytes (the server binds a key to the bytes it first brought), and
    // never found inside any of its parts.
    static QByteArray multipartBoundary(const ApiFormData& form);

private:
    QPointer<HttpNetwork> m_network;
    NetworkConfig m_config;
};

} // namespace brakenvale
