/*
 * Recognises a TLS failure by exception type first and by telltale phrases second, so errors that
 * lost their type on the way can still be told apart.
 */
#include "core/errors/tls_handshake_failure.h"

#include "core/errors/app_exception.h"

namespace brakenvale {

bool TlsHandshakeFailure::matches(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TlsException&) {
        return true;
    } catch (...) {
    }
    // The handler above swallowed the exception, but the pointer still holds it, so errorText can
    // rethrow it for its text.
    return matchesText(errorText(error));
}

bool TlsHandshakeFailure::matchesText(const QString& text) {
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("certificate_verify_failed")) ||
           lower.contains(QLatin1String("handshake exception")) || lower.contains(QLatin1String("handshake error")) ||
           lower.contains(QLatin1String("bad certificate"));
}

bool TlsHandshakeFailure::fromClientError(bool handshakeFailed, const QString& errorString) {
    // The flag alone is enough, even when the error text is empty.
    return handshakeFailed || matchesText(errorString);
}

} // namespace brakenvale
