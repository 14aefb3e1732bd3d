#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace brakenvale {

// Request or reply headers in order. Keys keep the spelling they were given with but are
// compared without regard to case, as on the wire.
class ApiHeaders {
public:
    using Entry = QPair<QString, QString>;

    ApiHeaders() = default;
    ApiHeaders(std::initializer_list<Entry> entries);

    // Replaces the entry with the same key in any case (it keeps its place and takes the new
    // spelling), or appends.
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    // Every entry of `other` set over these.
    void overlay(const ApiHeaders& other);

    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    bool operator==(const ApiHeaders&) const = default;

private:
    QList<Entry> m_entries;
};

// One file of a multipart form.
struct ApiFormFile {
    QString field{};
    QString fileName{};
    QByteArray bytes{};
    QString contentType = QStringLiteral("application/octet-stream");

    bool operator==(const ApiFormFile&) const = default;
};

// A multipart form body: text fields and files, in order.
struct ApiFormData {
    QList<QPair<QString, QString>> fields{};
    QList<ApiFormFile> files{};

    bool operator==(const ApiFormData&) const = default;
};

// A request body: none, a JSON value (an object or list is sent as JSON, a text as it is), or a
// multipart form.
using ApiBody = std::variant<std::monostate, QJsonValue, ApiFormData>;

// The request as it was sent; for a response made up by the layer, only the URL is known.
struct ApiRequestOptions {
    QString method{};
    QString url{};
    ApiHeaders headers{};
    ApiBody body{};
};

// What every request-layer call resolves to. The status is 0 when the request never got an
// answer (transport failure, time-out, TLS failure; the message is under "error" in `data`) and
// 500 for a failure that is neither; it is absent only when the client delivered no status.
struct ApiResponse {
    std::optional<int> statusCode{};
    // The decoded JSON value when the body, trimmed, starts with "{" or "[", else the body text.
    QJsonValue data{};
    // The body of a byte download.
    QByteArray bytes{};
    // A 200's body as it came, undecoded, for a call that reads it on a worker itself
    // (`ApiCallFlags::undecodedOkBody`); `data` is then empty.
    QList<QByteArray> bodyPieces{};
    ApiHeaders headers{};
    QString statusMessage{};
    QUrl redirectTarget{};
    ApiRequestOptions request{};
    // The server answered with what it kept of an earlier request under the same idempotency key:
    // the answer tells what that earlier action did, not a new one.
    bool replayed = false;

    int status() const { return statusCode.value_or(0); }
};

} // namespace brakenvale
