// The ledger's fill-time rules by hand: the brokerage of every type a brokerage section may hold,
// the margin by percentage and by amount a lot, the trade context the ticket reads for a chosen
// client, a master's ban, which binds its own tree and lands on no shared record, a user's own
// spread in every record it is told, and the money of every read as exact decimals.
#include "core/utils/marked_up_price.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using ChargesAnswer = SandboxJsonAnswer;

// What a field's name says it holds: an amount of money, a price, or neither (a rate, a count,
// a time). An average price is the exact quotient of its cost and quantity, which the M2M is
// worked from on both sides, and is no tick price.
enum class MoneyKind { none, amount, price };

// The order of the three tests decides the answer. Names that hold no money are taken out first,
// so `margin_pct` is none although it contains "margin"; prices come next, and only what is left
// can be an amount.
MoneyKind moneyKindOf(const QString& key) {
    const QString k = key.toLower();
    // The long first group has to end the name, so `brokerage_per_lot` is no money. A "pct"
    // between underscores counts anywhere, which covers `margin_pct_enabled`, and so does "avg",
    // which covers `net_avg_price`.
    static const QRegularExpression notMoney(
        QStringLiteral("(pct|percent|percentage|qty|quantity|units|lots?|count|_id|^id|size|sequence|_at|date|time|"
                       "entry_price|leverage|ratio|factor|multiplier|version|page|tick)$|"
                       "(^|_)(pct|percent)(_|$)|avg|average"));
    if (notMoney.match(k).hasMatch())
        return MoneyKind::none;
    // "open", "high", "low" and "close" have to be the whole name here, so that a longer name
    // which merely contains one of them is not held to a price's places.
    static const QRegularExpression price(QStringLiteral("price|rate|ltp|^bid|^ask|cmp|^open$|^high$|^low$|^close$"));
    if (price.match(k).hasMatch())
        return MoneyKind::price;
    // These words match anywhere in the name. A count such as `total_records` is therefore classed
    // as an amount, which does no harm, since a whole number has no places to object to.
    static const QRegularExpression amount(
        QStringLiteral("pnl|p_l|m2m|margin|balance|brokerage|amount|amt|equity|credit|debit|profit|loss|charge|fee|"
                       "turnover|value|total|commission|interest|deposit|withdraw|payout|bill|realised|realized"));
    return amount.match(k).hasMatch() ? MoneyKind::amount : MoneyKind::none;
}

// The places after the point of a figure as it is written (a number as its shortest text).
std::optional<int> placesOf(const QJsonValue& value) {
    // The 'f' format keeps a number out of exponent notation, which the pattern below would not
    // match. Strings lose their grouping commas, so "1,00,000.10" is read as 100000.10 and has two
    // places.
    QString text;
    if (value.isDouble())
        text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    else if (value.isString())
        text = value.toString().trimmed().remove(u',');
    else
        return std::nullopt;
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    // Text that is not a plain decimal, such as a name or a date, has no places at all, which is
    // different from a whole number's zero.
    if (!m.hasMatch())
        return std::nullopt;
    // The second group is missing for a whole number, and its captured length is then 0.
    return int(m.capturedLength(2));
}

// Walks a reply depth first and adds one "path=value" line to `noise` for each figure with too
// many places. Figures are judged by their key, so a bare number inside an array is passed over:
// it has no name to say what it holds.
void collectNoise(const QJsonValue& value, const QString& where, QStringList& noise) {
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            collectNoise(list.at(i), where + u'[' + QString::number(i) + u']', noise);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const MoneyKind kind = moneyKindOf(it.key());
        const std::optional<int> places = kind == MoneyKind::none ? std::nullopt : placesOf(it.value());
        // An amount may have two places and a price four: "6.1234" passes as a price but would be
        // reported as an amount.
        if (places && *places > (kind == MoneyKind::amount ? 2 : 4))
            noise << where + u'.' + it.key() + u'=' +
                         (it.value().isString()
                              ? it.value().toString()
                              : QString::number(it.value().toDouble(), 'g', QLocale::FloatingPointShortest));
        // The value is walked even when its own name was judged, because an object under a money
        // name can hold further fields. A plain value returns at once.
        collectNoise(it.value(), where + u'.' + it.key(), noise);
    }
}

// Runs the ledger tests against a sandbox server whose engine quotes 1000 bid and 1001 ask for
// whatever symbol it is asked. With the price fixed, expected margins and refusals can be worked
// out by hand; tests that need a moving price put in their own source.
class SandboxLedgerChargesTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) {
            return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{1000, 1001});
        });
    }
    // Requests still in flight on `nam` are dealt with before the base fixture is taken down,
    // since they were sent to its server.
    void TearDown() override {
        finishRequestsInFlight(nam);
        SandboxFixture::TearDown();
    }
    // Sends one request as the named user and waits for the answer. An empty `body` sends no bytes
    // at all, so an empty JSON object can't be sent this way. If the task yields no value, the
    // caller gets a default answer and fails on its own expectation.
    ChargesAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(ChargesAnswer{});
    }
    // Whether `user`'s symbol list shows SILVER (MCX) without the banned ones.
    bool listsSilver(const QString& user) {
        // One page of up to 500 rows is read, so a SILVER beyond it would count as not listed.
        for (const QJsonValue& row :
             call("GET", "/api/v1/admin/symbol?exchangeId=2&pageSize=500", user).data().value("records").toArray())
            if (row.toObject().value("symbol").toString() == u"SILVER")
                return true;
        return false;
    }
    // Gives each ban as "symbol:who banned it", for example "SILVER:MASTER", in the order the
    // server lists them. Duplicates are kept, so a ban listed twice would fail a comparison with a
    // single entry.
    QStringList bansOf(const QString& user) {
        QStringList out;
        for (const QJsonValue& row :
             call("GET", "/api/v1/admin/script-settings/bans?pageSize=50", user).data().value("records").toArray())
            out.append(row.toObject().value("symbol").toString() + u':' + row.toObject().value("ban_by").toString());
        return out;
    }

    // The engine trading at the market stream's prices (held still) and the client (5) with its
    // own spreads, as a spread import leaves them.
    sandbox::MarketStream* onTheStreamWithOwnSpreads(const QJsonArray& spreads) {
        // Takes away the fixed 1000/1001 quote that `SetUp` installed, which would otherwise hide
        // the prices a test holds on the stream.
        sandbox::TradingEngine::of(server())->setPriceSource({});
        sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
        stream->setTicking(false);
        sandbox::DirectoryUser* client = sandbox::userDirectory(server())->byId(5);
        // The assignment replaces all of the client's sections with the defaults worked out from
        // user 3, so the spread section has to be inserted after it or it would be lost.
        client->sections = sandbox::directoryDefaultSections(*client, sandbox::userDirectory(server())->byId(3));
        client->sections.insert("spread_settings", QJsonObject{{"symbols", spreads}});
        return stream;
    }

    QNetworkAccessManager nam;
};

// Builds a brokerage section with the one exchange, 2. A rate of zero is left out instead of being
// written as 0, so the charge is worked out from a section where that rate is absent; the same
// goes for an empty list of symbols.
QJsonObject brokerageSection(const char* type, double perLot, double perCrore, QJsonArray symbols = {}) {
    QJsonObject exchange{{"exchange_id", 2}, {"brokerage_type", type}};
    if (perLot > 0)
        exchange.insert("brokerage_per_lot", perLot);
    if (perCrore > 0)
        exchange.insert("brokerage_per_cr", perCrore);
    if (!symbols.isEmpty())
        exchange.insert("symbols", symbols);
    return QJsonObject{{"exchanges", QJsonArray{exchange}}};
}

TEST(LedgerChargesRules, EveryBrokerageTypeIsChargedByHand) {
    // 2 lots of GOLD (200 units) at 1001: 200,200 of turnover.
    sandbox::EngineOrder order;
    // The symbol's own rates in the last two cases are found by this id.
    order.symbolId = 1;
    order.symbol = QStringLiteral("GOLD");
    // Quantity and lots are both needed: turnover is worked from the 200 units, the per-lot charge
    // from the 2 lots.
    order.quantity = 200;
    order.lots = 2;
    const struct {
        const char* name;
        QJsonObject section;
        double charge;
    } cases[] = {
        {"per lot, as the seeds write it", brokerageSection("LOT", 30, 0), 60},
        {"per lot, as the brokerage tab writes it", brokerageSection("LOT_WISE", 30, 0), 60},
        // 200,200 × 2,000 / 1,00,00,000 = 40.04.
        {"per crore, as the seeds write it", brokerageSection("TURNOVER", 0, 2000), 40.04},
        {"per crore, as the brokerage tab writes it", brokerageSection("TURNOVER_WISE", 0, 2000), 40.04},
        {"per crore without a type", brokerageSection("", 0, 2000), 40.04},
        {"both, added", brokerageSection("BOTH", 30, 2000), 100.04},
        {"both, in the _WISE spelling", brokerageSection("BOTH_WISE", 30, 2000), 100.04},
        {"a per-lot type reads no turnover rate", brokerageSection("LOT_WISE", 30, 2000), 60},
        {"a symbol's own rate, of its exchange's type when it names none",
         brokerageSection("LOT_WISE", 30, 0, QJsonArray{QJsonObject{{"symbol_id", 1}, {"brokerage_per_lot", 45}}}), 90},
        {"a symbol's own type wins",
         brokerageSection("LOT_WISE", 30, 0,
                          QJsonArray{QJsonObject{
                              {"symbol_id", 1}, {"brokerage_type", "TURNOVER_WISE"}, {"brokerage_per_cr", 1000}}}),
         20.02},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since all the cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sandbox::ledgerBrokerage(c.section, order, 1001), c.charge);
    }
}

TEST(LedgerChargesRules, AMarginIsAPercentageOfTheValueOrAnAmountALot) {
    // The ticket's own examples: 5,000 a lot on 2.5 lots is 12,500; 10 % of 100 at 250 is 2,500.
    EXPECT_EQ(sandbox::ledgerMarginOf(sandbox::LedgerMarginRule{0, 5000, true}, 250, 100, 999), 12'500);
    EXPECT_EQ(sandbox::ledgerMarginOf(sandbox::LedgerMarginRule{10, 0, false}, 100, 1, 250), 2'500);
    // A short position holds the same; the percentage is rounded to the paisa.
    EXPECT_EQ(sandbox::ledgerMarginOf(sandbox::LedgerMarginRule{12.5, 0, false}, -3, 1, 100.01), 37.5);
}

// The same symbol is read three times: by the master for client 6, by the master for itself, and
// by another client for client 6. Only the `profile_id` and the caller differ, so the margins that
// come back show whose rule was used.
TEST_F(SandboxLedgerChargesTest, TheTradeContextIsTheChosenClientsRuleWhereTheCallerMayTradeForIt) {
    sandbox::DirectoryUser* client = sandbox::userDirectory(server())->byId(6);
    client->sections = sandbox::directoryDefaultSections(*client, sandbox::userDirectory(server())->byId(3));
    // Inserted after the defaults are assigned, which would otherwise overwrite it. The 6,000
    // differs from the administrator's 5,000, so the two answers can't be mistaken for each other.
    client->sections.insert(
        "trade_settings",
        QJsonObject{{"exchanges",
                     QJsonArray{QJsonObject{{"exchange_id", 2}, {"margin_type", "AMOUNT"}, {"margin_amt", 6000}}}}});
    const QJsonObject forClient = call("GET", "/api/v1/admin/symbol/1?profile_id=6", "master").data();
    EXPECT_EQ(forClient.value("margin_type").toString(), QStringLiteral("AMOUNT"));
    const QJsonObject rule = forClient.value("trade_context").toObject().value("margin_settings").toObject();
    EXPECT_EQ(rule.value("margin_amt").toDouble(), 6000);
    // One of the two flags is on and the other off, which tells the ticket whether to work from
    // the amount or from the percentage.
    EXPECT_TRUE(rule.value("margin_amt_enabled").toBool());
    EXPECT_FALSE(rule.value("margin_pct_enabled").toBool());
    // The master's own: no margin of its own on MCX, the administrator's as seeded (5,000 a lot).
    const QJsonObject own = call("GET", "/api/v1/admin/symbol/1", "master")
                                .data()
                                .value("trade_context")
                                .toObject()
                                .value("margin_settings")
                                .toObject();
    EXPECT_EQ(own.value("margin_amt").toDouble(), 5000);
    EXPECT_TRUE(own.value("margin_amt_enabled").toBool());
    EXPECT_FALSE(own.value("margin_pct_enabled").toBool());

    // The caller here is itself a client, 5, and client 6 is not below it, so the request is
    // refused outright instead of being answered with the caller's own rule.
    const ChargesAnswer byClient = call("GET", "/api/v1/admin/symbol/1?profile_id=6", "client");
    EXPECT_EQ(byClient.status, 403);
    EXPECT_EQ(byClient.body.value("message").toString(), QStringLiteral("This user is outside your hierarchy."));
}

TEST_F(SandboxLedgerChargesTest, AMastersBanBindsItsOwnTreeAndLandsOnNoSharedRecord) {
    // Both lists have to show SILVER at the start; otherwise its absence later would prove nothing
    // about the ban.
    ASSERT_TRUE(listsSilver("master") && listsSilver("admin"));
    const QJsonObject ban{{"rows", QJsonArray{QJsonObject{{"symbol_id", 2}, {"ban_by", "MASTER"}, {"isBan", true}}}},
                          {"master_profile_id", 3}};
    ASSERT_EQ(call("PUT", "/api/v1/admin/script-settings/bans/bulk", "master", ban).status, 200);
    EXPECT_FALSE(listsSilver("master")) << "banned in the master's own tree";
    EXPECT_TRUE(listsSilver("admin")) << "the shared record is not banned";
    EXPECT_EQ(bansOf("master"), QStringList{QStringLiteral("SILVER:MASTER")});
    EXPECT_EQ(bansOf("admin"), QStringList{QStringLiteral("SILVER:MASTER")}) << "the master is in the admin's tree";

    // The client sits under the banning master, so its order is refused with a message that names
    // the level the ban came from.
    const ChargesAnswer refused = call("POST", "/api/v1/orders", "client",
                                       {{"symbol", "SILVER"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}});
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body.value("message").toString(), QStringLiteral("SILVER is banned by your master."));

    // A master's unban lifts its own ban only.
    const QJsonObject unban{{"rows", QJsonArray{QJsonObject{{"symbol_id", 2}, {"isBan", false}}}}};
    ASSERT_EQ(call("PUT", "/api/v1/admin/script-settings/bans/bulk", "master", unban).status, 200);
    EXPECT_TRUE(listsSilver("master"));
    // The ban record itself has to be gone, not just the symbol visible again.
    EXPECT_TRUE(bansOf("master").isEmpty());
}

// A saved script quantity limit holds a pending order's change as it holds a new order.
TEST_F(SandboxLedgerChargesTest, AChangedPendingOrderKeepsTheSavedQuantityLimit) {
    sandbox::DirectoryUser* client = sandbox::userDirectory(server())->byId(5);
    client->sections = sandbox::directoryDefaultSections(*client, sandbox::userDirectory(server())->byId(3));
    // Allows 3 lots of GOLD at most, one more than the order placed below, so that the first order
    // is accepted and only the change can break the limit.
    client->sections.insert(
        "group_symbols",
        QJsonObject{{"symbols",
                     QJsonArray{QJsonObject{
                         {"exchange_id", 2}, {"group_id", 21}, {"symbol_id", 1}, {"type", "LOT"}, {"lot_max", 3}}}}});
    // The name has to be entered here as well as the section inserted, since this test is about a
    // limit that was saved, not one that came with the defaults.
    client->savedSections.insert("group_symbols");
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    sandbox::EngineOrderRequest resting;
    resting.profileId = 5;
    resting.symbol = QStringLiteral("GOLD");
    resting.type = sandbox::EngineOrderType::limit;
    // At 900 against a quote of 1000/1001 the order doesn't fill at once, so it is still pending
    // when it is changed.
    resting.price = 900;
    resting.lots = 2;
    const sandbox::EngineResult placed = engine->place(resting);
    ASSERT_TRUE(placed.ok() && placed.order) << placed.message.toStdString();

    // The change carries only the new number of lots, 4, which is one above the limit.
    const sandbox::EngineResult refused = engine->modify(placed.order->id, sandbox::EngineOrderChange{4.0});
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message, QStringLiteral("Lots 4 are above the limit of 3 for GOLD."));
    // 2 lots of 100 units: a refused change leaves no part of itself behind.
    EXPECT_EQ(engine->order(placed.order->id)->quantity, 200) << "the order stands as it was";
    // The limit is inclusive: exactly 3 lots are accepted.
    EXPECT_TRUE(engine->modify(placed.order->id, sandbox::EngineOrderChange{3.0}).ok());
}

// The administrator's saved margins are what a user without its own trades at: the user's margin
// view and the ticket say so, and the wallet holds it.
TEST_F(SandboxLedgerChargesTest, TheAdministratorsSavedMarginsHoldAUserWithoutItsOwn) {
    // The margin is saved on exchange 2 by the super administrator, while the reads and the order
    // below are made by a client with no margin of its own, so a 5,000 found there can only have
    // been passed down.
    ASSERT_EQ(call("PUT", "/api/v1/admin/trade-settings/exchanges/bulk", "superadmin",
                   {{"exchange_ids", QJsonArray{2}}, {"margin_type", "AMOUNT"}, {"margin_amt", 5000}})
                  .status,
              200);
    ASSERT_EQ(call("GET", "/api/v1/users/6/details", "master").status, 200); // its sections, as its master sees them
    const QJsonArray views =
        call("GET", "/api/v1/users/me/margin-settings?exchange_id=2", "otpclient").data().value("exchanges").toArray();
    // Stops the test here if the filter by exchange gave no entry or several, because the lines
    // below look only at the first.
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.at(0).toObject().value("margin_amt").toDouble(), 5000);
    EXPECT_TRUE(views.at(0).toObject().value("margin_amt_enabled").toBool());
    const QJsonObject ticket = call("GET", "/api/v1/admin/symbol/1", "otpclient").data();
    EXPECT_EQ(ticket.value("margin_type").toString(), QStringLiteral("AMOUNT"));
    EXPECT_EQ(ticket.value("margin_amt").toDouble(), 5000);
    ASSERT_EQ(call("POST", "/api/v1/orders", "otpclient",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 2}})
                  .status,
              200);
    // 2 lots at 5,000 each: the wallet holds the same margin as the ticket shows.
    EXPECT_EQ(call("GET", "/api/v1/wallet/margin-summary", "otpclient").data().value("used_margin").toDouble(), 10'000);

    // A symbol's own saved margin wins over its exchange's.
    ASSERT_EQ(call("PUT", "/api/v1/admin/trade-settings/symbols/2", "superadmin",
                   {{"margin_type", "PERCENTAGE"}, {"margin_pct", 20}})
                  .status,
              200);
    const QJsonObject silver = call("GET", "/api/v1/admin/symbol/2", "otpclient").data();
    EXPECT_EQ(silver.value("margin_type").toString(), QStringLiteral("PERCENTAGE"));
    EXPECT_EQ(silver.value("margin_pct").toDouble(), 20);
    // GOLD stays at its exchange's 5,000 a lot, so the margin saved for symbol 2 has not spread to
    // its neighbours.
    EXPECT_EQ(call("GET", "/api/v1/admin/symbol/1", "otpclient").data().value("margin_amt").toDouble(), 5000);
}

// The administrator's seeded margins, never saved, are what the Trade Settings pages show and what
// a user without its own is held to; a save of the exchange reaches its symbols' records and fills.
TEST_F(SandboxLedgerChargesTest, TheAdministratorsSeededMarginsApplyAsShown) {
    // Asks the server anew at each call, so the same lambda shows the record before and after a
    // save. If exchange 2 is not listed it gives an empty object, whose fields read as empty text
    // and 0 and fail the expectations.
    const auto shownMcx = [this] {
        for (const QJsonValue& record : call("GET", "/api/v1/admin/trade-settings/exchanges?pageSize=100", "superadmin")
                                            .data()
                                            .value("records")
                                            .toArray())
            if (record.toObject().value("exchange_id").toInt() == 2)
                return record.toObject();
        return QJsonObject();
    };
    const auto shownGold = [this] {
        return call("GET", "/api/v1/admin/trade-settings/exchanges/2/symbols?search=GOLD", "superadmin")
            .data()
            .value("records")
            .toArray()
            .at(0)
            .toObject();
    };
    // Buys 2 lots, reads the margin while they are held, then sells them again. The sale matters
    // because the lambda is called twice: with the first lots still open, the second reading would
    // include their margin too.
    const auto usedAfterTwoGoldLots = [this] {
        EXPECT_EQ(call("POST", "/api/v1/orders", "otpclient",
                       {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 2}})
                      .status,
                  200);
        // Read between the two orders, as the sale gives the margin back.
        const double used =
            call("GET", "/api/v1/wallet/margin-summary", "otpclient").data().value("used_margin").toDouble();
        EXPECT_EQ(call("POST", "/api/v1/orders", "otpclient",
                       {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 2}})
                      .status,
                  200);
        return used;
    };
    EXPECT_EQ(shownMcx().value("margin_type").toString(), QStringLiteral("AMOUNT"));
    EXPECT_EQ(shownMcx().value("margin_amt").toDouble(), 5000);
    EXPECT_EQ(shownGold().value("margin_amt").toDouble(), 5000);
    // 2 × 5,000. The value of 200 units near 1,001 is about 200,200, so a percentage of it would
    // hardly land on the same figure.
    EXPECT_EQ(usedAfterTwoGoldLots(), 10'000) << "the seeded 5,000 a lot, not a share of the value";

    // Only the amount is sent, without a margin type; the 14,000 below, 2 × 7,000, shows that the
    // exchange is still charged by the lot.
    ASSERT_EQ(call("PUT", "/api/v1/admin/trade-settings/exchanges/bulk", "superadmin",
                   {{"exchange_ids", QJsonArray{2}}, {"margin_amt", 7000}})
                  .status,
              200);
    EXPECT_EQ(shownGold().value("margin_amt").toDouble(), 7000) << "the symbol's record follows its exchange";
    EXPECT_EQ(usedAfterTwoGoldLots(), 14'000);
}

// A resting order the user's settings refuse by the time the price reaches it is rejected with
// the reason, not filled.
TEST_F(SandboxLedgerChargesTest, ARestingOrderOnASymbolBannedSinceIsRejectedWhenThePriceReachesIt) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    double bid = 1000;
    // `bid` is captured by reference, so assigning to it later in the test moves the price the
    // engine sees.
    engine->setPriceSource([&bid](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{bid, bid + 1});
    });
    // A buy limit of 900 lies below the ask of 1001, so the order rests, and it is accepted
    // because the ban doesn't exist yet.
    const ChargesAnswer resting =
        call("POST", "/api/v1/orders", "client",
             {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "LIMIT"}, {"lots", 1}, {"price", 900}});
    ASSERT_EQ(resting.status, 200);
    const qint64 id = resting.data().value("id").toInteger();
    const QJsonObject ban{{"rows", QJsonArray{QJsonObject{{"symbol_id", 1}, {"ban_by", "ADMIN"}, {"isBan", true}}}}};
    ASSERT_EQ(call("PUT", "/api/v1/admin/script-settings/bans/bulk", "superadmin", ban).status, 200);
    // The ask becomes 851, under the limit of 900, so without the ban this order would be due to
    // fill.
    bid = 850;
    // Matching is run by hand, so the order is looked at after both the ban and the price change.
    engine->matchPending();
    const std::optional<sandbox::EngineOrder> order = engine->order(id);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->status, sandbox::EngineOrderStatus::rejected);
    EXPECT_EQ(order->rejectReason, QStringLiteral("GOLD is banned by the administrator."));
    // Either no position at all or a closed one will do; what counts is that the client, 5, holds
    // no GOLD.
    EXPECT_FALSE(engine->position(5, 1) && engine->position(5, 1)->isOpen());
}

// A client's own spread, one above the catalogue's (GOLD: 0.5 % for 0.25 %, whole rupees) and
// one below (CRUDEOIL: 1 % for 2 %, to the paisa), is what every record it or staff acting for
// it is told, and what its fills take: the feed's ask marked up by the record's spread.
TEST_F(SandboxLedgerChargesTest, AUsersOwnSpreadIsWhatItsRecordsSayAndWhatItsFillsTake) {
    // One spread is written as a number and the other as a string, so both forms have to be
    // understood.
    sandbox::MarketStream* stream =
        onTheStreamWithOwnSpreads(QJsonArray{QJsonObject{{"exchange_id", 2}, {"symbol_id", 1}, {"spread_pct", 0.5}},
                                             QJsonObject{{"exchange_id", 2}, {"symbol_id", 3}, {"spread_pct", "1"}}});
    struct Case {
        const char* symbol;
        int id;
        double bid;
        double own;
        double catalogue;
        double buyFill; // the feed's ask marked up by the client's own spread
    };
    const Case cases[] = {
        {"GOLD", 1, 71'000.76, 0.5, 0.25, 71'370}, // 71,014.96 × 1.005 = 71,370.03
        {"CRUDEOIL", 3, 6'306.01, 1, 2, 6'370.34}, // 6,307.27 × 1.01 = 6,370.3427
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // The price is held before anything is read, so the records, the fills and the position of
        // this round all rest on the same bid.
        stream->hold(QString::fromLatin1(c.symbol), c.bid);
        const QString path = QStringLiteral("/api/v1/admin/symbol/%1").arg(c.id);
        const QJsonObject own = call("GET", path, "client").data();
        const QJsonObject forClient = call("GET", path + "?profile_id=5", "admin").data();
        const QJsonObject admins = call("GET", path, "admin").data();
        // Stays empty if the list has no such symbol, and its spread then reads as 0 and fails
        // below.
        QJsonObject listed;
        for (const QJsonValue& row :
             call("GET", "/api/v1/admin/symbol?exchangeId=2&pageSize=500", "client").data().value("records").toArray())
            if (row.toObject().value("symbol_id").toInteger() == c.id)
                listed = row.toObject();
        // The client's own record, the one staff read on its behalf and the row in the client's
        // list have to agree.
        for (const QJsonObject& record : {own, forClient, listed}) {
            EXPECT_DOUBLE_EQ(record.value("spread_pct").toDouble(), c.own);
            EXPECT_TRUE(record.value("spread_is_active").toBool());
        }
        EXPECT_DOUBLE_EQ(admins.value("spread_pct").toDouble(), c.catalogue) << "staff's own record";

        // The order is placed by the administrator for profile 5, so the fill has to take the
        // client's spread and not that of the user who sent it.
        const ChargesAnswer bought =
            call("POST", "/api/v1/orders", "admin",
                 {{"symbol", c.symbol}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}, {"profile_id", 5}});
        ASSERT_EQ(bought.status, 200) << bought.message().toStdString();
        const double filled = bought.data().value("execution_price").toString().toDouble();
        EXPECT_DOUBLE_EQ(filled, c.buyFill);
        // Works the price out again from the record's own fields, so a ticket that applies
        // `markedUpAsk` to what it was told arrives at the price the order is filled at.
        EXPECT_DOUBLE_EQ(filled, markedUpAsk(sandbox::MarketStream::askOf(c.bid), own.value("spread_pct").toDouble(),
                                             own.value("use_floor_ceiling").toBool()));
        EXPECT_DOUBLE_EQ(bought.data().value("spread_pct").toDouble(), c.own);

        // Short, the position is valued at the ask the client would buy back at, and says so.
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", c.symbol}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 2}})
                      .status,
                  200);
        // 1 lot bought and 2 sold leave a single position, short by 1 lot.
        const QJsonArray held = call("GET", QStringLiteral("/api/v1/positions?symbol_id=%1").arg(c.id), "client")
                                    .data()
                                    .value("records")
                                    .toArray();
        ASSERT_EQ(held.size(), 1);
        EXPECT_DOUBLE_EQ(held.first().toObject().value("spread_pct").toDouble(), c.own);
        EXPECT_DOUBLE_EQ(held.first().toObject().value("current_price").toString().toDouble(), c.buyFill);
        // Buys back the last lot, which leaves the client flat in this symbol.
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", c.symbol}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
    }
}

// Checks the checker, so that an empty result from it means something. The P&L has four places
// where two are allowed, and the current price far more than four. The average price and the
// percentage are exempt by name, and the rest keep within their places.
TEST(ReplyMoneyFigures, AFiguresPlacesAreJudgedByWhatItsNameHolds) {
    QStringList noise;
    collectNoise(QJsonObject{{"unrealized_pnl", "-754006.0848"},
                             {"rows", QJsonArray{QJsonObject{{"current_price", 69085.82319191919}}}},
                             {"margin_used", 1234.5},
                             {"price", "6.1234"},
                             {"net_avg_price", 69085.82319191919},
                             {"spread_pct", 0.333333},
                             {"total_balance", "1,00,000.10"}},
                 QStringLiteral("reply"), noise);
    // The row comes before the P&L, though it was written after it, because a `QJsonObject` is
    // walked in the order of its keys.
    EXPECT_EQ(noise,
              (QStringList{"reply.rows[0].current_price=69085.82319191919", "reply.unrealized_pnl=-754006.0848"}));
}

// After fills at marked-up prices that leave odd paise (a client's own 1 % spread on Crude Oil,
// part lots closed at another price), every read the access table lists, as the super
// administrator, a master and the client, writes its money as exact decimals.
TEST_F(SandboxLedgerChargesTest, EveryReadWritesItsMoneyAsExactDecimals) {
    sandbox::MarketStream* stream =
        onTheStreamWithOwnSpreads(QJsonArray{QJsonObject{{"exchange_id", 2}, {"symbol_id", 3}, {"spread_pct", 1.1}}});
    // A failed ASSERT in this lambda leaves only the lambda; the test itself carries on with the
    // next trade.
    const auto trade = [this](const char* symbol, const char* side, double lots) {
        const ChargesAnswer placed =
            call("POST", "/api/v1/orders", "client",
                 {{"symbol", symbol}, {"side", side}, {"order_type", "MARKET"}, {"lots", lots}});
        ASSERT_EQ(placed.status, 200) << symbol << " " << placed.message().toStdString();
    };
    stream->hold(QStringLiteral("CRUDEOIL"), 6'306.01);
    stream->hold(QStringLiteral("GOLD"), 71'000.76);
    // At an ask of 6,307.27 a spread of 1.1 % gives 6,376.64997 before rounding, the kind of
    // figure that would show up in a reply written carelessly.
    trade("CRUDEOIL", "BUY", 3);
    trade("GOLD", "SELL", 1);
    stream->hold(QStringLiteral("CRUDEOIL"), 6'311.37);
    stream->hold(QStringLiteral("GOLD"), 70'993.13);
    trade("CRUDEOIL", "SELL", 1);
    // Selling 4 with 2 still held closes the long position and opens a short one of 2 lots. GOLD
    // crosses over the other way below, from 1 short to 2 long, so there are both realised and
    // open results to read.
    trade("CRUDEOIL", "SELL", 4);
    trade("GOLD", "BUY", 3);

    QStringList noise;
    int read = 0;
    // The routes come from the server's own table, so a new GET route is checked without any
    // change here.
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        if (route.method != u"GET" || route.pattern.startsWith(u"/api/v1/test/"))
            continue;
        for (const char* user : {"superadmin", "master", "client"}) {
            // The value 5 is the id of the client that traded above, so routes that take a user
            // have something to show.
            const QString path = sandboxSamplePath(route.pattern, QStringLiteral("5"));
            const ChargesAnswer answer = call("GET", path, QString::fromLatin1(user));
            // Answers other than 200, such as a refusal for this role, are passed over and not
            // counted.
            if (answer.status != 200)
                continue;
            ++read;
            // The pattern and the user start each path, so a reported figure can be traced to its
            // request.
            collectNoise(answer.body, route.pattern + u' ' + QString::fromLatin1(user), noise);
        }
    }
    // Without this, a run in which no read succeeded would pass with an empty list.
    EXPECT_GT(read, 0);
    EXPECT_TRUE(noise.isEmpty()) << noise.join(u'\n').toStdString();
}

} // namespace
} // namespace brakenvale::test
