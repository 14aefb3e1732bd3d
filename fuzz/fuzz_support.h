#pragma once
// Shared by the fuzz targets: a quiet process with fatal soft asserts, and a builder of JSON
// values from fuzz bytes, so the lenient readers see structured input (every JSON type, the
// keys they look for) rather than mostly unparsable text.
#include "core/utils/soft_assert.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace brakenvale::fuzz {

inline void initFuzzProcess(int* argc, char*** argv) {
    // Never destroyed: libFuzzer leaves through exit(), after Qt's own statics are gone.
    static QCoreApplication* const app = new QCoreApplication(*argc, *argv);
    (void)app;
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    setSoftAssertFatal(true);
}

// A target's two entry points: the process set up once as above, then `data` over each input's
// bytes in the block that follows.
#define BV_FUZZ_TARGET(data)                                                                                           \
    static void fuzzOneInput(FuzzedDataProvider& data);                                                                \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                                     \
        brakenvale::fuzz::initFuzzProcess(argc, argv);                                                                 \
        return 0;                                                                                                      \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {                                         \
        FuzzedDataProvider provider(bytes, size);                                                                      \
        fuzzOneInput(provider);                                                                                        \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void fuzzOneInput(FuzzedDataProvider& data)

// The keys a reader looks for, written as one text of words.
inline QStringList fuzzKeys(const char* words) {
    return QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The time the readers are given as now: fixed, so that an input reads alike on every run.
inline QDateTime fuzzNow() {
    return QDateTime::fromMSecsSinceEpoch(1'704'448'800'000, Qt::UTC);
}

// A broken invariant of a reader: reported like a crash, so the input is kept.
#define BV_FUZZ_CHECK(cond)                                                                         \
    do {                                                                                            \
        if (!(cond)) {                                                                              \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);     \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)

inline QString fuzzText(FuzzedDataProvider& data, size_t maxLength = 24) {
    return QString::fromUtf8(QByteArray::fromStdString(data.ConsumeRandomLengthString(maxLength)));
}

// Texts the readers treat specially: booleans, numbers, blanks, "All" and dates.
inline QString fuzzInterestingText(FuzzedDataProvider& data) {
    static const char* const kFuzzTexts[] = {"", " ", "true", "FALSE", "1", "0", " 1 ", "all", " ALL ",
                                             "All", "-0", "1e309", "NaN", "12.50", "2024-01-05",
                                             "05/01/24 | 9:30 pm", "null", "\t\n"};
    if (data.ConsumeBool())
        return QString::fromLatin1(kFuzzTexts[data.ConsumeIntegralInRange<size_t>(0, std::size(kFuzzTexts) - 1)]);
    return fuzzText(data);
}

inline QString fuzzKey(FuzzedDataProvider& data, const QStringList& known) {
    if (!known.isEmpty() && data.ConsumeBool())
        return known.at(data.ConsumeIntegralInRange<qsizetype>(0, known.size() - 1));
    return fuzzText(data, 12);
}

inline QJsonValue fuzzJsonValue(FuzzedDataProvider& data, const QStringList& keys, int depth = 0) {
    switch (data.ConsumeIntegralInRange<int>(0, depth >= 3 ? 4 : 6)) {
    case 0:
        return QJsonValue(QJsonValue::Null);
    case 1:
        return data.ConsumeBool();
    case 2:
        return data.ConsumeFloatingPoint<double>();
    case 3:
        return double(data.ConsumeIntegral<qint64>());
    case 4:
        return fuzzInterestingText(data);
    case 5: {
        QJsonArray list;
        const int count = data.ConsumeIntegralInRange<int>(0, 6);
        for (int i = 0; i < count && data.remaining_bytes() > 0; ++i)
            list.append(fuzzJsonValue(data, keys, depth + 1));
        return list;
    }
    default: {
        QJsonObject object;
        const int count = data.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < count && data.remaining_bytes() > 0; ++i) {
            const QString key = fuzzKey(data, keys);
            object.insert(key, fuzzJsonValue(data, keys, depth + 1));
        }
        return object;
    }
    }
}

inline QJsonObject fuzzJsonObject(FuzzedDataProvider& data, const QStringList& keys) {
    QJsonObject object;
    while (data.remaining_bytes() > 0 && object.size() < 16) {
        const QString key = fuzzKey(data, keys);
        object.insert(key, fuzzJsonValue(data, keys, 1));
    }
    return object;
}

// The last byte odd: the rest parsed as a JSON text (an object, or an object holding an array
// under "data"), so seeds can be written as replies; even: an object built from the bytes.
inline QJsonObject fuzzObjectOrText(FuzzedDataProvider& data, const QStringList& keys) {
    if (!data.ConsumeBool())
        return fuzzJsonObject(data, keys);
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString()));
    if (document.isArray())
        return QJsonObject{{QStringLiteral("data"), document.array()}};
    return document.object();
}

// A reply's body as the readers of bodies take it: any JSON value (an object, an array, a text,
// a number, a boolean or null). The last byte odd: the rest read as a JSON text, a bare value
// included; even: a value built from the bytes.
inline QJsonValue fuzzBody(FuzzedDataProvider& data, const QStringList& keys) {
    if (!data.ConsumeBool())
        return fuzzJsonValue(data, keys);
    const QByteArray text = QByteArray::fromStdString(data.ConsumeRemainingBytesAsString());
    const QJsonArray wrapped = QJsonDocument::fromJson("[" + text + "]").array();
    return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
}

// The values a reader of bodies is given for one input: the body, its "data" and the body's
// object as it stands, so a reader meets a scalar, a list and an envelope alike.
inline QList<QJsonValue> fuzzBodies(const QJsonValue& body) {
    return {body, body.toObject().value(QLatin1String("data")), QJsonValue(body.toObject())};
}

// Every object of a body: the body, its "data" and the objects of "data" as a list or of
// "data"."records", "data"."items" or "data"."data".
inline QList<QJsonObject> fuzzBodyObjects(const QJsonValue& body) {
    QList<QJsonObject> objects{body.toObject()};
    const QJsonValue inner = body.isArray() ? body : body.toObject().value(QLatin1String("data"));
    if (inner.isObject())
        objects.append(inner.toObject());
    QJsonArray list = inner.toArray();
    for (const char* key : {"records", "items", "data"})
        for (const QJsonValue& value : inner.toObject().value(QLatin1String(key)).toArray())
            list.append(value);
    for (const QJsonValue& value : list)
        if (value.isObject())
            objects.append(value.toObject());
    return objects;
}

// A reply as the record readers take it: the object of fuzzObjectOrText and its "data" object.
struct FuzzReply {
    QJsonObject root;
    QJsonObject inner;
};
inline FuzzReply fuzzReply(FuzzedDataProvider& data, const QStringList& keys) {
    FuzzReply reply{fuzzObjectOrText(data, keys), {}};
    reply.inner = reply.root.value(QLatin1String("data")).toObject();
    return reply;
}

// A number from the bytes left; `fallback` once they are spent (a reply's text leaves none).
template <class T>
T fuzzIntegralOr(FuzzedDataProvider& data, T fallback) {
    return data.remaining_bytes() > 0 ? data.ConsumeIntegral<T>() : fallback;
}
// A reply's status, 0 to 599; 200 once the bytes are spent.
inline int fuzzStatus(FuzzedDataProvider& data) {
    return data.remaining_bytes() > 0 ? data.ConsumeIntegralInRange<int>(0, 599) : 200;
}

// The objects a reply holds as records: the reply itself, its "data" object, and the objects of
// "data" as a list or of "data"."records".
inline QList<QJsonObject> fuzzRecordObjects(const QJsonObject& root) {
    QList<QJsonObject> records{root};
    const QJsonValue inner = root.value(QLatin1String("data"));
    if (inner.isObject())
        records.append(inner.toObject());
    const QJsonArray list =
        inner.isArray() ? inner.toArray() : inner.toObject().value(QLatin1String("records")).toArray();
    for (const QJsonValue& value : list)
        if (value.isObject())
            records.append(value.toObject());
    return records;
}

} // namespace brakenvale::fuzz
