/*
 * Checks the chart's plain values without a widget or a clock: configs read from and written to
 * JSON, equality with its matching hash, overlap of time ranges, epoch arithmetic at the limits
 * and lists that share storage. Each test builds its own values, so no state passes between them
 * and their order does not matter. The list tests compare addresses and identity as well as
 * values, because sharing cannot be seen from values alone.
 */
#include "chart/models/chart_models.h"
#include "chart/models/entry_list.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

TEST(ChartConfigJson, ReadsDefaultsAndRefusesWrongTypes) {
    struct Case {
        const char* json;
        bool ok;
        // For refused rows this is never read, as the loop moves on after checking the error.
        int pipSize;
    } const cases[] = {
        {R"({"granularity": 60000})", true, 4},
        {R"({"granularity": 60000, "pipSize": null})", true, 4},
        {R"({"granularity": 60000, "pipSize": 2})", true, 2},
        {R"({"pipSize": 2})", false, 0},
        {R"({"granularity": "60000"})", false, 0},
        {R"({"granularity": 60000.5})", false, 0},
        {R"({"granularity": 60000, "pipSize": 2.5})", false, 0},
        {R"({"granularity": 60000, "pipSize": "2"})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto read = ChartConfig::fromJson(jsonObject(c.json));
        // Stops the test on a mismatch, so neither error() nor value() is called on the wrong kind
        // of result. A missing granularity is refused as a type error too, while a null pipSize
        // reads like a missing one and gives 4.
        ASSERT_EQ(read.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(read.error().kind, ChartError::Kind::type);
            EXPECT_FALSE(read.error().message.isEmpty());
            continue;
        }
        EXPECT_EQ(read.value().pipSize, c.pipSize);
        EXPECT_EQ(read.value().granularity, 60000);
        EXPECT_EQ(read.value().axisConfig, ChartAxisConfig());
    }
}

TEST(ChartConfigJson, WritesExactlyPipSizeAndGranularity) {
    const QJsonObject json = ChartConfig::fromJson(jsonObject(R"({"granularity": 60000})")).value().toJson();
    // Two keys mean that the default pipSize is written out and the axis settings are not, so
    // those do not survive a round trip.
    EXPECT_EQ(json.size(), 2);
    EXPECT_EQ(json.value(QStringLiteral("pipSize")).toInt(), 4);
    EXPECT_EQ(json.value(QStringLiteral("granularity")).toInteger(), 60000);
}

TEST(ChartConfig, EqualityIgnoresAxisSettings) {
    ChartConfig a{2, 60000, ChartAxisConfig{}};
    ChartConfig b{2, 60000, ChartAxisConfig{100, 50, 150, 10}};
    EXPECT_EQ(a, b);
    // Equal configs must hash alike or a hash lookup would miss them, so the hash must ignore the
    // axis settings too.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (ChartConfig{3, 60000, {}}));
}

TEST(CandleAndTick, CandlesCompareByValueTicksByIdentity) {
    const Candle forming(1000, 12, 9, 10, 11, 1500);
    // Differs from forming only in currentEpoch, which takes no part in equality or the hash.
    const Candle later(1000, 12, 9, 10, 11, 1900);
    const Candle moved(1000, 12, 9, 10, 11.5, 1900);
    EXPECT_EQ(forming, later);
    EXPECT_EQ(qHash(forming), qHash(later));
    EXPECT_NE(forming, moved);
    EXPECT_EQ(forming.quote, forming.close);
    EXPECT_EQ(forming.toString(),
              QStringLiteral("Candle(epoch: 1000, high: 12, low: 9, open: 10, close: 11, currentEpoch: 1500)"));

    const Tick a(1000, 1.5);
    // A copy keeps the identity of its source; a tick built again from the same numbers gets its
    // own.
    const Tick copy = a;
    const Tick twin(1000, 1.5);
    EXPECT_TRUE(a.isSame(copy));
    EXPECT_FALSE(a.isSame(twin));
}

TEST(TimeRange, OverlapOfTouchingRangesIsNothing) {
    // The end is exclusive, so 20 belongs only to the second range. The extra parentheses keep the
    // commas in braces from splitting the macro's arguments.
    EXPECT_FALSE((TimeRange{10, 20}.overlap(TimeRange{20, 30})));
    EXPECT_EQ((TimeRange{10, 20}.overlap(TimeRange{15, 40})), (TimeRange{15, 20}));
    EXPECT_EQ((TimeRange{10, 20}.toString()), QStringLiteral("TimeRange(10, 20)"));
}

TEST(SaturatingEpochs, StickAtTheEnds) {
    const Epoch max = std::numeric_limits<Epoch>::max();
    // A plain max - 5 + 10 would overflow, which is undefined for signed integers.
    EXPECT_EQ(saturatingAdd(max - 5, 10), max);
    EXPECT_EQ(saturatingAdd(std::numeric_limits<Epoch>::min() + 5, -10), std::numeric_limits<Epoch>::min());
    EXPECT_EQ(saturatingRound(1e30), max);
    // Halves round away from zero on both sides.
    EXPECT_EQ(saturatingRound(-2.5), -3);
    EXPECT_EQ(saturatingRound(2.5), 3);
}

TEST(EntryList, AppendAndReplaceShareEveryChunkButTheLast) {
    std::vector<Tick> ticks;
    for (int i = 0; i < 5000; ++i)
        ticks.emplace_back(i * 1000, i);
    const TickList list(ticks);
    const TickList appended = list.appended(Tick(5000 * 1000, 1));
    const TickList replaced = appended.withLastReplaced(Tick(5000 * 1000, 2));
    ASSERT_EQ(appended.size(), 5001u);
    EXPECT_EQ(replaced.size(), 5001u);
    EXPECT_EQ(replaced.back().quote, 2);
    EXPECT_EQ(list.size(), 5000u); // the original is untouched
    // The same tick objects (by identity) are reachable through all three lists: the first chunk
    // is shared, not copied.
    EXPECT_EQ(&list[0], &appended[0]);
    EXPECT_EQ(&list[0], &replaced[0]);
    // Holds even if the tail was copied, because copies of a tick stay the same tick.
    EXPECT_TRUE(list[4999].isSame(replaced[4999]));
    EXPECT_EQ(replaced.toVector().size(), 5001u);
}

// The reuse test of a live tick: whether two lists begin with the same candles. Lists handed on
// from one another share their sealed leaves and differ in the open tail, which is compared slot by
// slot; lists made apart are compared value by value.
TEST(EntryList, SamePrefixComparesWhatTheListsDoNotShare) {
    std::vector<Candle> candles;
    for (int i = 0; i < 1000; ++i)
        candles.emplace_back(i * 60'000, 101 + i, 99, 100, 100.5 + i, i * 60'000);
    const CandleList base(candles);
    const std::size_t last = base.size() - 1;
    auto changed = [](Candle c) {
        c.close += 0.25;
        return c;
    };
    std::vector<Candle> edited = candles;
    // Index 996 of 1000: a count of 996 compares 0 to 995 and misses the change, a count of 1000
    // meets it.
    edited[last - 3] = changed(edited[last - 3]);
    std::vector<Candle> editedEarly = candles;
    editedEarly[5] = changed(editedEarly[5]);
    std::vector<Candle> laterEpoch = candles;
    laterEpoch[last].currentEpoch += 30'000; // not part of a candle's sameness
    const CandleList copy = base;

    struct Case {
        const char* name;
        CandleList other;
        std::size_t count;
        bool same;
    };
    const Case cases[] = {
        {"a copy", copy, base.size(), true},
        {"the last replaced, before it", base.withLastReplaced(changed(base.back())), last, true},
        {"the last replaced, with it", base.withLastReplaced(changed(base.back())), base.size(), false},
        {"one appended", base.appended(changed(base.back())), base.size(), true},
        {"made apart from the same candles", CandleList(candles), base.size(), true},
        {"made apart, a tail candle changed", CandleList(edited), base.size(), false},
        {"made apart, a tail candle changed, before it", CandleList(edited), last - 3, true},
        {"made apart, an early candle changed", CandleList(editedEarly), base.size(), false},
        {"only the moment of the last price differs", CandleList(laterEpoch), base.size(), true},
        {"more than the other holds", base.appended(base.back()), base.size() + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked both ways, as the answer must not depend on which list is asked. A count of 1001
        // fails even though one of the two lists holds that many.
        EXPECT_EQ(base.samePrefixAs(c.other, c.count), c.same);
        EXPECT_EQ(c.other.samePrefixAs(base, c.count), c.same);
    }
    // A tail candle replaced in a list handed on (the list keeps its leaves, its tail is copied).
    std::vector<Candle> tail(candles.end() - 4, candles.end());
    tail[0] = changed(tail[0]);
    // Replaces from index 996 on, with only 996 itself changed, so the first 996 candles still
    // match.
    const CandleList handedOn = base.withTailFrom(base.size() - 4, tail);
    EXPECT_FALSE(base.samePrefixAs(handedOn, base.size()));
    EXPECT_TRUE(base.samePrefixAs(handedOn, base.size() - 4));
}

} // namespace
} // namespace brakenvale::chart
