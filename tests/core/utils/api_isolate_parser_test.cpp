#include "core/errors/app_exception.h"
#include "core/utils/api_isolate_parser.h"
#include "core/utils/map_concurrent.h"

#include "tests/support/run_task.h"

#include <QCborValue>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace brakenvale {
namespace {

using test::runTask;

QJsonValue decode(const QString& body) {
    return *runTask(ApiIsolateParser::decodeResponseBody(QJsonValue(body)));
}

TEST(ApiIsolateParser, DecodesOnlyJsonLookingText) {
    struct Case {
        const char* name;
        QString body;
        QJsonValue expected;
    } cases[] = {
        {"blank stays as received", QStringLiteral("  \n"), QJsonValue(QStringLiteral("  \n"))},
        {"plain text stays", QStringLiteral("OK"), QJsonValue(QStringLiteral("OK"))},
        {"list with blanks", QStringLiteral(" [1, 2] "), QJsonArray{1, 2}},
        {"object", QStringLiteral("{\"a\":\"b\"}"), QJsonObject{{QStringLiteral("a"), QStringLiteral("b")}}},
        {"number-like text stays", QStringLiteral("42"), QJsonValue(QStringLiteral("42"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.body), c.expected);
    }
    // A value that is not text is handed back unchanged.
    const QJsonObject already{{QStringLiteral("x"), 1}};
    EXPECT_EQ(*runTask(ApiIsolateParser::decodeResponseBody(already)), QJsonValue(already));
}

TEST(ApiIsolateParser, InvalidJsonRaisesFormatErrorBothWays) {
    const QString small = QStringLiteral("{\"a\": ");
    const QString large = QStringLiteral("[") + QStringLiteral("1,").repeated(ApiIsolateParser::kBackgroundThreshold / 2) + QStringLiteral("x]");
    ASSERT_TRUE(ApiIsolateParser::decodesInBackground(large));
    // runTask does not carry exceptions out of the task, so the awaiting side catches them.
    const auto raisesFormatError = [](QString text, bool viaParse) -> QCoro::Task<bool> {
        try {
            if (viaParse)
                co_await ApiIsolateParser::parse(QJsonValue(text), [](const QJsonValue& v) { return v; });
            else
                co_await ApiIsolateParser::decodeResponseBody(QJsonValue(text));
        } catch (const FormatException&) {
            co_return true;
        }
        co_return false;
    };
    for (const QString& body : {small, large}) {
        EXPECT_EQ(runTask(raisesFormatError(body, false)), true);
        EXPECT_EQ(runTask(raisesFormatError(body, true)), true);
    }
    EXPECT_THROW(ApiIsolateParser::decodeInPlace(large), FormatException);
}

TEST(ApiIsolateParser, LargeBodyDecodedInBackgroundEqualsInPlace) {
    QString body = QStringLiteral("  [");
    for (int i = 0; body.size() < 300'000; ++i)
        body += QStringLiteral("{\"id\":%1,\"name\":\"row %1 \\u00e9\",\"px\":%1.25},").arg(i);
    body.chop(1);
    body += QStringLiteral("]  ");
    ASSERT_TRUE(ApiIsolateParser::decodesInBackground(body));
    ASSERT_FALSE(ApiIsolateParser::decodesInBackground(QString(ApiIsolateParser::kBackgroundThreshold - 1, u'[')));

    const QJsonValue background = decode(body);
    EXPECT_EQ(background, ApiIsolateParser::decodeInPlace(body));
    EXPECT_EQ(background, ApiIsolateParser::decodeWithQJsonDocument(body));
    ASSERT_TRUE(background.isArray());
    EXPECT_EQ(background.toArray().first().toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("row 0 \u00e9"));

    // parse hands the decoded value to the reader on the calling thread.
    const auto count = runTask(ApiIsolateParser::parse(QJsonValue(body), [](const QJsonValue& v) {
        return v.toArray().size();
    }));
    EXPECT_EQ(*count, background.toArray().size());
}

// The decoded value, or the format error's text. Values compare exactly: QJsonValue's own
// comparison takes the integer 12 and the double 12 (and 0 and -0.0) for the same value.
struct DecodeOutcome {
    QJsonValue value;
    QString error;
    bool operator==(const DecodeOutcome& other) const {
        return error == other.error &&
               QCborValue::fromJsonValue(value).toCbor() == QCborValue::fromJsonValue(other.value).toCbor();
    }
};

void PrintTo(const DecodeOutcome& outcome, std::ostream* out) {
    *out << (outcome.error.isNull() ? QJsonDocument(QJsonArray{outcome.value}).toJson(QJsonDocument::Compact).toStdString()
                                    : outcome.error.toStdString());
}

template <class Decode>
DecodeOutcome outcomeOf(Decode decode) {
    try {
        return {decode(), QString()};
    } catch (const FormatException& error) {
        return {QJsonValue(), error.message()};
    }
}

template <class Body>
QCoro::Task<DecodeOutcome> decodeBytesOutcome(Body body) {
    try {
        QJsonValue value = co_await ApiIsolateParser::decodeResponseBody(std::move(body));
        co_return DecodeOutcome{value, QString()};
    } catch (const FormatException& error) {
        co_return DecodeOutcome{QJsonValue(), error.message()};
    }
}

// The body cut as a reply may bring it: a byte, then uneven pieces (some inside a character).
QList<QByteArray> cutIntoPieces(const QByteArray& body) {
    QList<QByteArray> pieces;
    qsizetype at = 0;
    for (qsizetype length = 1; at < body.size(); length = length * 7 + 2) {
        pieces.append(body.mid(at, length));
        at += length;
    }
    return pieces;
}

// Every way of decoding gives what QJsonDocument gives: the same value, or the same error text.
TEST(ApiIsolateParser, FastDecoderAgreesWithQJsonDocument) {
    const QByteArray bodies[] = {
        R"({"a":1,"b":[1,2.5,-0,0.0,1e2,1E-7,true,false,null],"c":{"d":"\u00e9\ud83d\ude00 \u0000"},"":{}})",
        "{\"caf\xc3\xa9\":\"\xe2\x82\xac\",\"z\":[]}",
        R"({"a":1,"b":2,"a":3})",
        R"([9223372036854775807,-9223372036854775808,9223372036854775808,18446744073709551616,123456789012345678901234567890])",
        R"([1e400])",
        R"(["\"\\\/\b\f\n\r\t"])",
        "\xc2\xa0 [1]\xe2\x80\x83\n",
        "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]",
        "[1] x",
        "{\"a\": ",
        "[\"a\xff\"]",
        R"(["\ud800"])",
        "[01]",
        "{\"a\":\"tab\there\"}",
        "[] ",
        "  {}",
        // Records that share their keys (built from the first of a run) and those that break
        // the run: other keys, another order, a repeated key, a missing or an extra key.
        R"([{"b":1,"a":"x","c":[1,{"q":2}]},{"b":2,"a":"yy","c":{"r":null}},{"b":3,"a":"zzz","c":true}])",
        R"([{"b":1,"a":2},{"a":3,"b":4},{"a":5,"c":6},{"a":7,"c":8},{"a":9},{"a":1,"c":2,"d":3},7,{"a":1,"c":2}])",
        R"([{"a":1,"a":2},{"a":3,"a":4},{"a":5,"b":6},{"a":7,"b":8,"b":9},{"a":0,"b":1}])",
        "[{\"caf\xc3\xa9\":1,\"k\":\"\xe2\x82\xac\"},{\"caf\xc3\xa9\":2,\"k\":\"\u00e9\"},{\"cafe\":3,\"k\":4}]",
        R"([[{"a":1},{"a":[{"x":1,"y":2},{"x":3,"y":4}]}],{"a":{}},{"a":"s"},{"":1},{"":2}])",
        // Objects in the same place of records (a user within its node), their keys in and out
        // of step with the records before.
        R"([{"u":{"a":1,"b":"x"},"k":1},{"u":{"a":3,"b":"y"},"k":2},{"u":{"b":5,"a":6},"k":3},{"u":{"a":7},"k":4},{"u":{"a":8,"b":[9]},"k":5},{"u":{"a":1,"a":2},"k":6},{"u":{"a":0,"b":{"c":1}},"k":7},{"u":3,"k":8},{"u":{"a":{"d":2},"b":{"c":2}},"k":9}])",
        // Numbers: a whole value within 64 bits is an integer however it is written (above 2^53
        // too), others are doubles; long digits are read exactly; zeros are the integer 0.
        R"([12.0,1e2,1e17,9.2e18,-9223372036854775808.0,9223372036854775807.0,9007199254740993.0,1.5,-0.0,0e-999])",
        R"([0.8567123456789012345678,-0.85671234567890123456,123456789.123456789012345,1e-310,4.9e-324,1.7976931348623157e308])",
        R"([{"q":1e17,"p":0.5},{"q":2.5,"p":3e18}])",
        // A number that is not zero but rounds to zero is refused, as one beyond the doubles is;
        // the same text inside a string is no number.
        R"([1e-400])",
        R"({"a":[0.0,{"b":"1e-400"}],"c":-2.4e-324})",
        R"({"s":"1e-400 0.0","z":0.0,"e":"\"1e-999","n":1E-400})",
        R"({"s":"1e-400","z":0.0,"t":[1e-300,0E-999]})",
        R"([0.1e-400,1])",
        R"({"k":"a\\","n":"\"1e-400\\\"","z":0.0})",
        R"({"k":"a\\","z":-0.0,"m":[1e-400]})",
        R"([1.7976931348623159e308])",
        // Keys beyond U+FFFF: QJsonDocument orders them by code point, not by UTF-16 units.
        "{\"\xef\xbf\xbd\":1,\"\xf0\x9f\x98\x80\":2,\"a\":3}",
        "[{\"\xf0\x9f\x98\x80\":1,\"\xee\x80\x80\":2},{\"\xf0\x9f\x98\x80\":3,\"\xee\x80\x80\":4}]",
    };
    // Hundreds of zeros before the first digit of a fraction: it underflows without an exponent.
    const QByteArray longBodies[] = {"[0.0," + QByteArray("0.") + QByteArray(330, '0') + "1]",
                                     "[0.0," + QByteArray("0.") + QByteArray(300, '0') + "1]"};
    const QByteArray filler = QByteArray("0,").repeated(ApiIsolateParser::kBackgroundThreshold / 2);
    QList<QByteArray> allBodies(std::begin(bodies), std::end(bodies));
    for (const QByteArray& body : longBodies)
        allBodies.append(body);
    for (const QByteArray& small : std::as_const(allBodies)) {
        // The body itself (decoded in place), the body inside a list large enough for the worker
        // (turned into values in parts) and inside such a list below a tree's one root.
        const QByteArray large = QByteArray("[") + small + "," + filler + "0]";
        const QByteArray belowOne = QByteArray(R"({"d":{"roots":[{"k":1,"c":[)") + small + "," + filler + "0]}]}}";
        // And inside a long list below one item of another long list (a master's clients), the
        // item alike in shape to those before it.
        const QByteArray belowLong = QByteArray(R"({"roots":[)") + QByteArray(R"({"k":0,"c":[]},)").repeated(20) +
                                     R"({"k":1,"c":[)" + small + "," + filler + "0]}]}";
        for (const QByteArray& body : {small, large, belowOne, belowLong}) {
            SCOPED_TRACE(small.toStdString() + (body.size() > small.size() ? " (large)" : ""));
            const QString text = QString::fromUtf8(body);
            const DecodeOutcome expected = outcomeOf([&] { return ApiIsolateParser::decodeWithQJsonDocument(text); });
            EXPECT_EQ(ApiIsolateParser::decodesInBackground(body), body.size() > small.size());
            EXPECT_EQ(outcomeOf([&] { return ApiIsolateParser::decodeInPlace(body); }), expected);
            EXPECT_EQ(outcomeOf([&] { return ApiIsolateParser::decodeInPlace(text); }), expected);
            EXPECT_EQ(*runTask(decodeBytesOutcome(body)), expected);
            EXPECT_EQ(*runTask(decodeBytesOutcome(cutIntoPieces(body))), expected);
        }
    }
}

TEST(ApiIsolateParser, RawBytesFollowTheTextRules) {
    const auto decodeBytes = [](const QByteArray& body) { return *runTask(ApiIsolateParser::decodeResponseBody(body)); };
    EXPECT_EQ(decodeBytes(QByteArray()), QJsonValue(QString()));
    EXPECT_EQ(decodeBytes("  \n"), QJsonValue(QStringLiteral("  \n")));
    EXPECT_EQ(decodeBytes("OK"), QJsonValue(QStringLiteral("OK")));
    EXPECT_EQ(decodeBytes("42"), QJsonValue(QStringLiteral("42")));
    EXPECT_EQ(decodeBytes(" [1, 2] "), QJsonValue(QJsonArray{1, 2}));
    // Characters, not bytes, count towards the threshold.
    const QByteArray wide = QByteArray("[\"") + QByteArray("\xe2\x82\xac").repeated(ApiIsolateParser::kBackgroundThreshold - 10) + QByteArray("\"]");
    EXPECT_FALSE(ApiIsolateParser::decodesInBackground(wide));
    EXPECT_EQ(ApiIsolateParser::decodesInBackground(QString::fromUtf8(wide)), false);
    const QByteArray wider = QByteArray("[\"") + QByteArray("\xe2\x82\xac").repeated(ApiIsolateParser::kBackgroundThreshold) + QByteArray("\"]");
    EXPECT_TRUE(ApiIsolateParser::decodesInBackground(wider));
    EXPECT_EQ(decodeBytes(wider), ApiIsolateParser::decodeWithQJsonDocument(QString::fromUtf8(wider)));
    // In pieces the same rules hold, a large text that is not JSON too.
    const auto decodePieces = [](const QByteArray& body) {
        return *runTask(ApiIsolateParser::decodeResponseBody(cutIntoPieces(body)));
    };
    EXPECT_EQ(decodePieces(QByteArray()), QJsonValue(QString()));
    EXPECT_EQ(decodePieces(" [1, 2] "), QJsonValue(QJsonArray{1, 2}));
    const QByteArray longText = QByteArray("caf\xc3\xa9 ").repeated(ApiIsolateParser::kBackgroundThreshold / 4);
    EXPECT_EQ(decodePieces(longText), QJsonValue(QString::fromUtf8(longText)));
}

struct Batch {
    int inFlight = 0;
    int maxInFlight = 0;
    QList<int> started;

    QCoro::Task<int> run(int item, int failOn) {
        started.append(item);
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(item % 3); // uneven completion order inside a group
        co_await tick;
        --inFlight;
        if (item == failOn)
            throw std::runtime_error("item failed");
        co_return item * 10;
    }
};

TEST(MapConcurrent, GroupsOfFourInItemOrder) {
    Batch batch;
    const QList<int> items{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto results =
        runTask(mapConcurrent(items, [&batch](const int& item) { return batch.run(item, -1); }));
    ASSERT_TRUE(results.has_value());
    EXPECT_EQ(*results, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(batch.maxInFlight, 4);
    EXPECT_EQ(batch.started, items);

    const auto empty = runTask(mapConcurrent(QList<int>(), [&batch](const int& item) { return batch.run(item, -1); }));
    EXPECT_TRUE(empty->isEmpty());
}

TEST(MapConcurrent, FailureEndsAfterItsGroup) {
    Batch batch;
    bool threw = false;
    const QList<int> items{1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto call = [](Batch* b, QList<int> list, bool* failed) -> QCoro::Task<> {
        try {
            co_await mapConcurrent(list, [b](const int& item) { return b->run(item, 5); });
        } catch (const std::runtime_error&) {
            *failed = true;
        }
    };
    ASSERT_TRUE(runTask(call(&batch, items, &threw)).has_value());
    EXPECT_TRUE(threw);
    EXPECT_EQ(batch.inFlight, 0); // the failing group ran to completion
    EXPECT_EQ(batch.started, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

} // namespace
} // namespace brakenvale
