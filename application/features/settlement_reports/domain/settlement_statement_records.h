#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One row of the settlement statement. Reals are read leniently (a number as it is, a text
// parsed, anything else 0); the role is shortened to one letter for masters, clients and brokers.
struct SettlementEntry {
    QString profileId{};
    QString username{};
    QString userType{};
    double pnl = 0;
    double brokerage = 0;
    double interest = 0;
    double brokerFee = 0;
    double total = 0;
    double upperPnlSharingPct = 0;
    double pnlSharingPct = 0;

    // "profile_id" else "userId", "username", "role" else "userType", "pnl", "brokerage",
    // "interest", "introducer_fee" else "percentageWise", "total", "upper_pnl_sharing_pct",
    // "pnl_sharing_pct" else "pnlSharingPct" ("else": the next key when absent or null).
    static SettlementEntry fromApiJson(const QJsonObject& json);

    // The user type trimmed and upper-cased is "MASTER" or "M".
    bool isMaster() const;
    // A whole number without decimals (7), else two decimals with trailing zeros and a trailing
    // point dropped (12.5, 33.33).
    static QString formatSharePct(double value);
    // The bare name without a type; else the name with the type (and " - " and the share for a
    // master) in parentheses when `parenthesis` is set and `header` is not, else in brackets.
    QString displayUsername(bool parenthesis, bool header) const;
    QString headerDisplayLabel() const { return displayUsername(false, true); }

    bool operator==(const SettlementEntry&) const = default;
};

// "MASTER" → "M", "CLIENT" → "C", "BROKER" → "B" by the upper-cased trimmed role; any other role
// trimmed as it is.
QString settlementDisplayRole(const QString& role);
// The lenient real of a reply value: a number unchanged, a text parsed, anything else 0.
double settlementReal(const QJsonValue& value);

// The sums of one side; each the exact sum of the side's rows.
struct SettlementTotalModel {
    double pnl = 0;
    double brokerage = 0;
    double interest = 0;
    double brokerFee = 0;
    double total = 0;

    static SettlementTotalModel fromRows(const QList<SettlementEntry>& rows);
    bool operator==(const SettlementTotalModel&) const = default;
};

// Which statement to read: the settlement period and, for staff, the user (none: the caller).
struct GetSettlementReportParams {
    qint64 settlementPeriodId = 0;
    std::optional<qint64> profileId{};
    bool operator==(const GetSettlementReportParams&) const = default;
};

struct SettlementReport {
    QList<SettlementEntry> profitRows{};
    QList<SettlementEntry> lossRows{};
    SettlementTotalModel profitTotals{};
    SettlementTotalModel lossTotals{};
    double ourPnl = 0;
    double ourBrokerage = 0; // sign as sent

    // The statement of "data": the server's rows, the administrator's row first on its side and
    // our rows before it (the interest never enters our totals), then the side totals.
    static SettlementReport fromApiData(const QJsonObject& data);
    // Our P&L plus the absolute brokerage.
    double ourTotal() const;
    int recordCount() const { return int(profitRows.size() + lossRows.size()); }
    bool operator==(const SettlementReport&) const = default;
};

// One level of the drill-down: the user chosen and the share handed over with it.
struct SettlementDrillLevel {
    qint64 profileId = 0;
    QString username{};
    QString userType{};
    double upperPnlSharingPct = 0;

    // Empty without a name; else the bracket label of the user with the handed-over share.
    QString headerLabel() const;
    bool operator==(const SettlementDrillLevel&) const = default;
};

// The statement reply: "success" true with a "data" object, else the server's message or the
// statement's own failure texts.
Result<SettlementReport> readSettlementStatementReply(const QJsonValue& body);

} // namespace brakenvale
