// The shared rules of binary trading: formats and input readers, stake presets, the timeframe
// for a duration, session counts, and the trade-list merge and settlement detection.
#include "features/binary_trading/domain/binary_formats.h"
#include "features/binary_trading/domain/binary_trade_lists.h"

#include <gtest/gtest.h>

using namespace brakenvale::binary;
using namespace std::chrono_literals;

namespace {

// Leaves settledAt and the times unset, so a test that depends on settlement order must fill them
// in. The entry price is non-zero because the merge test uses 0 for a missing price.
BinaryTrade tradeOf(qint64 id, const char* status) {
    BinaryTrade t;
    t.id = id;
    t.status = QString::fromLatin1(status);
    t.amount = 100;
    t.entryPrice = 10;
    return t;
}

// Three qint64 arguments stand side by side, so swapped ones still compile: frame(1, 300, 2) is id
// 1, 300 seconds, display order 2.
BinaryTimeframe frame(qint64 id, qint64 seconds, qint64 order, bool enabled = true) {
    BinaryTimeframe t;
    t.id = id;
    t.durationSeconds = seconds;
    t.displayOrder = order;
    t.enabled = enabled;
    return t;
}

} // namespace

TEST(BinaryFormats, Table) {
    const QString r = QStringLiteral(" \u20B9");
    EXPECT_EQ(formatBinaryMoney(1500, true), "+1,500" + r);
    // Digits group in the Indian way, the last three and then pairs. A fraction brings two
    // decimals, while the whole 1500 above shows none.
    EXPECT_EQ(formatBinaryMoney(-1234567.5, true), "-12,34,567.50" + r);
    // Without the second argument the sign is dropped, so a caller that needs to show a loss has
    // to pass true.
    EXPECT_EQ(formatBinaryMoney(-250), "250" + r);
    EXPECT_EQ(formatBinaryMoney(0, true), "0" + r);
    // Result money keeps two decimals even for a whole amount, and a loss carries no minus sign:
    // the flag alone decides on the plus.
    EXPECT_EQ(formatBinaryResultMoney(true, 85), "+85.00" + r);
    EXPECT_EQ(formatBinaryResultMoney(false, -85), "85.00" + r);
    EXPECT_EQ(formatBinaryPayoutPercent(85), QStringLiteral("85%"));
    EXPECT_EQ(formatBinaryPayoutPercent(85.5), QStringLiteral("85.50%"));
    EXPECT_EQ(formatBinaryDuration(75), QStringLiteral("00:01:15"));
    EXPECT_EQ(formatBinaryDuration(3725), QStringLiteral("01:02:05"));
    // Hours do not wrap at a day: 360000 / 3600 = 100.
    EXPECT_EQ(formatBinaryDuration(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(formatBinaryDuration(-5), QStringLiteral("00:00:00"));
    EXPECT_EQ(formatBinaryCountdown(75s), QStringLiteral("01:15"));
    // Part seconds are cut, not rounded, so 59.9 s reads 59.
    EXPECT_EQ(formatBinaryCountdown(59900ms), QStringLiteral("00:59"));
    // The hour field appears only when it is needed: 3725 = 3600 + 2 x 60 + 5, while 75 s stays at
    // two fields.
    EXPECT_EQ(formatBinaryCountdown(3725s), QStringLiteral("01:02:05"));
    EXPECT_EQ(formatBinaryCountdown(-3s), QStringLiteral("00:00"));
    EXPECT_EQ(parseBinaryMoneyInput(QStringLiteral(" \u20B91,500 ")), 1500);
    EXPECT_FALSE(parseBinaryMoneyInput(QStringLiteral("abc")));
    EXPECT_FALSE(parseBinaryMoneyInput(QString()));
    // Smaller prices get more decimals: six at 0.005, four at 0.5, two from the samples above 1.
    EXPECT_EQ(formatBinaryTradePrice(0.005), QStringLiteral("0.005000"));
    EXPECT_EQ(formatBinaryTradePrice(0.5), QStringLiteral("0.5000"));
    EXPECT_EQ(formatBinaryTradePrice(1234.5), QStringLiteral("1234.50"));
    // The double nearest to 1.005 lies slightly below it, so plain two-decimal printing would give
    // 1.00.
    EXPECT_EQ(formatBinaryTradePrice(1.005), QStringLiteral("1.01")) << "the money text's rounding, not the double's";
}

TEST(BinaryFormats, DurationInput) {
    // A bare number is seconds and a unit letter may be in either case. With colons the last part
    // is seconds, so 2:30 is 2 x 60 + 30 = 150. The leading part may pass 59, as in 75:00, but a
    // later part of 60 is refused.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"1.5m", 90},
        {"2h", 7200},
        {"45S", 45},
        {"90", 90},
        {"90s", 90},
        {"2:30", 150},
        {"75:00", 4500},
        {"1:02:03", 3723},
        {"1:60", std::nullopt},
        {"1:60:00", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"-1:30", std::nullopt},
        {"30 s", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(parseBinaryDurationInput(QString::fromLatin1(text)), seconds) << text;
}

TEST(BinaryFormats, PresetsAndTimeframeMatching) {
    BinaryTimeframe t;
    t.minStake = 10;
    t.maxStake = 1000;
    // Both stake limits are themselves presets; when they are equal, as below, the list holds that
    // one value once.
    EXPECT_EQ(binaryStakePresets(t), (QList<double>{10, 20, 50, 100, 200, 500, 1000}));
    t.minStake = t.maxStake = 100;
    EXPECT_EQ(binaryStakePresets(t), (QList<double>{100}));

    // The frames stand in the reverse of their display order, so list position cannot pass for the
    // tie rule.
    const QList<BinaryTimeframe> frames{frame(1, 300, 2), frame(2, 60, 1)};
    // The nearest duration wins: 170 is 110 away from 60 and 130 away from 300, while 180 is 120
    // away from both.
    EXPECT_EQ(matchBinaryTimeframe(frames, 170)->id, 2);
    EXPECT_EQ(matchBinaryTimeframe(frames, 180)->id, 2); // a tie: the lower display order
    EXPECT_EQ(matchBinaryTimeframe(frames, 300)->id, 1);
    // A disabled timeframe is not matched even when its duration is exact, so callers must handle
    // an empty result.
    EXPECT_FALSE(matchBinaryTimeframe({frame(1, 60, 1, false)}, 60));
    // The win side is 200 x 80 % = 160, and the loss comes out negative whichever sign it went in
    // with. A percentage of 0 leaves the 200 whole, and a negative amount becomes 0.
    EXPECT_EQ(binaryWindowPctDisplayAmounts(200, 80, 50), std::make_pair(160.0, -50.0));
    EXPECT_EQ(binaryWindowPctDisplayAmounts(200, 0, -50), std::make_pair(200.0, -50.0));
    EXPECT_EQ(binaryWindowPctDisplayAmounts(-3, 80, 0), std::make_pair(0.0, 0.0));
}

TEST(BinaryFormats, SessionCountsAndSummary) {
    BinarySessionTradeCounts counts;
    // Each record call returns new counts and leaves the old ones alone, so the result must be
    // assigned. The trade id, here 11, is what makes a repeat harmless.
    counts = counts.recordPlaced(false, 3, 11);
    EXPECT_EQ(counts.recordPlaced(false, 3, 11), counts);
    EXPECT_EQ(counts.pendingFor(3), 1);
    counts = counts.recordExecuted(11);
    EXPECT_EQ(counts.executedFor(3), 1);
    // The symbol's entry is removed when its last pending trade goes, not kept at zero.
    EXPECT_FALSE(counts.pendingBySymbol.contains(3));
    EXPECT_EQ(counts.recordExecuted(11), counts); // twice counts once
    // Once a pending trade is dropped, a later execution of the same id has nothing to count.
    BinarySessionTradeCounts dropped = BinarySessionTradeCounts().recordPlaced(false, 3, 12).dropPending(12);
    EXPECT_EQ(dropped.recordExecuted(12).executedFor(3), 0);

    const BinaryTradeHistorySummary summary =
        binaryTradeHistorySummary({tradeOf(1, "WIN"), tradeOf(2, "LOSS"), tradeOf(3, "DRAW"), tradeOf(4, "OPEN")});
    EXPECT_EQ(summary.wins, 1);
    EXPECT_EQ(summary.losses, 1);
    // The total is wins plus losses; the draw and the open trade are left out of it.
    EXPECT_EQ(summary.total, 2);
}

TEST(BinaryTradeLists, MergeKeepsSettledAndKnownFields) {
    BinaryTrade known = tradeOf(1, "WIN");
    known.settledAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    BinaryTrade fetchedOpen = tradeOf(1, "OPEN");
    BinaryTrade other = tradeOf(2, "LOSS");
    // A price of 0 in the fetched row counts as missing, so the known 55 must survive although the
    // status is taken from the fetched row.
    other.entryPrice = 0;
    BinaryTrade knownOther = tradeOf(2, "OPEN");
    knownOther.entryPrice = 55;
    // Known trades go in as 2, 1, 3 and the result is 1, 2, 3: the fetched order, then the trade
    // that only the known list has.
    const QList<BinaryTrade> merged =
        mergeBinaryTradeLists({knownOther, known, tradeOf(3, "OPEN")}, {fetchedOpen, other});
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged.at(0).statusKey(), QStringLiteral("WIN"));
    EXPECT_EQ(merged.at(1).entryPrice, 55);
    EXPECT_EQ(merged.at(1).statusKey(), QStringLiteral("LOSS"));
    EXPECT_EQ(merged.at(2).id, 3);
}

TEST(BinaryTradeLists, NewlySettledWithFallback) {
    // The same id going from OPEN to WIN is found by id alone, so the fallback flag can be false.
    EXPECT_EQ(newlySettledBinaryTrades(false, {tradeOf(7, "WIN")}, {tradeOf(7, "OPEN")}).size(), 1);
    // Two open trades vanished; three settled ones appeared: the two settled last are taken.
    QList<BinaryTrade> updated;
    for (int i = 0; i < 3; ++i) {
        BinaryTrade t = tradeOf(20 + i, "LOSS");
        // Ids 20, 21 and 22 settle at 1000, 1010 and 1020 seconds, which is why the answer is 22
        // and then 21, newest first.
        t.settledAt = QDateTime::fromSecsSinceEpoch(1000 + i * 10, Qt::UTC);
        updated.append(t);
    }
    const QList<BinaryTrade> previous{tradeOf(1, "OPEN"), tradeOf(2, "OPEN")};
    const QList<BinaryTrade> found = newlySettledBinaryTrades(true, updated, previous);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).id, 22);
    EXPECT_EQ(found.at(1).id, 21);
    // With the flag off, settled trades whose ids were not open before are not reported.
    EXPECT_TRUE(newlySettledBinaryTrades(false, updated, previous).isEmpty());
    // An open trade makes no sound, so three trades give two.
    EXPECT_EQ(binarySettlementSoundsFor({tradeOf(1, "WIN"), tradeOf(2, "DRAW"), tradeOf(3, "OPEN")}),
              (QList<BinarySettlementSound>{BinarySettlementSound::profit, BinarySettlementSound::expired}));
}
