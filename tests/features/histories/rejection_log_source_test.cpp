/*
 * Scripts a reply on the test server, reads one page of rejections through the remote source and
 * checks both directions: the query that went out, and the page or failure message made of what
 * came back. read() turns the asynchronous call into a plain Result, and lastQuery() then looks at
 * the newest request captured for the same path, so it belongs after a read.
 */
#include "features/histories/data/rejection_log_data_source.h"

#include "core/utils/date_filter_defaults.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class RejectionLogSourceTest : public test::RequestLayerFixture {
protected:
    // The rejections are read by a signed-in caller (the administrator); the server refuses
    // anyone else.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
    }
    // Builds a new source for each call, so nothing carries over between reads. It asks for page
    // 2, which lets a test see that the number is passed on. A task that does not finish becomes a
    // ServerFailure, so the caller sees an ordinary failed Result.
    Result<RejectionLogPageData> read(std::optional<QDate> start, std::optional<QDate> end,
                                      std::optional<qint64> profile) {
        RejectionLogRemoteSource source(layer().apiType(), layer().api());
        auto result = test::runTask(source.getRejectionLogsPage(start, end, 2, 100, profile));
        return result ? *result : Result<RejectionLogPageData>(ServerFailure(QStringLiteral("timed out")));
    }
    // Needs at least one request already captured on the path, as last() may not be called on an
    // empty list.
    QUrlQuery lastQuery() { return server().captured(path).last().query; }
    const QString path = QStringLiteral("/api/v1/orders/rejections");
};

TEST_F(RejectionLogSourceTest, DaysAndProfileAreSentAndRecordsBecomeRows) {
    // The bare 7 is no object and is skipped, leaving one row. The price arrives as text and still
    // has to become the number 12.5.
    const QJsonArray records{QJsonObject{{"id", 3}, {"order_type", "MARKET"}, {"reference_price", "12.5"}}, 7};
    server().script(QStringLiteral("GET"), path,
                    sandbox::SandboxReply::ok(QJsonObject{{"records", records},
                                                          {"pageNumber", 2},
                                                          {"pageSize", 100},
                                                          {"totalRecordCount", 450},
                                                          {"hasNextPage", true}}),
                    1);
    const QDate day(2026, 3, 2);
    // Only a start is given; the end must follow it to the same day and not fall to today.
    const Result<RejectionLogPageData> page = read(day, std::nullopt, 5);
    ASSERT_TRUE(page.isOk()) << page.failure().message().toStdString();
    ASSERT_EQ(page.value().records.size(), 1);
    EXPECT_DOUBLE_EQ(page.value().records.first().price, 12.5);
    // The server's own total, not the number of records on this page.
    EXPECT_EQ(page.value().totalRecordCount, 450);
    EXPECT_TRUE(page.value().hasNextPage);
    const QUrlQuery query = lastQuery();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("date_from")), QStringLiteral("2026-03-02"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("date_to")), QStringLiteral("2026-03-02"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("profile_id")), QStringLiteral("5"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("2"));

    // With no days both are left to the source, which takes today, and a profile of 0 means none:
    // the parameter is left out altogether, not sent as 0.
    ASSERT_TRUE(read(std::nullopt, std::nullopt, 0).isOk());
    EXPECT_FALSE(lastQuery().hasQueryItem(QStringLiteral("profile_id")));
    EXPECT_FALSE(lastQuery().hasQueryItem(QStringLiteral("exchange")));
    EXPECT_EQ(lastQuery().queryItemValue(QStringLiteral("date_from")),
              DateFilterDefaults::apiDate(DateFilterDefaults::today()));
}

TEST_F(RejectionLogSourceTest, FailuresSayWhy) {
    struct Case {
        sandbox::SandboxReply reply;
        const char* message;
    };
    // Each message has the same outer prefix with the reason behind it. An HTTP error gives its
    // status and not the body's "down"; a refusal uses the server's message, trimmed, or a general
    // sentence when there is none; an empty array where the page object belongs counts as missing
    // data.
    const Case cases[] = {
        {sandbox::SandboxReply::error(500, QStringLiteral("down")),
         "Exception: Failed to fetch rejection logs: Exception: Failed to fetch order rejections (500)."},
        {sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
         "Exception: Failed to fetch rejection logs: Exception: Failed to fetch order rejections."},
        {sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"message", " Not allowed "}}),
         "Exception: Failed to fetch rejection logs: Exception: Not allowed"},
        {sandbox::SandboxReply::json(QJsonObject{{"data", QJsonArray{}}}),
         "Exception: Failed to fetch rejection logs: Exception: Order rejections response is missing data."},
    };
    for (const Case& c : cases) {
        server().script(QStringLiteral("GET"), path, c.reply, 1);
        const Result<RejectionLogPageData> page = read(std::nullopt, std::nullopt, {});
        // Stops here on a success, since the next line reads failure().
        ASSERT_TRUE(page.isFailure()) << c.message;
        EXPECT_EQ(page.failure().message(), QString::fromUtf8(c.message));
    }
}

} // namespace
} // namespace brakenvale
