#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One user's bill of a closed period. Integers from numbers (cut) or numeric text, reals from
// numbers or numeric text, else 0; names trimmed, the first non-blank of their keys.
struct UsersBillSummaryEntity {
    qint64 settlementBillId = 0;
    qint64 profileId = 0;
    QString username{};
    QString parentUsername{};
    QString rootMasterUsername{};
    double pnl = 0;
    double brokerage = 0;
    double netPnl = 0;

    static UsersBillSummaryEntity fromApiJson(const QJsonObject& json);
    bool operator==(const UsersBillSummaryEntity&) const = default;
};

struct UsersBillSummaryPage {
    QList<UsersBillSummaryEntity> rows{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    qint64 pageSize = 100;
    bool hasNextPage = false;
    bool operator==(const UsersBillSummaryPage&) const = default;
};

struct GetBillSummaryDataParams {
    qint64 settlementPeriodId = 0;
    std::optional<qint64> profileId{};
    qint64 pageNumber = 1;
    qint64 pageSize = 100;
    bool operator==(const GetBillSummaryDataParams&) const = default;
};

// The reply's page: "success" true with a "data" object ("records", "totalRecordCount" else
// "total_record_count", "pageNumber" falling back to the page asked for, "pageSize" to 100,
// "hasNextPage" exactly true); else the server's message or "Failed to fetch settlement bill
// summary.".
Result<UsersBillSummaryPage> readUsersBillSummaryReply(const QJsonValue& body, qint64 requestedPage);

} // namespace brakenvale
