#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <type_traits>

namespace brakenvale {

class JsonDomValue;

// Decodes reply bodies. A text that, trimmed, starts with "{" or "[" is JSON; every other value
// is handed back as it came. Bodies of kBackgroundThreshold characters or more (trimmed) are
// decoded on a worker thread so that large lists do not stall painting; records are still built
// from the decoded value on the calling thread.
//
// JSON is read by a fast DOM parser and turned into the Qt value; text that parser refuses goes
// through QJsonDocument, so what is accepted, what is refused and the error texts stay those of
// QJsonDocument (decodeWithQJsonDocument, the reference the fast way agrees with).
class ApiIsolateParser {
public:
    static constexpr qsizetype kBackgroundThreshold = 262'144;

    // Not a text: unchanged. A blank text or one that does not start like JSON: the text as
    // received. Otherwise the decoded object or list; invalid JSON raises FormatException.
    static QCoro::Task<QJsonValue> decodeResponseBody(QJsonValue body);
    // The same for the raw bytes of a reply (UTF-8): the calling thread only looks at both ends
    // and the size; a large body goes to the worker as it is (shared, not copied), and text that
    // is not JSON is handed back as text.
    static QCoro::Task<QJsonValue> decodeResponseBody(QByteArray body);
    // The same for a body taken from its reply piece by piece, as it arrived: pieces of
    // kBackgroundThreshold bytes or more in all are joined on the worker and decoded there (and
    // let go of there), so the calling thread never copies a large body whole.
    static QCoro::Task<QJsonValue> decodeResponseBody(QList<QByteArray> pieces);
    // The pieces as one array, in their order.
    static QByteArray joined(const QList<QByteArray>& pieces);
    // What decodeResponseBody gives for these pieces, on the calling thread whatever their size;
    // raises FormatException.
    static QJsonValue decodedBody(const QList<QByteArray>& pieces);
    // For a reader that maps a large body straight into its records on a worker, without the Qt
    // value: the pieces are joined and read by the fast parser on the calling thread, and `read`
    // gets the text's top value (json_dom_reader.h), alive while it runs. False, without calling
    // `read`, when the text would not decode value for value as decodedBody decodes it (the fast
    // parser refuses it, or reads as 0 a number that QJsonDocument refuses as underflowing): the
    // caller decodes it through decodedBody then.
    static bool readParsed(const QList<QByteArray>& pieces, const std::function<void(const JsonDomValue&)>& read);

    // Decodes like decodeResponseBody, then calls `reader` with the decoded value on the calling
    // thread and returns what it returns.
    template <class Reader>
    static auto parse(QJsonValue body, Reader reader) -> QCoro::Task<std::invoke_result_t<Reader&, const QJsonValue&>> {
        QJsonValue decoded = co_await decodeResponseBody(std::move(body));
        if (decoded.isString() && looksLikeJson(decoded.toString()))
            decoded = decodeInPlace(decoded.toString());
        co_return reader(decoded);
    }

    // Whether the text, trimmed, is not empty and starts with "{" or "[".
    static bool looksLikeJson(const QString& text);
    // Whether decodeResponseBody would hand this text (or these bytes) to the worker thread.
    static bool decodesInBackground(const QString& text);
    static bool decodesInBackground(const QByteArray& body);
    // Decodes JSON text on the calling thread whatever its size; raises FormatException.
    static QJsonValue decodeInPlace(const QString& text);
    static QJsonValue decodeInPlace(const QByteArray& body);
    // The same with QJsonDocument alone.
    static QJsonValue decodeWithQJsonDocument(const QString& text);
};

} // namespace brakenvale
