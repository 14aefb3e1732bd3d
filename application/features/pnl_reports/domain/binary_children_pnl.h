#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One child's binary-trading result: its realised P&L, the sharing percentage and the share
// that falls to the signed-in user.
struct BinaryChildrenPnlReport {
    QString id{}; // the child profile id when it is 1 or more, else the text of "id"
    qint64 childProfileId = 0;
    QString username{};
    QString childRole{};
    double pnlSharingPct = 0;
    double realisedPnl = 0;
    double ourPnl = 0;
    bool canDrill = false; // as sent; without it a master or sub-master can drill

    static BinaryChildrenPnlReport fromApi(const QJsonObject& map);
    bool operator==(const BinaryChildrenPnlReport&) const = default;
};

struct BinaryChildrenPnlSummary {
    double realisedPnl = 0;
    double ourPnl = 0;
    qint64 recordCount = 0;
    bool operator==(const BinaryChildrenPnlSummary&) const = default;
};

// The bill period the figures belong to; there is one only when it names a from date, a to date
// or a settlement period.
struct BinaryChildrenPnlBillPeriod {
    QString from{};
    QString to{};
    std::optional<qint64> settlementPeriodId{};
    QString status{};
    bool operator==(const BinaryChildrenPnlBillPeriod&) const = default;
};

struct BinaryChildrenPnlResult {
    qint64 profileId = 0;
    BinaryChildrenPnlSummary summary{};
    QList<BinaryChildrenPnlReport> records{};
    qint64 totalRecordCount = 0;
    std::optional<BinaryChildrenPnlBillPeriod> billPeriod{};

    static BinaryChildrenPnlResult fromApi(const QJsonObject& data);
    bool operator==(const BinaryChildrenPnlResult&) const = default;
};

// The signed-in user's own binary P/L share, read from "data" when that is an object, else from
// the reply itself.
struct BinaryOurPlShare {
    double ourPnl = 0;
    qint64 recipientProfileId = 0;

    static BinaryOurPlShare fromApiRoot(const QJsonObject& root);
    bool operator==(const BinaryOurPlShare&) const = default;
};

} // namespace brakenvale
