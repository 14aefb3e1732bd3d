// The order placement's one contract, held by both ends: the client's body through the sandbox's
// parser and the sandbox's reply through the client's reader, field by field. A field one side
// writes and the other does not read fails here unless it is listed with why.
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "sandbox/trading_engine.h"
#include "tests/support/contract_fixture.h"
#include "tests/support/sandbox_fixture.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The sandbox's order as its parser keeps it, as one comparable text.
QString parsedOrder(const QJsonObject& body) {
    const std::optional<sandbox::EngineOrderRequest> r = sandbox::engineOrderRequestFromJson(body, 0);
    if (!r)
        return QStringLiteral("refused");
    return QStringList{r->symbol,
                       QString::number(r->symbolId),
                       sandbox::TradingEngine::sideText(r->side),
                       sandbox::TradingEngine::typeText(r->type),
                       r->lots ? QString::number(*r->lots) : QStringLiteral("-"),
                       r->quantity ? QString::number(*r->quantity) : QStringLiteral("-"),
                       QString::number(r->price, 'f', 4),
                       QString::number(r->profileId),
                       r->remark,
                       r->timeInForce}
        .join(u'|');
}

TEST(OrderPlacementContract, EveryFieldOfTheClientsBodyIsReadByTheSandbox) {
    const struct {
        const char* type;
        std::optional<double> price;
        std::optional<double> stop;
    } cases[] = {
        {"MARKET", std::nullopt, std::nullopt}, {"LIMIT", 71'000.5, std::nullopt}, {"SL", std::nullopt, 70'500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PlaceOrderParams params;
        params.symbol = QStringLiteral("GOLD");
        params.isSell = true;
        params.orderType = QString::fromLatin1(c.type);
        params.volume = 2;
        params.price = c.price;
        params.stopPrice = c.stop;
        params.profileId = 5;
        params.remark = QStringLiteral("hedge");
        const QJsonObject body = buildPlaceOrderBody(params);
        EXPECT_NE(parsedOrder(body), QStringLiteral("refused"));
        EXPECT_EQ(test::contractUnreadFields(body, parsedOrder), QStringList());
    }
}

class OrderReplyContractTest : public test::SandboxFixture {};

// The reply's fields the placement's reader does not take: the order's record is the one every
// book reads (the spread for the administrator's Trade Details quote), and the ticket shows only
// what it placed.
const QStringList kReadByTheBooksOnly{"brokerage_intraday_amount",
                                      "brokerage_total",
                                      "comment",
                                      "created_at",
                                      "exchange_name",
                                      "executed_at",
                                      "filled_lots",
                                      "id",
                                      "lots",
                                      "profile_id",
                                      "realized_gross_pnl",
                                      "spread_pct",
                                      "spread_use_floor_ceiling",
                                      "symbol_id",
                                      "time_in_force",
                                      "updated_at"};

TEST_F(OrderReplyContractTest, TheSandboxsReplyIsReadByTheClientAsTheBooksLeaveIt) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{1000, 1000.5}; });
    for (const sandbox::EngineOrderType type :
         {sandbox::EngineOrderType::market, sandbox::EngineOrderType::limit, sandbox::EngineOrderType::stop}) {
        SCOPED_TRACE(sandbox::TradingEngine::typeText(type).toStdString());
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QStringLiteral("GOLD");
        request.type = type;
        request.lots = 1;
        request.price = type == sandbox::EngineOrderType::limit ? 900 : 1200;
        request.remark = QStringLiteral("hedge");
        const sandbox::EngineResult placed = engine->place(request);
        ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
        const QJsonObject reply = sandbox::TradingEngine::orderRecord(*placed.order);
        const PlacedOrder read = placedOrderFromJson(reply);
        EXPECT_EQ(read.symbol, QStringLiteral("GOLD"));
        EXPECT_EQ(read.status, sandbox::TradingEngine::statusText(placed.order->status));
        QStringList unexpected;
        for (const QString& field : test::contractUnreadFields(reply, placedOrderFromJson))
            if (!kReadByTheBooksOnly.contains(field))
                unexpected.append(field);
        EXPECT_EQ(unexpected, QStringList()) << "written by the sandbox, read by no client";
    }
}

} // namespace
} // namespace brakenvale
