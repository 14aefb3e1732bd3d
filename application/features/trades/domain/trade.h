#pragma once

#include "features/account_stream/domain/account_stream_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

// One row of the trades book: an executed order, typed for display.
struct Trade {
    QString id{}; // the order id in decimal: the row's key everywhere
    QString userName{};
    QString pUser{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    QDateTime orderDateTime{}; // local time, always present
    QString buySell{};
    QString comment{};
    double qty = 0; // signed: positive for a buy, negative for a sell
    double lot = 0;
    QString orderType{}; // upper-case
    double pl = 0;
    double tradedPrice = 0; // its fill, else its effective price, else its raw price; "triggerPrice" on the wire
    double brokerage = 0;
    double rPrice = 0;
    std::optional<QDateTime> executionDateTime{};
    std::optional<QString> deviceId{};
    std::optional<QString> device{};
    std::optional<QString> city{};
    std::optional<QString> ipAddress{};
    QString marketKind{}; // upper-case, empty when unknown
    QString brokerageIntradayAmount{};
    QString brokerageCarryForwardAmount{};
    QString brokerageIntradayPerCr{};
    QString brokerageCarryForwardPerCr{};
    QString interestPctPerAnnum{};
    QString interestStartDay{};

    // Whether the market kind reads "EQUITY" in any case, blanks around it ignored.
    bool isEquity() const;
    bool operator==(const Trade&) const = default;
};

// The serialisable form of a trade row.
struct TradeModel : Trade {
    static TradeModel fromEntity(const Trade& trade);
    // Twenty-one keys, times as local ISO texts with milliseconds and no zone; the market kind
    // and the brokerage and interest texts are not written.
    QJsonObject toJson() const;
};

class OrderToTradeMapper {
public:
    // Never fails: every value has a default. `now` stands in for a missing creation time.
    static TradeModel fromOrderRecord(const OrderRecord& record, const QDateTime& now = QDateTime::currentDateTime());
};

} // namespace brakenvale
