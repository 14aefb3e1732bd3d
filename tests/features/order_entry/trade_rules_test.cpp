/*
 * Calls the order ticket's rules directly, mostly with tables that hold the expected result beside
 * the input: lot and unit conversion, price decimals, the request body, JSON replies, margin, and
 * the lookup of a symbol's row, record and quote. The margin test works out each figure twice,
 * through the ticket's row and through the sandbox ledger, and both must print the same text. The
 * symbol tests fill a market snapshot, then reorder or remove entries to show which source wins
 * and when a loose match may serve.
 */
#include "core/utils/number_format.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "features/order_entry/domain/order_entry_types.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"
#include "features/order_entry/presentation/desktop/trade_ticket_panels.h"
#include "sandbox/ledger_charges.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace brakenvale {
namespace {

TEST(TradeLotQuantity, LotsAndQuantitiesStayInStep) {
    struct Case {
        const char* name;
        qint64 lotSize;
        // Chooses the direction: when true, in is a lot count, otherwise a number of units.
        bool fromLot;
        double in;
        double lot;
        qint64 quantity;
    };
    // From lots, the lot is rounded first and the units follow from it: 1.234 lots of 100 become
    // 1.23, then 123 units. From units, the quantity is kept and the lot is only its rounded
    // display: 3 units of 1000 show 0.01 although 0.01 x 1000 is 10. The upper clamp of
    // 999'999'999 units acts on the lot direction, so 1'500'000'000 entered as a quantity passes
    // unchanged.
    const Case cases[] = {
        {"units: lot below 1 is one unit", 1, true, 0.4, 1, 1},
        {"units: rounded", 1, true, 2.6, 3, 3},
        {"units: quantity 0 is 1", 1, false, 0, 1, 1},
        {"100: below the smallest lot", 100, true, 0.005, 0.01, 1},
        {"100: two decimals", 100, true, 1.234, 1.23, 123},
        {"100: quantity 150", 100, false, 150, 1.5, 150},
        {"100: one unit", 100, false, 1, 0.01, 1},
        {"50: smallest lot 0.02", 50, true, 0, 0.02, 1},
        {"300: one unit is 0.01, never 0", 300, false, 1, 0.01, 1},
        {"1000: 3 units", 1000, false, 3, 0.01, 3},
        {"lot size 0 trades units", 0, true, 5, 5, 5},
        {"quantity above the clamp kept", 1, false, 1'500'000'000, 1'500'000'000, 1'500'000'000},
        {"lots never above the clamp", 100, true, 1e9, 9'999'999.99, 999'999'999},
        // A number no integer holds is the largest quantity, never 1.
        {"units: a huge lot", 1, true, 1e300, 999'999'999, 999'999'999},
        {"100: a huge lot", 100, true, 1e300, 9'999'999.99, 999'999'999},
        {"100: lots of 2^63", 100, true, 9223372036854775808.0, 9'999'999.99, 999'999'999},
        {"units: infinite lots", 1, true, std::numeric_limits<double>::infinity(), 999'999'999, 999'999'999},
        {"units: NaN lots", 1, true, std::numeric_limits<double>::quiet_NaN(), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TradeLotQuantity converter(c.lotSize);
        // The cast runs only for rows that give a quantity. Converting the huge, infinite or NaN
        // lots to an integer would be undefined behaviour, so those rows must go through fromLot.
        const TradeLotQuantityValues v = c.fromLot ? converter.fromLot(c.in) : converter.fromQuantity(qint64(c.in));
        EXPECT_NEAR(v.lot, c.lot, 1e-9);
        EXPECT_EQ(v.quantity, c.quantity);
    }
    // The arguments are the current quantity and lot. Below one lot the step is a single unit, 50
    // to 49; one unit is the floor; and a full lot of 100 drops to that floor, not to 0.
    EXPECT_EQ(TradeLotQuantity(100).decrementLotValue(50, 0.5), (TradeLotQuantityValues{0.49, 49}));
    EXPECT_EQ(TradeLotQuantity(100).decrementLotValue(1, 0.01), (TradeLotQuantityValues{0.01, 1}));
    EXPECT_EQ(TradeLotQuantity(100).decrementLotValue(100, 1), (TradeLotQuantityValues{0.01, 1}));
    // Up goes to the next whole lot: 1.75 becomes 2, or 2 x 4 = 8 units, and 0.25 becomes 1, or 4
    // units.
    EXPECT_EQ(TradeLotQuantity(4).incrementLotValue(1.75), (TradeLotQuantityValues{2, 8}));
    EXPECT_EQ(TradeLotQuantity(4).incrementLotValue(0.25), (TradeLotQuantityValues{1, 4}));
    // The digits are those needed to write one unit as a lot: 1 / 2 = 0.5 needs one and 1 / 4 =
    // 0.25 needs two. 1 / 3 and 1 / 1000 would need more and stop at two.
    const std::pair<qint64, int> digits[] = {{1, 0}, {2, 1}, {4, 2}, {10, 1}, {3, 2}, {1000, 2}};
    for (const auto& [size, expected] : digits)
        EXPECT_EQ(TradeLotQuantity(size).lotFractionDigits(), expected) << size;
}

TEST(TradeOrderPricePrecision, DecimalsStepsAndTicketPrices) {
    // A tick of 0 or below falls back to two decimals, a whole tick needs none, and the count
    // stops at six although 0.0000001 has seven.
    const std::pair<double, int> ticks[] = {{0, 2},      {-1, 2},  {1, 0},   {5, 0},        {0.05, 2},
                                            {0.0025, 4}, {2.5, 1}, {0.5, 1}, {0.0000001, 6}};
    for (const auto& [tick, expected] : ticks)
        EXPECT_EQ(TradeOrderPricePrecision::fractionDigitsForTick(tick), expected) << tick;
    // Limit and stop prices keep at least two decimals: a tick of 1 gives 0 digits above but 2
    // here, while a finer tick such as 0.0025 raises the count to 4.
    EXPECT_EQ(TradeOrderPricePrecision::limitStopFractionDigits(1.0), 2);
    EXPECT_EQ(TradeOrderPricePrecision::limitStopFractionDigits(0.0025), 4);
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::normalizeLimitStopPrice(101.237), 101.24);
    // Four decimals leave 101.237 as it is, although it is no multiple of 0.0025: the price is
    // rounded to digits, not to ticks.
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::normalizeLimitStopPrice(101.237, 0.0025), 101.237);
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::normalizeLimitStopPrice(0), 0);
    // Gold and silver step by 1, recognised from the symbol or from the name in the second
    // argument. NIFTY steps by 0.5 until a tick is passed, which then is the step.
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::limitStopStep("GOLDM", ""), 1);
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::limitStopStep("X", "Silver Mini"), 1);
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::limitStopStep("NIFTY", ""), 0.5);
    EXPECT_DOUBLE_EQ(TradeOrderPricePrecision::limitStopStep("NIFTY", "", 0.05), 0.05);

    // Whole prices print without decimals. For the others the count varies: 5.5 on EURUSD takes
    // four, 45.25 takes three and 250.5 takes two.
    struct Price {
        const char* symbol;
        double price;
        const char* text;
    };
    // 120.955 is half a paisa up, as the order is sent, where the double's own rounding writes 120.95.
    const Price prices[] = {
        {"EURUSD", 5.5, "5.5000"}, {"X", 45.25, "45.250"},        {"X", 250, "250"}, {"X", 250.5, "250.50"},
        {"GOLD", 71250, "71250"},  {"GOLD", 71250.5, "71250.50"}, {"X", 0, "0"},     {"X", 120.955, "120.96"}};
    for (const Price& p : prices)
        EXPECT_EQ(formatTradeTicketPrice(p.symbol, QString(), p.price), QString::fromLatin1(p.text)) << p.price;
}

TEST(OrderRequest, BodyPricesAndReplyRecords) {
    // The order type arrives with blanks and in lower case to show that the body trims and
    // capitalises it. The volume of 2.5 goes out rounded to "3", and the 1.4 further down to "1".
    PlaceOrderParams market{.symbol = "GOLD", .isSell = false, .orderType = " market ", .volume = 2.5, .price = 100};
    const QJsonObject body = buildPlaceOrderBody(market);
    // QJsonObject returns its keys sorted, hence the alphabetical list. An unset profile_id or
    // remark is left out altogether, whereas an unused price stays in the body as an empty string.
    EXPECT_EQ(body.keys(),
              (QStringList{"order_type", "price", "quantity", "side", "stop_price", "symbol", "time_in_force"}));
    EXPECT_EQ(body.value("quantity").toString(), "3");
    EXPECT_EQ(body.value("price").toString(), ""); // a market order sends no price
    EXPECT_EQ(body.value("order_type").toString(), "MARKET");
    PlaceOrderParams stop{.symbol = "GOLD",
                          .isSell = true,
                          .orderType = "SL",
                          .volume = 1.4,
                          .stopPrice = 250.257,
                          .profileId = 5,
                          .remark = QString("  note ")};
    const QJsonObject stopBody = buildPlaceOrderBody(stop);
    // 250.257 is sent with two decimals, as text; the profile id below goes out as a number.
    EXPECT_EQ(stopBody.value("stop_price").toString(), "250.26");
    EXPECT_EQ(stopBody.value("quantity").toString(), "1");
    EXPECT_EQ(stopBody.value("side").toString(), "SELL");
    EXPECT_EQ(stopBody.value("profile_id").toInt(), 5);
    EXPECT_EQ(stopBody.value("remark").toString(), "note");
    // Profile id 0 and a remark of blanks count as not given, so neither key may appear.
    PlaceOrderParams blank{
        .symbol = "GOLD", .orderType = "LIMIT", .volume = 1, .price = 250, .profileId = 0, .remark = QString(" ")};
    const QJsonObject blankBody = buildPlaceOrderBody(blank);
    EXPECT_FALSE(blankBody.contains("profile_id"));
    EXPECT_FALSE(blankBody.contains("remark"));
    EXPECT_EQ(blankBody.value("price").toString(), "250");
    // Same rule as in the body: whole prices without decimals, others with two, and 0 as no price
    // at all.
    EXPECT_EQ(formatPlaceOrderPrice(250.05), "250.05");
    EXPECT_EQ(formatPlaceOrderPrice(100.5), "100.50");
    EXPECT_EQ(formatPlaceOrderPrice(0), "");

    // A null quantity does not count, so the lots come from filled_lots, with the number 5 turned
    // into text; order_kind likewise serves where order_type is missing.
    const PlacedOrder lots =
        placedOrderFromJson(jsonObject(R"({"quantity":null,"filled_lots":5,"order_kind":"MARKET"})"));
    EXPECT_EQ(lots.lots, "5");
    EXPECT_EQ(lots.orderType, "MARKET");
    EXPECT_EQ(placedOrderFromJson({}), PlacedOrder{});
    // A raw_price of "0.00" is no price to show, so the plain price of 1500 is used.
    PlacedOrder shown = placedOrderFromJson(jsonObject(R"({"order_type":"MARKET","raw_price":"0.00","price":1500})"));
    EXPECT_EQ(shown.displayPrice(), "1500");
    // A stop order shows its stop price, 9.5, even though it has a price of 10 as well.
    const PlacedOrder stopOrder{.orderType = "SL", .price = "10", .stopPrice = "9.5"};
    EXPECT_EQ(stopOrder.displayPrice(), "9.5");
    EXPECT_EQ(PlacedOrder{}.displayPrice(), QStringLiteral("—"));
}

TEST(OrderRequest, ErrorMessagesAndClientNames) {
    // The leading label and the trailing code in brackets are cut away, leaving the reason.
    // "Note:" below is not such a label, so that message stays whole.
    EXPECT_EQ(cleanPlaceOrderErrorMessage("Validation failed: Insufficient margin (E1042)"), "Insufficient margin");
    EXPECT_EQ(cleanPlaceOrderErrorMessage("Order REJECTED: market closed"), "market closed");
    EXPECT_EQ(cleanPlaceOrderErrorMessage("Note: something"), "Note: something");
    EXPECT_EQ(cleanPlaceOrderErrorMessage("  "), "Order failed.");
    EXPECT_EQ(cleanPlaceOrderErrorMessage("Error: (x)"), "Error: (x)"); // nothing left: the message as it came
    // Names are trimmed; the first one wins, a blank one gives way to the second, and two empty
    // ones give no value rather than an empty string.
    EXPECT_EQ(resolveTradeClientName(" bob ", "me"), QString("bob"));
    EXPECT_EQ(resolveTradeClientName(" ", " me "), QString("me"));
    EXPECT_EQ(resolveTradeClientName("", ""), std::nullopt);
}

TEST(TradeContext, ReadersAndRequiredMargin) {
    // Numbers and flags may come as text, such as "10", "25" or "true " with a blank, and must be
    // read like their plain forms. The group symbol is absent here, and its type then reads as
    // "LOT".
    const SymbolTradeContext both = symbolTradeContextFromApiData(jsonObject(
        R"({"margin_type":"both","margin_pct":"10","margin_amt":5000,"lot_size":"25","expiry_date":"2025-03-27T00:00:00Z",
            "trade_attribute":"INTRADAY","exchange":{"name":" MCX ","odd_lot":"true "},"id":7})"));
    EXPECT_TRUE(both.marginSettings.marginPctEnabled);
    EXPECT_TRUE(both.marginSettings.marginAmtEnabled);
    EXPECT_DOUBLE_EQ(both.marginSettings.marginPct, 10);
    EXPECT_EQ(both.lotSize, 25);
    EXPECT_EQ(both.expiryDate, "27/03/25");
    EXPECT_EQ(both.tradeAttribute, "Intraday");
    EXPECT_EQ(both.exchangeName, "MCX");
    EXPECT_TRUE(both.oddLot);
    EXPECT_EQ(both.symbolId, 7);
    EXPECT_EQ(both.groupSymbol.type, "LOT");
    // Text has to be a whole number, so "25.5" is refused and the lot size falls back to 1, while
    // the JSON number 25.9 is cut to 25.
    const std::pair<const char*, qint64> lots[] = {
        {R"({"lot_size":"25.5"})", 1}, {R"({"lot_size":25.9})", 25}, {"{}", 1}};
    for (const auto& [json, lot] : lots)
        EXPECT_EQ(symbolTradeContextFromApiData(jsonObject(json)).lotSize, lot) << json;
    // A date in another form is shown as it came. An exchange given as plain text instead of an
    // object yields no name.
    EXPECT_EQ(symbolTradeContextFromApiData(jsonObject(R"({"expiry_date":"31-12-2025"})")).expiryDate, "31-12-2025");
    EXPECT_EQ(symbolTradeContextFromApiData(jsonObject(R"({"exchange":"MCX"})")).exchangeName, "");

    // A fixed amount is charged per lot, 5000 x 2.5 = 12'500, and needs no price. A percentage is
    // taken from quantity times price, 100 x 250 x 10 % = 2'500, so a price of 0 gives 0.
    EXPECT_DOUBLE_EQ(calculateRequiredMargin(250, {.marginAmt = 5000, .marginAmtEnabled = true}, 2.5, 0), 12'500);
    EXPECT_DOUBLE_EQ(calculateRequiredMargin(100, {.marginPct = 10, .marginPctEnabled = true}, 1, 250), 2'500);
    EXPECT_DOUBLE_EQ(calculateRequiredMargin(100, {.marginPct = 10, .marginPctEnabled = true}, 1, 0), 0);
    // An enabled amount of 0 is final: the 5 percent also set here does not step in for it.
    EXPECT_DOUBLE_EQ(calculateRequiredMargin(100, {.marginPct = 5, .marginAmt = 0, .marginAmtEnabled = true}, 1, 250),
                     0);

    const SymbolTradeGroupSymbol quantity{
        .type = "QUANTITY", .qtyEnabled = false, .breakQuantity = 10, .quantityMax = 50};
    EXPECT_EQ(quantity.breakupLabel(), "Breakup Qty");
    EXPECT_DOUBLE_EQ(quantity.displayMax(), 50);
    // For a type that is neither of the known ones, qtyEnabled decides: off means lots, on means
    // quantity.
    EXPECT_TRUE((SymbolTradeGroupSymbol{.type = "OTHER", .qtyEnabled = false}).isLotType());
    EXPECT_FALSE((SymbolTradeGroupSymbol{.type = "OTHER", .qtyEnabled = true}).isLotType());
    // Text that is no number, like "x", reads as 0, and so does a missing field.
    EXPECT_EQ(marginSummaryFromJson(jsonObject(R"({"available_margin":"12.5","used_margin":3,"leverage":"x"})")),
              (MarginSummary{12.5, 3, 0, 0}));
    EXPECT_EQ(walletBalanceFromJson(jsonObject(R"({"profile_id":"5","equity":100.5})")), (WalletBalance{5, 100.5, 0}));
}

// The ticket's Req Margin is what the server holds for the order, to the paisa, also where the
// binary product of a large order lands just below a half: 72,455.90 x 100 x 9.45 % is
// 6,84,708.255 and 58,582.85 a lot for 69.1 lots is 40,48,074.935, both up to the next paisa.
TEST(TradeContext, RequiredMarginReadsWhatTheServerHolds) {
    struct Case {
        const char* name;
        SymbolTradeMarginSettings settings;
        qint64 quantity;
        int lotSize;
        double price;
        const char* shown;
    };
    // The middle case lies below the half: 71250.05 x 300 x 0.15 % is 32,062.5225, so it must go
    // down to .52. This shows that the rounding does not simply push every figure up.
    const Case cases[] = {
        {"9.45 % of 100 at 72455.90", {.marginPct = 9.45, .marginPctEnabled = true}, 100, 100, 72455.90, "6,84,708.26"},
        {"0.15 % of 300 at 71250.05", {.marginPct = 0.15, .marginPctEnabled = true}, 300, 100, 71250.05, "32,062.52"},
        {"58582.85 a lot, 69.1 lots", {.marginAmt = 58582.85, .marginAmtEnabled = true}, 691, 10, 0, "40,48,074.94"},
    };
    // One row serves all the cases, so setFigures must replace the figures of the case before.
    TradeMarginStatsRow row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolTradeContext context;
        context.marginSettings = c.settings;
        // Without the cast the integer division would turn 691 / 10 into 69 lots instead of 69.1.
        const double lots = double(c.quantity) / c.lotSize;
        row.setFigures(context, false, c.quantity, lots, c.price);
        EXPECT_EQ(row.valueText(1), QString::fromLatin1(c.shown));
        // Only the amount flag is handed over; with it false the ledger works from the percentage.
        const sandbox::LedgerMarginRule rule{c.settings.marginPct, c.settings.marginAmt, c.settings.marginAmtEnabled};
        EXPECT_EQ(NumberFormatter::formatPrice(sandbox::ledgerMarginOf(rule, c.quantity, c.lotSize, c.price)),
                  QString::fromLatin1(c.shown))
            << "the margin the server holds";
    }
}

TEST(TradeSymbolResolution, ExactSymbolBeforeTheLooseMatch) {
    TradeMarketSnapshot snapshot;
    // Each record holds the id, exchange, symbol, name, lot size and tick, the last two as text.
    // CRUDEOIL's size of "0" is there to be passed over.
    snapshot.records = {{1, "MCX", "GOLD", "Gold", "100", "1"},
                        {9, "MCX", "GOLDM", "Gold Mini", "10", "0.5"},
                        {3, "MCX", "CRUDEOIL", "Crude", "0", ""}};
    // GOLD comes first and loosely matches GOLDM, but GOLDM's own record wins.
    EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &snapshot, "GOLDM"), 10);
    // Case and surrounding blanks are ignored in both the exchange and the symbol.
    EXPECT_DOUBLE_EQ(resolveTradeTickSize(" mcx ", nullptr, &snapshot, "goldm", std::nullopt), 0.5);
    EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &snapshot, "GOLD"), 100);
    // With no exact record the loose match still serves: GOLD25DECFUT takes GOLD's.
    EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &snapshot, "GOLD25DECFUT"), 100);
    // "x" matches no record, so the 10 can only come from id 9, GOLDM.
    EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &snapshot, "x", std::nullopt, 9), 10); // the id first
    // A record whose lot size does not count gives way to the row.
    MarketItem crude;
    crude.exchange = "MCX";
    crude.symbol = "CRUDEOIL";
    crude.lotSize = 75;
    EXPECT_EQ(resolveTradeLotSize("MCX", &crude, &snapshot, "CRUDEOIL"), 75);
    MarketItem gold = crude;
    gold.symbol = "GOLD";
    EXPECT_EQ(resolveTradeLotSize("MCX", &gold, &snapshot, "GOLD"), 100); // the record wins over the row
    // With nothing to look in, the lot size is 1 and the tick is 0, meaning none.
    EXPECT_EQ(resolveTradeLotSize("", nullptr, nullptr, "GOLD"), 1);
    EXPECT_DOUBLE_EQ(resolveTradeTickSize("", nullptr, nullptr, "GOLD", std::nullopt), 0);
    // A size passed in goes before the record, which says 100.
    EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &snapshot, "GOLD", 7), 7); // the context's size
    EXPECT_TRUE(symbolsLooselyMatch("  crudeoil ", "CRUDEOIL"));
    EXPECT_FALSE(symbolsLooselyMatch("", "GOLD"));
    // Sharing an ending is not enough for a loose match, although BANKNIFTY contains NIFTY;
    // GOLD25DECFUT above matched GOLD by its beginning.
    EXPECT_FALSE(symbolsLooselyMatch("BANKNIFTY", "NIFTY"));
    EXPECT_EQ(buildTradePositionLookupSymbols("MCX", "GOLDM", "", nullptr, &snapshot, std::nullopt),
              (QStringList{"GOLDM", "Gold Mini"})); // GOLD's positions are another instrument's
}

// Instruments whose names share a beginning, as rows, records and quotes in every order: each
// symbol finds its own row, lot size and quote, and a symbol whose own is missing never takes a
// neighbour's.
TEST(TradeSymbolResolution, NeighbouringNamesNeverStandForEachOther) {
    const QStringList family{"GOLD", "GOLDM", "GOLDPETAL", "GOLDGUINEA", "SILVER", "SILVERM", "CRUDEOIL", "CRUDEOILM"};
    // Every figure depends on n, so a row taken from a neighbour shows up as a wrong number:
    // GOLDM, with n = 1, has id 2, lot size 20 and price 1001.
    auto rowOf = [](const QString& symbol, int n) {
        MarketItem row;
        row.id = symbol;
        row.exchange = QStringLiteral("MCX");
        row.symbol = symbol;
        row.title = symbol.left(1) + symbol.mid(1).toLower();
        row.symbolId = n + 1;
        row.lotSize = (n + 1) * 10;
        row.ltp = 1000 + n;
        return row;
    };
    for (int rotation = 0; rotation < family.size(); ++rotation) {
        // Each rotation puts another symbol first, so a search that just takes the first similar
        // name fails in some round.
        const QStringList order = family.mid(rotation) + family.mid(0, rotation);
        TradeMarketSnapshot snapshot;
        for (const QString& symbol : order) {
            // Taken from family and not from order, so a symbol keeps its figures whatever its
            // place in this rotation.
            const int n = int(family.indexOf(symbol));
            snapshot.items.append(rowOf(symbol, n));
            snapshot.records.append(
                {n + 1, "MCX", symbol, snapshot.items.last().title, QString::number((n + 1) * 10), ""});
            MarketQuoteTick quote;
            quote.bid = quote.ask = quote.last = 1000 + n;
            snapshot.liveQuotesBySymbol.insert(symbol, quote);
        }
        for (const QString& symbol : family) {
            SCOPED_TRACE(
                QString(symbol + QStringLiteral(" after rotation ") + QString::number(rotation)).toStdString());
            const int n = int(family.indexOf(symbol));
            const std::optional<MarketItem> row = findMarketWatchItem(snapshot, "MCX", symbol.toLower());
            ASSERT_TRUE(row);
            EXPECT_EQ(row->symbol, symbol);
            // First from the record alone, then with the row passed as well; both carry the same
            // size, so the answer may not change.
            EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &snapshot, symbol), (n + 1) * 10);
            EXPECT_EQ(resolveTradeLotSize("MCX", &*row, &snapshot, symbol), (n + 1) * 10);
            ASSERT_TRUE(liveQuoteForSymbol(snapshot, symbol));
            EXPECT_DOUBLE_EQ(liveQuoteForSymbol(snapshot, symbol)->last, 1000 + n);

            // Without its own row, record and quote, the symbol finds nothing of its neighbours.
            TradeMarketSnapshot without = snapshot;
            // Only the exact symbol is taken out, and from a copy, so the similar names stay as
            // bait and the next symbol starts from the full snapshot.
            without.items.removeIf([&](const MarketItem& r) { return r.symbol == symbol; });
            without.records.removeIf([&](const TradeSymbolRecord& r) { return r.symbol == symbol; });
            without.liveQuotesBySymbol.remove(symbol);
            EXPECT_FALSE(findMarketWatchItem(without, "MCX", symbol));
            EXPECT_FALSE(liveQuoteForSymbol(without, symbol));
            // The default of 1 shows that nothing was borrowed; GOLDM must not come back with
            // GOLD's 10.
            EXPECT_EQ(resolveTradeLotSize("MCX", nullptr, &without, symbol), 1);
        }
    }
}

// The ticket's rows: those on screen, then all rows, then each watchlist tab's; an exact match in
// a tab wins over a loose one on screen, and a symbol only in a tab is found.
TEST(TradeSymbolResolution, TheRowSearchReachesTheWatchlistTabs) {
    // The id names the place a row was put in, so a result tells which list the search took it
    // from.
    auto rowOf = [](const char* id, const char* symbol, qint64 lot) {
        MarketItem row;
        row.id = QString::fromLatin1(id);
        row.exchange = QStringLiteral("MCX");
        row.symbol = QString::fromLatin1(symbol);
        row.lotSize = lot;
        return row;
    };
    TradeMarketSnapshot snapshot;
    snapshot.filteredItems = {rowOf("screen", "GOLD25DECFUT", 100)};
    snapshot.items = {rowOf("all", "SILVER", 30)};
    // ZINC is in both tabs with different lot sizes, 5000 and 1, so the tab that was used can be
    // told from the size too.
    snapshot.watchlistData.insert(1, {rowOf("tab1", "ZINC", 5000)});
    snapshot.watchlistData.insert(3, {rowOf("tab3", "GOLD", 100), rowOf("tab3b", "ZINC", 1)});
    // Turns a missing row into the text "none", so a failed search can be compared like any other
    // result.
    auto idOf = [&](const char* exchange, const char* symbol) {
        const std::optional<MarketItem> row = findMarketWatchItem(snapshot, exchange, symbol);
        return row ? row->id : QStringLiteral("none");
    };
    EXPECT_EQ(idOf("MCX", "ZINC"), "tab1"); // the first tab first
    EXPECT_EQ(idOf("MCX", "GOLD"), "tab3"); // exact over loose
    // The exchange has to match as well: ZINC exists here, but only under MCX.
    EXPECT_EQ(idOf("NSE", "ZINC"), "none");
    const std::optional<MarketItem> zinc = findMarketWatchItem(snapshot, "MCX", "ZINC");
    ASSERT_TRUE(zinc);
    // This snapshot holds no records, so the row passed in is the source of the size.
    EXPECT_EQ(resolveTradeLotSize("MCX", &*zinc, &snapshot, "ZINC"), 5000); // the tab's row lends its lot size
    // Tab 3 held the only exact GOLD row; with it gone, GOLD25DECFUT on screen is the nearest
    // left.
    snapshot.watchlistData.remove(3);
    EXPECT_EQ(idOf("MCX", "GOLD"), "screen"); // the loose match serves
}

} // namespace
} // namespace brakenvale
