#include "core/errors/app_exception.h"
#include "core/utils/api_isolate_parser.h"
#include "core/utils/map_concurrent.h"

#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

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
    ASSERT_TRUE(background.isArray());
    EXPECT_EQ(background.toArray().first().toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("row 0 \u00e9"));

    // parse hands the decoded value to the reader on the calling thread.
    const auto count = runTask(ApiIsolateParser::parse(QJsonValue(body), [](const QJsonValue& v) {
        return v.toArray().size();
    }));
    EXPECT_EQ(*count, background.toArray().size());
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
