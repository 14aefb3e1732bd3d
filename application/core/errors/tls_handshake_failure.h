#pragma once

#include <QString>

#include <exception>

namespace brakenvale {

// Tells TLS failures apart from other transport failures, for the request layer's messages.
class TlsHandshakeFailure {
public:
    // None is not a TLS failure; a TlsException is; anything else is when its text says so.
    static bool matches(const std::exception_ptr& error);
    // The text rule alone, for errors known only by their text.
    static bool matchesText(const QString& text);
    // An error of the HTTP client: one it reports as a failed TLS handshake (a bad certificate),
    // or one whose text matches.
    static bool fromClientError(bool handshakeFailed, const QString& errorString);
};

} // namespace brakenvale
