#include "core/utils/api_isolate_parser.h"

#include "core/errors/app_exception.h"
#include "core/utils/json_dom_reader.h"
#include "core/utils/side_by_side.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtConcurrent>

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace brakenvale {

namespace {

// Bounds of the text without its surrounding white space, found without copying it.
struct Bounds {
    qsizetype first = 0;
    qsizetype last = -1;
    qsizetype size() const { return last - first + 1; }
};

Bounds trimmedBounds(const QString& text) {
    Bounds bounds{0, text.size() - 1};
    while (bounds.first <= bounds.last && text.at(bounds.first).isSpace())
        ++bounds.first;
    while (bounds.last >= bounds.first && text.at(bounds.last).isSpace())
        --bounds.last;
    return bounds;
}

bool isUtf8Continuation(uchar byte) { return (byte & 0xC0) == 0x80; }

// Whether the UTF-8 sequence at [from, to) is one white-space character as QString::trimmed sees it.
bool isUtf8Space(const char* from, const char* to) {
    if (to - from == 1) {
        const uchar byte = uchar(*from);
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    }
    const QString decoded = QString::fromUtf8(from, to - from);
    return decoded.size() == 1 && decoded.at(0).isSpace();
}

qsizetype utf8SequenceLength(uchar lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return 2;
}

// The same bounds over the bytes of a UTF-8 body, trimming what QString::trimmed trims.
Bounds trimmedUtf8Bounds(const QByteArray& body) {
    const char* const data = body.constData();
    Bounds bounds{0, body.size() - 1};
    while (bounds.first <= bounds.last) {
        const qsizetype length =
            std::min(utf8SequenceLength(uchar(data[bounds.first])), bounds.last - bounds.first + 1);
        if (!isUtf8Space(data + bounds.first, data + bounds.first + length))
            break;
        bounds.first += length;
    }
    while (bounds.last >= bounds.first) {
        qsizetype start = bounds.last;
        while (start > bounds.first && bounds.last - start < 3 && isUtf8Continuation(uchar(data[start])))
            --start;
        if (!isUtf8Space(data + start, data + bounds.last + 1))
            break;
        bounds.last = start - 1;
    }
    return bounds;
}

// The length in UTF-16 units of the bytes' text (malformed bytes counted as they come); only
// the choice of the thread depends on it, never the result.
qsizetype utf16Length(const QByteArray& body, Bounds bounds) {
    if (bounds.size() < ApiIsolateParser::kBackgroundThreshold)
        return bounds.size(); // at least as long as the text: below the threshold either way
    if (bounds.size() >= 3 * ApiIsolateParser::kBackgroundThreshold)
        return bounds.size() / 3; // at most three bytes per unit: above it either way
    qsizetype units = 0;
    const char* data = body.constData();
    for (qsizetype i = bounds.first; i <= bounds.last; ++i) {
        const uchar byte = uchar(data[i]);
        units += isUtf8Continuation(byte) ? 0 : (byte >= 0xF0 ? 2 : 1);
    }
    return units;
}

// What the worker hands back: exceptions do not cross the thread, the message does.
struct Decoded {
    QJsonValue value;
    QString error;
};

Decoded decodeWithQt(const QString& text) {
    const Bounds bounds = trimmedBounds(text);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QStringView(text).mid(bounds.first, bounds.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {QJsonValue(), QStringLiteral("Invalid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset)};
    if (document.isArray())
        return {document.array(), QString()};
    return {document.object(), QString()};
}

bool isAsciiJsonText(std::string_view text) {
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

QString qStringOfJsonText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// What building the Qt value noticed of the DOM's numbers.
struct DomReading {
    bool realZero = false; // a number read as a real 0, which may be one that underflowed
    // A key with a character beyond U+FFFF. QJsonDocument orders an object's keys by code point,
    // QJsonObject::insert by UTF-16 units, which differ there (U+1F600 before U+FFFD, or after);
    // such objects are left to QJsonDocument so that the keys come in its order.
    bool keyBeyondBmp = false;
    // On a worker: a long list, wherever it sits (a master's thousands of clients), is converted
    // in parts side by side (qtArrayInParts).
    bool longListsInParts = false;
};

// Whether UTF-8 text holds a character beyond U+FFFF (a four-byte sequence).
bool holdsFourByteCharacter(std::string_view text) {
    for (const char c : text) {
        if (uchar(c) >= 0xF0)
            return true;
    }
    return false;
}

QJsonValue qtValueOf(simdjson::dom::element element, DomReading& reading);
QJsonArray qtArrayInParts(simdjson::dom::array list, DomReading& reading);

// Lists of this many items or more are converted in parts when the reading allows it.
constexpr std::size_t kLongListItems = 4096;

QString qtKeyOf(std::string_view key) {
    return isAsciiJsonText(key) ? QString(QLatin1StringView(key.data(), qsizetype(key.size())))
                                : qStringOfJsonText(key);
}

QJsonObject qtObjectOf(simdjson::dom::object fields, DomReading& reading) {
    QJsonObject object;
    for (const simdjson::dom::key_value_pair field : fields) {
        if (isAsciiJsonText(field.key))
            object.insert(QLatin1StringView(field.key.data(), qsizetype(field.key.size())),
                          qtValueOf(field.value, reading));
        else {
            reading.keyBeyondBmp = reading.keyBeyondBmp || holdsFourByteCharacter(field.key);
            object.insert(qStringOfJsonText(field.key), qtValueOf(field.value, reading));
        }
    }
    return object;
}

// The records of an array usually share their keys, in the same order. The first of a run is
// built key by key; each further one starts as a copy of it (one allocation of the exact size,
// no key searched or inserted) and has its values replaced at the places the keys took.
class QtRecordShape {
public:
    QJsonObject objectOf(simdjson::dom::object fields, DomReading& reading) {
        if (matches(fields)) {
            QJsonObject object = m_first;
            const QJsonObject::iterator begin = object.begin();
            size_t field = 0;
            for (const simdjson::dom::key_value_pair pair : fields) {
                // An object in the same place of every record (a user within its node) has a
                // shape of its own.
                (begin + m_places[field]).value() =
                    pair.value.type() == simdjson::dom::element_type::OBJECT
                        ? QJsonValue(m_nested[field].objectOf(simdjson::dom::object(pair.value), reading))
                        : qtValueOf(pair.value, reading);
                ++field;
            }
            return object;
        }
        QJsonObject object = qtObjectOf(fields, reading);
        m_keys.clear();
        m_places.clear();
        m_nested.clear();
        // A repeated key keeps only its last value: such a record is no pattern.
        if (size_t(object.size()) == fields.size()) {
            for (const simdjson::dom::key_value_pair pair : fields) {
                m_keys.push_back(pair.key);
                m_places.push_back(object.constFind(qtKeyOf(pair.key)) - object.constBegin());
            }
            m_first = object;
            m_nested.resize(m_keys.size());
        }
        return object;
    }

private:
    bool matches(simdjson::dom::object fields) const {
        if (m_keys.empty() || fields.size() != m_keys.size())
            return false;
        size_t field = 0;
        for (const simdjson::dom::key_value_pair pair : fields) {
            if (pair.key != m_keys[field++])
                return false;
        }
        return true;
    }

    QJsonObject m_first;
    std::vector<std::string_view> m_keys; // into the parser's document, alive while decoding
    std::vector<qsizetype> m_places;
    std::vector<QtRecordShape> m_nested; // by field, for the objects of later records
};

// The DOM value as QJsonDocument (Qt 6.4) builds it, measured there: a number whose value is
// whole and within 64 bits is kept as an integer however it is written (12, 12.0, 1e2 and 1e17
// alike, 9007199254740993.0 as the integer its double is), every other number as a double (a
// fraction, 2^63 and beyond); a repeated key keeps its last value. QJsonValue's own constructor
// from a double keeps an integer only up to 2^53, so a whole real is turned into its integer here.
QJsonValue qtValueOf(simdjson::dom::element element, DomReading& reading) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::OBJECT:
        return qtObjectOf(simdjson::dom::object(element), reading);
    case element_type::ARRAY: {
        if (reading.longListsInParts && simdjson::dom::array(element).size() >= kLongListItems)
            return qtArrayInParts(simdjson::dom::array(element), reading);
        QJsonArray array;
        QtRecordShape records;
        for (const simdjson::dom::element item : simdjson::dom::array(element)) {
            if (item.type() == element_type::OBJECT)
                array.append(records.objectOf(simdjson::dom::object(item), reading));
            else
                array.append(qtValueOf(item, reading));
        }
        return array;
    }
    case element_type::STRING:
        return qStringOfJsonText(std::string_view(element));
    case element_type::INT64:
        return qint64(int64_t(element));
    case element_type::UINT64:
        return double(uint64_t(element));
    case element_type::DOUBLE: {
        const double number = double(element);
        if (number == 0)
            reading.realZero = true;
        if (std::floor(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return qint64(number);
        return number;
    }
    case element_type::BOOL:
        return bool(element);
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue();
}

// The same value with the items of the first long lists near the top (where a large body keeps
// its rows, or a tree the branches below its one root) converted side by side on the pool's
// threads, this one among them: the conversion, not the parse, is most of a large body's time.
// Each part reads only its own items and has its own record shape and reading, so the value is
// the one qtValueOf builds.
QJsonValue qtValueInParts(simdjson::dom::element element, DomReading& reading, int depth) {
    using simdjson::dom::element_type;
    constexpr int kPartsDepth = 5;
    constexpr std::size_t kPartedItems = 16;
    if (depth > kPartsDepth)
        return qtValueOf(element, reading);
    if (element.type() == element_type::OBJECT) {
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element)) {
            if (!isAsciiJsonText(field.key))
                return qtValueOf(element, reading); // keys beyond ASCII are left to the one way
        }
        QJsonObject object;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element))
            object.insert(QLatin1StringView(field.key.data(), qsizetype(field.key.size())),
                          qtValueInParts(field.value, reading, depth + 1));
        return object;
    }
    if (element.type() != element_type::ARRAY)
        return qtValueOf(element, reading);
    if (simdjson::dom::array(element).size() < kPartedItems) {
        // A short list (a tree's one root) is looked into for a long one.
        QJsonArray array;
        for (const simdjson::dom::element item : simdjson::dom::array(element))
            array.append(qtValueInParts(item, reading, depth + 1));
        return array;
    }
    return qtArrayInParts(simdjson::dom::array(element), reading);
}

// The items of a list converted in parts side by side on the pool's threads, this one among
// them; each part reads only its own items, with its own record shape and reading, so the list
// is the one qtValueOf builds. Within a part a long list is parted again (a master's clients
// below one of the top list's items), so one heavy item does not leave the others idle.
QJsonArray qtArrayInParts(simdjson::dom::array list, DomReading& reading) {
    using simdjson::dom::element_type;
    std::vector<simdjson::dom::element> items;
    items.reserve(list.size());
    for (const simdjson::dom::element item : list)
        items.push_back(item);
    struct Part {
        std::size_t from = 0;
        std::size_t to = 0;
        QJsonArray values;
        DomReading reading;
    };
    const std::size_t count = std::min(items.size(), std::size_t(std::max(1, QThread::idealThreadCount()) * 4));
    std::vector<Part> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
        parts[i].from = items.size() * i / count;
        parts[i].to = items.size() * (i + 1) / count;
    }
    forEachSideBySide(qsizetype(parts.size()), [&items, &parts](qsizetype at) {
        Part& part = parts[std::size_t(at)];
        part.reading.longListsInParts = true;
        QtRecordShape records;
        for (std::size_t i = part.from; i < part.to; ++i) {
            const simdjson::dom::element item = items[i];
            if (item.type() == element_type::OBJECT)
                part.values.append(records.objectOf(simdjson::dom::object(item), part.reading));
            else
                part.values.append(qtValueOf(item, part.reading));
        }
    });
    QJsonArray array;
    for (const Part& part : parts) {
        reading.realZero = reading.realZero || part.reading.realZero;
        reading.keyBeyondBmp = reading.keyBeyondBmp || part.reading.keyBeyondBmp;
        for (const QJsonValue& value : part.values)
            array.append(value);
    }
    return array;
}

// Whether valid JSON text holds a number that is not zero yet rounds to zero (1e-400, or a
// fraction with some 330 zeros before its first digit): the fast parser reads it as 0 where
// QJsonDocument refuses the text ("illegal number"). Strings are skipped; only a token with a
// digit other than 0 before its exponent can underflow, and only with an exponent or hundreds
// of digits.
bool holdsUnderflowingNumber(std::string_view json) {
    size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') { // to the closing quote: the next one not escaped by an odd run of backslashes
            size_t close = i;
            size_t backslashes = 0;
            do {
                close = json.find('"', close + 1);
                if (close == std::string_view::npos)
                    return false;
                backslashes = 0;
                while (json[close - 1 - backslashes] == '\\')
                    ++backslashes;
            } while (backslashes % 2 == 1);
            i = close + 1;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        const size_t start = i;
        bool nonZeroDigit = false;
        bool exponent = false;
        for (; i < json.size(); ++i) {
            const char d = json[i];
            if (d == 'e' || d == 'E')
                exponent = true;
            else if (d >= '1' && d <= '9')
                nonZeroDigit = nonZeroDigit || !exponent;
            else if (d != '0' && d != '.' && d != '-' && d != '+')
                break;
        }
        if (nonZeroDigit && (exponent || i - start > 300)) {
            double number = 0;
            if (std::from_chars(json.data() + start, json.data() + i, number).ec != std::errc())
                return true;
        }
    }
    return false;
}

// Decodes the trimmed bytes [bounds]; what the fast parser refuses (including malformed UTF-8,
// which the text of the body carries as replacement characters), what it reads where
// QJsonDocument refuses (a number that underflows) and objects whose keys QJsonDocument orders
// otherwise (characters beyond U+FFFF) are left to QJsonDocument.
// `inParts`: on a worker, a large body's long list is converted in parts (qtValueInParts).
Decoded decodeBytes(simdjson::dom::parser& parser, const QByteArray& body, Bounds bounds, bool inParts = false) {
    const std::string_view json(body.constData() + bounds.first, size_t(bounds.size()));
    simdjson::dom::element root;
    if (!parser.parse(json.data(), json.size()).get(root) && (root.is_object() || root.is_array())) {
        DomReading reading;
        reading.longListsInParts = inParts;
        QJsonValue value = inParts ? qtValueInParts(root, reading, 0) : qtValueOf(root, reading);
        if (!reading.keyBeyondBmp && (!reading.realZero || !holdsUnderflowingNumber(json)))
            return {std::move(value), QString()};
    }
    return decodeWithQt(QString::fromUtf8(body));
}

// The parser of in-place decoding, kept per thread so that its buffers are reused; bodies
// decoded here are below the background threshold, so it stays small.
simdjson::dom::parser& inPlaceParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

QJsonValue valueOrThrow(Decoded decoded) {
    if (!decoded.error.isNull())
        throw FormatException(decoded.error);
    return std::move(decoded.value);
}

// Moves the worker's result out of the future. A copy would leave the future's result store
// holding the value: the watcher behind the wait is deleted later on the UI thread, and when the
// caller has dropped its value by then, that deletion would free the whole tree there.
Decoded takeDecoded(QFuture<Decoded>& future) {
    return future.takeResult();
}

bool startsLikeJson(const QByteArray& body, Bounds bounds) {
    if (bounds.size() <= 0)
        return false;
    const char first = body.at(bounds.first);
    return first == '{' || first == '[';
}

// What decodeResponseBody(pieces) gives, on the calling thread.
Decoded decodedPieces(const QList<QByteArray>& pieces) {
    const QByteArray body = ApiIsolateParser::joined(pieces);
    const Bounds bounds = trimmedUtf8Bounds(body);
    if (!startsLikeJson(body, bounds))
        return Decoded{QJsonValue(QString::fromUtf8(body)), QString()};
    if (body.size() < ApiIsolateParser::kBackgroundThreshold)
        return decodeBytes(inPlaceParser(), body, bounds);
    simdjson::dom::parser parser;
    return decodeBytes(parser, body, bounds, true);
}

// Whether the value holds a real that the parser read as 0 (which may be one that underflowed).
bool holdsRealZero(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::OBJECT:
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element)) {
            if (holdsRealZero(field.value))
                return true;
        }
        return false;
    case element_type::ARRAY:
        for (const simdjson::dom::element item : simdjson::dom::array(element)) {
            if (holdsRealZero(item))
                return true;
        }
        return false;
    case element_type::DOUBLE:
        return double(element) == 0;
    default:
        return false;
    }
}

} // namespace

bool ApiIsolateParser::looksLikeJson(const QString& text) {
    const Bounds bounds = trimmedBounds(text);
    if (bounds.size() <= 0)
        return false;
    const QChar first = text.at(bounds.first);
    return first == u'{' || first == u'[';
}

bool ApiIsolateParser::decodesInBackground(const QString& text) {
    return looksLikeJson(text) && trimmedBounds(text).size() >= kBackgroundThreshold;
}

bool ApiIsolateParser::decodesInBackground(const QByteArray& body) {
    const Bounds bounds = trimmedUtf8Bounds(body);
    return startsLikeJson(body, bounds) && utf16Length(body, bounds) >= kBackgroundThreshold;
}

QJsonValue ApiIsolateParser::decodeWithQJsonDocument(const QString& text) { return valueOrThrow(decodeWithQt(text)); }

QJsonValue ApiIsolateParser::decodeInPlace(const QByteArray& body) {
    return valueOrThrow(decodeBytes(inPlaceParser(), body, trimmedUtf8Bounds(body)));
}

QJsonValue ApiIsolateParser::decodeInPlace(const QString& text) { return decodeInPlace(text.toUtf8()); }

QCoro::Task<QJsonValue> ApiIsolateParser::decodeResponseBody(QJsonValue body) {
    if (!body.isString())
        co_return body;
    const QString text = body.toString();
    if (!looksLikeJson(text))
        co_return body;
    if (!decodesInBackground(text))
        co_return decodeInPlace(text);
    // The text is implicitly shared: handing it to the worker copies nothing, and neither side
    // writes to it. Kept in a local: the future must outlive the suspension.
    QFuture<Decoded> future = QtConcurrent::run(workerPool(), [text] {
        simdjson::dom::parser parser;
        const QByteArray bytes = text.toUtf8();
        return decodeBytes(parser, bytes, trimmedUtf8Bounds(bytes), true);
    });
    co_await qCoro(future).waitForFinished();
    co_return valueOrThrow(takeDecoded(future));
}

QCoro::Task<QJsonValue> ApiIsolateParser::decodeResponseBody(QByteArray body) {
    const Bounds bounds = trimmedUtf8Bounds(body);
    if (!startsLikeJson(body, bounds))
        co_return QJsonValue(QString::fromUtf8(body));
    if (utf16Length(body, bounds) < kBackgroundThreshold)
        co_return valueOrThrow(decodeBytes(inPlaceParser(), body, bounds));
    // The bytes are implicitly shared: the worker reads the reply's own buffer and its parser
    // (with its memory) lives and dies there.
    QFuture<Decoded> future = QtConcurrent::run(workerPool(), [body, bounds] {
        simdjson::dom::parser parser;
        return decodeBytes(parser, body, bounds, true);
    });
    co_await qCoro(future).waitForFinished();
    co_return valueOrThrow(takeDecoded(future));
}

QByteArray ApiIsolateParser::joined(const QList<QByteArray>& pieces) {
    if (pieces.size() == 1)
        return pieces.front();
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    QByteArray body;
    body.reserve(size);
    for (const QByteArray& piece : pieces)
        body.append(piece);
    return body;
}

QJsonValue ApiIsolateParser::decodedBody(const QList<QByteArray>& pieces) {
    return valueOrThrow(decodedPieces(pieces));
}

bool ApiIsolateParser::readParsed(const QList<QByteArray>& pieces,
                                  const std::function<void(const JsonDomValue&)>& read) {
    // One buffer with the parser's padding after the text, so that the parser reads it where it
    // is instead of copying it again.
    std::size_t size = 0;
    for (const QByteArray& piece : pieces)
        size += std::size_t(piece.size());
    std::unique_ptr<char[]> text(new char[size + simdjson::SIMDJSON_PADDING]);
    std::size_t at = 0;
    for (const QByteArray& piece : pieces) {
        std::memcpy(text.get() + at, piece.constData(), std::size_t(piece.size()));
        at += std::size_t(piece.size());
    }
    std::memset(text.get() + size, 0, simdjson::SIMDJSON_PADDING);
    const std::string_view json(text.get(), size);
    // Text that does not start like JSON (after what QString::trimmed trims) is a text, not a value.
    const std::size_t first = json.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string_view::npos || (json[first] != '{' && json[first] != '['))
        return false;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.get(), size, false).get(root) || !(root.is_object() || root.is_array()))
        return false;
    if (holdsRealZero(root) && holdsUnderflowingNumber(json))
        return false;
    read(JsonDomValue(root));
    return true;
}

QCoro::Task<QJsonValue> ApiIsolateParser::decodeResponseBody(QList<QByteArray> pieces) {
    qsizetype size = 0;
    for (const QByteArray& piece : std::as_const(pieces))
        size += piece.size();
    if (size < kBackgroundThreshold) {
        auto decoding = decodeResponseBody(joined(pieces));
        co_return co_await decoding;
    }
    // A body below the threshold in bytes is below it in characters too and was decoded in place
    // above; a larger one gives the same value on either thread.
    QFuture<Decoded> future =
        QtConcurrent::run(workerPool(), [pieces = std::move(pieces)] { return decodedPieces(pieces); });
    auto finished = qCoro(future).waitForFinished();
    co_await finished;
    co_return valueOrThrow(takeDecoded(future));
}

} // namespace brakenvale
