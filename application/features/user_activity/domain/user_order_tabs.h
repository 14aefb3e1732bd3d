#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/date_filter_defaults.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/positions/domain/position_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale {

// The two order tabs of the user details: the user's pending orders and his filled trades.

struct GetUserPendingOrdersParams {
    QString profileId{};
    bool operator==(const GetUserPendingOrdersParams&) const = default;
};

struct UserPendingOrder {
    QString id{};
    QDateTime time{};
    QString symbol{}; // the title, else the symbol
    QString symbolCode{};
    QString exchange{};
    QString type{}; // the buy/sell label: the server's, else "BUY - LIMIT" and the like
    QString quantity{};
    QString lot{};
    double price = 0; // the stop price of a stop order when above 0, else the price; never negative
    QString status{}; // "Pending"
    double spreadPct = 0;
    bool spreadUseFloorCeiling = false;
    bool operator==(const UserPendingOrder&) const = default;
};

// The pending orders the viewed user holds on a position's exchange and symbol.
class UserPositionPendingOrderActions {
public:
    // The orders whose exchange (trimmed, any case) is the row's and whose symbol or symbol code
    // is one of the row's symbol or title, each compared by the quote book's symbol rule; in the
    // order of `orders`. A row without an exchange matches nothing.
    static QList<UserPendingOrder> ordersForPosition(const QList<UserPendingOrder>& orders, const NetPosition& row);
};

// A row of the user's pending orders as the order books' pending order, for their dialogs.
class UserPendingOrderMapper {
public:
    // Quantity and lot read from their texts (0 when not numbers), a missing lot taken from the
    // quantity (else 1) and a missing quantity from the lot, both made absolute; the order type is
    // what follows the side in the type label ("BUY - LIMIT" gives "LIMIT"), upper-cased; the
    // symbol code falls back to the symbol; the side label is the whole type label.
    static PendingOrder toPendingOrder(const UserPendingOrder& row, const QString& userName);
};

class OrderToUserPendingOrderMapper {
public:
    // `now` (the current time when not given) stands in for a missing creation time.
    static UserPendingOrder fromOrderRecord(const OrderRecord& record, const QDateTime& now = {});
};

// `remove` drops every row of the order's id; a new id goes on top; a known one is replaced in
// place.
QList<UserPendingOrder> mergeUserPendingOrderWsUpdate(const QList<UserPendingOrder>& orders,
                                                      const UserPendingOrder& order, bool remove);

struct GetUserTradesParams {
    QString profileId{};
    QString userName{}; // the rows' user name when an order carries none
    QString authId{};
    QString fromDate{}; // "yyyy-MM-dd"; blank: today
    QString toDate{};
    int pageNumber = 1;
    int pageSize = 100;
    bool operator==(const GetUserTradesParams&) const = default;
};

struct UserTrade {
    QString orderId{};
    QString userName{};
    QString parentUser{};
    QString exchange{};
    QString symbol{};
    QString buySell{};
    QString tradeType{}; // "Market", "Limit", "Stop Loss", else the type capitalised
    double qty = 0;    // negative for a sell
    double lot = 0;
    double pnl = 0;
    QString comment{};
    double tradePrice = 0;
    double brokerage = 0;
    double netPrice = 0;
    QDateTime orderTime{};
    QDateTime executionTime{};
    double requestedPrice = 0;
    QString duration{}; // "26:03:04"
    bool operator==(const UserTrade&) const = default;
};

struct UserTradesPage {
    QList<UserTrade> trades{};
    int pageNumber = 1;
    int pageSize = 100;
    int totalRecords = 0;
    bool operator==(const UserTradesPage&) const = default;
};

class OrderToUserTradeMapper {
public:
    static UserTrade fromOrderRecord(const OrderRecord& record, const QString& fallbackUserName,
                                     const QDateTime& now = {});
    static QString displayTradeType(const QString& orderType);
    static QString formatDuration(const QDateTime& from, const QDateTime& to);
};

// A new order id goes on top; a known one is replaced in place.
QList<UserTrade> mergeUserTradeWsUpdate(const QList<UserTrade>& trades, const UserTrade& trade);

class UserOrderTabsRepository {
public:
    virtual ~UserOrderTabsRepository() = default;
    // Every pending order of the profile, newest first.
    virtual QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams params) = 0;
    // As above, read page by page while `stillWanted` (asked after every page) answers true; once
    // it answers false the read ends with the cancelled failure and asks for no further page.
    virtual QCoro::Task<Result<QList<UserPendingOrder>>> readUserPendingOrders(GetUserPendingOrdersParams params,
                                                                               std::function<bool()>) {
        return getUserPendingOrders(std::move(params));
    }
    // One page of the profile's filled orders in the range.
    virtual QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams params) = 0;
};

using GetUserPendingOrders =
    RepositoryReadUseCase<UserOrderTabsRepository, QList<UserPendingOrder>, GetUserPendingOrdersParams,
                          &UserOrderTabsRepository::readUserPendingOrders>;

using GetUserTrades = RepositoryUseCase<UserOrderTabsRepository, UserTradesPage, GetUserTradesParams,
                                        &UserOrderTabsRepository::getUserTrades>;

} // namespace brakenvale
