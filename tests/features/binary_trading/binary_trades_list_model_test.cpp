// The trade history's list model: day groups and sequence numbers, open rows that follow the
// clock and repaint alone, new trades inserted at the head, under the model tester.
#include "features/binary_trading/presentation/widgets/binary_trades_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brakenvale::binary;

namespace {

// Builds a 500 trade that expires 120 seconds after creation. The status is set before isSettled
// is asked, since the exit price and the profit of 500 x 85 % = 425 depend on it.
BinaryTrade tradeOf(qint64 id, const char* status, const QDateTime& created) {
    BinaryTrade t;
    t.id = id;
    t.status = QString::fromLatin1(status);
    t.direction = QStringLiteral("UP");
    t.amount = 500;
    t.payoutPercent = 85;
    t.entryPrice = 100;
    t.createdAt = t.entryTime = created;
    t.expiryTime = created.addSecs(120);
    if (t.isSettled()) {
        t.exitPrice = 101;
        t.profit = 425;
    }
    return t;
}

} // namespace

TEST(BinaryTradesListModel, GroupsNumbersAndTicks) {
    BinaryTradesListModel model;
    // Attached before the first apply, so any signal that disagrees with the model's rows aborts
    // the test at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QDateTime march5 = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::LocalTime);
    const QDateTime march4 = march5.addDays(-1);
    BinaryTradingState state;
    // Sixty seconds into a 120-second trade leaves the 01:00 expected below.
    state.now = march5.addSecs(60);
    state.trades = {tradeOf(9, "OPEN", march5), tradeOf(8, "WIN", march5), tradeOf(7, "LOSS", march4),
                    tradeOf(6, "CANCELLED", march4), tradeOf(5, "WIN", march4)};
    model.apply(state);
    // Five trades and two day headers make seven rows, so row numbers here include the headers.
    ASSERT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.entry(0).title, QStringLiteral("5 MARCH"));
    EXPECT_EQ(model.entry(1).rightTop, QStringLiteral("01:00"));
    // Only wins and losses are numbered, from the oldest: id 5 is #1, id 7 is #2, id 8 is #3. The
    // cancelled trade shows its own id, #6, and uses up no number.
    EXPECT_EQ(model.entry(2).leftTop, QStringLiteral("#3 WIN  \u2022  UP  \u2022  Bid 500"));
    EXPECT_EQ(model.entry(2).leftBottom, QStringLiteral("100.00 \u2192 101.00"));
    EXPECT_EQ(model.entry(3).title, QStringLiteral("4 MARCH"));
    EXPECT_EQ(model.entry(4).title, QStringLiteral("#2 LOSS"));
    EXPECT_EQ(model.entry(5).title, QStringLiteral("#6 CANCELLED"));
    EXPECT_EQ(model.entry(6).title, QStringLiteral("#1 WIN"));

    // The clock alone: only the open row repaints.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    state.now = state.now.addSecs(1);
    model.apply(state);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.entry(1).rightTop, QStringLiteral("00:59"));
    // Well past expiry, the countdown stays at zero and does not go negative.
    state.now = state.now.addSecs(600);
    model.apply(state);
    EXPECT_EQ(model.entry(1).rightTop, QStringLiteral("00:00"));

    // A new trade of the day goes in under its header, without a reset.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QList<BinaryTrade> trades = state.trades;
    trades.prepend(tradeOf(10, "OPEN", march5.addSecs(5)));
    state.trades = trades;
    model.apply(state);
    EXPECT_EQ(inserted.count(), 1);
    // Covers the clock steps as well: a reset at any point since the first apply would show here.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.entry(1).key, QStringLiteral("trade:10"));
}

TEST(BinaryTradesListModel, LivePriceLookup) {
    BinaryTrade trade;
    // Case and spaces are ignored, so "a bc" finds "ABC".
    trade.priceSymbol = QStringLiteral("a bc");
    EXPECT_EQ(livePriceForTrade(trade, {{QStringLiteral("ABC"), 7}}, std::nullopt), 7);
    // The ".S" ending may be on either side, the trade's symbol here or the price key in the next
    // case.
    trade.priceSymbol = QStringLiteral("XYZ.S");
    EXPECT_EQ(livePriceForTrade(trade, {{QStringLiteral("XYZ"), 8}}, std::nullopt), 8);
    trade.priceSymbol = QStringLiteral("XYZ");
    EXPECT_EQ(livePriceForTrade(trade, {{QStringLiteral("xyz.s"), 9}}, std::nullopt), 9);
    BinaryTradeLiveProgress live;
    live.markPrice = 3;
    // The trade's own mark price of 3 goes before the 9 in the price map.
    EXPECT_EQ(livePriceForTrade(trade, {{QStringLiteral("XYZ"), 9}}, live), 3);
    // No price at all comes back as 0, which callers must read as unknown.
    EXPECT_EQ(livePriceForTrade(trade, {}, std::nullopt), 0);
}
