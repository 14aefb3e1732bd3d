#pragma once

#include <QString>

namespace brakenvale {

// The five kinds of failure a repository or use case can report instead of a value.
enum class FailureKind { server, cache, validation, unknown, exportFile };

// A failure value: what went wrong, in words ready for display. Compares by value.
class Failure {
public:
    Failure(FailureKind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    FailureKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

    bool operator==(const Failure&) const = default;

private:
    FailureKind m_kind;
    QString m_message;
};

// The named kinds; they add no data, so storing them as a Failure keeps everything.
struct ServerFailure : Failure {
    explicit ServerFailure(QString message) : Failure(FailureKind::server, std::move(message)) {}
};
struct CacheFailure : Failure {
    explicit CacheFailure(QString message) : Failure(FailureKind::cache, std::move(message)) {}
};
struct ValidationFailure : Failure {
    explicit ValidationFailure(QString message) : Failure(FailureKind::validation, std::move(message)) {}
};
struct UnknownFailure : Failure {
    explicit UnknownFailure(QString message) : Failure(FailureKind::unknown, std::move(message)) {}
};
struct ExportFailure : Failure {
    explicit ExportFailure(QString message) : Failure(FailureKind::exportFile, std::move(message)) {}
};

// The failure's message, or `fallback` when it has none.
inline QString messageOr(const Failure& failure, const char* fallback) {
    return failure.message().isEmpty() ? QString::fromLatin1(fallback) : failure.message();
}

} // namespace brakenvale
