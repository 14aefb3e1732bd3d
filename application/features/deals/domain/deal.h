#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One closed round trip on a position: the opening and the closing execution of one client on
// one symbol, with the realised result, both legs' prices and how long it was held.
struct Deal {
    QString id{}; // empty when none
    QString userName{};
    QString pUser{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    QDateTime orderDateTime{}; // local: when the closing order was placed
    QString buySell{};
    QString side{}; // trimmed, upper-case; empty in the legacy shape
    double qty = 0;
    double lot = 0;
    QString orderType{}; // upper-case
    double pl = 0;
    double triggerPrice = 0; // entry
    double brokerage = 0;
    double rPrice = 0; // exit
    std::optional<QDateTime> executionDateTime{};
    std::optional<QString> deviceId{};
    std::optional<QString> device{};
    std::optional<QString> city{};
    std::optional<QString> ipAddress{};
    QString orderDuration{};
    QString status{};

    // The title trimmed when not blank, else the symbol trimmed.
    QString displaySymbol() const;
    bool operator==(const Deal&) const = default;
};

// The wire side of a deal. The reader takes two shapes: the deals list's ("opened_at" or
// "net_realized_pnl" present, even null) and the legacy one; neither ever fails on a value.
struct DealReader {
    // `now` stands in for missing closing times and is the end of a deal still open.
    static Deal fromJson(const QJsonObject& map, const QDateTime& now = QDateTime::currentDateTime());
    // The deal of a live deal message, read as the deals list's shape.
    static Deal fromStream(const DealModel& deal, const QDateTime& now = QDateTime::currentDateTime());
    // The 23 keys; read back it is the legacy shape.
    static QJsonObject toJson(const Deal& deal);
    // How long a position was held: "2 hours 5 minutes", "1 minute 1 second", "45 seconds";
    // "-" without an opening time or when the closing one comes first.
    static QString durationLabel(const std::optional<QDateTime>& openedAt, const QDateTime& closedAt);
};

// One page of the deals list.
struct DealsPage {
    QList<Deal> deals{};
    int pageNumber = 1;
    int pageSize = 20;
    int totalRecords = 0;
    bool operator==(const DealsPage&) const = default;
};

class DealsPageReader {
public:
    // The decoded reply root; a failure "Deals response is missing data." when its "data" is
    // not an object.
    static Result<DealsPage> fromApiRoot(const QJsonObject& root, const QDateTime& now = QDateTime::currentDateTime());
};

} // namespace brakenvale
