// The chart's readers and codes: resolutions, interval codes, the ticks limit, the bar and
// candle readers (with the candles reader's skip of timeless and open-less candles), resolving.
#include "features/trading_chart/data/chart_bar_readers.h"
#include "features/trading_chart/data/chart_history_data_service.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Calls the chart's code tables and reply readers directly, with no server, and pins what they
// give for odd input. The code tables turn an interval into the texts and limits that requests
// carry; the readers turn a reply's JSON into candles or a resolved symbol, or into a failure with
// a message. Bars and paged candles have readers of their own, and each test states its reader's
// rules on what is skipped, sorted or defaulted. The tests share no state, so their order does not
// matter.
constexpr qint64 kRdMin = 60'000;

TEST(ChartCodes, ResolutionIntervalAndTicksLimitTables) {
    // An interval takes the largest listed step that does not exceed it: 44 minutes give 30, 45
    // give 45 and 179 give 120, while anything under a minute gives 1. The interval codes end at
    // "4h", so a day and a week both read "4h" there, though their resolutions are "1D" and "1W".
    struct Case {
        qint64 ms;
        const char* resolution;
        const char* interval;
    } cases[] = {{30'000, "1", "1m"},         {90'000, "1", "1m"},       {2 * kRdMin, "2", "2m"},
                 {4 * kRdMin, "3", "3m"},     {5 * kRdMin, "5", "5m"},   {44 * kRdMin, "30", "30m"},
                 {45 * kRdMin, "45", "45m"},  {60 * kRdMin, "60", "1h"}, {179 * kRdMin, "120", "2h"},
                 {300 * kRdMin, "240", "4h"}, {86'400'000, "1D", "4h"},  {7 * 86'400'000LL, "1W", "4h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(chartResolutionFor(c.ms), QLatin1String(c.resolution));
        EXPECT_EQ(chartIntervalFor(c.ms), QLatin1String(c.interval));
    }
    // The limit is the number of intervals in the span plus 20, held between 100 and 5000. A day
    // of minutes gives 1440 + 20 = 1460, a day of 5 seconds would give 17,300 and is cut to 5000,
    // and ten minutes would give 30 and is raised to 100. A negative span gives the lower bound,
    // and a zero interval gives 520 instead of a division by zero.
    struct Limit {
        qint64 span, interval;
        int want;
    } limits[] = {{86'400'000, kRdMin, 1460}, {150 * 3'600'000LL, 3'600'000, 170},
                  {86'400'000, 5'000, 5000},  {10 * kRdMin, kRdMin, 100},
                  {-5, kRdMin, 100},          {86'400'000, 0, 520}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.span);
        EXPECT_EQ(ChartHistoryDataService::ticksLimitFor(l.span, l.interval), l.want);
    }
    // The time has 250 ms, which the text drops: it is written in whole seconds.
    EXPECT_EQ(chartIsoZ(1'704'445'503'250), QStringLiteral("2024-01-05T09:05:03Z"));
}

TEST(ChartReaders, BarTimesNumbersAndDuplicates) {
    const qint64 t = 1'700'000'000'000;
    // The size of a number decides its unit: 1,700,000,000 is read as seconds and multiplied by
    // 1000, while 1,700,000,000,000 is already milliseconds. A number given as text is read the
    // same way.
    EXPECT_EQ(chart_readers::barTime(QJsonValue(1'700'000'000.0)), t);
    EXPECT_EQ(chart_readers::barTime(QJsonValue(1'700'000'000'000.0)), t);
    EXPECT_EQ(chart_readers::barTime(QJsonValue(QStringLiteral("1700000000"))), t);
    EXPECT_EQ(chart_readers::barTime(QJsonValue(QStringLiteral("2024-01-05 09:15:00+00"))), 1'704'446'100'000);
    // Six decimals are cut to milliseconds, .123456 giving 123.
    EXPECT_EQ(chart_readers::barTime(QJsonValue(QStringLiteral("2024-01-05T09:15:00.123456Z"))), 1'704'446'100'123);
    // Zero counts as no time at all, not as the start of 1970.
    EXPECT_FALSE(chart_readers::barTime(QJsonValue(0.0)));
    EXPECT_FALSE(chart_readers::barTime(QJsonValue(QStringLiteral("soon"))));

    const OhlcCandles bars = chart_readers::bars(jsonValue(R"([
        {"time": 1700000060, "open": 1, "high": "1,234.5", "low": 0.5, "close": 2},
        {"time": 1700000000, "open": 1, "high": 3, "low": 0.5, "close": 2, "volume": "x"},
        {"time": 1700000000, "open": 1, "high": 4, "low": 0.5, "close": 3},
        {"time": 1700000120, "open": 1, "high": 3, "close": 2},
        {"open": 1, "high": 3, "low": 0.5, "close": 2}, 7])")
                                                     .toArray());
    // Six entries leave two bars. The one without a low, the one without a time and the bare 7 are
    // dropped, and the two entries at 1700000000 become one. The result is sorted by time, so the
    // bar listed first comes second.
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0].timeMs, t);
    EXPECT_EQ(bars[0].high, 4) << "the last of equal times wins";
    // A comma between thousands is accepted in a number given as text.
    EXPECT_EQ(bars[1].high, 1234.5);
    EXPECT_EQ(bars[1].volume, 0);
}

TEST(ChartReaders, EnvelopesAndTicks) {
    EXPECT_EQ(chart_readers::historyReply(jsonValue(R"({"success": false})")).failure().message(),
              QStringLiteral("Failed to fetch chart history."));
    // The text "true" does not count as success, and the server's message is used with its spaces
    // trimmed; the case above has no message and gets the default one.
    EXPECT_EQ(
        chart_readers::ticksReply(jsonValue(R"({"success": "true", "message": " nope "})"), kRdMin).failure().message(),
        QStringLiteral("nope"));
    // An empty array where an object with bars is expected is an empty history, not a failure.
    EXPECT_TRUE(chart_readers::historyReply(jsonValue(R"({"success": true, "data": []})")).value().isEmpty());
    // With no bars the ticks are built into candles. The first tick has no last price, so the
    // middle of its bid and ask counts: (100 + 102) / 2 = 101. The second comes ten seconds later,
    // in the same minute, so both fall into one candle that opens at 101 and closes at 103.
    const OhlcCandles fromTicks = chart_readers::ticksReply(jsonValue(R"({"success": true, "data": {"bars": null,
        "ticks": [{"timestamp": 1700000000, "bid": 100, "ask": 102}, {"time": 1700000010, "ltp": 103}]}})"),
                                                            kRdMin)
                                      .value();
    ASSERT_EQ(fromTicks.size(), 1);
    EXPECT_EQ(fromTicks[0].open, 101);
    EXPECT_EQ(fromTicks[0].close, 103);
}

TEST(ChartReaders, CandlesPageSkipsTimelessAndOpenlessCandles) {
    const Result<OhlcCandles> page = chart_readers::candlesPage(jsonValue(R"({"success": true, "data": {"candles": [
        {"time": 100000000000, "open": "12.5", "high": 13, "low": 12, "close": 12.7},
        {"time": 100000000001, "open": 1, "high": 1, "low": 1, "close": 1},
        {"high": 13, "low": 12, "close": 12.7, "open": 12},
        {"time": "2024-01-05 09:15:00", "high": 13, "low": 12, "close": 12.7},
        {"time": "yesterday", "open": 1, "high": 13, "low": 12, "close": 12.7}]}})"));
    ASSERT_TRUE(page.isOk());
    // The last three candles are skipped for a missing time, a missing open and an unreadable
    // time. The first two change places: exactly 1e11 is taken as seconds and becomes 1e14 ms, far
    // later than the 100,000,000,001 ms of the other.
    ASSERT_EQ(page.value().size(), 2);
    EXPECT_EQ(page.value()[0].timeMs, 100'000'000'001) << "above 1e11: milliseconds";
    EXPECT_EQ(page.value()[1].timeMs, 100'000'000'000'000) << "1e11: seconds";
    EXPECT_EQ(page.value()[1].open, 12.5);
    EXPECT_EQ(chart_readers::candlesPage(jsonValue(R"({"success": false})")).failure().message(),
              QStringLiteral("Failed to fetch candles."));
}

TEST(ChartReaders, ResolveTable) {
    // `pip` is a count of decimals and `scale` normally its power of ten: a pricescale of 100000
    // gives 5, a precision of 3 gives 1000. A precision of 12 is capped at 8, and 2 decimals are
    // the default. A pricescale of 4, no power of ten, is kept with 1 decimal, and the gold row
    // gets 2 and 100 although its reply says 1000.
    struct Case {
        const char* body;
        const char* requested;
        const char* symbol;
        int pip;
        qint64 scale;
    } cases[] = {
        {R"({"success": true, "data": {"symbol": {"ticker": "EURUSD", "pricescale": 100000}}})", "eurusd", "EURUSD", 5,
         100000},
        {R"({"success": true, "data": {"price_precision": "3"}})", "ABC", "ABC", 3, 1000},
        {R"({"success": true, "data": {"price_precision": 12}})", "ABC", "ABC", 8, 100000000},
        {R"({"success": true, "data": {"name": "XYZ"}})", "ABC", "XYZ", 2, 100},
        {R"({"success": true, "data": {"pricescale": 4}})", "ABC", "ABC", 1, 4},
        {R"({"success": true, "data": {"ticker": "XAU", "description": "Gold spot", "pricescale": 1000}})", "XAU",
         "XAU", 2, 100},
        {R"({"success": true, "data": 5})", "SILVERM", "SILVERM", 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Result<ResolvedChartSymbol> r =
            chart_readers::resolveReply(jsonValue(c.body), QLatin1String(c.requested));
        // Even a reply whose data is the number 5 resolves: the requested symbol then stands in
        // with the default decimals.
        ASSERT_TRUE(r.isOk());
        EXPECT_EQ(r.value().symbol, QLatin1String(c.symbol));
        EXPECT_EQ(r.value().pipSize, c.pip);
        EXPECT_EQ(r.value().priceScale, c.scale);
    }
    EXPECT_EQ(chart_readers::resolveReply(jsonValue(R"({"success": false})"), QStringLiteral("A")).failure().message(),
              QStringLiteral("Failed to resolve symbol."));
}

} // namespace
} // namespace brakenvale
