#pragma once

#include "core/errors/result.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One user of the user-wise profit-and-loss report between two dates: MTM, released P&L,
// brokerage, credit, margins, standing volume and margin level, and the open positions the MTM
// is priced live from. The server's net P&L, equity and free margin are kept for the user's
// details but never shown: the table recomputes them.
struct UserWiseProfitAndLossReport {
    QString id{};
    QString userName{}; // "Deleted User" when the server sends none
    QString parentUser{};
    double mtm = 0;
    double releasedPL = 0;
    double brokerage = 0;
    double netPL = 0;
    double credit = 0;
    double equity = 0;
    double margin = 0;
    double usedMargin = 0;
    double freeMargin = 0;
    double standingVolume = 0;
    double marginLevelPercentage = 0;
    QString createdBy{};
    QDateTime createdDate{};
    QList<ProfitAndLossOpenPosition> openPositions{};

    static UserWiseProfitAndLossReport fromApiJson(const QJsonObject& map);
    bool operator==(const UserWiseProfitAndLossReport&) const = default;
};

struct UserWiseProfitAndLossPage {
    QList<UserWiseProfitAndLossReport> records{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    bool hasNextPage = false;
    bool operator==(const UserWiseProfitAndLossPage&) const = default;
};

// A row's live figures: MTM from its open positions (its own without any), net = released +
// MTM - |brokerage|, equity = credit + net, free margin = equity - used margin.
struct UserWiseFigures {
    double mtm = 0;
    double netPL = 0;
    double equity = 0;
    double freeMargin = 0;
};

class UserWiseProfitAndLossRules {
public:
    static constexpr int kPageSize = 100;
    // "success" true reads the page ("data" not an object: an empty page); else the server's
    // message or "Failed to fetch user wise profit and loss report.".
    static Result<UserWiseProfitAndLossPage> readReply(const QJsonValue& body);
    static UserWiseFigures figures(const UserWiseProfitAndLossReport& row, const PositionQuoteBook& book, bool spread);
    // The report's first range: Monday of `today`'s week (the Monday six days before a Sunday)
    // to `today`.
    static QDate mondayOf(const QDate& today);
};

// What one page of the user-wise report is asked for: the days ("yyyy-MM-dd") and the user.
struct UserWisePnlQuery {
    QString from{};
    QString to{};
    std::optional<qint64> profileId{}; // sent when 1 or more
    bool operator==(const UserWisePnlQuery&) const = default;
};

} // namespace brakenvale
