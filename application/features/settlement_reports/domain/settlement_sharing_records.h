#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One user of the sharing report: the net P&L, the percentage-wise share and the total.
struct SettlementSharingEntry {
    QString userId;
    QString username;
    QString userType;
    double pnl = 0;
    double percentWise = 0;
    double total = 0;
    bool operator==(const SettlementSharingEntry&) const = default;
};

struct SettlementSharingTotal {
    double totalPnl = 0;
    double totalPercentWise = 0;
    double totalAmount = 0;
    bool operator==(const SettlementSharingTotal&) const = default;
};

struct SettlementSharingReport {
    QList<SettlementSharingEntry> profitList;
    QList<SettlementSharingEntry> lossList;
    SettlementSharingTotal profitTotal;
    SettlementSharingTotal lossTotal;

    // Strict: "profitList" and "lossList" lists of entries whose "userId", "username" and
    // "userType" are texts and "pnl", "percentWise" and "total" numbers; "profitTotal" and
    // "lossTotal" with "totalPnl", "totalPercentWise" and "totalAmount". Any missing key or wrong
    // type fails the whole read.
    static Result<SettlementSharingReport> fromJson(const QJsonObject& json);
    // The P&L summary's figure: the profit side's total P&L plus the loss side's.
    double summaryPnl() const { return profitTotal.totalPnl + lossTotal.totalPnl; }
    bool operator==(const SettlementSharingReport&) const = default;
};

// The message the sharing report shows while the server offers no sharing figures.
inline constexpr char kSettlementSharingUnavailable[] = "Settlement sharing is not available from the server yet.";

} // namespace brakenvale
