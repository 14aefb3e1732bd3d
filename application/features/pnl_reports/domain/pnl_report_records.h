#pragma once

#include "features/positions/domain/position_records.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>

namespace brakenvale {

// One child account's row of the profit-and-loss report: its realised P&L, brokerage and M2M as
// the server computed them, the sharing percentages of the profile listed and of the level above,
// and the open positions its M2M is priced live from. The stored net, our P&L and our net are
// kept but never shown: the screens recompute them.
struct ProfitAndLossReport {
    QString childProfileId{};
    QString username{};
    QString childRole{};
    double brkSharingPct = 0;
    double pnlSharingPct = 0;
    double upperBrkSharingPct = 0;
    double upperPnlSharingPct = 0;
    double realisedPnl = 0;
    double brk = 0;
    double m2m = 0;
    double netPnl = 0;
    double ourBrk = 0;
    double ourPnl = 0;
    double ourNet = 0;
    double upperBrk = 0;
    QList<ProfitAndLossOpenPosition> openPositions{};

    // The role, upper-cased but not trimmed, is "MASTER".
    bool isMaster() const { return childRole.toUpper() == u"MASTER"; }
    static ProfitAndLossReport fromApi(const QJsonObject& map);
    bool operator==(const ProfitAndLossReport&) const = default;
};

// The server's totals of the report.
struct ProfitAndLossReportSummary {
    double realisedPnl = 0;
    double brk = 0;
    double m2m = 0;
    double netPnl = 0;
    double ourBrk = 0;
    double ourPnl = 0;
    double ourNet = 0;
    qint64 recordCount = 0;

    // All zeros unless `value` is an object.
    static ProfitAndLossReportSummary fromApi(const QJsonValue& value);
    bool operator==(const ProfitAndLossReportSummary&) const = default;
};

struct ProfitAndLossReportResult {
    qint64 profileId = 0;
    ProfitAndLossReportSummary summary{};
    QList<ProfitAndLossReport> records{};
    qint64 totalRecordCount = 0;

    static ProfitAndLossReportResult fromApi(const QJsonObject& data);
    // The result with the rows of `data` read up to `firstRows` only; its counts are the whole
    // reply's.
    static ProfitAndLossReportResult headFromApi(const QJsonObject& data, qsizetype firstRows);
    // The rows of the entries [from, to) of `records` that are objects, in their order.
    static QList<ProfitAndLossReport> recordsFromApi(const QJsonArray& records, qsizetype from, qsizetype to);
    bool operator==(const ProfitAndLossReportResult&) const = default;
};

// A report read in two parts, so that its first rows can be shown while the rest are read: `head`
// holds the server's summary and counts with the reply's first rows, `rowsInReply` how many rows
// the reply holds, and `records` becomes every row, the first included, in the server's order.
struct ProfitAndLossReportParts {
    ProfitAndLossReportResult head{};
    qsizetype rowsInReply = 0;
    QFuture<QList<ProfitAndLossReport>> records{};

    // A result read whole, as parts whose rows are all there.
    static ProfitAndLossReportParts whole(ProfitAndLossReportResult result);
};

// The report's own lenient whole number: a number, or numeric text, that checkedWholeNumber
// takes; `fallback` for anything else.
qint64 pnlReportInt(const QJsonValue& value, qint64 fallback = 0);
// The first of `keys` present and not null (jsonFirstGiven), read by lenientRealFromJson.
double pnlReportNumber(const QJsonObject& map, std::initializer_list<const char*> keys);
// The same as text (jsonScalarText): empty when none of `keys` is present.
QString pnlReportText(const QJsonObject& map, std::initializer_list<const char*> keys);

} // namespace brakenvale
