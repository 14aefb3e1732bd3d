/*
 * Runs the intraday data source against the sandbox server and checks both what it returns and
 * what it asked for. A first read of a day gathers range pages into the cache and hands out the
 * newest window; a later read passes the oldest time already shown as "before" and can go on from
 * the day held. When the range is empty the source walks back from the day's end instead. Scripted
 * replies stand in for the sandbox's market data where a test needs exact pages, and the requests
 * captured by the server show which way was taken.
 */
#include "features/histories/data/intraday_history_data_source.h"

#include "sandbox/chart_routes.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class IntradayHistorySourceTest : public test::RequestLayerFixture {
protected:
    // The base fixture has to be set up first, since the sign-in and the source both work on its
    // request layer.
    void SetUp() override {
        test::RequestLayerFixture::SetUp();
        signIn();
        source = std::make_unique<IntradayHistoryRemoteSource>(layer().apiType(), layer().api(), cache);
    }
    // Runs the task to its end and folds a run that gave no result into an ordinary failure, so a
    // test that hangs shows "timed out" in its message instead of reading an empty result.
    Result<IntradayCandlesPage> candles(std::optional<qint64> before, QDate date, const QString& timing = "1 Minute") {
        auto result = test::runTask(source->getIntradayHistory(before, date, QStringLiteral("GOLD"), timing));
        return result ? *result : Result<IntradayCandlesPage>(ServerFailure(QStringLiteral("timed out")));
    }
    // The time and the close are sent as text and the other prices as numbers, so reading a candle
    // has to take both forms.
    static QJsonObject candle(qint64 epochSecs) {
        return QJsonObject{
            {"time", QString::number(epochSecs)}, {"open", 1}, {"high", 2}, {"low", 0.5}, {"close", "1.5"}};
    }
    const QString candlesPath = QStringLiteral("/api/v1/market/candles");
    // The sandbox's clock at 04:00 on a Monday in India (Sunday in the Americas, Monday in the
    // Pacific's far east), and the last weekday before that day in India: a day the sandbox's
    // markets were open and that is over there, whatever the machine's zone.
    static QDate lastWeekday(sandbox::SandboxServer& server) {
        // 22:30 UTC on Sunday 15 March 2026 is 04:00 on Monday the 16th in India. One day back is
        // Sunday the 15th, and the loop below steps over the weekend to Friday the 13th.
        const QDateTime now(QDate(2026, 3, 15), QTime(22, 30), Qt::UTC);
        sandbox::ChartMarketData::of(server)->setNowMs(now.toMSecsSinceEpoch());
        QDate day = now.addSecs(5 * 3600 + 30 * 60).date().addDays(-1);
        while (day.dayOfWeek() > 5)
            day = day.addDays(-1);
        return day;
    }

    // Declared before the source that is given it, so it is destroyed after the source.
    IntradayCandleCache cache;
    std::unique_ptr<IntradayHistoryRemoteSource> source;
};

// A day collected over the range pages, served 100 at a time; a later page the server has
// nothing for goes on from the day held.
TEST_F(IntradayHistorySourceTest, ADayIsCollectedOnceAndServedInWindowsOfAHundred) {
    const QDate yesterday = lastWeekday(server());
    const Result<IntradayCandlesPage> first = candles(std::nullopt, yesterday);
    ASSERT_TRUE(first.isOk()) << first.failure().message().toStdString();
    ASSERT_EQ(first.value().candles.size(), 100);
    // 14.5 hours of 60 candles make 870. The total counts the whole day, not the 100 candles
    // handed out.
    EXPECT_EQ(first.value().total, 870) << "one trading day of one-minute candles (09:00 to 23:30)";
    EXPECT_TRUE(first.value().hasMore);
    EXPECT_GT(first.value().candles.first().timestamp, first.value().candles.last().timestamp) << "newest first";
    for (const IntradayCandle& c : first.value().candles)
        EXPECT_TRUE(isOnIntradayMarketDay(c.timestamp, yesterday));
    const auto ranges = server().captured(candlesPath);
    // 870 candles fill one page of 500 and leave 370 for the second, so a third request would mean
    // the source missed the end.
    ASSERT_EQ(ranges.size(), 2) << "pages of 500 until the last";
    EXPECT_EQ(ranges.last().query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(ranges.first().query.queryItemValue(QStringLiteral("sizePerPage")), QStringLiteral("500"));

    // The server has nothing before this: the next window comes from the day held.
    server().script(QStringLiteral("GET"), candlesPath,
                    sandbox::SandboxReply::ok(QJsonObject{{"candles", QJsonArray{}}}), 1);
    // The oldest candle shown, in whole seconds, is the bound for the next window. It is
    // exclusive: the next window must start strictly earlier, or that candle would be shown twice.
    const qint64 before = first.value().candles.last().timestamp.toSecsSinceEpoch();
    const Result<IntradayCandlesPage> next = candles(before, yesterday);
    ASSERT_TRUE(next.isOk());
    ASSERT_EQ(next.value().candles.size(), 100);
    EXPECT_LT(next.value().candles.first().timestamp, first.value().candles.last().timestamp);
    EXPECT_EQ(server().captured(candlesPath).last().query.queryItemValue(QStringLiteral("before")),
              QString::number(before));
}

TEST_F(IntradayHistorySourceTest, RepeatedCandlesAcrossPagesCountOnceAndAnEmptyRangeWalksBack) {
    const QDate day(2026, 3, 10);
    const qint64 start = IntradayDayWindow::forDate(day).from.toSecsSinceEpoch();
    // The two pages overlap at start + 60, so four candles arrive but three differ: start, start +
    // 60 and start + 120. Three are fewer than a window of 100, hence no more to come.
    const QJsonObject pageOne{{"candles", QJsonArray{candle(start + 120), candle(start + 60)}},
                              {"pagination", QJsonObject{{"page", 1}, {"totalPages", 2}}}};
    const QJsonObject pageTwo{{"candles", QJsonArray{candle(start + 60), candle(start)}},
                              {"pagination", QJsonObject{{"page", 2}, {"totalPages", 2}}}};
    server().script(QStringLiteral("GET"), candlesPath, sandbox::SandboxReply::ok(pageOne), 1);
    server().script(QStringLiteral("GET"), candlesPath, sandbox::SandboxReply::ok(pageTwo), 1);
    const Result<IntradayCandlesPage> day1 = candles(std::nullopt, day);
    ASSERT_TRUE(day1.isOk());
    EXPECT_EQ(day1.value().total, 3);
    EXPECT_FALSE(day1.value().hasMore);

    // Nothing in the range: the walk back from the day's end stops at a short last reply.
    server().clearScripts();
    server().script(QStringLiteral("GET"), candlesPath,
                    sandbox::SandboxReply::ok(QJsonObject{{"candles", QJsonArray{}}}), 1);
    server().script(QStringLiteral("GET"), candlesPath,
                    sandbox::SandboxReply::ok(QJsonObject{{"candles", QJsonArray{candle(start + 300)}}}), 1);
    const qsizetype asked = server().captured(candlesPath).size();
    // Another timing than the first read, so the one-minute candles just collected can't answer
    // it. Two requests follow: the range, which is empty, and one with "before" at the day's end,
    // 18:30 UTC on the 10th, which brings the single candle.
    const Result<IntradayCandlesPage> walked = candles(std::nullopt, day, "5 Minutes");
    ASSERT_TRUE(walked.isOk());
    EXPECT_EQ(walked.value().total, 1);
    EXPECT_EQ(server().captured(candlesPath).size(), asked + 2);
    EXPECT_EQ(server().captured(candlesPath).last().query.queryItemValue(QStringLiteral("before")),
              QString::number(IntradayDayWindow::forDate(day).to.toSecsSinceEpoch()));

    // A timing the source doesn't know comes back as a failure to show to the user.
    EXPECT_EQ(candles(std::nullopt, day, "2 Minutes").failure().message(),
              QStringLiteral("Exception: Select a timing interval."));
}

// A day that still goes on after the last range page is not shown cut short: it fails, saying
// how many candles were read.
TEST_F(IntradayHistorySourceTest, ADayStillGoingOnAfterTheLastPageSaysHowMuchWasRead) {
    const QDate day(2026, 3, 10);
    const qint64 start = IntradayDayWindow::forDate(day).from.toSecsSinceEpoch();
    // The route below captures this counter and the start by reference, so it may be called only
    // while this test body runs.
    int asked = 0;
    server().addRoute(QStringLiteral("GET"), candlesPath, [&](const sandbox::SandboxRequest& request) {
        ++asked;
        // Each page brings one candle at a minute of its own, so none is dropped as a repeat and
        // the number of candles read equals the number of pages asked. That is why the message can
        // be checked against kMaxPages.
        const int page = request.query.queryItemValue(QStringLiteral("page")).toInt();
        return sandbox::SandboxReply::ok(
            QJsonObject{{"candles", QJsonArray{candle(start + page * 60)}},
                        {"pagination", QJsonObject{{"page", page}, {"totalPages", 1000}}}});
    });
    const Result<IntradayCandlesPage> read = candles(std::nullopt, day);
    ASSERT_TRUE(read.isFailure());
    EXPECT_EQ(asked, IntradayHistoryRemoteSource::kMaxPages);
    EXPECT_EQ(read.failure().message(), QStringLiteral("The day holds more than %1 candles; only those could be read.")
                                            .arg(IntradayHistoryRemoteSource::kMaxPages));
}

TEST_F(IntradayHistorySourceTest, ACandlesTicksComeNewestFirstWithBidAndAsk) {
    // 10:00 in India, while the market was open.
    const QDateTime from(lastWeekday(server()), QTime(4, 30), Qt::UTC);
    auto request = source->getMarketTicks(QStringLiteral("GOLD"), from, from.addSecs(60), 1);
    const auto reply = test::runTask(std::move(request));
    ASSERT_TRUE(reply && reply->isOk());
    const IntradayTicksPage& page = reply->value();
    ASSERT_FALSE(page.ticks.isEmpty());
    // Ticks may share a time, so equal ends are accepted, and both ends of the minute count as
    // inside it.
    EXPECT_GE(page.ticks.first().time, page.ticks.last().time);
    EXPECT_NE(page.ticks.first().bid, QStringLiteral("-"));
    EXPECT_NE(page.ticks.first().ask, QStringLiteral("-"));
    for (const IntradayTick& t : page.ticks) {
        EXPECT_GE(t.time, from);
        EXPECT_LE(t.time, from.addSecs(60));
    }
}

} // namespace
} // namespace brakenvale
