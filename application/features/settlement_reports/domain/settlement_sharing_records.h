#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"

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
    // The P&L summary's figure: the profit side's total P&L plus the loss side's, added exactly.
    double summaryPnl() const;
    bool operator==(const SettlementSharingReport&) const = default;
};

// The sharing reply: "success" true with a "data" record read strictly (above); else the
// server's message, or "Failed to fetch settlement sharing.".
Result<SettlementSharingReport> readSettlementSharingReply(const QJsonValue& body);

// Which sharing report to read: the period choice and the user (an id that is not a number, or
// none: the signed-in account's own).
struct GetSettlementSharingReportParams {
    QString period; // "This Week", "Previous Week" or "Custom Period"
    std::optional<QString> userId;
    bool operator==(const GetSettlementSharingReportParams&) const = default;
};
using SettlementSharingUseCase = UseCase<SettlementSharingReport, GetSettlementSharingReportParams>;

} // namespace brakenvale
