#pragma once

#include "core/errors/failure.h"

#include <QString>

#include <exception>

namespace brakenvale {

// What a remote data source raises; its repository turns it into a Failure of the same kind.
// The message is ready for display.
class AppException : public std::exception {
public:
    explicit AppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The server answered with an error or could not be reached.
class ServerException : public AppException {
public:
    using AppException::AppException;
};

// A local store failed.
class CacheException : public AppException {
public:
    using AppException::AppException;
};

// The request was rejected as invalid.
class ValidationException : public AppException {
public:
    using AppException::AppException;
};

// Text that should have been in a known format was not (invalid JSON, a reply that is not an
// object). Not an AppException: a repository that does not catch it reports it as unknown.
class FormatException : public std::exception {
public:
    explicit FormatException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The platform's TLS failures (handshake, protocol, certificate), as raised by transport code.
class TlsException : public std::exception {
public:
    enum class Kind { handshake, tls, certificate };
    TlsException(Kind kind, QString message)
        : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};

// The text of anything raised: an exception's message, or empty for none and for values that
// are not exceptions.
QString errorText(const std::exception_ptr& error);

// The repository mapping: ServerException, CacheException and ValidationException to the
// failure of the same kind, anything else to UnknownFailure with the text of what was raised.
// The message is kept unchanged.
Failure failureFromException(const std::exception_ptr& error);

} // namespace brakenvale
