#pragma once

#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/features/order_books/engine_order_relay.h"
#include "sandbox/trading_engine.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {

// A staff session over the sandbox's engine: GOLD and SILVER priced at `bids`, the engine's order
// changes relayed to `pages` as the account stream would, and the orders' and positions' data
// sources over the signed-in layer.
class BooksEngineFixture : public SignedInEngineFixture {
protected:
    void SetUp() override {
        SignedInEngineFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        priceSymbolsAt(bids);
        relayEngineOrders(*engine, relay, pages);
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api());
        positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        orders.reset();
        positions.reset();
        SignedInEngineFixture::TearDown();
    }
    // Places an order through the engine for `profile`; the order as booked.
    sandbox::EngineOrder place(int profile, sandbox::EngineOrderSide side, sandbox::EngineOrderType type,
                               double price = 0, const QString& symbol = QStringLiteral("GOLD"), double lots = 1) {
        sandbox::EngineOrderRequest request;
        request.profileId = profile;
        request.symbol = symbol;
        request.side = side;
        request.type = type;
        request.lots = lots;
        request.price = price;
        const sandbox::EngineResult result = engine->place(request);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        return result.order.value_or(sandbox::EngineOrder{});
    }

    QHash<QString, double> bids{{"GOLD", 71000}, {"SILVER", 88000}};
    QObject relay;
    OrdersStreamPageRegistry pages;
    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    std::unique_ptr<PositionsRemoteDataSourceImpl> positions;
};

} // namespace brakenvale::test
