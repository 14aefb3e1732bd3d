/*
 * Turns price frames into PriceTick values by two routes and compares the results. One table of
 * frame texts drives both parameterized tests: the first decodes the JSON as an object frame and
 * checks the fields, the second lets the price stream's reader pick the tick out of the text and
 * expects an equal tick. Two further tests start from a WsTick built by hand and look at the
 * receive time and at the fields the table does not list.
 */
#include "core/socket/price_tick.h"
#include "core/ws_service/ws_frame_reader.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// One frame text and what must come of it. An empty expected means that the frame gives no tick; a
// price the frame does not carry is written as 0.
struct TickCase {
    const char* name;
    const char* frame;
    std::optional<std::array<double, 4>> expected; // bid, ask, last, change percent
    // The rows all rely on this default. It is compared after trimming, so the nested " GOLD "
    // must come out as GOLD.
    const char* symbol = "GOLD";
};

class PriceTickReader : public ::testing::TestWithParam<TickCase> {};

TEST_P(PriceTickReader, ReadsAliasesFlatAndNested) {
    const TickCase& c = GetParam();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    const auto tick = PriceTick::fromFrame(WsFrame::decode(QString::fromUtf8(c.frame)), now);
    if (!c.expected) {
        EXPECT_FALSE(tick.has_value());
        return;
    }
    ASSERT_TRUE(tick.has_value());
    EXPECT_EQ(tick->symbol, QString::fromUtf8(c.symbol));
    EXPECT_DOUBLE_EQ(tick->quote.bid, (*c.expected)[0]);
    EXPECT_DOUBLE_EQ(tick->quote.ask, (*c.expected)[1]);
    EXPECT_DOUBLE_EQ(tick->quote.last, (*c.expected)[2]);
    EXPECT_DOUBLE_EQ(tick->quote.changePercent, (*c.expected)[3]);
    EXPECT_EQ(tick->receivedAt, now);
    EXPECT_EQ(tick->quote.receivedAt, now);
    // None of the frames carries a time of its own, and the receive time must not be put in its
    // place.
    EXPECT_FALSE(tick->quote.timestamp.has_value());
}

// The price stream's worker hands over ticks it read itself; they give the same PriceTick as the
// object frame they came from.
TEST_P(PriceTickReader, TickFramesOfThePriceStreamGiveTheSameTick) {
    const TickCase& c = GetParam();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const QString text = QString::fromUtf8(c.frame);
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    const WsFrame frame = reader.read(text);
    EXPECT_EQ(frame.isTick(), c.expected.has_value());
    // Whole optionals are compared, so a frame refused on one route must be refused on the other.
    // This is also where the high, low and quantities of the range_and_quantities row are held
    // against each other.
    EXPECT_EQ(PriceTick::fromFrame(frame, now), PriceTick::fromFrame(WsFrame::decode(text), now));
}

TEST(PriceTick, ReceivedTimeIsStampedInUtc) {
    const WsFrame frame = WsFrame::fromTick(WsTick{QStringLiteral("GOLD"), 1, 2, 3, 4});
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto tick = PriceTick::fromFrame(frame);
    ASSERT_TRUE(tick.has_value());
    // Checked apart from the comparison below, because QDateTime compares instants and a local
    // time would pass it too.
    EXPECT_EQ(tick->receivedAt.timeSpec(), Qt::UTC);
    EXPECT_GE(tick->receivedAt, before);
    EXPECT_EQ(tick->quote.receivedAt, tick->receivedAt);
    EXPECT_EQ(tick->quote.bid, 1);
    EXPECT_EQ(tick->quote.changePercent, 4);
    EXPECT_EQ(tick->quote.high, 0);
    EXPECT_FALSE(tick->quote.timestamp.has_value());
}

TEST(PriceTick, CarriesTheRangeAndQuantitiesOfTheWorkersTick) {
    // The numbers all differ, so two swapped fields cannot cancel out. After the change percent of
    // 4 come high, low, open, close, then the buy and sell quantities and their totals.
    WsTick read{QStringLiteral("GOLD"), 1, 2, 3, 4, 9, 0.5, 1.5, 2.5, 10, 11, 12, 13};
    read.lowerCircuit = 90;
    read.upperCircuit = 110;
    read.timeMs = 1765869569123;
    const auto tick = PriceTick::fromFrame(WsFrame::fromTick(read));
    ASSERT_TRUE(tick.has_value());
    EXPECT_EQ(tick->quote.high, 9);
    EXPECT_EQ(tick->quote.low, 0.5);
    EXPECT_EQ(tick->quote.open, 1.5);
    EXPECT_EQ(tick->quote.close, 2.5);
    EXPECT_EQ(tick->quote.buyQty, 10);
    EXPECT_EQ(tick->quote.sellQty, 11);
    EXPECT_EQ(tick->quote.totalBuyQty, 12);
    EXPECT_EQ(tick->quote.totalSellQty, 13);
    EXPECT_EQ(tick->quote.lowerCircuit, 90);
    EXPECT_EQ(tick->quote.upperCircuit, 110);
    EXPECT_EQ(tick->quote.timestamp, QDateTime::fromMSecsSinceEpoch(1765869569123, Qt::UTC));
}

// Rows with two spellings of one field fix which of them wins: in alias_order bid 1 beats bp 2 and
// last 7 beats price 8. In non_finite_text_is_zero, 1e999 overflows a double and must end as 0
// like the written infinities.
INSTANTIATE_TEST_SUITE_P(
    Frames, PriceTickReader,
    ::testing::Values(
        TickCase{"flat_text_and_number", R"({"symbol":"GOLD","bid":"71250.5","ask":71260})", {{71250.5, 71260, 0, 0}}},
        TickCase{"nested_short_keys", R"({"s":"GOLD","data":{"bp":1,"ap":2,"c":3,"cp":-0.5}})", {{1, 2, 3, -0.5}}},
        TickCase{"outer_last_when_nested_has_none", R"({"s":"GOLD","ltp":9,"data":{"bp":1}})", {{1, 0, 9, 0}}},
        TickCase{"nested_symbol", R"({"data":{"symbol":" GOLD ","buy":4,"sell_price":"5"}})", {{4, 5, 0, 0}}},
        TickCase{"range_and_quantities",
                 R"({"s":"GOLD","data":{"bp":1,"high":4,"low_24h":0.5,"open":2,"close":3,"tbq":"7","buy_qty":6}})",
                 {{1, 0, 0, 0}}},
        TickCase{
            "alias_order", R"({"symbol":"GOLD","bid":1,"bp":2,"last":7,"price":8,"change_pct_24h":3})", {{1, 0, 7, 3}}},
        TickCase{"unparsable_price_is_zero", R"({"symbol":"GOLD","bid":"abc","ask":""})", {{0, 0, 0, 0}}},
        // Found by the price tick fuzz target: "nan" parsed as a price, and a tick unequal to itself.
        TickCase{"non_finite_text_is_zero",
                 R"({"symbol":"GOLD","bid":"nan","ask":"inf","ltp":"-infinity","cp":"1e999"})",
                 {{0, 0, 0, 0}}},
        TickCase{"blank_symbol", R"({"symbol":"  ","bid":1})", std::nullopt},
        TickCase{"array", R"([{"symbol":"GOLD"}])", std::nullopt}, TickCase{"plain_text", "GOLD 1 2", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brakenvale
