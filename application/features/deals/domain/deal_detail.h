#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One order (execution) of a deal: as the server lists it, as a position slice, or rebuilt from
// the deal's own open and close fields.
struct DealOrder {
    qint64 orderId = 0;
    qint64 displayId = 0;
    qint64 executionId = 0; // the row key of the orders table
    QString leg{};          // rebuilt legs: "OPEN_BOOK", "CLOSED_SLICE"
    QString side{};
    QString comment{};
    QString bsLabel{};
    QString orderType{};
    QString quantity{};
    QString filledQuantity{};
    QString averagePrice{};
    QString executionQuantity{};
    QString executionPrice{};
    QString fee{};
    QString grossPnl{};
    QString netPnl{};
    QString status{};
    QDateTime placedAt{};
    QDateTime executedAt{};

    bool isBuy() const { return side.toUpper() == u"BUY"; }
    // Whether the leg, trimmed and upper-cased, contains "CLOSE".
    bool isCloseLeg() const;
    bool operator==(const DealOrder&) const = default;
};

// What the server returns for one deal id: its figures, kept as sent, and its orders.
struct DealDetail {
    qint64 id = 0;
    QString symbol{};
    QString symbolTitle{};
    QString side{};
    QString comment{};
    QString buySell{};
    QString userName{};
    QString pUser{};
    QString exchangeName{};
    QString quantity{};
    QString grossRealizedPnl{};
    QString netRealizedPnl{};
    QString openOrderType{};
    QString closeOrderType{};
    QString orderDuration{}; // empty when none was sent
    QDateTime openedAt{};
    std::optional<QDateTime> closedAt{};
    std::optional<QString> deviceId{};
    std::optional<QString> device{};
    std::optional<QString> ipAddress{};
    QList<DealOrder> orders{};

    QString displaySymbol() const;
    bool operator==(const DealDetail&) const = default;
};

class DealDetailReader {
public:
    // A failure "Deal detail response is missing data." when the root's "data" is not a map.
    static Result<DealDetail> fromApiRoot(const QJsonObject& root, const QDateTime& now = QDateTime::currentDateTime());
    // Never fails on a value: texts default to empty, integers to 0, order times to `now`.
    static DealDetail fromJson(const QJsonObject& map, const QDateTime& now = QDateTime::currentDateTime());
    static DealOrder orderFromJson(const QJsonObject& map, const QDateTime& now = QDateTime::currentDateTime());
    static DealOrder orderFromPosition(const QJsonObject& position, const QJsonObject& deal,
                                       const QDateTime& now = QDateTime::currentDateTime());
    static DealOrder orderFromDealLeg(const QJsonObject& deal, const QDateTime& executedAt, bool isClose);
};

// The texts and values of one row of the order duration dialog.
class DealDurationTradeUiMapper {
public:
    static QString typeFromOrder(const DealOrder& order);
    // Whole numbers with Indian grouping (1,50,000), others up to 8 decimals; unparsable as sent.
    static QString qtyFromOrder(const DealOrder& order);
    static double qtyValueFromOrder(const DealOrder& order);
    // Up to 4 decimals, never grouped.
    static QString priceFromOrder(const DealOrder& order);
    static double priceValueFromOrder(const DealOrder& order);
    // "dd/MM/yyyy  ·  hh:mm:ss a" in local time.
    static QString executionDateTimeFromOrder(const DealOrder& order);
    // Only a closing leg has a realised result: the order's net, the deal's net, the order's
    // gross, the deal's gross, the first not blank.
    static std::optional<QString> pnlFromOrder(const DealDetail& detail, const DealOrder& order);
    static std::optional<double> pnlValueFromOrder(const DealDetail& detail, const DealOrder& order);
};

} // namespace brakenvale
