// A pending order is held to what applies to a new one: a change of its price or quantity, or its
// turn into a market order, meets the same checks and is refused in the same words as a new order
// of what it asks for would be now, and the order stands as it was; an order that only reduces
// the position goes through every control while the market is open. A resting order that the
// price reaches fills only where its market trades and the free margin holds what it adds then.
#include "sandbox/effective_settings.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brakenvale::test {
namespace {

// "otpclient": MCX is open to it and it holds a credit of 50,000, ten GOLD lots at the
// administrator's seeded 5,000 a lot.
constexpr int kClientId = 6;
const QString kClient = QStringLiteral("otpclient");

class PendingOrderRulesTest : public SandboxFixture {
public:
    using SandboxFixture::server;

    void SetUp() override {
        SandboxFixture::SetUp();
        engine = sandbox::TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        engine->setPriceSource([this](const QString&) {
            return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{bid, bid + 1});
        });
    }
    void TearDown() override {
        finishRequestsInFlight(nam);
        SandboxFixture::TearDown();
    }
    SandboxJsonAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(SandboxJsonAnswer{});
    }
    SandboxJsonAnswer order(const char* side, double lots, const char* type = "MARKET", double price = 0) {
        QJsonObject body{{"symbol", "GOLD"}, {"side", side}, {"order_type", type}, {"lots", lots}};
        if (price > 0)
            body.insert("price", price);
        return call("POST", "/api/v1/orders", kClient, body);
    }
    // The change as the modify dialog sends it (a limit order's price, never its type), or the
    // turn into a market order.
    SandboxJsonAnswer change(qint64 id, const QJsonObject& body) {
        return call("PATCH", QStringLiteral("/api/v1/orders/%1").arg(id), kClient, body);
    }
    void exchangeSwitch(const char* key, const QJsonValue& value) {
        const QJsonArray items{QJsonObject{{"exchange_id", 2}, {QLatin1String(key), value}}};
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/settings/bulk", "superadmin", {{"items", items}}).status, 200);
    }

    sandbox::TradingEngine* engine = nullptr;
    double bid = 1000;
    QNetworkAccessManager nam;
};

// One control switched after the order rested, and a change of it. `held` lots are bought first;
// the resting order is `side` LIMIT at `price` for `lots`; `body` changes it. `refusal` empty: the
// change goes through; else it is refused in these words, which a new order of the changed
// quantity, price and type gets too.
struct ChangeCase {
    const char* name;
    double held;
    const char* side;
    double price;
    double lots;
    std::function<void(PendingOrderRulesTest&)> control;
    QJsonObject body;
    const char* refusal;
};

void noControl(PendingOrderRulesTest&) {}
void allowTradeNo(PendingOrderRulesTest& t) {
    ASSERT_EQ(t.call("PUT", "/api/v1/admin/symbol/1", "superadmin", {{"lot_size", 100}, {"allow_trade", false}}).status,
              200);
}
void exchangeBlock(PendingOrderRulesTest& t) {
    t.exchangeSwitch("market_price_type", QStringLiteral("Block"));
}
void marketOrdersOnly(PendingOrderRulesTest& t) {
    t.exchangeSwitch("order_types", QStringLiteral("Market"));
}
void freshLimitOff(PendingOrderRulesTest& t) {
    sandbox::effectiveOverrideTrigger(t.server(), kClientId, QStringLiteral("fresh_limit_sl"), false);
}
void marketTradeOff(PendingOrderRulesTest& t) {
    sandbox::effectiveOverrideTrigger(t.server(), kClientId, QStringLiteral("market_trade"), false);
}
void goldBanned(PendingOrderRulesTest& t) {
    const QJsonObject ban{{"rows", QJsonArray{QJsonObject{{"symbol_id", 1}, {"ban_by", "ADMIN"}, {"isBan", true}}}}};
    ASSERT_EQ(t.call("PUT", "/api/v1/admin/script-settings/bans/bulk", "superadmin", ban).status, 200);
}
void mcxClosed(PendingOrderRulesTest& t) {
    ASSERT_EQ(t.call("POST", "/api/v1/test/market-status?exchange=MCX&open=false", "superadmin").status, 200);
}
void mcxHalted(PendingOrderRulesTest& t) {
    ASSERT_EQ(t.call("POST", "/api/v1/admin/settlement/halt", "superadmin", {{"exchange_ids", QJsonArray{2}}}).status,
              200);
}

// Half the credit's lots held since the order rested (25,000 of margin, and the spread's 2,500 lost).
void fiveLotsBought(PendingOrderRulesTest& t) {
    ASSERT_EQ(t.order("BUY", 5).status, 200);
}

const QJsonObject kTwoLots{{"quantity", "200"}, {"price", "900"}};
const QJsonObject kNewPrice{{"quantity", "100"}, {"price", "905"}};
// Pending to success.
const QJsonObject kAtMarket{{"order_type", "MARKET"}};

const ChangeCase kChanges[] = {
    {"AboveTheMaximumLots",
     0,
     "BUY",
     900,
     1,
     noControl,
     {{"quantity", "5100"}, {"price", "900"}},
     "Lots 51 are above the limit of 50 for GOLD."},
    {"BeyondTheFreeMargin",
     0,
     "BUY",
     900,
     1,
     noControl,
     {{"quantity", "1100"}, {"price", "900"}},
     "Insufficient margin"},
    {"WithinTheFreeMargin", 0, "BUY", 900, 1, noControl, {{"quantity", "1000"}, {"price", "900"}}, ""},
    {"SymbolAllowTradeNo", 0, "BUY", 900, 1, allowTradeNo, kTwoLots,
     "Trading in GOLD is not allowed: only an order that reduces a position is taken."},
    {"ExchangeBlock", 0, "BUY", 900, 1, exchangeBlock, kNewPrice,
     "Trading in MCX is blocked: only an order that reduces a position is taken."},
    {"LimitOrdersNoLongerTaken", 0, "BUY", 900, 1, marketOrdersOnly, kNewPrice, "LIMIT orders are not allowed on MCX."},
    {"FreshLimitOrdersOff", 0, "BUY", 900, 1, freshLimitOff, kNewPrice,
     "Limit and stop-loss orders are not allowed for this account."},
    {"MarketClosed", 0, "BUY", 900, 1, mcxClosed, kNewPrice, "MCX is closed."},
    {"HaltedForSettlement", 0, "BUY", 900, 1, mcxHalted, kNewPrice,
     "MCX is halted for settlement until the market starts."},
    {"ReducingUnderBlock", 2, "SELL", 1100, 1, exchangeBlock, {{"quantity", "200"}, {"price", "1095"}}, ""},
    {"ReducingWhenAllowTradeNo", 2, "SELL", 1100, 1, allowTradeNo, {{"quantity", "200"}, {"price", "1095"}}, ""},
    {"ReducingWhenLimitOrdersOff", 2, "SELL", 1100, 1, freshLimitOff, {{"quantity", "200"}, {"price", "1095"}}, ""},
    {"ReducingWhenMarketClosed",
     2,
     "SELL",
     1100,
     1,
     mcxClosed,
     {{"quantity", "200"}, {"price", "1095"}},
     "MCX is closed."},
    {"AtMarketWhenClosed", 0, "BUY", 900, 1, mcxClosed, kAtMarket, "MCX is closed."},
    {"AtMarketWhenBanned", 0, "BUY", 900, 1, goldBanned, kAtMarket, "GOLD is banned by the administrator."},
    {"AtMarketWhenMarketOrdersOff", 0, "BUY", 900, 1, marketTradeOff, kAtMarket,
     "Market orders are not allowed for this account."},
    {"AtMarketBeyondTheFreeMargin", 0, "BUY", 900, 6, fiveLotsBought, kAtMarket, "Insufficient margin"},
    {"AtMarketReducingWhenBanned", 2, "SELL", 1100, 2, goldBanned, kAtMarket, ""},
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class PendingOrderChangeTest : public PendingOrderRulesTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PendingOrderChangeTest, AChangeMeetsWhatTheOrderItBecomesWouldMeetNow) {
    const ChangeCase& c = GetParam();
    if (c.held > 0) {
        ASSERT_EQ(order("BUY", c.held).status, 200);
    }
    const SandboxJsonAnswer resting = order(c.side, c.lots, "LIMIT", c.price);
    ASSERT_EQ(resting.status, 200) << resting.message().toStdString();
    const qint64 id = resting.data().value("id").toInteger();
    const sandbox::EngineOrder before = *engine->order(id);
    ASSERT_EQ(before.status, sandbox::EngineOrderStatus::pending);
    c.control(*this);
    if (HasFatalFailure())
        return;

    const auto heldNow = [this] {
        return engine->position(kClientId, 1).value_or(sandbox::EnginePosition{}).netQuantity;
    };
    const qint64 held = heldNow();
    const SandboxJsonAnswer changed = change(id, c.body);
    const QString refusal = QString::fromLatin1(c.refusal);
    const sandbox::EngineOrder after = *engine->order(id);
    if (refusal.isEmpty()) {
        EXPECT_EQ(changed.status, 200) << changed.message().toStdString();
        if (c.body.contains("quantity")) {
            EXPECT_EQ(after.status, sandbox::EngineOrderStatus::pending);
            EXPECT_EQ(after.quantity, c.body.value("quantity").toString().toLongLong());
            EXPECT_EQ(after.price, c.body.value("price").toString().toDouble());
        } else {
            EXPECT_EQ(after.status, sandbox::EngineOrderStatus::filled);
            EXPECT_EQ(heldNow(), held + (after.side == sandbox::EngineOrderSide::buy ? 1 : -1) * after.quantity);
        }
        return;
    }
    EXPECT_EQ(changed.status, 422);
    EXPECT_EQ(changed.message(), refusal);
    EXPECT_EQ(after.status, sandbox::EngineOrderStatus::pending) << "the order stands as it was";
    EXPECT_EQ(after.quantity, before.quantity);
    EXPECT_EQ(after.price, before.price);
    EXPECT_EQ(heldNow(), held);

    // A new order of what the change asked for is refused in the same words.
    const bool atMarket = c.body.value("order_type").toString() == u"MARKET";
    const double lots = atMarket ? c.lots : c.body.value("quantity").toString().toDouble() / 100;
    const SandboxJsonAnswer fresh =
        atMarket ? order(c.side, lots) : order(c.side, lots, "LIMIT", c.body.value("price").toString().toDouble());
    EXPECT_EQ(fresh.status, 422);
    EXPECT_EQ(fresh.message(), refusal);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, PendingOrderChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Orders resting side by side were each within the free margin when placed; the price reaches
// both in one round: the first fills and the second, which the margin no longer holds, is
// rejected in the words a new order gets. An order that only reduces the position fills whatever
// the free margin.
TEST_F(PendingOrderRulesTest, ARestingOrderFillsOnlyWhereTheFreeMarginHoldsItThen) {
    const SandboxJsonAnswer first = order("BUY", 6, "LIMIT", 900);
    const SandboxJsonAnswer second = order("BUY", 6, "LIMIT", 900);
    ASSERT_EQ(first.status, 200) << first.message().toStdString();
    ASSERT_EQ(second.status, 200) << second.message().toStdString();
    bid = 890;
    engine->matchPending();
    const sandbox::EngineOrder filled = *engine->order(first.data().value("id").toInteger());
    const sandbox::EngineOrder refused = *engine->order(second.data().value("id").toInteger());
    EXPECT_EQ(filled.status, sandbox::EngineOrderStatus::filled);
    EXPECT_EQ(refused.status, sandbox::EngineOrderStatus::rejected);
    EXPECT_EQ(refused.rejectReason, QStringLiteral("Insufficient margin"));
    EXPECT_EQ(engine->position(kClientId, 1)->netQuantity, 600);
    const QJsonObject summary = call("GET", "/api/v1/wallet/margin-summary", kClient).data();
    EXPECT_EQ(summary.value("used_margin").toDouble(), 30'000);
    EXPECT_GE(summary.value("free_margin").toDouble(), 0);
    bool logged = false;
    for (const QJsonValue& row : call("GET", "/api/v1/orders/rejections", kClient).data().value("records").toArray())
        logged = logged || row.toObject().value("id").toInteger() == refused.id;
    EXPECT_TRUE(logged) << "the rejection log lists it";

    bid = 500; // the position's loss takes the free margin below 0
    ASSERT_LT(engine->wallet(kClientId).freeMargin(), 0);
    const SandboxJsonAnswer closing = order("SELL", 6, "LIMIT", 600);
    ASSERT_EQ(closing.status, 200) << closing.message().toStdString();
    bid = 600;
    engine->matchPending();
    EXPECT_EQ(engine->order(closing.data().value("id").toInteger())->status, sandbox::EngineOrderStatus::filled);
    EXPECT_EQ(engine->position(kClientId, 1)->netQuantity, 0);
}

// An exchange halted for its settlement fills none of its resting orders, however the price
// moves, while the other exchanges trade on.
TEST_F(PendingOrderRulesTest, ARestingOrderOfAHaltedExchangeWaitsForTheMarketToStart) {
    const SandboxJsonAnswer gold = order("BUY", 1, "LIMIT", 900);
    const SandboxJsonAnswer nifty =
        call("POST", "/api/v1/orders", kClient,
             {{"symbol", "NIFTY"}, {"side", "BUY"}, {"order_type", "LIMIT"}, {"lots", 1}, {"price", 900}});
    ASSERT_EQ(gold.status, 200) << gold.message().toStdString();
    ASSERT_EQ(nifty.status, 200) << nifty.message().toStdString();
    mcxHalted(*this);
    bid = 890;
    engine->matchPending();
    EXPECT_EQ(engine->order(gold.data().value("id").toInteger())->status, sandbox::EngineOrderStatus::pending);
    EXPECT_EQ(engine->order(nifty.data().value("id").toInteger())->status, sandbox::EngineOrderStatus::filled);
    EXPECT_FALSE(engine->position(kClientId, 1).has_value());
}

// An account its staff switched off takes no new exposure: its pending order that adds does not
// fill when the price reaches it, and is neither changed nor turned into a market order, as a
// new order that adds is refused, in the same words; it can still be cancelled. What only closes
// its position still goes through while the market is open: its resting stop-loss fills, its
// staff's ticket sells, a pending close turned into a market order fills, and its staff square
// off the rest.
TEST_F(PendingOrderRulesTest, AnInactiveAccountTakesNoNewExposureButItsPositionStillCloses) {
    ASSERT_EQ(order("BUY", 4).status, 200);
    const SandboxJsonAnswer resting = order("BUY", 1, "LIMIT", 900);
    ASSERT_EQ(resting.status, 200) << resting.message().toStdString();
    const qint64 id = resting.data().value("id").toInteger();
    const SandboxJsonAnswer stop = order("SELL", 1, "SL", 950);
    ASSERT_EQ(stop.status, 200) << stop.message().toStdString();
    const qint64 stopId = stop.data().value("id").toInteger();
    // The trigger settings' status switch, saved as the details screens save it (as text).
    QNetworkRequest request(QUrl(baseUrl().toString() + "/api/v1/users/6/sections/trigger_settings"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    request.setRawHeader(
        "Authorization",
        "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("master")).toUtf8());
    const QJsonObject off{{"settings", QJsonArray{QJsonObject{{"key", "status"}, {"value", false}}}}};
    std::unique_ptr<QNetworkReply> saved(
        nam.sendCustomRequest(request, "PATCH", QJsonDocument(QJsonObject{{"payload", off}}).toJson()));
    runTask([](QNetworkReply* r) -> QCoro::Task<void> { co_await r; }(saved.get()));
    ASSERT_EQ(saved->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    bid = 890;
    engine->matchPending();
    EXPECT_EQ(engine->order(id)->status, sandbox::EngineOrderStatus::pending);
    EXPECT_EQ(engine->order(stopId)->status, sandbox::EngineOrderStatus::filled) << "the stop-loss only closes";
    EXPECT_EQ(engine->position(kClientId, 1)->netQuantity, 300);

    const QString inactive = QStringLiteral("This account is inactive.");
    const auto forClient = [this](const char* side, const char* type, double price) {
        QJsonObject body{{"symbol", "GOLD"}, {"side", side}, {"order_type", type}, {"lots", 1}, {"profile_id", 6}};
        if (price > 0)
            body.insert("price", price);
        return call("POST", "/api/v1/orders", "master", body);
    };
    const SandboxJsonAnswer placed = forClient("BUY", "LIMIT", 900);
    EXPECT_EQ(placed.status, 403);
    EXPECT_EQ(placed.message(), inactive);
    const SandboxJsonAnswer sold = forClient("SELL", "MARKET", 0);
    EXPECT_EQ(sold.status, 200) << sold.message().toStdString();
    EXPECT_EQ(engine->position(kClientId, 1)->netQuantity, 200);

    const QString path = QStringLiteral("/api/v1/orders/%1").arg(id);
    for (const QJsonObject& body :
         {QJsonObject{{"quantity", "100"}, {"price", "905"}}, QJsonObject{{"order_type", "MARKET"}}}) {
        const SandboxJsonAnswer changed = call("PATCH", path, "master", body);
        EXPECT_EQ(changed.status, 403);
        EXPECT_EQ(changed.message(), inactive);
    }
    EXPECT_EQ(engine->order(id)->status, sandbox::EngineOrderStatus::pending);
    EXPECT_EQ(engine->order(id)->price, 900);
    EXPECT_EQ(call("DELETE", path, "master").status, 200);
    EXPECT_EQ(engine->order(id)->status, sandbox::EngineOrderStatus::cancelled);

    const SandboxJsonAnswer closing = forClient("SELL", "LIMIT", 2000);
    ASSERT_EQ(closing.status, 200) << closing.message().toStdString();
    const SandboxJsonAnswer atMarket =
        call("PATCH", QStringLiteral("/api/v1/orders/%1").arg(closing.data().value("id").toInteger()), "master",
             {{"order_type", "MARKET"}});
    EXPECT_EQ(atMarket.status, 200) << atMarket.message().toStdString();
    EXPECT_EQ(engine->position(kClientId, 1)->netQuantity, 100);

    const SandboxJsonAnswer squared = call("POST", "/api/v1/positions/close", "master",
                                           {{"position_ids", QJsonArray{engine->position(kClientId, 1)->id}}});
    EXPECT_EQ(squared.status, 200) << squared.message().toStdString();
    EXPECT_EQ(engine->position(kClientId, 1)->netQuantity, 0);
}

} // namespace
} // namespace brakenvale::test
