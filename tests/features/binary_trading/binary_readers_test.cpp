// The lenient readers of binary trading: trades from any alias, the status tests, the number
// readers, the stream's event kinds, payload unwrapping and window percentages.
#include "features/binary_trading/domain/binary_records.h"
#include "features/binary_trading/domain/binary_trades_stream_protocol.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brakenvale::binary;
using brakenvale::jsonObject;

namespace {

// Takes the whole path from JSON through the model to the entity, so aliases and number reading
// are tested together.
BinaryTrade trade(const char* json) {
    return BinaryTradeModel::fromJson(jsonObject(json)).toEntity();
}

} // namespace

TEST(BinaryReaders, TradeFromAliases) {
    // Every field arrives under another name or type: trade_id, side and stake are aliases, and
    // the id and stake are numbers sent as text.
    const BinaryTrade t = trade(R"({"trade_id":"7","symbol":"EURUSD.x","side":"up","stake":"100","payout":85,
        "status":"won","user":{"username":"c1","profile_id":12}})");
    EXPECT_EQ(t.id, 7);
    EXPECT_EQ(t.assetSymbol, QStringLiteral("EURUSD.x"));
    // One symbol field fills both the asset and the price symbol, suffix included.
    EXPECT_EQ(t.priceSymbol, QStringLiteral("EURUSD.x"));
    EXPECT_EQ(t.direction, QStringLiteral("up"));
    EXPECT_EQ(t.amount, 100);
    EXPECT_EQ(t.payoutPercent, 85);
    EXPECT_EQ(t.username, QStringLiteral("c1"));
    EXPECT_EQ(t.profileId, 12);
    EXPECT_TRUE(t.isWin());
    // The direction keeps the case it was sent in, so this test has to ignore case.
    EXPECT_TRUE(t.isUp());
    // The normaliser reads its own output the same way.
    const QJsonObject once =
        normalizeBinaryTradeJson(jsonObject(R"({"trade_id":7,"stake":5,"user":{"username":"c1"}})"));
    // Normalising must be repeatable, so that a trade which passes through it twice comes out the
    // same.
    EXPECT_EQ(normalizeBinaryTradeJson(once), once);
    // A profile id of 0 counts as none.
    EXPECT_FALSE(trade(R"({"profile_id":0})").profileId.has_value());
}

TEST(BinaryReaders, StatusTable) {
    struct Case {
        const char* json;
        bool win, loss, draw, settled;
        double realized;
    };
    // SETTLED without a gain is a loss, not a draw. A closed trade without a profit field has lost
    // its whole stake, -50. EXPIRED is not settled, yet its profit of 5 is reported. A tie gives 0
    // even though a profit of 9 was sent. A win without a profit is worked out from the
    // settlement: 185 - 100 = 85. An open trade has realized nothing, whatever profit it carries.
    const Case cases[] = {
        {R"({"status":"SETTLED","profit":0,"amount":50})", false, true, false, true, 0},
        {R"({"status":"closed","amount":50})", false, true, false, true, -50},
        {R"({"status":"EXPIRED","profit":5,"amount":50})", false, false, false, false, 5},
        {R"({"status":"TIE","profit":9,"amount":50})", false, false, true, true, 0},
        {R"({"status":"WIN","settlement_amount":185,"amount":100})", true, false, false, true, 85},
        {R"({"status":"OPEN","profit":3})", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const BinaryTrade t = trade(c.json);
        EXPECT_EQ(t.isWin(), c.win);
        EXPECT_EQ(t.isLoss(), c.loss);
        EXPECT_EQ(t.isDraw(), c.draw);
        EXPECT_EQ(t.isSettled(), c.settled);
        EXPECT_DOUBLE_EQ(t.realizedPnl(), c.realized);
    }
}

TEST(BinaryReaders, NumberReaders) {
    // Text must be a whole number, so 12.5 gives the fallback 3, while a JSON number is cut down:
    // 12.9 becomes 12.
    EXPECT_EQ(parseBinaryInt(QJsonValue(QStringLiteral("12.5")), 3), 3);
    EXPECT_EQ(parseBinaryInt(QJsonValue(12.9)), 12);
    EXPECT_EQ(parseBinaryInt(QJsonValue(QStringLiteral(" 42 "))), 42);
    EXPECT_EQ(parseBinaryDouble(QJsonValue(QStringLiteral("abc"))), 0);
    // The reader without a fallback tells blank text from a real 0; the one above gives 0 for text
    // it cannot read.
    EXPECT_FALSE(parseBinaryDoubleOrNull(QJsonValue(QStringLiteral("   "))).has_value());
    EXPECT_TRUE(parseBinaryBool(QJsonValue(2)));
    // The word yes is not recognised, so the fallback decides both of these. The text 0 below is
    // recognised and wins over a fallback of true.
    EXPECT_FALSE(parseBinaryBool(QJsonValue(QStringLiteral("yes")), false));
    EXPECT_TRUE(parseBinaryBool(QJsonValue(QStringLiteral("yes")), true));
    EXPECT_FALSE(parseBinaryBool(QJsonValue(QStringLiteral("0")), true));
}

TEST(BinaryReaders, ChartTimesAndTitles) {
    const BinaryTrade t = trade(R"({"entry_time":"2026-03-05T10:00:00Z","timeframe_duration_seconds":60})");
    ASSERT_TRUE(t.chartEndTime().has_value());
    // The end is the entry plus the duration: 10:00:00 and 60 seconds make 10:01:00.
    EXPECT_EQ(t.chartEndTime()->toUTC().time(), QTime(10, 1, 0));
    const BinaryTrade zero = trade(R"({"entry_time":"2026-03-05T10:00:00Z","timeframe_duration_seconds":0})");
    // A duration of 0 gives no end time rather than one equal to the entry, and the time remaining
    // is then 0.
    EXPECT_FALSE(zero.chartEndTime().has_value());
    EXPECT_EQ(zero.remainingAt(QDateTime::currentDateTimeUtc()).count(), 0);
    // Only the last part goes, as A.B.cd shows, and only when it looks like a short lower-case
    // suffix: USD and the digit 1 stay. A name with nothing before the dot, or nothing after it,
    // is left whole.
    const std::pair<const char*, const char*> titles[] = {
        {"GOLD.fx", "GOLD"},  {"  GOLD.x  ", "GOLD"}, {"A.B.cd", "A.B"}, {"GOLD.USD", "GOLD.USD"},
        {"GOLD.1", "GOLD.1"}, {".fx", ".fx"},         {"GOLD.", "GOLD."}};
    for (const auto& [in, out] : titles)
        EXPECT_EQ(formatBinarySymbolTitle(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(BinaryReaders, PagedPayloadAndLivePnl) {
    const BinaryPagedPayload page = BinaryPagedPayload::fromDataMap(
        jsonObject(R"({"records":[{},{},{},5],"pageNumber":2,"pageSize":20,"totalRecordCount":45})"));
    // The fourth record, the number 5, is not an object and is skipped.
    EXPECT_EQ(page.records.size(), 3);
    // Page 2 with 20 rows a page ends at row 40 at the latest, short of 45, so another page
    // follows.
    EXPECT_TRUE(page.hasNextPage);
    // By the counts a page would follow here too, but the flag that was sent, the text 0, takes
    // precedence.
    EXPECT_FALSE(BinaryPagedPayload::fromDataMap(jsonObject(R"({"records":[{}],"pageNumber":2,"totalRecordCount":45,
        "has_next_page":"0"})"))
                     .hasNextPage);
    // Page fields far beyond any book: the rows before the page are counted without overflow.
    EXPECT_FALSE(BinaryPagedPayload::fromDataMap(
                     jsonObject(R"({"records":[{}],"pageNumber":9e18,"pageSize":20,"totalRecordCount":45})"))
                     .hasNextPage);
    // An empty map gives a usable first page of 20, not zeros that would upset the page
    // arithmetic.
    const BinaryPagedPayload empty = BinaryPagedPayload::fromDataMap(QJsonObject());
    EXPECT_EQ(empty.pageNumber, 1);
    EXPECT_EQ(empty.pageSize, 20);
    EXPECT_EQ(empty.totalRecords, 0);
    EXPECT_FALSE(empty.hasNextPage);

    BinaryTrade up = trade(R"({"direction":"UP","entry_price":100,"amount":50,"payout_percent":80})");
    // A trade ahead earns its payout, 50 * 80 / 100 = 40; one behind loses the whole stake of 50.
    EXPECT_EQ(up.liveExpectedPnl(101), 40);
    EXPECT_EQ(up.liveExpectedPnl(99), -50);
    // A difference of 0.000000005 counts as no move, so the trade is neither ahead nor behind.
    EXPECT_EQ(up.liveExpectedPnl(100.000000005), 0);
    up.direction = QStringLiteral("DOWN");
    EXPECT_EQ(up.liveExpectedPnl(99), 40);
    BinaryTradeLiveProgress live;
    live.winningPct = 62;
    live.losingPct = 37.24;
    // A whole percentage is shown without decimals, any other with one: 37.24 becomes 37.2.
    EXPECT_EQ(live.livePctSummary(), QStringLiteral("W 62% / L 37.2%"));
    // A side without a value is left out together with its separator, not shown as 0.
    live.losingPct.reset();
    EXPECT_EQ(live.livePctSummary(), QStringLiteral("W 62%"));
}

TEST(BinaryStream, KindsInOrder) {
    struct Case {
        const char* name;
        const char* payload;
        BinaryTradeStreamEventKind kind;
    };
    using K = BinaryTradeStreamEventKind;
    // A specific event name decides by itself. The general name binary_trades leaves the choice to
    // the status, in either case, and a status such as PENDING gives unknown. The names window_pct
    // and winner begin alike, yet one is windowPct and the other settled, so a loose match on the
    // first letters would mix them up.
    const Case cases[] = {
        {"binary_trade.window_pct", "{}", K::windowPct},
        {"binary_trade.live", "{}", K::live},
        {"binary_trade.cancelled", "{}", K::deleted},
        {"binary_trade.closed", "{}", K::settled},
        {"binary_trade.placed", "{}", K::created},
        {"binary_trade.updated", "{}", K::updated},
        {"binary_trades", R"({"status":"LOSS"})", K::settled},
        {"binary_trades", R"({"status":"open"})", K::created},
        {"binary_trades", R"({"status":"PENDING"})", K::unknown},
        {"binary_trade.winner", "{}", K::settled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WsBinaryTradePayloadMapper::kindForEvent(QString::fromLatin1(c.name), jsonObject(c.payload)), c.kind);
    }
}

TEST(BinaryStream, PayloadUnwrapping) {
    using K = BinaryTradeStreamEventKind;
    // An empty result means that the message was dropped. The sequence number 9 is passed in from
    // outside and must come back on the event.
    auto map = [](const char* name, const char* json) {
        return WsBinaryTradePayloadMapper::fromEventMap(jsonObject(json), QString::fromLatin1(name), 9);
    };
    auto created = map("binary_trades", R"({"event":"binary_trades","data":{"id":5,"status":"OPEN"}})");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->kind, K::created);
    EXPECT_EQ(created->sequenceId, 9);
    // JSON text under "payload", and a trade nested under "trade" lifted to the top.
    auto text = map("binary_trade.settled", R"({"payload":"{\"id\":6,\"status\":\"WIN\"}"})");
    ASSERT_TRUE(text && text->trade);
    EXPECT_EQ(text->trade->id, 6);
    auto nested = map("binary_trade.updated", R"({"data":{"trade":{"id":8,"symbol":"GOLD"},"x":1}})");
    ASSERT_TRUE(nested && nested->trade);
    EXPECT_EQ(nested->trade->id, 8);
    // A payload nested twice is envelope only; a trade without id or symbol is dropped.
    EXPECT_FALSE(map("binary_trade.updated", R"({"data":{"data":{"id":1}}})"));
    EXPECT_FALSE(map("binary_trade.updated", R"({"data":{"status":"OPEN"}})"));
    auto symbolOnly = map("binary_trade.updated", R"({"data":{"symbol":"GOLD"}})");
    ASSERT_TRUE(symbolOnly);
    // A symbol is enough to keep a trade; its id then reads 0, so 0 must not be taken for a real
    // id.
    EXPECT_EQ(symbolOnly->trade->id, 0);
    // Live progress without a trade id cannot be matched to a trade, so it is dropped.
    EXPECT_FALSE(map("binary_trade.live", R"({"data":{"mark_price":3}})"));
    auto live = map("binary_trade.live", R"({"data":{"trade_id":12,"pct":{"winning":55}}})");
    ASSERT_TRUE(live && live->liveProgress);
    EXPECT_EQ(live->liveProgress->tradeId, 12);
    EXPECT_EQ(live->liveProgress->winningPct, 55);
    // Texts inside texts stop at a bounded depth instead of recursing without end.
    QString deep = QStringLiteral(R"({"id":1,"symbol":"A"})");
    // Each round packs the text so far as a string inside a new object. The innermost text is a
    // complete trade, so it is the twelve layers around it that get it dropped, not its content.
    for (int i = 0; i < 12; ++i) {
        QJsonObject wrapper;
        wrapper.insert(QStringLiteral("data"), QJsonValue(deep));
        deep = QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
    }
    EXPECT_FALSE(WsBinaryTradePayloadMapper::fromEventMap(QJsonDocument::fromJson(deep.toUtf8()).object(),
                                                          QStringLiteral("binary_trade.updated"), std::nullopt));
}

// A symbol's entry sent with its stakes only has the shares its stakes make on each side (a lost
// trade's symbol reads 100 % on the house's winning side), never 0 % beside 0 %; percentages sent
// with it are its own.
TEST(BinaryStream, ASymbolsStakesWithoutPercentagesGiveItsShares) {
    auto message = WsBinaryTradePayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"1m":{"winning_pct":100,"losing_pct":0},"by_symbol":{
            "GOLD":{"winning_amount":500,"losing_amount":0},
            "SILVER":{"winning_amount":300,"losing_amount":100},
            "NIFTY":{"winning_amount":0,"losing_amount":0},
            "CRUDE":{"winning_pct":10,"losing_pct":20,"winning_amount":300,"losing_amount":100},
            "EURUSD":{"1m":{"winning_amount":0,"losing_amount":50}}}}})"),
        QStringLiteral("binary_trade.window_pct"), std::nullopt);
    ASSERT_TRUE(message && message->windowPct);
    struct Case {
        const char* symbol;
        double winning;
        double losing;
    };
    // SILVER's stakes give 300 / (300 + 100) = 75 percent against 25. NIFTY has no stakes, so
    // there is nothing to divide by and both sides stay 0. CRUDE keeps the 10 and 20 it was sent,
    // although its stakes would give 75 and 25. EURUSD has its stakes inside a window, and they
    // are turned into shares there as well.
    const Case cases[] = {{"GOLD", 100, 0}, {"SILVER", 75, 25}, {"NIFTY", 0, 0}, {"CRUDE", 10, 20}, {"EURUSD", 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const auto entry = std::find_if(message->windowPct->bySymbol.begin(), message->windowPct->bySymbol.end(),
                                        [&c](const auto& e) { return e.first == QLatin1String(c.symbol); });
        // Stops the test here when the symbol is missing, since the entry is read next.
        ASSERT_NE(entry, message->windowPct->bySymbol.end());
        // Four of the symbols name no window, and their single bucket must still answer for 1m.
        const std::optional<BinaryTradeWindowBucket> bucket = entry->second.bucketFor(QStringLiteral("1m"));
        ASSERT_TRUE(bucket);
        EXPECT_DOUBLE_EQ(bucket->winningPct, c.winning);
        EXPECT_DOUBLE_EQ(bucket->losingPct, c.losing);
    }
}

TEST(BinaryStream, WindowPercentages) {
    auto message = WsBinaryTradePayloadMapper::fromEventMap(
        jsonObject(R"({"data":{"5m":{"winning_pct":60,"losing":40},"by_symbol":{"GOLD":{"winningpct":10},
            "SILVER":{"1m":{"winning":1},"5m":{"winning":5}},"  ":{"winning":3}},
            "1m":{"symbols":[{"symbol":"EURUSD"},{"symbol":"eurusd"},"GBP"]}}})"),
        QStringLiteral("binary_trade.window_pct"), std::nullopt);
    ASSERT_TRUE(message && message->windowPct);
    const BinaryTradeWindowPct& pct = *message->windowPct;
    // Six windows come back although the message sends two, so readers find the others as empty
    // buckets.
    ASSERT_EQ(pct.buckets.size(), 6);
    // The window name is trimmed and its case ignored before the lookup.
    EXPECT_EQ(pct.bucketOrEmpty(QStringLiteral(" 5M ")).winningPct, 60);
    EXPECT_EQ(pct.bucketOrEmpty(QStringLiteral("5m")).losingPct, 40);
    // Nothing was sent for 45m, yet the bucket still carries the name that was asked for.
    EXPECT_EQ(pct.bucketOrEmpty(QStringLiteral("45m")).window, QStringLiteral("45m"));
    // Names come as objects or as plain text. Repeats that differ only in case are merged, and the
    // first spelling is kept.
    EXPECT_EQ(pct.bucketOrEmpty(QStringLiteral("1m")).symbolNames(), (QStringList{"EURUSD", "GBP"}));
    // The symbol made of blanks is dropped, which leaves GOLD and SILVER.
    ASSERT_EQ(pct.bySymbol.size(), 2);
    EXPECT_EQ(pct.bySymbol.at(0).second.buckets.size(), 1);
    // GOLD's percentages came without a window, so its one bucket answers for whichever window is
    // asked, here 30m.
    EXPECT_EQ(pct.bySymbol.at(0).second.bucketFor(QStringLiteral("30m"))->winningPct, 10);
    const BinaryTradeSymbolWindowPct& silver = pct.bySymbol.at(1).second;
    EXPECT_EQ(silver.buckets.size(), 2);
    // SILVER has 1m and 5m only. Asking for 2m gives the first of them, and its own window name
    // shows that it is a stand-by.
    EXPECT_EQ(silver.bucketFor(QStringLiteral("2m"))->window, QStringLiteral("1m"));
    // Here case matters, unlike in symbolNames: blanks are trimmed, empty names and exact repeats
    // go, but EURUSD and eurusd both stay.
    EXPECT_EQ(BinaryTradesStreamProtocol::normalizeSymbols({"EURUSD", " ", " EURUSD ", "eurusd"}),
              (QStringList{"EURUSD", "eurusd"}));
}
