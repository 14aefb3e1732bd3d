#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One user of the sharing report: the net P&L, the percentage-wise share and the total.
struct SettlementSharingEntry {
    QString userId{};
    QString username{};
    QString userType{};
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

// The period a sharing report is asked for: the choice "This Week", "Previous Week", "Week" (one
// settlement week by its id, named by `label`) or "Custom Period" (from `from` to `to`, both days
// counted). A bare choice text converts to it.
struct SettlementSharingPeriod {
    QString choice = QStringLiteral("This Week");
    std::optional<qint64> settlementPeriodId{};
    QDate from{};
    QDate to{};
    QString label{}; // what the week chooser shows for it; the choice when empty

    SettlementSharingPeriod() = default;
    SettlementSharingPeriod(QString choiceText) : choice(std::move(choiceText)) {} // NOLINT: a choice reads as one
    SettlementSharingPeriod(const char* choiceText) : choice(QString::fromUtf8(choiceText)) {} // NOLINT
    static SettlementSharingPeriod week(qint64 settlementPeriodId, QString label);
    static SettlementSharingPeriod range(QDate from, QDate to);
    // The chooser's text: the label, else for a range its two days, else the choice.
    QString shownText() const;
    bool operator==(const SettlementSharingPeriod&) const = default;
};

// A settlement week as the week chooser names it: "Week 53: 2026-12-28 to 2027-01-03", the week's
// number being the ISO week of its first day (the dates as sent when they are not dates).
QString settlementWeekName(const QString& periodStart, const QString& periodEnd);

struct SettlementSharingReport {
    QList<SettlementSharingEntry> profitList{};
    QList<SettlementSharingEntry> lossList{};
    SettlementSharingTotal profitTotal{};
    SettlementSharingTotal lossTotal{};
    // The first and last day the report covers ("yyyy-MM-dd"), as the server names them.
    QString periodStart{};
    QString periodEnd{};

    // "Period: <start> to <end>", or empty when the server named no period.
    QString periodText() const;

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
    SettlementSharingPeriod period{};
    std::optional<QString> userId{};
    bool operator==(const GetSettlementSharingReportParams&) const = default;
};
using SettlementSharingUseCase = UseCase<SettlementSharingReport, GetSettlementSharingReportParams>;

} // namespace brakenvale
