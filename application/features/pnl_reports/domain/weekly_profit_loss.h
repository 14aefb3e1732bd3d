#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brakenvale {

// One user of the weekly profit-and-loss report: the weeks the user has been with the house
// over the last fifteen, those in loss and in profit with their amounts, and the total.
struct WeeklyProfitLossReport {
    QString profileId{}; // the row key: the user name when the server sends no profile id
    QString username{};
    QString parentUsername{};
    QString rootMasterUsername{};
    qint64 weeksWithUs = 0;
    qint64 weeksInLoss = 0;
    qint64 weeksInProfit = 0;
    double weeksInLossAmount = 0;
    double weeksInProfitAmount = 0;
    double totalPnl = 0;

    static WeeklyProfitLossReport fromApiRecord(const QJsonObject& map);
    bool operator==(const WeeklyProfitLossReport&) const = default;
};

struct WeeklyProfitLossPage {
    QList<WeeklyProfitLossReport> records{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    bool hasNextPage = false;
    bool operator==(const WeeklyProfitLossPage&) const = default;
};

class WeeklyProfitLossRules {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kWeeks = 15;
    // "client" for "Client", "root_master" for any other type.
    static QString groupByForUserType(const QString& userType);
    // A reply of `status` with `body`: a status outside 200-299 fails with it; "success" false
    // fails with the server's message; "data" must be an object.
    static Result<WeeklyProfitLossPage> readReply(int status, const QJsonValue& body);
};

} // namespace brakenvale
