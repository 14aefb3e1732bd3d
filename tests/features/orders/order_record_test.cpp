// The order record reader over JSON fixtures, the orders page reader, and the orders client's
// queries, bodies and replies against the sandbox.
#include "features/orders/data/orders_remote_data_source.h"
#include "features/orders/domain/order_record_model.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include "sandbox/sandbox_server.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::runTask;

namespace {

// Runs a client call to its end and hands back its result. An empty optional becomes an exception,
// because dereferencing it would be undefined; GoogleTest reports the exception as a failure of
// the running test. Both the task and the result are moved, so T need not be copied.
template <class T>
T awaitOrders(QCoro::Task<T> task) {
    std::optional<T> out = runTask(std::move(task));
    if (!out)
        throw std::runtime_error("the call did not finish");
    return std::move(*out);
}

} // namespace

TEST(OrderRecordReader, KeysFallBackOnlyPastAbsentOrNull) {
    // Each group of keys here feeds one field, with the earlier keys spoiled in different ways:
    // the null fee gives way to fee_total, and the null cancelled_by to the spelling with one l.
    const OrderRecord r = OrderRecordModel::fromJson(jsonObject(R"({
        "id": 17, "username": "", "client_username": "ravi", "fee": null, "fee_total": 12.5,
        "raw_price": "null", "rawPrice": "   ", "reference_price": 101.25,
        "comment": "late", "cancelled_by": null, "canceled_by": "desk",
        "quantity": 100, "market_kind": " equity ", "spread_pct": "1.5", "use_floor_ceiling": 1,
        "profile_id": 9, "bs_label": "BUY - LIMIT"})"));
    EXPECT_EQ(r.id, 17);
    EXPECT_EQ(r.userName, "") << "an empty username ends the chain";
    // Amounts are kept as text, so the JSON number 12.5 becomes "12.5" and the quantity 100
    // becomes "100".
    EXPECT_EQ(r.fee, "12.5");
    // The price chain is more lenient than the user name's: the text "null" and a text of blanks
    // are passed over too, so the third key supplies 101.25.
    EXPECT_EQ(r.rawPrice, "101.25");
    EXPECT_EQ(r.rejectReason, "late") << "the comment is the last reason key";
    EXPECT_EQ(r.comment, "late");
    EXPECT_EQ(r.cancelledBy, "desk");
    EXPECT_EQ(r.quantity, "100");
    EXPECT_EQ(r.marketKind, "EQUITY");
    EXPECT_TRUE(orderIsEquity(r));
    EXPECT_DOUBLE_EQ(r.spreadPct, 1.5);
    EXPECT_TRUE(r.spreadUseFloorCeiling);
    EXPECT_EQ(r.profileId, "9");
    EXPECT_EQ(r.bsLabel, "BUY - LIMIT");
    // When no key of the chain is there, the field is an empty text and not "0", which keeps an
    // unknown fee apart from a fee of zero.
    EXPECT_EQ(OrderRecordModel::fromJson({}).fee, "");
}

// An actor may be sent as a plain text, a number or an object. For an object the reader looks for
// a name, also inside a nested user, and the id 7 serves when there is no name. The text
// "undefined" counts as nobody. A separate rejected_by_name beats the object: " boss " wins over
// the user name "a" and is trimmed.
TEST(OrderRecordReader, ActorRule) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"rejected_by": {"first_name": "  Asha ", "last_name": "Rao"}})", "Asha Rao"},
        {R"({"rejected_by": {"role": "x", "user": {"username": "deepa"}}})", "deepa"},
        {R"({"rejected_by": "undefined"})", ""},
        {R"({"rejected_by": 42})", "42"},
        {R"({"rejected_by": {"id": 7}})", "7"},
        {R"({"rejected_by": {"username": "a"}, "rejected_by_name": " boss "})", "boss"},
        {R"({"rejectedBy": "camel"})", "camel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderRecordModel::fromJson(jsonObject(c.json)).rejectedBy, c.expected) << c.json;
}

// A type that is a stop order is not also a limit order, so stop_limit gives stop only, though its
// text contains LIMIT. With an empty side the label is the type alone, with no leading space.
// MARKET is neither kind, and its label still reads "Buy Limit".
TEST(OrderRecordReader, StopLimitAndLabels) {
    struct Case {
        const char* side;
        const char* type;
        bool stop;
        bool limit;
        const char* label;
    } cases[] = {
        {"BUY", "LIMIT", false, true, "Buy Limit"},      {"SELL", "SL-M", true, false, "Sell SL-M"},
        {"sell ", "stop_limit", true, false, "Sell SL"}, {"", "SL-L", true, false, "SL-L"},
        {"BUY", "MARKET", false, false, "Buy Limit"},
    };
    for (const Case& c : cases) {
        // The record is filled by hand and not through fromJson, so the methods see the raw texts.
        // They have to cope with case and spaces themselves, as in "sell " with "stop_limit".
        OrderRecord r;
        r.side = c.side;
        r.orderType = c.type;
        EXPECT_EQ(r.isStopOrder(), c.stop) << c.type;
        EXPECT_EQ(r.isLimitOrder(), c.limit) << c.type;
        EXPECT_EQ(r.pendingTypeDisplayLabel(), c.label) << c.side << c.type;
    }
}

TEST(OrdersPageReader, PagingFieldsAndMissingData) {
    // An array under data is treated like no data at all, even though success is true; the reader
    // needs an object there.
    const Result<OrdersPage> missing = OrdersPageModel::fromApiRoot(jsonObject(R"({"success": true, "data": []})"));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.failure().message(), "Orders response is missing data.");

    // The 5 among the records is no object and is skipped, so two records remain and only those
    // two enter the next page sum. The page number is accepted as text.
    const Result<OrdersPage> computed = OrdersPageModel::fromApiRoot(jsonObject(
        R"({"data": {"records": [{"id": 1}, 5, {"id": 2}], "pageNumber": "2", "pageSize": 2, "total_records": 5}})"));
    ASSERT_TRUE(computed.isOk());
    EXPECT_EQ(computed.value().records.size(), 2);
    EXPECT_EQ(computed.value().pageNumber, 2);
    EXPECT_TRUE(computed.value().hasNextPage) << "(2-1)*2 + 2 < 5";

    // A flag that is sent beats the computed one. By the figures alone page 1 with no records out
    // of 90 would have a next page, but the text "false" is read as a flag and decides. The absent
    // page size becomes 100.
    const Result<OrdersPage> told = OrdersPageModel::fromApiRoot(
        jsonObject(R"({"data": {"records": [], "has_next_page": "false", "totalRecordCount": 90}})"));
    EXPECT_FALSE(told.value().hasNextPage);
    EXPECT_EQ(told.value().pageSize, 100);
}

TEST(OrdersClientFormats, BodiesAndNumbers) {
    // The arguments are order type, price, quantity and stop price. Once a stop price is given,
    // the 101 does not come out as the price text. For an absent key value() gives an undefined
    // value whose toString() is also empty, so this check does not tell a missing price from an
    // empty one.
    QJsonObject body = OrdersRemoteDataSourceImpl::updateBody(std::nullopt, " 101 ", " 5 ", " 99.5 ");
    EXPECT_EQ(body.value("price").toString(), "");
    EXPECT_EQ(body.value("stop_price").toString(), "99.5");
    EXPECT_EQ(body.value("quantity").toString(), "5");
    EXPECT_FALSE(body.contains("order_type"));
    // Fields that are blank after trimming are left out, so all-blank input gives an object
    // without keys. An order type that is set but blank is treated like one that is not set.
    EXPECT_TRUE(OrdersRemoteDataSourceImpl::updateBody(QString(" "), " ", "", " ").isEmpty());
    EXPECT_EQ(OrdersRemoteDataSourceImpl::updateBody(QStringLiteral("MARKET"), "", "", "").value("order_type"),
              "MARKET");
    // The sign is dropped, a fraction is written with two decimals and a whole price with none.
    // Zero gives an empty text, which updateBody in turn takes as a field not to send.
    EXPECT_EQ(OrdersRemoteDataSourceImpl::formatOrderPrice(-101.5), "101.50");
    EXPECT_EQ(OrdersRemoteDataSourceImpl::formatOrderPrice(100), "100");
    EXPECT_EQ(OrdersRemoteDataSourceImpl::formatOrderPrice(0), "");
    // An order quantity never goes below one: zero and negative figures are raised to "1" and do
    // not lose just their sign as prices do.
    EXPECT_EQ(OrdersRemoteDataSourceImpl::formatOrderQuantity(0), "1");
    EXPECT_EQ(OrdersRemoteDataSourceImpl::formatOrderQuantity(-3), "1");
    EXPECT_EQ(OrdersRemoteDataSourceImpl::formatOrderQuantity(25), "25");
}

class OrdersClientTest : public test::RequestLayerFixture {
protected:
    // The override replaces the base SetUp, so that one has to be called by hand, and before
    // signIn(), which belongs to the same request layer.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
    }
    // Builds a client on the fixture's request layer. With the default scope no profile id is
    // sent, which is why the query text test below sees its user names in the query.
    OrdersRemoteDataSourceImpl client(OrdersClientScope scope = {}) {
        return OrdersRemoteDataSourceImpl(layer().apiType(), layer().api(), std::move(scope));
    }
};

TEST_F(OrdersClientTest, QueryProfileScopeAndFailures) {
    // ok() is given the page object alone, with no data key, while the json() replies further down
    // are given the reply's root, including its success flag.
    server().script("GET", "/api/v1/orders",
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 3}}}}}));
    OrdersClientScope scope;
    scope.selectedProfileId = [] { return std::optional<qint64>(44); };
    OrdersRemoteDataSourceImpl orders = client(scope);
    GetOrdersParams params;
    params.status = "FILLED";
    params.username = "ravi kumar";
    // Both spellings of "all" mean no filter. The checks below expect order_type and exchange_id
    // to be missing from the query, not sent with that word.
    params.orderType = "all";
    params.exchange = "All";
    params.fromDate = QStringLiteral("2025-04-01");
    const Result<OrdersPage> page = awaitOrders(orders.fetchOrders(params));
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().records.first().id, 3);
    const QUrlQuery sent = server().captured("/api/v1/orders").last().query;
    EXPECT_EQ(sent.queryItemValue("status"), "FILLED");
    // The symbol is sent even when it is empty, unlike the other filters, which are left out.
    EXPECT_TRUE(sent.hasQueryItem("symbol"));
    EXPECT_EQ(sent.queryItemValue("profile_id"), "44");
    EXPECT_FALSE(sent.hasQueryItem("username")) << "a profile id replaces the user name";
    EXPECT_FALSE(sent.hasQueryItem("order_type"));
    EXPECT_FALSE(sent.hasQueryItem("exchange_id"));
    EXPECT_EQ(sent.queryItemValue("date_from"), "2025-04-01");

    server().clearScripts();
    // The HTTP status is 200 here, so it is the success flag that makes the call fail. As the
    // reply has no message, the client's own text is used.
    server().script("GET", "/api/v1/orders", sandbox::SandboxReply::json(QJsonObject{{"success", false}}, 200));
    const Result<OrdersPage> failed = awaitOrders(orders.fetchOrders(params));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), "Failed to fetch orders.");
}

TEST_F(OrdersClientTest, UpdateAndBulkCancelReplies) {
    OrdersRemoteDataSourceImpl orders = client();
    const Result<QString> nothing = awaitOrders(orders.updateOrder(5, std::nullopt, " ", "", ""));
    EXPECT_EQ(nothing.failure().message(), "No fields to update.");
    // With nothing to change the call fails before anything is sent, so no request for this order
    // has been captured yet. The check has to stay ahead of the PATCH calls below, which do reach
    // this path.
    EXPECT_TRUE(server().captured("/api/v1/orders/5").isEmpty());

    // A refused status with an empty body has no message to show, so the text is built from the
    // status code.
    server().script("PATCH", "/api/v1/orders/5", sandbox::SandboxReply::json(QJsonObject{}, 403));
    EXPECT_EQ(awaitOrders(orders.updateOrder(5, std::nullopt, "10", "", "")).failure().message(),
              "Request failed (403).");
    server().clearScripts();
    server().script("PATCH", "/api/v1/orders/5", sandbox::SandboxReply::json(QJsonObject{{"success", true}}));
    EXPECT_EQ(awaitOrders(orders.updateOrder(5, std::nullopt, "10", "", "")).value(), "Order updated successfully.");
    EXPECT_EQ(server().captured("/api/v1/orders/5").last().json().value("price").toString(), "10");

    EXPECT_EQ(awaitOrders(orders.cancelOrdersBulk({})).failure().message(), "No orders selected to cancel.");
    // An empty selection was answered without the server; here the ids are sent and the server's
    // own message is passed on.
    server().script("POST", "/api/v1/orders/cancel/bulk",
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"message", "Market closed"}}));
    EXPECT_EQ(awaitOrders(orders.cancelOrdersBulk({1, 2})).failure().message(), "Market closed");
    // The inner parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(server().captured("/api/v1/orders/cancel/bulk").last().json().value("order_ids").toArray(),
              (QJsonArray{1, 2}));
}

TEST_F(OrdersClientTest, QueryTextIsFormEncodedInOrder) {
    server().script("GET", "/api/v1/orders", sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{}}}));
    OrdersRemoteDataSourceImpl orders = client();
    // A null fromDate leaves the optional unset, while the last row sets it to blanks; both must
    // leave date_from out. The user name is trimmed, a space inside it becomes "+", and "&" and
    // "=" are escaped, since "a&b=c" would otherwise read as a second parameter. The first four
    // parameters are there in every row.
    struct Case {
        const char* username;
        const char* orderType;
        const char* fromDate;
        const char* expected;
    } cases[] = {
        {"", "", nullptr, "pageNumber=1&pageSize=100&status=FILLED&symbol="},
        {" ravi kumar ", "SL-L", nullptr,
         "pageNumber=1&pageSize=100&status=FILLED&symbol=&username=ravi+kumar&order_type=SL-L"},
        {"a&b=c", "all", "2025-04-01",
         "pageNumber=1&pageSize=100&status=FILLED&symbol=&username=a%26b%3Dc&date_from=2025-04-01"},
        {"", "", "   ", "pageNumber=1&pageSize=100&status=FILLED&symbol="},
    };
    for (const Case& c : cases) {
        GetOrdersParams params;
        params.status = "FILLED";
        params.username = QString::fromUtf8(c.username);
        params.orderType = QString::fromUtf8(c.orderType);
        // fromUtf8 of a null pointer gives a null QString, so without this check the optional
        // would be set and the unset case would go untested.
        if (c.fromDate)
            params.fromDate = QString::fromUtf8(c.fromDate);
        ASSERT_TRUE(awaitOrders(orders.fetchOrders(params)).isOk());
        // The whole text is compared in encoded form, so the escapes and the order of the
        // parameters both count, which single lookups by key would not show.
        EXPECT_EQ(server().captured("/api/v1/orders").last().query.toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected))
            << c.username;
    }
}

TEST_F(OrdersClientTest, DeleteAndRejectCarryReasonAndDeviceHeaders) {
    OrdersClientScope scope;
    // The lambda is itself a coroutine. It captures nothing, so its body does not depend on the
    // lambda object still being alive when it resumes.
    scope.deviceDetails = []() -> QCoro::Task<LoginDeviceDetails> {
        LoginDeviceDetails device;
        device.deviceId = QStringLiteral("dev-7");
        co_return device;
    };
    OrdersRemoteDataSourceImpl orders = client(scope);
    server().script("DELETE", "/api/v1/orders/8", sandbox::SandboxReply::json(QJsonObject{{"success", true}}));
    server().script("POST", "/api/v1/orders/8/reject",
                    sandbox::SandboxReply::json(QJsonObject{{"success", true}, {"message", "Trade rejected"}}));
    // A blank reason is replaced by a default one, and a reply without a message by the client's
    // own success text.
    EXPECT_EQ(awaitOrders(orders.deleteOrder(8, "  ")).value(), "Order deleted.");
    const sandbox::SandboxRequest deleted = server().captured("/api/v1/orders/8").last();
    EXPECT_EQ(deleted.method, "DELETE");
    EXPECT_EQ(deleted.json(), (QJsonObject{{"reason", "Admin delete"}})) << "the DELETE carries its body";
    EXPECT_EQ(deleted.header("X-Device-Id"), "dev-7");
    // The scope's details set only the id, so the type comes from elsewhere than this test.
    EXPECT_EQ(deleted.header("X-Device-Type"), "windows");

    EXPECT_EQ(awaitOrders(orders.rejectOrder(8, "")).value(), "Trade rejected");
    EXPECT_EQ(server().captured("/api/v1/orders/8/reject").last().json(), (QJsonObject{{"reason", "Admin reject"}}));
    // A reason that is not blank replaces the default and is sent trimmed.
    EXPECT_EQ(awaitOrders(orders.rejectOrder(8, " wrong fill ")).value(), "Trade rejected");
    EXPECT_EQ(server().captured("/api/v1/orders/8/reject").last().json().value("reason").toString(), "wrong fill");

    // Three ways to fail: a refused status gives the same status text for both actions, a message
    // from the server is passed on as it is, and success false without a message gives each action
    // its own text.
    struct Failing {
        sandbox::SandboxReply reply;
        const char* deleteText;
        const char* rejectText;
    } failing[] = {
        {sandbox::SandboxReply::json(QJsonObject{}, 403), "Request failed (403).", "Request failed (403)."},
        {sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"message", "Not allowed"}}, 200), "Not allowed",
         "Not allowed"},
        {sandbox::SandboxReply::json(QJsonObject{{"success", false}}, 200), "Failed to delete order.",
         "Failed to reject order."},
    };
    for (const Failing& f : failing) {
        // Both routes get the same reply in each round, so the earlier success replies are cleared
        // first.
        server().clearScripts();
        server().script("DELETE", "/api/v1/orders/8", f.reply);
        server().script("POST", "/api/v1/orders/8/reject", f.reply);
        EXPECT_EQ(awaitOrders(orders.deleteOrder(8, "x")).failure().message(), f.deleteText);
        EXPECT_EQ(awaitOrders(orders.rejectOrder(8, "x")).failure().message(), f.rejectText);
    }
}
