// The trading endpoints' contracts in the reading direction: every reply of orders, deals,
// positions, the wallet, market data, binary trading and the administrators' trades read whole by
// the client, one row per endpoint.
#include "tests/contract/trading_contract.h"

#include "core/export/admin_trading_export_params.h"
#include "core/network/api.h"
#include "features/audit_reports/data/credit_history_data_source.h"
#include "features/binary_trading/data/admin_binary_trades_data.h"
#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/binary_trading/data/binary_trading_endpoints.h"
#include "features/deals/data/deals_endpoints.h"
#include "features/deals/data/deals_remote_data_source.h"
#include "features/histories/data/intraday_history_data_source.h"
#include "features/histories/data/rejection_log_data_source.h"
#include "features/operations/data/binary_price_steer_repository.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/order_entry/data/order_entry_endpoints.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "features/orders/data/orders_endpoints.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/positions/data/positions_endpoints.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/trades/data/manual_trade_remote_data_source.h"
#include "features/trades/data/trades_endpoints.h"
#include "features/trades/domain/manual_trade.h"
#include "features/trading_chart/data/chart_bar_readers.h"
#include "features/trading_chart/data/trading_chart_endpoints.h"
#include "features/user_activity/data/user_activity_endpoints.h"
#include "features/user_activity/data/user_credit_data_source.h"
#include "features/user_activity/data/user_rejection_log_data_source.h"
#include "features/user_activity/data/wallet_transaction_record.h"
#include "sandbox/binary_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "tests/contract/contract_rows.h"
#include "tests/support/reply_dropping_proxy.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using sandbox::EngineOrderSide;
using sandbox::EngineOrderType;

// What the deals book leaves of a deal's record.
const QStringList kDealsUnread{"data.records[].close_execution_id: the deals book shows no execution ids",
                               "data.records[].open_execution_id: the deals book shows no execution ids",
                               "data.records[].close_order_id: the deals book shows no order ids",
                               "data.records[].open_order_id: the deals book shows no order ids",
                               "data.records[].close_order_type: a fallback of \"type\", which the sandbox sends",
                               "data.records[].open_order_type: a fallback of \"type\", which the sandbox sends",
                               "data.records[].opened_at: a fallback of the duration, which the sandbox sends",
                               "data.records[].closed_at: a fallback of the leg times, which the sandbox sends",
                               "data.records[].gross_realized_pnl: the book shows the net P&L",
                               "data.records[].profile_id: the book names the user"};

// What the deal's detail leaves of its record.
const QStringList kDealDetailUnread{
    "data.brokerage_realized: the detail's orders carry their own charges",
    "data.close_executed_at: a leg time, read only when a deal comes without its orders",
    "data.close_order_placed_at: a leg time, read only when a deal comes without its orders",
    "data.close_execution_id: the detail shows no execution ids",
    "data.open_execution_id: the detail shows no execution ids",
    "data.close_order_id: the detail shows its orders, not their ids",
    "data.open_order_id: the detail shows its orders, not their ids",
    "data.deal_type: the deals list's status; the detail shows none",
    "data.entry_price: the detail shows its orders' own prices",
    "data.exit_price: the detail shows its orders' own prices",
    "data.lots: the detail shows the quantity",
    "data.location: the detail shows the device and its address",
    "data.profile_id: the detail names the user"};

// The client's closed deal, its id kept.
void dealMade(ContractFixture& t) {
    clientTraded(t);
    const QJsonArray deals =
        recordsOf(t.sendAs("GET", DealsEndpoints(t.endpoints).dealsList(DealsListQuery{.ownDeals = true}), "client"));
    t.made.insert("deal", deals.isEmpty() ? 0 : qint64(deals.first()["id"].toDouble()));
}

// A span of ticks around now.
QString ticksFrom() {
    return chartIsoZ(QDateTime::currentMSecsSinceEpoch() - 3'600'000);
}
QString ticksTo() {
    return chartIsoZ(QDateTime::currentMSecsSinceEpoch());
}

// A credit entry of the client's, as the credit form sends it.
UserCreditWriteRequest creditEntry(const char* book) {
    return userCreditWriteRequest(5, SubmitUserCreditParams{.profileId = "5",
                                                            .amount = DecimalAmount::fromInteger(1000),
                                                            .comment = "top up",
                                                            .book = book,
                                                            .entryKey = QString::fromLatin1(book)});
}

// The client's own deals, as its deals book asks.
GetDealsPageParams ownDeals() {
    GetDealsPageParams params;
    params.isClient = true;
    return params;
}

// The client's rejections, as its user page's tab asks.
GetUserRejectionLogParams clientRejections() {
    GetUserRejectionLogParams params;
    params.profileId = QStringLiteral("5");
    return params;
}

// What the rejection logs leave of a refused order's record.
const QStringList kRejectionUnread{
    "data.records[].created_at: the log shows when the order was refused",
    "data.records[].updated_at: a fallback of the refusal's time, which the sandbox sends",
    "data.records[].parent_username: the log names the user only",
    "data.records[].profile_id: the log names the user",
    "data.records[].spread_pct: a refused order is quoted nowhere",
    "data.records[].spread_use_floor_ceiling: a refused order is quoted nowhere",
    "data.records[].symbol_id: the log names the symbol by its text",
    "data.records[].time_in_force: a refused order stands for nothing"};

// The client's credit in both books, the equity one last (the newest row comes first).
void clientCredited(ContractFixture& t) {
    for (const char* book : {"FUTURES", "EQUITY"})
        t.sendAs("POST", UserActivityEndpoints(t.endpoints).walletTransferCredit(), "admin", creditEntry(book).body);
}

// A binary trade of the client, placed as the ticket places it.
void binaryTraded(ContractFixture& t) {
    const ContractFixture::Answer placed =
        t.sendAs("POST", BinaryTradingEndpoints(t.endpoints).binaryTrades(), "client", binaryTicket());
    t.made.insert("binary", qint64(placed.body["data"]["id"].toDouble()));
}

// The client's binary trade, settled at once (its timeframe run out).
void binarySettled(ContractFixture& t) {
    binaryTraded(t);
    sandbox::BinaryDesk::of(t.server())->settleNow(t.made.value("binary"));
}

// The net summary's reading without the time each row was read at: two readings a millisecond
// apart differ there whatever the reply, which would show every field read.
QCoro::Task<Result<PositionsNetSummary>> unstamped(QCoro::Task<Result<PositionsNetSummary>> reading) {
    Result<PositionsNetSummary> read = co_await reading;
    if (read) {
        for (NetPosition& row : read.value().records)
            row.lastUpdated = {};
        for (NetPosition& row : read.value().closedRecords)
            row.lastUpdated = {};
    }
    co_return read;
}

TEST_F(TradingContract, EveryReplyTheClientReadsIsReadWhole) {
    const QList<ContractRow> rows{
        {.endpoint = "GET /orders",
         .method = "GET",
         .call = sends(
             "GET", [](const Api& api) { return OrdersEndpoints(api).ordersList(OrdersListQuery{.pageSize = 100}); }),
         .replyUnread =
             {kReadMessage, "data.records[].symbol_id: the books name a symbol by its text",
              "data.records[].time_in_force: every order stands until it fills or is cancelled: no book shows it"},
         .prepare = clientTraded,
         .reads = through<OrdersRemoteDataSourceImpl>(
             "/orders", [](OrdersRemoteDataSourceImpl& s) { return s.fetchOrders(GetOrdersParams{}); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /orders/rejections (rejection log)",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.orderRejectionsList({}, {}, 1, 20, std::nullopt); }),
         .replyUnread = withMessage(kReadMessage, kRejectionUnread),
         .prepare = clientTraded,
         .reads = through<RejectionLogRemoteSource>("/orders/rejections",
                                                    [](RejectionLogRemoteSource& s) {
                                                        return s.getRejectionLogsPage(std::nullopt, std::nullopt, 1, 20,
                                                                                      std::nullopt);
                                                    }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /orders/rejections (a user's rejections)",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.orderRejectionsList({}, {}, 1, 100, 5); }),
         .replyUnread = {kReadMessage},
         .prepare = clientTraded,
         .reads = through<UserRejectionLogDataSourceImpl>(
             "/orders/rejections",
             [](UserRejectionLogDataSourceImpl& s) { return s.getUserRejectionLogs(clientRejections()); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /deals",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) { return DealsEndpoints(api).dealsList(DealsListQuery{.ownDeals = true}); }),
         .replyUnread = withMessage(kReadMessage, kDealsUnread),
         .prepare = clientTraded,
         .reads = through<DealsRemoteDataSourceImpl>(
             "/deals", [](DealsRemoteDataSourceImpl& s) { return s.getDealsPage(ownDeals()); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /admin/deals",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return DealsEndpoints(api).dealsList(DealsListQuery{}); }),
         .replyUnread = withMessage(kReadMessage, kDealsUnread),
         .prepare = clientTraded,
         .reads = through<DealsRemoteDataSourceImpl>(
             "/admin/deals", [](DealsRemoteDataSourceImpl& s) { return s.getDealsPage(GetDealsPageParams{}); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /positions",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) {
                           return PositionsEndpoints(api).positionsList(std::nullopt, 1, 100, std::nullopt,
                                                                        std::nullopt, {});
                       }),
         .replyUnread = {kReadMessage, "data.hasNextPage: the page asks for every open position at once",
                         "data.records[].lot_size: lots come in their own field",
                         "data.records[].net_avg_price: a second name of the entry price",
                         "data.records[].net_qty: a fallback of \"net_quantity\", which the sandbox sends",
                         "data.records[].net_units: a second name of the net quantity",
                         "data.records[].updated_at: the page shows when a position opened"},
         .prepare = clientTraded,
         .reads = through<PositionsRemoteDataSourceImpl>(
             "/positions", [](PositionsRemoteDataSourceImpl& s) { return s.fetchPositions(GetPositionsParams{}); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /positions/summary",
         .method = "GET",
         .call =
             sends("GET", [](const Api& api) { return PositionsEndpoints(api).positionsSummary(std::nullopt, {}); }),
         .replyUnread = {kReadMessage},
         .prepare = clientTraded,
         .reads = through<PositionsRemoteDataSourceImpl>(
             "/positions/summary", [](PositionsRemoteDataSourceImpl& s) { return s.fetchPositionSummary(); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /positions/net-summary (net position)",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.positionsNetSummary(std::nullopt, std::nullopt, {}); }),
         .replyUnread = {kReadMessage},
         // SILVER bought and sold back: a position closed this period beside the open GOLD.
         .prepare =
             [](ContractFixture& t) {
                 clientTraded(t);
                 placeOrder(t, 5, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market,
                            QStringLiteral("SILVER"));
                 placeOrder(t, 5, sandbox::EngineOrderSide::sell, sandbox::EngineOrderType::market,
                            QStringLiteral("SILVER"));
             },
         .reads = through<PositionsRemoteDataSourceImpl>("/positions/net-summary",
                                                         [](PositionsRemoteDataSourceImpl& s) {
                                                             return unstamped(
                                                                 s.fetchNetSummary(false, std::nullopt, std::nullopt));
                                                         }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /wallet/balance",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return OrderEntryEndpoints(api).walletBalance(); }),
         .replyUnread = {kReadMessage,
                         "data.credit_balance: the binary screens show equity; the credit is the margin summary's"},
         .prepare = clientTraded,
         .reads = through<TradeWalletRepositoryImpl>("/wallet/balance",
                                                     [](TradeWalletRepositoryImpl& s) { return s.getWalletBalance(); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /wallet/margin-summary",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return OrderEntryEndpoints(api).walletMarginSummary(); }),
         .replyUnread = {kReadMessage, "data.equity: the wallet balance's figure",
                         "data.free_margin: the ticket shows the available margin",
                         "data.profile_id: the signed-in user's own wallet"},
         .prepare = clientTraded,
         .reads = through<TradeWalletRepositoryImpl>("/wallet/margin-summary",
                                                     [](TradeWalletRepositoryImpl& s) { return s.getMarginSummary(); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /wallet/margin-history",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return PositionsEndpoints(api).walletMarginHistory({}, 1, {}); }),
         .replyUnread = {kReadMessage, "data.pageSize: always 20, as the dialog asks",
                         "data.records[].price: the dialog shows the margin a movement used, not its order's price",
                         "data.records[].side: the dialog shows the margin a movement used, not its order's side"},
         .prepare = clientTraded,
         .reads = through<PositionsRemoteDataSourceImpl>(
             "/wallet/margin-history",
             [](PositionsRemoteDataSourceImpl& s) { return s.fetchMarginHistory({}, 1, {}); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /wallet/transactions (a user's credit)",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.walletTransactions(1, 20, 5, {}); }),
         .replyUnread = {kReadMessage},
         .prepare = clientCredited,
         .reads = through<UserWalletRemoteDataSourceImpl>(
             "/wallet/transactions", [](UserWalletRemoteDataSourceImpl& s) { return s.fetchTransactions(1, 5); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /wallet/transactions (credit history)",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.walletTransactions(1, 100, std::nullopt, {}); }),
         .replyUnread = {kReadMessage},
         .prepare = clientCredited,
         .reads = through<CreditHistoryRemoteDataSource>("/wallet/transactions",
                                                         [](CreditHistoryRemoteDataSource& s) {
                                                             return s.getCreditHistory(1, std::nullopt, std::nullopt,
                                                                                       std::nullopt);
                                                         }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /binary/timeframes",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return BinaryTradingEndpoints(api).binaryTimeframes(1); }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return binary::binary_readers::timeframesPage(v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /binary/trades",
         .method = "GET",
         .call =
             sends("GET", [](const Api& api) { return BinaryTradingEndpoints(api).binaryTradesList({}, 1, {}, {}); }),
         .replyUnread = {kReadMessage},
         .prepare = binaryTraded,
         .reads = pure([](const QJsonValue& v) { return binary::binary_readers::tradesPage(v, std::nullopt, 1); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /binary/pl-shares/our",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return PnlReportsEndpoints(api).binaryPlSharesOur(); }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return BinaryChildrenPnlRemoteDataSource::readOurShareReply(v); }),
         .user = "master",
         .holds = ContractSides::reply},
        {.endpoint = "GET /admin/binary/trades",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return BinaryTradingEndpoints(api).adminBinaryTrades({}, 1, {}); }),
         .replyUnread = {kReadMessage},
         .prepare = binarySettled,
         .reads = pure([](const QJsonValue& v) { return binary::binary_readers::adminTradesPage(v); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /admin/binary/price-steer",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return OperationsEndpoints(api).adminBinaryPriceSteer(); }),
         .replyUnread = {kReadMessage},
         .reads = through<operations::BinaryPriceSteerRepository>(
             "/admin/binary/price-steer", [](operations::BinaryPriceSteerRepository& s) { return s.getPriceSteers(); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /deals/{id}",
         .method = "GET",
         .call = sends("GET", [this](const Api& api) { return DealsEndpoints(api).dealDetail(made.value("deal")); }),
         .replyUnread = withMessage(kReadMessage, kDealDetailUnread),
         .prepare = dealMade,
         .reads =
             [](ContractFixture& t) {
                 const qint64 id = t.made.value("deal");
                 return through<DealsRemoteDataSourceImpl>(
                     "/deals/" + QString::number(id),
                     [id](DealsRemoteDataSourceImpl& s) { return s.getDealDetail(id); })(t);
             },
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /market/candles (chart)",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) {
                           return api.marketCandles(MarketCandlesQuery{
                               .interval = chartIntervalFor(60'000), .limit = 120, .symbol = "GOLD"});
                       }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return chart_readers::candlesPage(v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /market/candles (intraday history)",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) {
                           return api.marketCandles(MarketCandlesQuery{
                               .interval = chartIntervalFor(60'000), .limit = 100, .symbol = "GOLD"});
                       }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return readIntradayCandles(v.toObject(), 1, std::nullopt); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /market/ticks (chart)",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) { return api.marketTicks(ticksFrom(), "GOLD", ticksTo(), {.limit = 200}); }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return chart_readers::ticksReply(v, 60'000); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /market/ticks (intraday history)",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.marketTicks(ticksFrom(), "GOLD", ticksTo(), {}); }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return readIntradayTicks(v.toObject(), 1); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /market/chart/history",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) {
                           return TradingChartEndpoints(api).marketChartHistory(0, chartResolutionFor(60'000), "GOLD",
                                                                                0);
                       }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return chart_readers::historyReply(v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /market/chart/resolve",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return TradingChartEndpoints(api).marketChartResolve("NIFTY"); }),
         .replyUnread = {kReadMessage},
         .reads = pure([](const QJsonValue& v) { return chart_readers::resolveReply(v, "NIFTY"); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /binary/trades",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return BinaryTradingEndpoints(api).binaryTrades(); },
             [](ContractFixture&) { return binaryTicket(); }),
         .replyUnread = {kWriteMessage},
         .reads = pure([](const QJsonValue& v) { return binary::binary_readers::placedTrade(v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /wallet/transfer-credit",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return UserActivityEndpoints(api).walletTransferCredit(); },
             [](ContractFixture&) { return creditEntry("FUTURES").body; }),
         .replyUnread = {"data.*: the form shows the server's word; the credit list is read again"},
         .reads = pure([](const QJsonValue& v) { return readUserCreditWriteReply(v, true, "Credit added."); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /admin/manual-trades",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return TradesEndpoints(api).adminManualTrades(); },
             [](ContractFixture&) { return manualTrade().toJson(); }),
         .replyUnread = {"data.*: the form shows the server's word; the books are read again"},
         .reads = through<ManualTradeRemoteDataSourceImpl>(
             "/admin/manual-trades",
             [](ManualTradeRemoteDataSourceImpl& s) { return s.placeManualTrade(PlaceManualTradeParams{}); }, "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "PATCH /orders/{id}",
         .method = "PATCH",
         .call = sends(
             "PATCH", [this](const Api& api) { return OrdersEndpoints(api).orderUpdate(made.value("pending")); },
             [](ContractFixture&) {
                 return OrdersRemoteDataSourceImpl::updateBody(QStringLiteral("LIMIT"), "600", "200", QString());
             }),
         .replyUnread = {"data.*: the dialog shows the server's word; the books are read again"},
         .prepare = clientTraded,
         .reads =
             [](ContractFixture& t) {
                 const qint64 id = t.made.value("pending");
                 return through<OrdersRemoteDataSourceImpl>(
                     "/orders/" + QString::number(id),
                     [id](OrdersRemoteDataSourceImpl& s) { return s.updateOrder(id, "LIMIT", "600", "2", {}); },
                     "PATCH")(t);
             },
         .user = "admin",
         .holds = ContractSides::reply},
    };
    checkAll(rows);
}

} // namespace
} // namespace brakenvale::test
