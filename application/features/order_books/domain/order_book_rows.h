#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One row of the pending orders book.
struct PendingOrder {
    QString id{};
    QString userId{}; // the user NAME
    QString upline{};
    QString exchange{};
    QString symbol{};
    QString symbolCode{};
    QString buySell{};
    double qty = 0;
    double lot = 0;
    double triggerPrice = 0;
    QDateTime orderDt{};
    QDateTime modifyOrderDt{};
    QString orderType{};
    double cmp = 0;
    double rPrice = 0;
    std::optional<QString> deviceId{};
    std::optional<QString> device{};
    std::optional<QString> city{};
    std::optional<QString> ipAddress{};
    double spreadPct = 0;
    bool spreadUseFloorCeiling = false;

    bool isBuy() const { return buySell.toUpper().startsWith(u"BUY"); }
    bool isSell() const { return buySell.toUpper().startsWith(u"SELL"); }
    QJsonObject toJson() const;
    bool operator==(const PendingOrder&) const = default;
};

// One row of the cancelled or the rejected book (the same fields; the last three name the
// action: reason, acting user and time).
struct AdminOrderRow {
    QString id{};
    QString userName{};
    QString parentUser{};
    QString exchange{};
    QString symbol{};
    QDateTime orderDateTime{};
    QString buySell{};
    double qty = 0;
    double lot = 0;
    QString type{};
    double pl = 0;
    double tradePrice = 0;
    double brokerage = 0;
    double ratePrice = 0;
    QDateTime executionDateTime{};
    QString deviceId{};
    QString location{};
    QString device{};
    QString ipAddress{};
    QString reason{};
    QString actedBy{};
    std::optional<QDateTime> actedAt{};
    bool operator==(const AdminOrderRow&) const = default;
};
struct CancelledOrder : AdminOrderRow {};
struct RejectedTrade : AdminOrderRow {};

class OrderToPendingOrderMapper {
public:
    static PendingOrder fromOrderRecord(const OrderRecord& record, const QDateTime& now = QDateTime::currentDateTime());
};

class OrderToAdminTradeMapper {
public:
    static CancelledOrder toCancelled(const OrderRecord& record, const QDateTime& now = QDateTime::currentDateTime());
    static RejectedTrade toRejected(const OrderRecord& record, const QDateTime& now = QDateTime::currentDateTime());
};

// The label of an order's side and kind: the server's, else "BUY - LIMIT" and the like.
QString orderBuySellLabel(const OrderRecord& record);
// The side and the type of an order once each ("BUY - LIMIT"): a side label that names the type
// already (the books' "B/S" label) is not followed by it again.
QString orderSideAndTypeText(const QString& buySell, const QString& orderType);
double orderLots(const OrderRecord& record);

struct BulkCancelOrdersSummary {
    int total = 0, cancelled = 0, failed = 0, skipped = 0;
    bool operator==(const BulkCancelOrdersSummary&) const = default;
};
struct BulkCancelOrdersResult {
    QString message{};
    BulkCancelOrdersSummary summary{};
    QStringList failureMessages{};
    // The ids whose cancellation the reply reports as failed (so that only the others leave the
    // pending book).
    QList<qint64> failedOrderIds{};

    bool hasFailures() const { return summary.failed >= 1 || !failureMessages.isEmpty(); }
    QString displayErrorMessage() const;
    int resolvedCancelledCount(int requestedCount) const;
    static BulkCancelOrdersResult fromApiRoot(const QJsonObject& root);
};

// The outcome of a cancel as the dialogs tell it: a failure when nothing was cancelled and the
// reply names failures, else the cancelled number (every id sent when the reply counts none
// and names no failure).
struct PendingCancelOutcome {
    bool ok = false;
    QString message{};
    int cancelled = 0;
    int failed = 0;
};
PendingCancelOutcome pendingCancelOutcome(const BulkCancelOrdersResult& result, int idsSent);
// What a successful cancel tells: the number cancelled, else the server's message.
QString pendingCancelSuccessText(const PendingCancelOutcome& outcome);

// Status tests of order events, each on the status trimmed and upper-cased.
class OrderBookStatus {
public:
    static bool isPending(const QString& status);
    // "CANCELLED" and "CANCELED" alike.
    static bool isCancelled(const QString& status);
    static bool isRejected(const QString& status);
    static bool isTerminal(const QString& status);
    static bool isPendingOrderClosingEvent(const QString& status, OrderStreamEventKind kind);
};

} // namespace brakenvale
