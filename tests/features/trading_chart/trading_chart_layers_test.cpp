// The chart's lines, price groups, countdown, price scale, order guides and small texts.
#include "chart/series/barriers.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/trading_chart/presentation/desktop/chart_controls.h"
#include "features/trading_chart/presentation/trading_chart_layers.h"
#include "tests/features/trading_chart/trading_chart_fakes.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace trading_chart_layers;

// Calls the chart's layer functions on hand-made states and inputs and compares the ids, colours,
// texts and numbers with fixed values. Candles come from test::fakeCandles or are built in place;
// the helpers here build binary trades and reduce line ids to the part a test can name. The tests
// share no state, so they may run in any order. Expected ids and texts are exact, so a changed
// separator, rounding or line order fails here.
ChartBinaryTradeSpan span(const char* id, double price, bool up = true) {
    ChartBinaryTradeSpan s;
    s.tradeId = QLatin1String(id);
    s.entryPrice = price;
    s.isUp = up;
    s.amount = 100;
    s.payoutPercent = 80;
    return s;
}

// The ids the lines were given (the engine prefixes its kind names).
QStringList idsOf(const chart::ChartDataList& list) {
    // Stripping the prefix lets a test expect "live_price_now" where the item's id is
    // "HorizontalBarrierHorizontalBarrierPainterlive_price_now". An id with neither prefix is kept
    // whole.
    static const QStringList prefixes{QStringLiteral("HorizontalBarrierHorizontalBarrierPainter"),
                                      QStringLiteral("VerticalBarrierVerticalBarrierPainter")};
    QStringList ids;
    for (const auto& item : list) {
        QString id = item->id();
        for (const QString& prefix : prefixes)
            if (id.startsWith(prefix))
                id = id.mid(prefix.size());
        ids.append(id);
    }
    return ids;
}

TEST(ChartLines, IdsInTheirOrderAndOnlyWithCandles) {
    TradingChartState state;
    TradingChartInputs inputs;
    EXPECT_TRUE(chartAnnotations(state, inputs).empty());
    state.candles = test::fakeCandles(5);
    inputs.orderGuidePrice = 101;
    inputs.orderGuideKind = ChartOrderGuideKind::stopLoss;
    // Guide 8 has a price of 0 and no pending_guide_8 is expected below: a pending guide without a
    // price draws no line.
    inputs.pendingOrderGuides = {{QStringLiteral("7"), 99, ChartOrderGuideKind::limit, true},
                                 {QStringLiteral("8"), 0, ChartOrderGuideKind::limit, false}};
    inputs.binaryTradeSpans = {span("9", 100.5)};
    EXPECT_EQ(idsOf(chartAnnotations(state, inputs)),
              (QStringList{QStringLiteral("live_price_baseline"), QStringLiteral("live_price_now"),
                           QStringLiteral("order_guide_stopLoss"), QStringLiteral("pending_guide_7"),
                           QStringLiteral("binary_price_9")}));
    // With no guide price and no binary trades, live_price_now goes along with their own two
    // lines; the baseline and the pending guide stay.
    inputs.orderGuidePrice = 0;
    inputs.binaryTradeSpans.clear();
    EXPECT_EQ(idsOf(chartAnnotations(state, inputs)),
              (QStringList{QStringLiteral("live_price_baseline"), QStringLiteral("pending_guide_7")}));
    // A live price at the last open draws the rising colour.
    state.liveLast = state.candles.last().open;
    // The baseline comes first, so front() is the line at the live price. The assert keeps a
    // failed cast from being dereferenced.
    auto line = std::dynamic_pointer_cast<chart::HorizontalBarrier>(chartAnnotations(state, inputs).front());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->quote(), state.liveLast);
    // A live price of 0 counts as none, and the last candle's close stands in for it.
    state.liveLast = 0;
    EXPECT_EQ(livePriceOf(state), state.candles.last().close);
}

TEST(ChartLines, PriceGroups) {
    // A difference in the fifth decimal still shares a group, while one in the fourth, as on the
    // next check, gives two.
    const auto close = groupBinaryTradeSpansByEntryPrice({span("a", 100.00001), span("b", 100.00002)});
    EXPECT_EQ(close.size(), 1);
    EXPECT_EQ(groupBinaryTradeSpansByEntryPrice({span("a", 100.0001), span("b", 100.0002)}).size(), 2);
    // The trades arrive as 7, 3, 5 and the group id reads 3_5_7, so it does not depend on the
    // order of the input.
    const auto three = groupBinaryTradeSpansByEntryPrice({span("7", 100), span("3", 100), span("5", 100, false)});
    ASSERT_EQ(three.size(), 1);
    EXPECT_EQ(three[0].id(), QStringLiteral("group_3_5_7"));
    EXPECT_EQ(three[0].stampColor(), QColor::fromRgb(0x131722));
    // At the entry price nobody wins or loses. At 101 the two up trades earn 80 percent of 100
    // each and the down trade loses its 100, which leaves 60.
    EXPECT_EQ(three[0].netPnl(100), 0);
    EXPECT_EQ(three[0].netPnl(101), 80 + 80 - 100);
    EXPECT_EQ(groupBinaryTradeSpansByEntryPrice({span("9", 50)})[0].id(), QStringLiteral("9"));
}

TEST(ChartLines, CountdownTexts) {
    // Seconds are cut, not rounded, so 999 ms is still 0s, and a unit that is zero is dropped:
    // 120'000 reads 2m, not 2m 0s.
    struct Case {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "0s"},       {999, "0s"},          {45'000, "45s"},  {90'000, "1m 30s"},
                 {120'000, "2m"}, {3'660'000, "1h 1m"}, {7'200'000, "2h"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatCandleCloseRemaining(c.ms), QLatin1String(c.text));
    EXPECT_EQ(candleCloseRemaining(1000, 60'000, 70'000), 0) << "a closed candle shows 0s";
    // A candle time of 0 means no candle: the interval's own grid is used, so at 70'000 the next
    // minute ends at 120'000 and 50'000 remain. The call above ends at 61'000, already past.
    EXPECT_EQ(candleCloseRemaining(0, 60'000, 70'000), 50'000);
    EXPECT_EQ(candleCloseRemaining(1000, 0, 70'000), 0);
    EXPECT_FALSE(candleCloseTimerPosition(QSizeF(7, 100), 10.0, 10.0));
    EXPECT_EQ(*candleCloseTimerPosition(QSizeF(400, 300), 390.0, 10.0), QPointF(330, 8));
}

TEST(ChartScale, AxisFromTheLast80CandlesAndA2PercentKey) {
    OhlcCandles flat;
    for (int i = 0; i < 10; ++i)
        flat.append(OhlcCandle{i * 60'000LL, 100, 100, 100, 100, 0});
    const AxisScale scale = axisScaleFor(QStringLiteral("X"), 60'000, flat);
    // All prices equal 100, yet the axis gets 0.01 on both sides, so its height is not zero.
    EXPECT_DOUBLE_EQ(scale.config.initialTopQuote, 100.01);
    EXPECT_DOUBLE_EQ(scale.config.initialBottomQuote, 99.99);
    EXPECT_EQ(scale.config.initialIntervalWidth, 10);
    OhlcCandles moved = flat;
    moved.last().high = 100.5;
    EXPECT_EQ(axisScaleFor(QStringLiteral("X"), 60'000, moved).key, scale.key) << "a small move keeps the scale";
    // A high of 100.5 kept the key above; 103 moves the range far enough for a new one.
    moved.last().high = 103;
    EXPECT_NE(axisScaleFor(QStringLiteral("X"), 60'000, moved).key, scale.key);
    OhlcCandles many = test::fakeCandles(200);
    many.first().high = 1000; // outside the last 80
    EXPECT_LT(axisScaleFor(QStringLiteral("X"), 60'000, many).config.initialTopQuote, 200);
}

TEST(ChartHits, NearestCandleWithinHalfAnInterval) {
    const OhlcCandles candles = test::fakeCandles(3, 60'000, 60'000);
    // 90'000 lies midway between the candles at 60'000 and 120'000, and the earlier one is taken.
    EXPECT_EQ(candleNearEpoch(candles, 60'000, 90'000)->timeMs, 60'000) << "first among equals";
    EXPECT_EQ(candleNearEpoch(candles, 60'000, 150'000)->timeMs, 120'000);
    EXPECT_FALSE(candleNearEpoch(candles, 60'000, 240'001));
    // Without an interval nothing is found, even at the exact time of a candle.
    EXPECT_FALSE(candleNearEpoch(candles, 0, 60'000));
    EXPECT_FALSE(candleNearEpoch({}, 60'000, 60'000));
}

TEST(OrderGuides, KindsFiltersAndColours) {
    struct Kind {
        const char* type;
        std::optional<ChartOrderGuideKind> want;
    } kinds[] = {{"Stop Loss", ChartOrderGuideKind::stopLoss},
                 {"stop_loss", ChartOrderGuideKind::stopLoss},
                 {"SL-M", ChartOrderGuideKind::stopLoss},
                 {" limit ", ChartOrderGuideKind::limit},
                 {"MARKET", std::nullopt}};
    for (const Kind& k : kinds)
        EXPECT_EQ(ChartPendingOrderGuideMapper::kindForOrderType(QLatin1String(k.type)), k.want) << k.type;
    auto order = [](const char* id, const char* exchange, const char* symbol, const char* code, double price) {
        PendingOrder o;
        o.id = QLatin1String(id);
        o.exchange = QLatin1String(exchange);
        o.symbol = QLatin1String(symbol);
        o.symbolCode = QLatin1String(code);
        o.triggerPrice = price;
        o.orderType = QStringLiteral("LIMIT");
        o.buySell = QStringLiteral("SELL");
        return o;
    };
    // The mcx and gold filters below ignore case. The first order passes by its code, its twin
    // with id 1 is dropped, order 2 has no exchange to compare, 3 fails on the exchange, 4 on the
    // symbol, and the blank id is refused.
    const QList<PendingOrder> orders{order("1", "MCX", "GOLD FEB", "GOLD", 70000),
                                     order("1", "MCX", "GOLD", "G", 1),
                                     order("2", "", "GOLD", "", 71000),
                                     order("3", "NSE", "GOLD", "", 72000),
                                     order("4", "MCX", "SILVER", "", 5),
                                     order(" ", "MCX", "GOLD", "", 9)};
    const auto guides =
        ChartPendingOrderGuideMapper::fromPendingOrders(orders, QStringLiteral("mcx"), {QStringLiteral("gold")});
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0].price, 70000) << "the symbol code matched; the first of id 1 wins";
    EXPECT_TRUE(guides[0].isSell);
    EXPECT_EQ(guides[1].id, QStringLiteral("2")) << "an order without an exchange passes";
    // No exchange and an empty symbol set switch both filters off, but the repeated and the blank
    // id are still dropped: six orders give four guides.
    EXPECT_EQ(ChartPendingOrderGuideMapper::fromPendingOrders(orders, std::nullopt, {}).size(), 4);
    EXPECT_EQ(chartOrderGuideLineColor(true, ChartOrderGuideKind::stopLoss), QColor::fromRgb(0xFF69B4));
    EXPECT_EQ(chartOrderGuideLineColor(false, ChartOrderGuideKind::limit), QColor::fromRgb(0x4A86B8));
}

TEST(ChartTexts, TimeframeLabelsIndiaTimeAndLegendChange) {
    // Whole hours are counted in H, even 24 of them; 90 minutes is no whole hour and stays M90.
    struct Label {
        qint64 ms;
        const char* text;
    } labels[] = {{60'000, "M1"},      {14'400'000, "H4"}, {7'200'000, "H2"},
                  {86'400'000, "H24"}, {5'400'000, "M90"}, {120'000, "M2"}};
    for (const Label& l : labels)
        EXPECT_EQ(chartTimeframeLabelFor(l.ms), QLatin1String(l.text));
    EXPECT_EQ(chartIstFormatHms(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(chartIstFormatHms(0), QStringLiteral("—"));
    // India time is UTC plus 5:30. A time of 0 means none and gives the dash, so 1 ms is the
    // earliest time tested that gives a clock text.
    EXPECT_EQ(chartIstFormatHms(1), QStringLiteral("05:30:00"));
    EXPECT_EQ(chartIstPartsFromEpochMs(3'723'000), (ChartIstParts{6, 32, 3}));
    EXPECT_TRUE(chartIstFormatNowClock().endsWith(QStringLiteral(" IST")));
    EXPECT_EQ(chartIstFormatHms(18 * 3'600'000LL + 29 * 60'000 + 59'000), QStringLiteral("23:59:59"));
    // 18:30 UTC is midnight in India, so the hour must wrap to 00 and not read 24.
    EXPECT_EQ(chartIstFormatHms(18 * 3'600'000LL + 30 * 60'000, true), QStringLiteral("00:00:00 IST"));
    EXPECT_EQ(ChartLegendBar::changeText(OhlcCandle{0, 100, 102, 99, 101.5, 0}, 2), QStringLiteral("+1.50 (+1.50%)"));
    EXPECT_EQ(ChartLegendBar::changeText(OhlcCandle{0, 100, 102, 99, 99, 0}, 2), QStringLiteral("-1.00 (-1.00%)"));
    // The percentage is taken of the open, so an open of 0 gives no text instead of a division by
    // zero.
    EXPECT_EQ(ChartLegendBar::changeText(OhlcCandle{0, 0, 102, 0, 99, 0}, 2), QString());
    EXPECT_EQ(ChartCrosshairTargetOverlay::formatPrice(std::nullopt, 2), QStringLiteral("—"));
    EXPECT_EQ(ChartCrosshairTargetOverlay::formatPrice(1.23456, 3), QStringLiteral("1.235"));
}

} // namespace
} // namespace brakenvale
