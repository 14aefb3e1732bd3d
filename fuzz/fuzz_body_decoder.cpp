// The reply body decoder's fast way (a DOM parser turned into Qt values) against QJsonDocument,
// its reference: the same value to the type and bit of every number (an integer is no double,
// -0.0 is no 0), or the same error text.
#include "core/errors/app_exception.h"
#include "core/utils/api_isolate_parser.h"
#include "fuzz/fuzz_json_text.h"
#include "fuzz/fuzz_support.h"

#include <QCborValue>

#include <cstdio>

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

struct Outcome {
    QByteArray value; // the value as CBOR: exact in types and bits
    QString error;
    bool operator==(const Outcome&) const = default;
};

template <class Decode>
Outcome outcomeOf(Decode decode) {
    try {
        return {QCborValue::fromJsonValue(decode()).toCbor(), QString()};
    } catch (const FormatException& error) {
        return {QByteArray(), error.message()};
    }
}

const std::vector<std::string_view> kBodyWords = {"data", "id", "price", "quantity", "total",   "next",
                                                  "page", "a",  "",      "\\u0000",  "\\ud800", "caf\xc3\xa9"};

} // namespace

BV_FUZZ_TARGET(data) {
    const std::string json = fuzzJsonText(data, kBodyWords, true);
    const QByteArray body(json.data(), qsizetype(json.size()));
    const QString text = QString::fromUtf8(body);
    if (!ApiIsolateParser::looksLikeJson(text))
        return;
    const Outcome expected = outcomeOf([&] { return ApiIsolateParser::decodeWithQJsonDocument(text); });
    const Outcome fromBytes = outcomeOf([&] { return ApiIsolateParser::decodeInPlace(body); });
    const Outcome fromText = outcomeOf([&] { return ApiIsolateParser::decodeInPlace(text); });
    if (fromBytes != expected || fromText != expected) {
        for (const Outcome* outcome : {&expected, &fromBytes, &fromText})
            std::fprintf(stderr, "outcome: %s %s\n", outcome->value.toHex().constData(), qPrintable(outcome->error));
    }
    BV_FUZZ_CHECK(fromBytes == expected);
    BV_FUZZ_CHECK(fromText == expected);
}
