#include "core/utils/number_readers.h"
#include "features/order_entry/data/order_entry_replies.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

QCoro::Task<LoginDeviceDetails> placementDevice(int* resolutions) {
    ++*resolutions;
    co_return LoginDeviceDetails{QStringLiteral("device-7"), QStringLiteral("windows"), QStringLiteral("Model")};
}

// Orders through the request layer to the sandbox's trading engine, whose prices the test sets.
class OrderPlacementTest : public RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) {
            return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{1000, 1001});
        });
        source = std::make_unique<TradeOrderRemoteDataSourceImpl>(layer().apiType(), layer().api(),
                                                                  [this] { return placementDevice(&resolutions); });
        repository = std::make_unique<TradeOrderRepositoryImpl>(*source);
        wallet = std::make_unique<TradeWalletRepositoryImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        endRequestsInFlight();
        wallet.reset();
        repository.reset();
        source.reset();
        RequestLayerFixture::TearDown();
    }
    Result<PlacedOrder> place(PlaceOrderParams params) {
        return runTask(repository->placeOrder(std::move(params))).value_or(Failure(UnknownFailure("timed out")));
    }

    int resolutions = 0;
    std::unique_ptr<TradeOrderRemoteDataSourceImpl> source;
    std::unique_ptr<TradeOrderRepositoryImpl> repository;
    std::unique_ptr<TradeWalletRepositoryImpl> wallet;
};

TEST_F(OrderPlacementTest, TheSandboxReceivesTheBodyAndTheDeviceHeaders) {
    signIn(QStringLiteral("master")); // the demo client is in the master's downline
    const Result<PlacedOrder> placed = place(
        {.symbol = "GOLD", .isSell = false, .orderType = " limit ", .volume = 200, .price = 999.5, .profileId = 5});
    ASSERT_TRUE(placed.isOk()) << placed.failure().message().toStdString();
    const QList<sandbox::SandboxRequest> sent = server().captured(QStringLiteral("/api/v1/orders/"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().json();
    EXPECT_EQ(body.value("order_type").toString(), "LIMIT");
    EXPECT_EQ(body.value("quantity").toString(), "200");
    EXPECT_EQ(body.value("price").toString(), "999.50");
    EXPECT_EQ(body.value("stop_price").toString(), "");
    EXPECT_EQ(body.value("time_in_force").toString(), "GTC");
    EXPECT_EQ(body.value("profile_id").toInt(), 5);
    EXPECT_EQ(sent.first().header("X-Device-Id"), "device-7");
    EXPECT_EQ(sent.first().header("X-Device-Type"), "windows");
    EXPECT_EQ(sent.first().header("Authorization"), QStringLiteral("Bearer ") + signedInToken());
    // The ask of 1001 is above the limit: it rests.
    EXPECT_EQ(placed.value().status, "PENDING");
    EXPECT_EQ(placed.value().lots, "200");
    EXPECT_EQ(placed.value().displayPrice(), "999.5");

    const Result<PlacedOrder> market =
        place({.symbol = "GOLD", .isSell = true, .orderType = "MARKET", .volume = 100, .profileId = 5});
    ASSERT_TRUE(market.isOk());
    EXPECT_EQ(market.value().status, "FILLED");
    EXPECT_EQ(market.value().displayPrice(), "1000");
    // A buy limit above the ask fills at once, at the ask: it is told at that price, not its limit.
    const Result<PlacedOrder> through =
        place({.symbol = "GOLD", .isSell = false, .orderType = "LIMIT", .volume = 100, .price = 1100, .profileId = 5});
    ASSERT_TRUE(through.isOk());
    EXPECT_EQ(through.value().status, "FILLED");
    EXPECT_EQ(realFromText(through.value().displayPrice()), std::optional<double>(1001));
    EXPECT_EQ(resolutions, 1); // the device details are resolved once
}

TEST_F(OrderPlacementTest, RefusalsAndChecksReachThePersonAsMessages) {
    signIn(QStringLiteral("client"));
    const Result<PlacedOrder> refused = place({.symbol = "GOLD", .orderType = "MARKET", .volume = 1, .profileId = 6});
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), "You are not allowed to trade for this client.");
    // Twenty lots of NIFTY (1,000 units, within the 1,001 an order of the client's group may hold),
    // at a price at which their margin (a share of their value) is more than the client has free.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{1'000'000, 1'000'001});
    });
    const Result<PlacedOrder> margin = place({.symbol = "NIFTY", .orderType = "MARKET", .volume = 1'000});
    ASSERT_TRUE(margin.isFailure());
    EXPECT_EQ(margin.failure().message(), "Insufficient margin");
    engine->setPriceSource([](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{1000, 1001});
    });

    struct Case {
        PlaceOrderParams params;
        const char* message;
    };
    const Case checks[] = {
        {{.symbol = "GOLD", .orderType = "MARKET", .volume = 0.5}, "Volume must be at least 1 lot."},
        {{.symbol = "GOLD", .orderType = "LIMIT", .volume = 1}, "Limit price is required."},
        {{.symbol = "GOLD", .orderType = "sl", .volume = 1, .stopPrice = 0}, "Stop price is required."}};
    server().clearCaptured();
    for (const Case& c : checks) {
        const Result<PlacedOrder> result = place(c.params);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure().message(), QString::fromLatin1(c.message));
    }
    EXPECT_TRUE(server().captured(QStringLiteral("/api/v1/orders/")).isEmpty()); // nothing was sent

    server().script("POST", "/api/v1/orders/", sandbox::SandboxReply::json(QJsonObject{{"success", "true"}}), 1);
    EXPECT_EQ(place({.symbol = "GOLD", .orderType = "MARKET", .volume = 1}).failure().message(),
              "Failed to place order.");
    server().script("POST", "/api/v1/orders/", sandbox::SandboxReply::json(QJsonObject{{"success", true}}), 1);
    EXPECT_EQ(place({.symbol = "GOLD", .orderType = "MARKET", .volume = 1}).failure().message(),
              "Order response is missing payload.");
}

TEST_F(OrderPlacementTest, ALostAnswerSaysWhatBecameOfTheOrderAndBooksItOnce) {
    signIn(QStringLiteral("client"));
    ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());

    // The answer is lost after the order was booked: the order is placed, and said so.
    proxy.dropAnswers("POST", "/api/v1/orders");
    const Result<PlacedOrder> placed = place({.symbol = "GOLD", .orderType = "MARKET", .volume = 100});
    ASSERT_TRUE(placed.isOk()) << placed.failure().message().toStdString();
    EXPECT_EQ(placed.value().symbol, "GOLD");
    EXPECT_EQ(engine->orders().size(), 1);
    EXPECT_EQ(proxy.requestsTo("POST", "/api/v1/orders"), 1);

    // The order is lost on its way: nothing was booked, and that is what the ticket says.
    proxy.loseRequests("POST", "/api/v1/orders");
    const Result<PlacedOrder> lost = place({.symbol = "GOLD", .orderType = "MARKET", .volume = 100});
    ASSERT_TRUE(lost.isFailure());
    EXPECT_EQ(lost.failure().message(), ApiType::kNothingDoneMessage);
    EXPECT_EQ(engine->orders().size(), 1);
    endRequestsInFlight();
}

TEST_F(OrderPlacementTest, TradeContextMarginAndBalanceFromTheSandbox) {
    signIn(QStringLiteral("client"));
    ASSERT_TRUE(place({.symbol = "GOLD", .orderType = "MARKET", .volume = 100}).isOk()); // 100 at the ask 1001
    const auto context = runTask(wallet->getSymbolTradeContext(1));
    ASSERT_TRUE(context && context->isOk());
    const SymbolTradeContext& c = context->value();
    EXPECT_EQ(c.symbol, "GOLD");
    EXPECT_EQ(c.lotSize, 100);
    EXPECT_DOUBLE_EQ(c.tickSize, 1);
    EXPECT_EQ(c.exchangeName, "MCX");
    // The client has no MCX margins of its own: the administrator's seeded 5,000 a lot holds.
    const double heldForALot = 5000;
    EXPECT_TRUE(c.marginSettings.marginAmtEnabled);
    EXPECT_DOUBLE_EQ(c.marginSettings.marginAmt, heldForALot);
    EXPECT_DOUBLE_EQ(c.marginSummary.usedMargin, heldForALot);
    EXPECT_EQ(c.expiryDate,
              sandbox::catalogueMonthEnd(sandbox::catalogueTradingDay()).toString(QStringLiteral("dd/MM/yy")));
    const auto summary = runTask(wallet->getMarginSummary());
    ASSERT_TRUE(summary && summary->isOk());
    EXPECT_DOUBLE_EQ(summary->value().usedMargin, heldForALot);
    const auto balance = runTask(wallet->getWalletBalance());
    ASSERT_TRUE(balance && balance->isOk());
    EXPECT_EQ(balance->value().profileId, 5);
    // Equity by hand: the client's credit, less the 100 the fill at the ask is marked below it at
    // the bid, less the fill's brokerage.
    const sandbox::EngineWallet held = sandbox::TradingEngine::of(server())->wallet(5);
    EXPECT_DOUBLE_EQ(balance->value().equity, held.creditBalance - 100 - held.brokerage);
    const auto invalid = runTask(wallet->getSymbolTradeContext(0));
    EXPECT_EQ(invalid->failure().message(), "Invalid symbol id.");
    const auto missing = runTask(wallet->getSymbolTradeContext(424242));
    EXPECT_EQ(missing->failure().message(), "Symbol not found.");

    // Staff read the context of the client they trade for: the client's used margin, not their
    // own; a client may not read another profile's.
    signIn(QStringLiteral("admin"));
    const auto forClient = runTask(wallet->getSymbolTradeContext(1, 5));
    ASSERT_TRUE(forClient && forClient->isOk());
    EXPECT_DOUBLE_EQ(forClient->value().marginSummary.usedMargin, heldForALot);
    EXPECT_DOUBLE_EQ(forClient->value().marginSummary.freeMargin, held.freeMargin());
    const auto own = runTask(wallet->getSymbolTradeContext(1));
    ASSERT_TRUE(own && own->isOk());
    EXPECT_DOUBLE_EQ(own->value().marginSummary.usedMargin, 0);
    signIn(QStringLiteral("client"));
    const auto other = runTask(wallet->getSymbolTradeContext(1, 2));
    ASSERT_TRUE(other && other->isFailure());
}

// The wallet replies' envelope: a body that is no object (a proxy's text page, a bare value) is
// the resource's failure, never an exception out of the read.
TEST(WalletEnvelope, EachBodyIsItsDataOrTheFailureToShow) {
    const QString missing = QStringLiteral("No margin payload.");
    const QString failed = QStringLiteral("Failed to fetch margin summary.");
    struct Case {
        const char* name;
        int status;
        QJsonValue body;
        QString failure; // empty: the data object is read
    };
    const Case cases[] = {
        {"data", 200, QJsonObject{{"success", true}, {"data", QJsonObject{{"equity", 5}}}}, {}},
        {"no data", 200, QJsonObject{{"success", true}}, missing},
        {"refusal with its message", 403, QJsonObject{{"success", false}, {"message", "Not yours"}}, "Not yours"},
        {"no answer", 0, QJsonObject{{"error", "Timed out"}}, failed},
        {"text page", 502, QJsonValue(QStringLiteral("<html>Bad gateway</html>")), failed},
        {"bare null", 200, QJsonValue(), failed},
        {"list", 200, QJsonArray{1, 2}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QJsonObject> read = walletEnvelope(c.status, c.body, missing, failed);
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(read.isOk());
            EXPECT_EQ(read.value().value("equity").toInt(), 5);
        } else {
            ASSERT_TRUE(read.isFailure());
            EXPECT_EQ(read.failure().message(), c.failure);
        }
    }
}

// A placed order's reply with any body: a refusal or a lost answer whose body is no object (a
// proxy's page, nothing at all) raised out of the read instead of telling the person.
TEST(PlacedOrderReply, EachBodyIsTheOrderOrTheFailureToShow) {
    const QString noAnswer = QStringLiteral("No answer came; the order may have reached the server.");
    struct Case {
        const char* name;
        int status;
        QJsonValue body;
        QString expected;
    };
    const Case cases[] = {
        {"the order", 201, QJsonObject{{"success", true}, {"data", QJsonObject{{"symbol", "GOLD"}}}}, "GOLD"},
        {"no record", 200, QJsonObject{{"success", true}}, "refused: Order response is missing payload."},
        {"a 2xx that is no object", 200, QJsonValue(QStringLiteral("ok")),
         "refused: Unexpected error: the reply is no JSON object."},
        {"a text page", 502, QJsonValue(QStringLiteral("<html>Bad gateway</html>")), "refused: Failed to place order."},
        {"no answer and no body", 0, QJsonValue(), QStringLiteral("refused: ") + noAnswer},
        {"a refusal with its message", 422, QJsonObject{{"success", false}, {"message", "Market closed"}},
         "refused: Market closed"},
    };
    for (const Case& c : cases) {
        const Result<PlacedOrder> read = placedOrderFromReply(c.status, c.body, noAnswer);
        EXPECT_EQ(read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : read.value().symbol,
                  c.expected)
            << c.name;
    }
}

} // namespace
} // namespace brakenvale::test
