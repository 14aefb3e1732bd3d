// The trading endpoints' contracts in the client's and the administrators' direction: every body
// they send read whole by the sandbox, the roll-over and a placed order both ways, the trading
// exports' query and a lost answer's outcome.
#include "tests/contract/trading_contract.h"

#include "core/export/admin_trading_export_params.h"
#include "core/network/api.h"
#include "features/binary_trading/data/binary_trading_endpoints.h"
#include "features/order_entry/data/order_entry_endpoints.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/orders/data/orders_endpoints.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/positions/data/positions_endpoints.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/trades/data/trades_endpoints.h"
#include "features/user_activity/data/user_activity_endpoints.h"
#include "features/user_activity/data/user_credit_data_source.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "tests/contract/contract_rows.h"
#include "tests/support/reply_dropping_proxy.h"

#include <gtest/gtest.h>

#include <tuple>

namespace brakenvale::test {
namespace {

// What the books hold of the client afterwards, as the administrator reads them.
QJsonValue clientBooks(ContractFixture& t) {
    // The books are read under the admin login whichever user a row sends as, and both lists are
    // narrowed to profile 5. Each list is one page of up to 100 rows, so a change beyond the
    // hundredth row would not appear in what a row compares.
    return QJsonObject{
        {"orders",
         t.sendAs("GET", OrdersEndpoints(t.endpoints).ordersList(OrdersListQuery{.pageSize = 100, .profileId = 5}),
                  "admin")
             .body},
        {"positions",
         t.sendAs("GET", PositionsEndpoints(t.endpoints).positionsList(std::nullopt, 1, 100, 5, std::nullopt, {}),
                  "admin")
             .body}};
}

// The credit rows read this instead of the books, because a credit or a withdrawal shows among the
// wallet's transactions and not among orders or positions. It takes the first page, up to 100
// entries, of profile 5.
QJsonValue clientCredit(ContractFixture& t) {
    return t.sendAs("GET", t.endpoints.walletTransactions(1, 100, 5, {}), "admin").body;
}

// What a data source call sent to `path`, run as the signed-in administrator.
template <class Source, class Call>
QJsonObject sentBy(ContractFixture& t, const QString& method, const QString& path, Call call) {
    // The call is run to its end first, because the body is then taken from the fixture's record
    // of what was sent. The call's own result is dropped: what is wanted here is the JSON it put
    // on the wire. The path is given without its prefix, so "/orders/42" is looked up as
    // "/api/v1/orders/42".
    runTask(runOn<Source>(t, call));
    return t.lastBodySent(method, QStringLiteral("/api/v1") + path);
}

TEST_F(TradingContract, EveryBodyTheClientSendsIsReadWhole) {
    // Each row pairs an address from the client's endpoint classes with a body from the client's
    // own code, so a change in either reaches the check. Ids are looked up in `made` inside the
    // lambdas, when a row is run, because building this list is too early: the orders and
    // positions come from the row's `prepare`. Rows held to the request side need no list of
    // unread reply fields.
    const QList<ContractRow> rows{
        {.endpoint = "PATCH /orders/{id}",
         .method = "PATCH",
         .call = sends(
             "PATCH", [this](const Api& api) { return OrdersEndpoints(api).orderUpdate(made.value("pending")); },
             [](ContractFixture&) {
                 // A LIMIT edit fills the second and third arguments and leaves the last empty.
                 // The SL row after it leaves the second empty and fills the last, so the two rows
                 // together give every argument of updateBody a value.
                 return OrdersRemoteDataSourceImpl::updateBody(QStringLiteral("LIMIT"), "600", "200", QString());
             }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "PATCH /orders/{id} (a stop price)",
         .method = "PATCH",
         .call = sends(
             "PATCH", [this](const Api& api) { return OrdersEndpoints(api).orderUpdate(made.value("pending")); },
             [](ContractFixture&) {
                 return OrdersRemoteDataSourceImpl::updateBody(QStringLiteral("SL"), QString(), "100", "1200");
             }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "DELETE /orders/{id}",
         .method = "DELETE",
         .call = sends(
             "DELETE", [this](const Api& api) { return OrdersEndpoints(api).orderUpdate(made.value("filled")); },
             [](ContractFixture& t) {
                 // The deletion shares its address with the edit, which is why the row above takes
                 // it from orderUpdate and only the method differs. The id is copied into the
                 // inner lambda, so the call does not depend on this local variable.
                 const qint64 id = t.made.value("filled");
                 // The body is not built by hand: the data source really sends a deletion and
                 // sentBy reads back what went out. The method and path given here must be the
                 // ones the source uses, or the record is searched for the wrong request.
                 return sentBy<OrdersRemoteDataSourceImpl>(
                     t, "DELETE", "/orders/" + QString::number(id),
                     [id](OrdersRemoteDataSourceImpl& s) { return s.deleteOrder(id, "typed in error"); });
             }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /orders/{id}/reject",
         .method = "POST",
         .call = sends(
             "POST", [this](const Api& api) { return OrdersEndpoints(api).orderReject(made.value("filled")); },
             [](ContractFixture& t) {
                 // This row acts on the filled order, as the deletion does, while the edits and
                 // the bulk cancel act on the pending one. The id goes into the path and the
                 // reason is handed to the data source.
                 const qint64 id = t.made.value("filled");
                 return sentBy<OrdersRemoteDataSourceImpl>(
                     t, "POST", "/orders/" + QString::number(id) + "/reject",
                     [id](OrdersRemoteDataSourceImpl& s) { return s.rejectOrder(id, "outside the band"); });
             }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /orders/cancel/bulk",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return OrdersEndpoints(api).ordersCancelBulk(); },
             [](ContractFixture& t) {
                 // Here the path is fixed and carries no id, so the order to cancel is handed over
                 // as a list, in this case of one. It is the pending order that `prepare` left in
                 // `made`.
                 const qint64 id = t.made.value("pending");
                 return sentBy<OrdersRemoteDataSourceImpl>(
                     t, "POST", "/orders/cancel/bulk",
                     [id](OrdersRemoteDataSourceImpl& s) { return s.cancelOrdersBulk({id}); });
             }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /positions/close",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return PositionsEndpoints(api).positionsClose(); },
             [](ContractFixture& t) {
                 // Positions can be chosen in two ways. This row names one id and passes no
                 // filter; the next passes no ids and the filter PROFIT. closeBody hands back a
                 // wrapped result, so value() takes the JSON out of it in both rows.
                 return PositionsRemoteDataSourceImpl::closeBody({t.made.value("position")}, std::nullopt).value();
             }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /positions/close (by filter)",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return PositionsEndpoints(api).positionsClose(); },
             [](ContractFixture&) { return PositionsRemoteDataSourceImpl::closeBody({}, "PROFIT").value(); }),
         .kept = clientBooks,
         .prepare = clientTraded,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /wallet/transfer-credit",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return UserActivityEndpoints(api).walletTransferCredit(); },
             [](ContractFixture&) {
                 // The profile is given twice, as the number 5 and as the text "5", and the two
                 // must stay in step with the profile clientCredit reads. The amount is parsed
                 // from text so that a fraction, 2500.50, goes through the body; the parse result
                 // is dereferenced, so the literal has to be a valid decimal. Only the request's
                 // body is passed on to the row.
                 return userCreditWriteRequest(5, SubmitUserCreditParams{.profileId = "5",
                                                                         .action = UserCreditActionType::credit,
                                                                         .amount = *DecimalAmount::fromText(u"2500.50"),
                                                                         .comment = "top up",
                                                                         .book = "FUTURES",
                                                                         .entryKey = "entry-1"})
                     .body;
             }),
         .kept = clientCredit,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /wallet/withdraw-client-credit",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return UserActivityEndpoints(api).walletWithdrawClientCredit(); },
             [](ContractFixture&) {
                 // The same builder serves both directions: the action is debit here and the row
                 // posts to the withdrawal address. The entry key differs from the credit row's,
                 // so the two writes are told apart as separate entries.
                 return userCreditWriteRequest(5, SubmitUserCreditParams{.profileId = "5",
                                                                         .action = UserCreditActionType::debit,
                                                                         .amount = DecimalAmount::fromInteger(100),
                                                                         .comment = "pay out",
                                                                         .book = "FUTURES",
                                                                         .entryKey = "entry-2"})
                     .body;
             }),
         .kept = clientCredit,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /admin/manual-trades",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return TradesEndpoints(api).adminManualTrades(); },
             [](ContractFixture&) { return manualTrade().toJson(); }),
         .kept = clientBooks,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /binary/trades",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return BinaryTradingEndpoints(api).binaryTrades(); },
             [](ContractFixture&) { return binaryTicket(); }),
         .kept =
             [](ContractFixture& t) {
                 // Binary trades are read from their own list, since clientBooks covers only
                 // orders and positions. The client who placed the trade reads it back, on page 1.
                 return t.sendAs("GET", BinaryTradingEndpoints(t.endpoints).binaryTradesList({}, 1, {}, {}), "client")
                     .body;
             },
         .user = "client",
         .holds = ContractSides::request},
    };
    // The lambdas above capture `this`, so the rows are run here, while the fixture is alive.
    checkAll(rows);
}

// What the roll-over dialog shows of a roll-over: the counts, the server's word and each failure.
QStringList rollOverShown(const Result<BulkRolloverPositionsResult>& result) {
    // A failure gives two entries, the word "failed" and its message. A success gives at least
    // five, so the two can never compare equal.
    if (!result)
        return {"failed", result.failure().message()};
    const BulkRolloverPositionsResult& out = result.value();
    // The order of the entries is fixed, since the list is compared as a whole. One position
    // rolled with nothing failed or pending gives the message, then 1, 1, 0, 0, and no further
    // entries; each failure message adds one at the end.
    return QStringList{out.message, QString::number(out.summary.total), QString::number(out.summary.rolled),
                       QString::number(out.summary.failed), QString::number(out.summary.pending)}
           << out.failureMessages;
}

TEST_F(TradingContract, TheRollOverIsReadWholeBothWays) {
    // The client's open GOLD position rolls into next month's GOLD by the mapping the sandbox is
    // seeded with.
    checkAll({{.endpoint = "POST /positions/rollover",
               .method = "POST",
               .path = "/api/v1/positions/rollover",
               .call =
                   [](ContractFixture& t) {
                       // The id is read when the call runs, after `prepare` has let the client
                       // trade and so opened the position. Read earlier, it would not be there
                       // yet.
                       const qint64 id = t.made.value("position");
                       return contractCall<Result<BulkRolloverPositionsResult>>(
                           [&t, id] {
                               // The reply is parsed by the data source and then turned by
                               // rollOverShown into what the dialog displays. Fields that never
                               // reach that text are the ones the row lists as unread, each with
                               // its reason.
                               return runOn<PositionsRemoteDataSourceImpl>(
                                   t, [id](PositionsRemoteDataSourceImpl& s) { return s.rolloverPositions({id}); });
                           },
                           rollOverShown);
                   },
               .kept = clientBooks,
               .replyUnread = {"data.results[].position_id: the dialog counts the results and shows their errors",
                               "data.results[].status: the dialog counts the results and shows their errors"},
               .prepare =
                   [](ContractFixture& t) {
                       // The order matters: next month's contracts enter the catalogue, then the
                       // desk's settings are seeded, and the client trades last. The position then
                       // exists in a sandbox that already has a contract to roll into and the
                       // mapping that leads there.
                       sandbox::addCatalogueNextContracts();
                       sandbox::seedSymbolSettingsDesk(t.sandbox());
                       clientTraded(t);
                   },
               .user = "admin"}});
}

// The order ticket's own call: the data source placing `params`, its device resolved as blank.
QCoro::Task<Result<PlacedOrder>> placedThroughTicket(ContractFixture& t, PlaceOrderParams params) {
    // The source is a local of this coroutine, so it lives until the order is answered. The device
    // lambda captures nothing and returns default details, so placing an order here needs no real
    // device look-up.
    TradeOrderRemoteDataSourceImpl source(t.api(), t.endpoints,
                                          []() -> QCoro::Task<LoginDeviceDetails> { co_return LoginDeviceDetails{}; });
    // The task is awaited here rather than handed back, because returning it unfinished would
    // destroy `source` while the order was still under way.
    co_return co_await source.placeOrder(std::move(params));
}

std::function<ContractCall(ContractFixture&)> ticket(PlaceOrderParams params) {
    // The parameters are captured by value because the returned function is called later, when the
    // argument is gone. The inner lambda copies them again, so each run starts from the same
    // ticket.
    return [params](ContractFixture& t) {
        return contractCall<Result<PlacedOrder>>([&t, params] { return placedThroughTicket(t, params); });
    };
}

TEST_F(TradingContract, AnOrderPlacedIsReadWholeBothWays) {
    // The client's own market order, and an administrator's limit order for the client with a remark.
    const QStringList placedUnread{kWriteMessage,
                                   "data.updated_at: the ticket reports the order; the books show its times",
                                   "data.exchange_name: the ticket names the symbol it traded",
                                   "data.id: the ticket reports the order; the books are read again",
                                   "data.lots: the ticket shows the quantity it sent",
                                   "data.profile_id: the order is the ticket's own user's, or the client it chose",
                                   "data.spread_pct: the ticket shows the price the order took",
                                   "data.spread_use_floor_ceiling: the ticket shows the price the order took",
                                   "data.symbol_id: the ticket names the symbol by its text",
                                   "data.time_in_force: every order stands until it fills or is cancelled"};
    // The three orders differ in which prices they carry: the market order none, the limit order a
    // price of 5000, the stop order only a stop price of 5000. The client's own orders leave the
    // profile unset, while the administrator's names profile 5, the one clientBooks reads. All
    // share one list of unread fields, so an edit to it affects every row.
    checkAll({{.endpoint = "POST /orders (a client's market order)",
               .method = "POST",
               .call = ticket(PlaceOrderParams{.symbol = "GOLD", .orderType = "MARKET", .volume = 100}),
               .kept = clientBooks,
               .replyUnread = placedUnread,
               .user = "client"},
              {.endpoint = "POST /orders (a limit order for a client)",
               .method = "POST",
               .call = ticket(PlaceOrderParams{.symbol = "GOLD",
                                               .isSell = true,
                                               .orderType = "LIMIT",
                                               .volume = 200,
                                               .price = 5000,
                                               .profileId = 5,
                                               .remark = "phone order"}),
               .kept = clientBooks,
               .replyUnread = placedUnread,
               .user = "admin"},
              {.endpoint = "POST /orders (a stop order)",
               .method = "POST",
               .call = ticket(PlaceOrderParams{.symbol = "GOLD", .orderType = "SL", .volume = 100, .stopPrice = 5000}),
               .kept = clientBooks,
               .replyUnread = placedUnread,
               .user = "client"}});
}

// The trades book's export with every filter the book offers: the client's MCX GOLD market
// trades of today, as a spreadsheet.
AdminTradingExportParams tradesExport() {
    // The date is taken once and used for both ends, so the range is a single day and the two ends
    // cannot differ.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Exchange and symbol are each given as an id and as a name, 2 with MCX and 1 with GOLD. A
    // change to one has to be matched in the other, or the filters describe different things.
    return AdminTradingExportParams{.type = "trades",
                                    .format = "xlsx",
                                    .from = today,
                                    .to = today,
                                    .profileId = 5,
                                    .exchangeIds = {2},
                                    .exchangeNames = {"MCX"},
                                    .symbolIds = {1},
                                    .symbols = {"GOLD"},
                                    .orderTypes = {"MARKET"}};
}

TEST_F(TradingContract, TheTradingExportsQueryIsReadWhole) {
    // The filters travel in the address, so `sends` gets no body. The export only reads, so there
    // is no `kept`; `prepare` still trades, so that there is something to export.
    checkAll({{.endpoint = "GET /admin/trading/export",
               .method = "GET",
               .call = sends("GET", [](const Api& api) { return adminTradingExportUrl(api.root(), tradesExport()); }),
               .prepare = clientTraded,
               .user = "admin",
               .holds = ContractSides::request}});
}

// What the caller of a request whose answer was lost is given: the answer the server kept, and
// whether it was an earlier request's.
std::tuple<int, QJsonValue, bool> keptAnswer(const ApiResponse& response) {
    // The message is left out, in line with the row's list of unread fields. The replayed flag is
    // compared as well, so an answer with the right status and data but the wrong flag still
    // counts as different.
    return {response.status(), response.data, response.replayed};
}

// The client's market order of GOLD under a fixed key, its answer lost on the way back.
QCoro::Task<ApiResponse> orderWithLostAnswer(ContractFixture& t, ReplyDroppingProxy& proxy) {
    // The proxy has to be armed before the order leaves. Otherwise the answer would come back as
    // usual and the request layer would have no reason to ask about the key.
    proxy.dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"));
    PlaceOrderParams order;
    order.symbol = QStringLiteral("GOLD");
    order.orderType = QStringLiteral("MARKET");
    order.volume = 100;
    ApiHeaders key;
    // This key is also the last part of the row's path, "/api/v1/requests/contract-order". The two
    // must be changed together, or the row would watch for a look-up that is never made.
    key.set(QStringLiteral("Idempotency-Key"), QStringLiteral("contract-order"));
    // Only this one request names the proxy, through its full address.
    co_return co_await t.api().postApi(proxy.baseUrl().toString() + QStringLiteral("/api/v1/orders/"),
                                       ApiBody(QJsonValue(buildPlaceOrderBody(order))), key);
}

TEST_F(TradingContract, ALostAnswersOutcomeIsReadWhole) {
    // The order goes through a proxy that loses its answer; the request layer then asks the
    // sandbox, directly, what became of the request's key.
    std::shared_ptr<ReplyDroppingProxy> proxy;
    // The proxy is declared outside the rows and captured by reference, because it is still empty
    // when they are built and `prepare` fills it before the call dereferences it. It also has to
    // outlive the whole check.
    checkAll(
        {{.endpoint = "GET /requests/{key}",
          .method = "GET",
          .path = "/api/v1/requests/contract-order",
          .call =
              [&proxy](ContractFixture& t) {
                  return contractCall<ApiResponse>([&t, &proxy] { return orderWithLostAnswer(t, *proxy); }, keptAnswer);
              },
          .replyUnread = {kSuccessByStatus, "message: the caller is given the answer kept, not the look-up's word"},
          .prepare =
              [&proxy](ContractFixture& t) {
                  // The proxy forwards to the port of the sandbox it is given, so each `prepare`
                  // makes a new one for its own fixture. ASSERT_TRUE works here because the lambda
                  // returns nothing, and a failed start leaves this lambda only.
                  proxy = std::make_shared<ReplyDroppingProxy>(t.sandbox().port());
                  ASSERT_TRUE(proxy->start());
              },
          .user = "client",
          .holds = ContractSides::reply}});
}

} // namespace
} // namespace brakenvale::test
