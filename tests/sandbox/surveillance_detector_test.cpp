/*
 * Places scripted orders straight on the trading engine and checks which alerts the surveillance
 * desk raises from their fills. A table gives each case its settings, its orders and the alerts
 * expected. The engine reads price and time through callbacks on the fixture, which the test moves
 * on before each order, so a case can span a day without waiting. Sessions opened beforehand give
 * the profiles their addresses and devices, and are ended afterwards. Alerts are counted from the
 * list's size before the first order, and a last test looks into what one stored alert carries.
 */
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/session_routes.h"
#include "sandbox/surveillance_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/support/sandbox_fixture.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale::sandbox {
namespace {

constexpr auto kBuy = EngineOrderSide::buy;
constexpr auto kSell = EngineOrderSide::sell;

// One market order of the script: who, what, at which price, and when (seconds after 04:00 UTC,
// 09:30 in India, of the first day).
struct ScriptedFill {
    // Also the key into kOrigins: the address and device of a fill come from the session opened
    // for this account.
    int profile;
    const char* symbol;
    EngineOrderSide side;
    qint64 quantity;
    // Served as both sides of the quote, so a buy and a sell at the same figure cost nothing in
    // spread.
    double price;
    // Fills must be listed in rising time, as the clock is simply set to each. For example 52'190
    // is 18:29:50 UTC, ten seconds before midnight in India, and 86'400 is 09:30 in India on the
    // second day.
    qint64 atSecs;
};

// An aggregate filled by position. The two detail members come last and have defaults, so a case
// that checks only the count can leave them out.
struct DetectorCase {
    // Becomes the end of the googletest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* type;            // the kind counted
    QList<QJsonObject> settings; // rows stored before the script
    QList<ScriptedFill> fills;
    int alerts;                      // alerts of `type` raised
    const char* detailKey = nullptr; // a detail of the last one, when given
    // Compared as text, so a number in the alert is written here as "60", not 60.
    const char* detailValue = nullptr;
};

// Builds a settings row in the form the desk stores. The rows go to the desk directly and not
// through a route, so a misspelt key would pass unnoticed and leave the default in force.
QJsonObject row(const char* type, const char* exchange, QJsonObject values, bool active = true,
                const char* symbol = "") {
    // insert replaces, so a type, exchange, symbol or active flag put in values would be
    // overwritten by the arguments.
    values.insert(QStringLiteral("type"), QLatin1String(type));
    values.insert(QStringLiteral("exchangeName"), QLatin1String(exchange));
    values.insert(QStringLiteral("symbolName"), QLatin1String(symbol));
    values.insert(QStringLiteral("isActive"), active);
    return values;
}

// Profiles 5 and 6 sign in from one address, 5 and 8 on one device.
const QHash<int, QPair<const char*, const char*>> kOrigins{
    {5, {"10.1.1.1", "device-a"}}, {6, {"10.1.1.1", "device-b"}}, {8, {"10.9.9.9", "device-a"}}};

// Many cases stand either side of a limit. Opposite trades 20 seconds apart raise an alert and 40
// apart do not, until a setting widens the window to 60. GOLD bought at 100 and sold at 106 gains
// 6 %, over the default of 5; sold at 104 it gains 4 %, which alerts only under the setting of
// 3.5. A short opened at 100 and closed at 90 gains 10 %. A close at 86'400 + 5'400 seconds falls
// at 11:00 in India the next day: outside the default window, inside the setting's 10:30 to 11:30.
const DetectorCase kCases[] = {
    {"TwoAccountsOnOneAddress",
     "SAME_IP",
     {},
     {{5, "NIFTY", kBuy, 50, 100, 0}, {6, "TCS", kSell, 50, 100, 600}},
     1,
     "ipAddress",
     "10.1.1.1"},
    {"OneAccountAlone", "SAME_IP", {}, {{5, "NIFTY", kBuy, 50, 100, 0}, {5, "NIFTY", kSell, 50, 100, 10}}, 0},
    {"AGroupRaisesOnce",
     "SAME_IP",
     {},
     {{5, "NIFTY", kBuy, 50, 100, 0},
      {6, "NIFTY", kBuy, 50, 100, 20},
      {5, "NIFTY", kSell, 50, 100, 40},
      {6, "NIFTY", kSell, 50, 100, 60}},
     1},
    {"MinAccountsOfTheExchange",
     "SAME_IP",
     {row("SAME_IP", "NSE", {{"tradeFrequencyLimit", 3}})},
     {{5, "NIFTY", kBuy, 50, 100, 0}, {6, "NIFTY", kBuy, 50, 100, 20}},
     0},
    // "Today" is the market's day: fills either side of an India midnight (18:30 UTC) are of two
    // days, fills either side of a UTC midnight (05:30 in India) of one.
    {"AnIndiaMidnightPartsTheDay",
     "SAME_IP",
     {},
     {{5, "NIFTY", kBuy, 50, 100, 52'190}, {6, "TCS", kSell, 50, 100, 52'210}},
     0},
    {"AUtcMidnightDoesNotPartTheDay",
     "SAME_IP",
     {},
     {{5, "NIFTY", kBuy, 50, 100, 71'400}, {6, "TCS", kSell, 50, 100, 72'600}},
     1,
     "ipAddress",
     "10.1.1.1"},
    {"OtherExchangesDoNotCount", "SAME_IP", {}, {{5, "NIFTY", kBuy, 50, 100, 0}, {6, "GOLD", kBuy, 100, 100, 5}}, 0},
    {"TwoAccountsOnOneDevice",
     "SAME_DEVICE",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {8, "GOLD", kBuy, 100, 100, 5}},
     1,
     "deviceId",
     "device-a"},
    {"TwoDevices", "SAME_DEVICE", {}, {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kBuy, 100, 100, 5}}, 0},
    {"OppositeWithinTheWindow",
     "OPPOSITE_TRADES",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kSell, 100, 100, 20}},
     1},
    {"OppositeOutsideTheWindow",
     "OPPOSITE_TRADES",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kSell, 100, 100, 40}},
     0},
    {"OppositeWindowOfTheSetting",
     "OPPOSITE_TRADES",
     {row("OPPOSITE_TRADES", "MCX", {{"timeFrameSeconds", 60}})},
     {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kSell, 100, 100, 40}},
     1,
     "timeFrameSeconds",
     "60"},
    {"AnInactiveExchangeRowTurnsItOff",
     "OPPOSITE_TRADES",
     {row("OPPOSITE_TRADES", "MCX", {{"timeFrameSeconds", 60}}, false)},
     {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kSell, 100, 100, 5}},
     0},
    {"TheSymbolsRowGovernsBeforeTheExchanges",
     "OPPOSITE_TRADES",
     {row("OPPOSITE_TRADES", "MCX", {}, false),
      row("OPPOSITE_TRADES", "MCX", {{"timeFrameSeconds", 30}}, true, "GOLD")},
     {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kSell, 100, 100, 5}},
     1},
    {"SameSideTogether",
     "SAME_TIME_TRADING",
     {},
     {{5, "SILVER", kBuy, 30, 100, 0}, {6, "SILVER", kBuy, 30, 100, 5}},
     1,
     "buyClientCount",
     "2"},
    {"SameSideApart", "SAME_TIME_TRADING", {}, {{5, "SILVER", kBuy, 30, 100, 0}, {6, "SILVER", kBuy, 30, 100, 15}}, 0},
    {"BulkSameSide",
     "GROUP_TRADING",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {6, "GOLD", kBuy, 200, 100, 30}},
     1,
     "side",
     "BUY"},
    {"SmallQuantities", "GROUP_TRADING", {}, {{5, "SILVER", kBuy, 30, 100, 0}, {6, "SILVER", kBuy, 60, 100, 30}}, 0},
    {"QuantityThresholdOfTheSetting",
     "GROUP_TRADING",
     {row("GROUP_TRADING", "MCX", {{"qtyThreshold", "30"}, {"timeFrameSeconds", 60}})},
     {{5, "SILVER", kBuy, 30, 100, 0}, {6, "SILVER", kBuy, 60, 100, 30}},
     1},
    {"MatchingPriceAndQuantity",
     "SAME_SYMBOL_TRADING",
     {},
     {{5, "TCS", kBuy, 150, 100, 0}, {6, "TCS", kSell, 150, 100, 120}},
     1,
     "matchKind",
     "BUY_SELL"},
    {"AnotherQuantity",
     "SAME_SYMBOL_TRADING",
     {},
     {{5, "TCS", kBuy, 150, 100, 0}, {6, "TCS", kSell, 300, 100, 120}},
     0},
    {"TradesReachTheFrequency",
     "HIGH_FREQUENCY",
     {row("HIGH_FREQUENCY", "MCX", {{"tradeFrequencyLimit", 3}})},
     {{5, "GOLD", kBuy, 100, 100, 0},
      {5, "GOLD", kSell, 100, 100, 10},
      {5, "GOLD", kBuy, 100, 100, 20},
      {5, "GOLD", kSell, 100, 100, 30}},
     1,
     "closedPositions",
     "1"},
    {"TradesUnderTheDefaultFrequency",
     "HIGH_FREQUENCY",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 100, 10}, {5, "GOLD", kBuy, 100, 100, 20}},
     0},
    {"OrdersReachTheBulkLimit",
     "BULK_ORDER",
     {row("BULK_ORDER", "", {{"tradeFrequencyLimit", 3}})},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "SILVER", kBuy, 30, 100, 1}, {5, "NIFTY", kBuy, 50, 100, 2}},
     1},
    {"ProfitOverTheDefault",
     "PROFIT_PERCENT",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 106, 60}},
     1,
     "profitPercentThreshold",
     "5"},
    {"ProfitUnderTheDefault",
     "PROFIT_PERCENT",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 104, 60}},
     0},
    {"ProfitOverTheSetting",
     "PROFIT_PERCENT",
     {row("PROFIT_PERCENT", "MCX", {{"profitPercentThreshold", "3.5"}})},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 104, 60}},
     1},
    {"AShortClosedAtAProfit",
     "PROFIT_PERCENT",
     {},
     {{5, "GOLD", kSell, 100, 100, 0}, {5, "GOLD", kBuy, 100, 90, 60}},
     1},
    {"AProfitSpike",
     "PNL_SURVEILLANCE",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 112, 60}},
     1,
     "reason",
     "HIGH_PROFIT"},
    {"ALossSpike",
     "PNL_SURVEILLANCE",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 88, 60}},
     1,
     "reason",
     "HIGH_LOSS"},
    {"AnOrdinaryLoss", "PNL_SURVEILLANCE", {}, {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 95, 60}}, 0},
    {"ALossOverTheSetting",
     "PNL_SURVEILLANCE",
     {row("PNL_SURVEILLANCE", "MCX", {{"profitPercentThreshold", "20"}, {"lossPercentThreshold", "4"}})},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 95, 60}},
     1},
    {"UsageNearTheCall",
     "MARGIN_SURVEILLANCE",
     {},
     {{5, "GOLD", kBuy, 1'900'000, 100, 0}},
     1,
     "reason",
     "NEAR_MARGIN_CALL"},
    {"UsageFarFromTheCall", "MARGIN_SURVEILLANCE", {}, {{5, "GOLD", kBuy, 1'000'000, 100, 0}}, 0},
    {"OffsetOfTheSetting",
     "MARGIN_SURVEILLANCE",
     {row("MARGIN_SURVEILLANCE", "MCX", {{"nearCallOffsetPct", "60"}})},
     {{5, "GOLD", kBuy, 1'000'000, 100, 0}, {5, "GOLD", kBuy, 100, 100, 10}},
     1},
    {"ClosedTheNextMorning",
     "BTST_STBT",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 100, 86'400}},
     1,
     "window",
     "BTST"},
    {"ClosedTheSameDay", "BTST_STBT", {}, {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 100, 600}}, 0},
    {"ClosedOutsideTheWindow",
     "BTST_STBT",
     {},
     {{5, "GOLD", kBuy, 100, 100, 0}, {5, "GOLD", kSell, 100, 100, 86'400 + 5'400}},
     0},
    {"WindowOfTheSetting",
     "BTST_STBT",
     {row("BTST_STBT", "MCX", {{"btstStartTime", "10:30:00"}, {"btstEndTime", "11:30:00"}})},
     {{5, "GOLD", kSell, 100, 100, 0}, {5, "GOLD", kBuy, 100, 100, 86'400 + 5'400}},
     1,
     "window",
     "STBT"},
};

// The callbacks given to the engine capture this object and read its members, so price and now
// must live as long as the engine may still ask for them.
class SurveillanceDetectorCases : public test::SandboxFixture, public ::testing::WithParamInterface<DetectorCase> {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        // A borrowed pointer, checked before its first use because the setup below calls through
        // it at once.
        engine = TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        // The fills are sized for the engine's starting credit, free of brokerage.
        engine->setRules({});
        // The member is read at every call, so assigning price is enough to move the market. Bid
        // and ask are equal, which makes the percentages in the table exact.
        engine->setPriceSource([this](const QString&) {
            return std::optional<EngineQuote>(EngineQuote{price, price});
        });
        // Days and time windows are measured on this clock and not the machine's, so the result
        // does not depend on when the test runs.
        engine->setClock([this] { return now; });
        // Sessions are opened directly, without a login request; the two headers are what give
        // each its address and device. The hash has no fixed order, which does not matter as each
        // session is for a different account.
        for (auto it = kOrigins.cbegin(); it != kOrigins.cend(); ++it) {
            SandboxRequest signIn;
            signIn.headers.insert(QStringLiteral("x-forwarded-for"), QLatin1String(it.value().first));
            signIn.headers.insert(QStringLiteral("x-device-id"), QLatin1String(it.value().second));
            SandboxAccount account;
            account.id = it.key();
            sessions.append(SandboxSessions::open(account, signIn, 0, 1));
        }
    }
    void TearDown() override {
        // Sessions are opened and ended through static calls that name no server, so the ids kept
        // in SetUp are ended here, before the fixture's own teardown.
        SandboxSessions::end(sessions, 1);
        SandboxFixture::TearDown();
    }

    TradingEngine* engine = nullptr;
    double price = 100;
    // Declared before now, which is initialised from it: members are built in the order of their
    // declaration. The time is 09:30 in India.
    const QDateTime start = QDateTime(QDate(2026, 3, 10), QTime(4, 0), Qt::UTC);
    QDateTime now = start;
    QList<qint64> sessions;
};

TEST_P(SurveillanceDetectorCases, RaisesFromFillsUnderTheSettings) {
    const DetectorCase& c = GetParam();
    SurveillanceDesk* desk = surveillanceDesk(server());
    // Rows the desk already holds are dropped, so a case without settings runs on the detectors'
    // defaults alone.
    desk->settings.clear();
    desk->settings.append(c.settings);
    // Whatever the list holds before the script is left out of the count by starting from this
    // size.
    const qsizetype before = desk->alerts.size();
    for (const ScriptedFill& fill : c.fills) {
        // Clock and price are set before the order is placed, since the engine asks for them while
        // it handles the order.
        now = start.addSecs(fill.atSecs);
        price = fill.price;
        EngineOrderRequest order;
        order.profileId = fill.profile;
        order.symbol = QString::fromLatin1(fill.symbol);
        order.side = fill.side;
        order.quantity = fill.quantity;
        const EngineResult placed = engine->place(order);
        // An accepted order need not be filled, and without the fill the expected alert count
        // would mean nothing, so both are required. The order is read only once ok() holds.
        ASSERT_TRUE(placed.ok() && placed.order->status == EngineOrderStatus::filled) << placed.message.toStdString();
    }
    // One script can set off several detectors: the case sold at 112 gains 12 %, which is over the
    // PROFIT_PERCENT limit of 5 as well as being a PNL_SURVEILLANCE spike. Only the case's own
    // kind is kept.
    QList<QJsonObject> raised;
    for (qsizetype i = before; i < desk->alerts.size(); ++i)
        if (desk->alerts.at(i).value(QLatin1String("alertType")).toString() == QLatin1String(c.type))
            raised.append(desk->alerts.at(i));
    ASSERT_EQ(raised.size(), c.alerts);
    // Cases that check only the count end here, and last() below is never asked of an empty list.
    if (!c.detailKey || raised.isEmpty())
        return;
    const QJsonObject last = raised.last();
    // Going through QVariant turns a number into text. QJsonValue::toString would give an empty
    // string for the number 60, and the comparison with "60" would fail.
    EXPECT_EQ(last.value(QLatin1String("details")).toObject().value(QLatin1String(c.detailKey)).toVariant().toString(),
              QLatin1String(c.detailValue));
    EXPECT_FALSE(last.value(QLatin1String("trades")).toArray().isEmpty());
    // The lower bound is one, not two, because kinds such as HIGH_FREQUENCY and PROFIT_PERCENT
    // concern a single account.
    EXPECT_GE(last.value(QLatin1String("details")).toObject().value(QLatin1String("clientCount")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SurveillanceDetectorCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DetectorCase>& info) {
                             // Without this the cases would be numbered; with it a failure names
                             // its case, such as AProfitSpike.
                             return std::string(info.param.name);
                         });

// A detected alert is stored with its exchange, its clients and its trades, each with the address
// and device of the sign-in it came from.
class SurveillanceDetectorStream : public test::SandboxFixture {};

// Unlike the table's cases, this one keeps the engine's clock and the desk's settings as the
// server gives them, and sets only the price.
TEST_F(SurveillanceDetectorStream, ADetectedAlertIsStoredWithItsTradesOrigins) {
    TradingEngine* engine = TradingEngine::of(server());
    SandboxRequest signIn;
    // The same request signs in both accounts, so profiles 8 and 9 share an address and a device.
    signIn.headers.insert(QStringLiteral("x-forwarded-for"), QStringLiteral("10.4.4.4"));
    signIn.headers.insert(QStringLiteral("x-device-id"), QStringLiteral("device-z"));
    QList<qint64> opened;
    for (int profile : {8, 9}) {
        SandboxAccount account;
        account.id = profile;
        opened.append(SandboxSessions::open(account, signIn, 0, 1));
    }
    engine->setPriceSource([](const QString&) { return std::optional<EngineQuote>(EngineQuote{100, 100}); });
    SurveillanceDesk* desk = surveillanceDesk(server());
    const qsizetype before = desk->alerts.size();
    // The first order involves one account only; it takes the second profile's order to make a
    // group on the shared address.
    for (int profile : {8, 9}) {
        EngineOrderRequest order;
        order.profileId = profile;
        order.symbol = QStringLiteral("RELIANCE");
        order.quantity = 250;
        ASSERT_TRUE(engine->place(order).ok());
    }
    // Ended before the checks, so that a failed assertion below does not leave the sessions open.
    // What is read from here on was stored with the alert.
    SandboxSessions::end(opened, 1);
    QJsonObject sameIp;
    // The two accounts share a device too, so other kinds of alert may stand beside this one. The
    // last SAME_IP alert is taken, and an empty object means there was none.
    for (qsizetype i = before; i < desk->alerts.size(); ++i)
        if (desk->alerts.at(i).value(QLatin1String("alertType")).toString() == u"SAME_IP")
            sameIp = desk->alerts.at(i);
    ASSERT_FALSE(sameIp.isEmpty());
    EXPECT_EQ(sameIp.value(QLatin1String("exchange")).toString(), u"NSE");
    const QJsonArray trades = sameIp.value(QLatin1String("trades")).toArray();
    // Guards the reads of index 1. Either trade would serve for them, as both come from the same
    // address and device.
    ASSERT_EQ(trades.size(), 2);
    EXPECT_EQ(trades.at(1).toObject().value(QLatin1String("deviceId")).toString(), u"device-z");
    EXPECT_EQ(trades.at(1).toObject().value(QLatin1String("ipAddress")).toString(), u"10.4.4.4");
    EXPECT_EQ(sameIp.value(QLatin1String("clients")).toArray().size(), 2);
}

} // namespace
} // namespace brakenvale::sandbox
