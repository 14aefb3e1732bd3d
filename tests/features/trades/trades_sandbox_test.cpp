// The trades book's actions against the sandbox's trading engine: an administrator deletes and
// rejects executed orders (they leave the filled list and carry who and why), a client is refused.
#include "features/orders/data/orders_remote_data_source.h"
#include "features/trades/domain/trade.h"
#include "features/trades/presentation/trades_bloc.h"
#include "features/trades/presentation/trades_book_columns.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/support/run_task.h"

#include "sandbox/books_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using test::runTask;

namespace {

// Drives the orders data source, and a trades bloc on top of it, against the sandbox's trading
// engine, and checks both what the client reads and what the engine keeps. Tests make executed
// orders straight in the engine, with fill() or engine->place(), act on them or list them through
// `orders`, then look at the outcome in the listed orders, the bloc's state or the engine's own
// record. The base fixture owns the server, the engine and the API layer, so its SetUp runs first
// and its TearDown last. The last test compares the server's export of the book with the client's
// own columns and cell texts.
class TradesSandboxTest : public test::SignedInEngineFixture {
protected:
    void SetUp() override {
        SignedInEngineFixture::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function; without this
        // check the code below would run on a fixture that is only partly built.
        ASSERT_FALSE(HasFatalFailure());
        // The market orders of fill() carry no price of their own, so every symbol gets one before
        // a test places an order.
        priceEverySymbolAt({71000, 71010});
        OrdersClientScope scope;
        // The data source asks this for the device when it needs it; the first test finds "desk-1"
        // again in the X-Device-Id header of its delete request.
        scope.deviceDetails = []() -> QCoro::Task<LoginDeviceDetails> {
            LoginDeviceDetails device;
            device.deviceId = QStringLiteral("desk-1");
            co_return device;
        };
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api(), scope);
    }
    void TearDown() override {
        // `orders` was built from the base fixture's layer(), so it is released before the base
        // takes that down.
        orders.reset();
        SignedInEngineFixture::TearDown();
    }
    // Places the order on the engine itself, not over the API, so it works whoever is signed in.
    // EXPECT is used because ASSERT cannot return from a function that gives back a value: a
    // refused order records a failure and yields 0.
    qint64 fill() {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QStringLiteral("GOLD");
        request.side = sandbox::EngineOrderSide::buy;
        request.type = sandbox::EngineOrderType::market;
        request.lots = 1;
        const sandbox::EngineResult placed = engine->place(request);
        EXPECT_TRUE(placed.ok()) << placed.message.toStdString();
        return placed.order ? placed.order->id : 0;
    }
    // Reads one page of up to 500 orders. A read that fails or does not finish gives an empty
    // list, the same as a status without orders.
    QList<qint64> idsWithStatus(const char* status) {
        GetOrdersParams params;
        params.status = QString::fromUtf8(status);
        params.pageSize = 500;
        const std::optional<Result<OrdersPage>> page = runTask(orders->fetchOrders(params));
        QList<qint64> out;
        if (page && page->isOk()) {
            for (const OrderRecord& r : page->value().records)
                out << r.id;
        }
        return out;
    }

    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
};

} // namespace

TEST_F(TradesSandboxTest, AdministratorDeletesAndRejectsExecutedOrders) {
    const qint64 first = fill();
    const qint64 second = fill();
    // Seeing the trade in the list first gives its absence after the delete a meaning.
    ASSERT_TRUE(idsWithStatus("FILLED").contains(first));

    // The spaces around the reason are there on purpose: the engine must end up with "wrong
    // client", trimmed.
    const std::optional<Result<QString>> deleted = runTask(orders->deleteOrder(first, " wrong client "));
    ASSERT_TRUE(deleted && deleted->isOk()) << (deleted ? deleted->failure().message().toStdString() : "");
    EXPECT_EQ(deleted->value(), "Trade deleted");
    EXPECT_EQ(server().captured("/api/v1/orders/" + QString::number(first)).last().header("X-Device-Id"), "desk-1");
    // An empty reason is accepted, and the engine then holds "Admin reject" in its place.
    const std::optional<Result<QString>> rejected = runTask(orders->rejectOrder(second, ""));
    ASSERT_TRUE(rejected && rejected->isOk());

    const QList<qint64> filled = idsWithStatus("FILLED");
    EXPECT_FALSE(filled.contains(first));
    EXPECT_FALSE(filled.contains(second));
    EXPECT_TRUE(idsWithStatus("deleted").contains(first));
    // Deleting changes the order's status and does not remove its record, so the engine still
    // finds it by id, with the reason and the account that acted.
    const sandbox::EngineOrder gone = engine->order(first).value();
    EXPECT_EQ(gone.actionReason, "wrong client");
    EXPECT_EQ(gone.actedBy, "admin");
    EXPECT_EQ(engine->order(second)->actionReason, "Admin reject");

    // A second delete of the same trade finds no order to act on.
    const std::optional<Result<QString>> again = runTask(orders->deleteOrder(first, "x"));
    ASSERT_TRUE(again && again->isFailure());
    EXPECT_EQ(again->failure().message(), "Order not found.");
}

TEST_F(TradesSandboxTest, ClientIsRefusedAndTheBookDropsDeletedRows) {
    const qint64 trade = fill();
    TradesBloc::Deps deps;
    // The bloc gets a plain pointer. It is a local of the test body, so it is gone before TearDown
    // releases `orders`.
    deps.orders = orders.get();
    TradesBloc bloc(deps);
    runTask(bloc.applyFilters({}));
    ASSERT_EQ(bloc.state().status, LoadStatus::loaded);
    // Looks at the bloc's state anew on each call, so the same check serves before and after the
    // delete. Trade ids are texts while the engine's are numbers, hence the conversion.
    const auto holds = [&] {
        return std::any_of(bloc.state().trades.begin(), bloc.state().trades.end(),
                           [&](const Trade& t) { return t.id == QString::number(trade); });
    };
    ASSERT_TRUE(holds());
    runTask(bloc.deleteTrade(QString::number(trade), "dup"));
    EXPECT_EQ(bloc.state().notice, "Trade deleted");
    EXPECT_FALSE(holds());

    // The same `orders` object now acts for a client. The fill() below still succeeds because it
    // bypasses the API, so the refusal concerns the reject alone.
    signIn(QStringLiteral("client"));
    const std::optional<Result<QString>> refused = runTask(orders->rejectOrder(fill(), ""));
    ASSERT_TRUE(refused && refused->isFailure());
    EXPECT_EQ(refused->failure().message(), "Only administrators may reject trades.");
}

// The server's document of the trades book holds what the administrator's book shows of the same
// fills, row for row: its columns in its order and each cell's text (a sell's size signed, whole
// sizes and lots bare, a market fill referenced at its fill, a remark as the comment).
TEST_F(TradesSandboxTest, TheServersDocumentReadsLikeTheAdministratorsBook) {
    fill();
    sandbox::EngineOrderRequest sell;
    sell.profileId = 5;
    sell.symbol = QStringLiteral("GOLD");
    sell.side = sandbox::EngineOrderSide::sell;
    sell.lots = 1;
    sell.remark = QStringLiteral("hedge");
    ASSERT_TRUE(engine->place(sell).ok());
    // Copied from the sell, then turned into a buy limit at 71500.25, above both prices set in
    // SetUp, so that it can fill at once and join the FILLED list. Clearing the remark leaves one
    // row with a comment and others without.
    sandbox::EngineOrderRequest limit = sell;
    limit.side = sandbox::EngineOrderSide::buy;
    limit.type = sandbox::EngineOrderType::limit;
    limit.price = 71500.25;
    limit.remark.clear();
    ASSERT_TRUE(engine->place(limit).ok());

    GetOrdersParams params;
    params.status = QStringLiteral("FILLED");
    params.pageSize = 500;
    const std::optional<Result<OrdersPage>> page = runTask(orders->fetchOrders(params));
    ASSERT_TRUE(page && page->isOk());
    // The export is called as a function, with no signed-in client behind it, so the request has
    // to carry an administrator's token itself.
    sandbox::SandboxRequest request;
    request.headers.insert(
        "authorization",
        "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))));
    const std::optional<QList<QStringList>> document =
        sandbox::booksExportRows(server(), request, QStringLiteral("trades"));
    ASSERT_TRUE(document && !document->isEmpty());

    // The role given here has to match the account of the token above, since both sides must show
    // the administrator's book.
    const TableColumnDescriptions<Trade> columns = tradesBookColumns({.roles = {.admin = true}});
    QStringList labels;
    for (const ViewTableColumn& c : columns.exportColumns())
        labels << c.label;
    EXPECT_EQ(document->first(), labels) << "the book's columns in its order";
    const QList<OrderRecord>& records = page->value().records;
    // Row 0 of the document holds the labels, so record i is compared with row i + 1. The size
    // must be asserted first, or at(i + 1) could run past the end.
    ASSERT_EQ(document->size() - 1, records.size()) << "one row a trade";
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Trade trade = OrderToTradeMapper::fromOrderRecord(records[i]);
        QStringList texts;
        for (const ViewTableColumn& c : columns.exportColumns())
            texts << columns.exportText(trade, c);
        EXPECT_EQ(document->at(i + 1), texts) << "row " << i;
    }
}
