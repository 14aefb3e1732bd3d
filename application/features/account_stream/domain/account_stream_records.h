#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The records of the books that the account stream carries. The books themselves (orders,
// trades, positions, deals, rejection log, credit history) read and show them; the stream only
// fills the fields it has.
namespace brakenvale {

// One order as the server reports it.
struct OrderRecord {
    qint64 id = 0;
    QString userName{};
    QString profileId{};
    QString exchangeName{};
    QString symbol{};
    QString symbolTitle{};
    QString side{};
    QString orderType{};
    QString quantity{};
    QString displayQuantity{};
    QString lots{};
    QString filledLots{};
    QString price{};
    QString stopPrice{};
    QString averagePrice{};
    QString executionPrice{};
    QString placementMarketPrice{};
    QString status{};
    QString createdAt{};
    QString updatedAt{}; // the last change (a modification), when the record says
    QString executedAt{};
    QString deletedAt{};
    QString cancelledAt{};
    // The rest of the order as the books show it (the orders feature's reader fills them all;
    // the stream's reader those its payload carries).
    QString rawPrice{};
    QString brokerageIntradayAmount{};
    QString brokerageCarryForwardAmount{};
    QString brokerageIntradayPerCr{};
    QString marketKind{};
    QString brokerageCarryForwardPerCr{};
    QString interestPctPerAnnum{};
    QString interestStartDay{};
    QString brokerageTotal{};
    QString fee{};
    QString realizedGrossPnl{};
    QString realizedNetPnl{};
    QString rejectReason{};
    QString rejectedAt{};
    QString rejectedBy{};
    QString deleteReason{};
    QString deletedBy{};
    QString cancelledBy{};
    QString parentUsername{};
    QString authUserId{};
    QString bsLabel{};
    QString comment{};
    QString ipAddress{};
    QString deviceId{};
    QString device{};
    QString city{};
    qint64 brokerageLotSize = 0;
    double spreadPct = 0;
    bool spreadUseFloorCeiling = false;

    bool isStopOrder() const;
    bool isLimitOrder() const;
    bool isMarketOrder() const;
    bool isPendingStyleOrder() const { return isStopOrder() || isLimitOrder(); }
    bool isFilled() const { return status.toUpper() == u"FILLED"; }
    // "Buy Limit", "Sell SL-M", "SL" and the like.
    QString pendingTypeDisplayLabel() const;
    QString displaySymbol() const;
    double displayTriggerPrice() const;

    // Reads snake-case keys; every text is empty when its key is absent.
    static OrderRecord fromJson(const QJsonObject& map);
    bool operator==(const OrderRecord&) const = default;
};

// One open-position row.
struct PositionRecord {
    qint64 id = 0;
    QString symbol{};
    QString symbolTitle{};
    std::optional<qint64> symbolId{};
    QString exchangeName{};
    QString side{};
    QString quantity{};
    QString netQuantity{};
    QString totalBuyQty{};
    QString totalSellQty{};
    QString lots{};
    QString entryPrice{};
    QString currentPrice{};
    QString unrealizedPnl{};
    QString realizedPnl{};
    QString brokerageRealized{};
    QString marginUsed{};
    QString openedAt{};
    QString status{};
    QString username{};
    QString authId{};
    QString profileId{};
    double spreadPct = 0;
    bool useFloorCeiling = false;
    bool spreadInherited = false;
    std::optional<qint64> spreadSourceProfileId{};
    QString rolloverSymbol{}; // the contract a roll-over carries it into (empty: none mapped)

    static PositionRecord fromJson(const QJsonObject& map);
    bool operator==(const PositionRecord&) const = default;
};

// The figures of one aggregated net-position row: what the account stream reads from a position
// event, and what the net positions page shows (NetPosition adds the open legs behind the row).
struct NetPositionModel {
    QString id{};
    QString userName{};
    QString pUser{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    std::optional<qint64> symbolId{};
    std::optional<qint64> profileId{};
    bool canDrill = false;
    bool hasChildren = false;
    QString nodeType{};
    double buyQty = 0;
    double sellQty = 0;
    double netQty = 0;
    double lots = 0;
    double netAvgPrice = 0;
    double cmp = 0;
    double m2mAmount = 0;
    double realizedPnl = 0;
    double brokerage = 0;
    double ourPercentage = 0;
    double ourPnl = 0;
    double ourBrk = 0;
    qint64 userCount = 0;
    qint64 days = 0;
    QDateTime lastUpdated{};
    QString status = QStringLiteral("OPEN");
    QString rolloverSymbol{}; // the contract a roll-over carries it into (empty: none mapped)

    bool operator==(const NetPositionModel&) const = default;
};

// One deal.
struct DealModel {
    QString id{};
    QString username{};
    QString parentUsername{};
    QString exchangeName{};
    QString symbol{};
    QString symbolTitle{};
    QString quantity{};
    QString lots{};
    QString netRealizedPnl{};
    QString entryPrice{};
    QString exitPrice{};
    QString openedAt{};
    QString closedAt{};
    QString buySell{};
    QString status{};

    static DealModel fromJson(const QJsonObject& map);
    bool operator==(const DealModel&) const = default;
};

// The one rule for the buy/sell label of a deal, live or listed: the comment, else the server's
// label, else "BUY - LIMIT" (the side or the type alone when the other is empty).
class DealRecordLabel {
public:
    static QString buySell(const QString& label, const QString& orderType, const QString& side,
                           const QString& comment = {});
};

// The rejection-log screen's row.
struct RejectionLogModel {
    QString id{};
    QDateTime time{};
    QString status{};
    QString userName{};
    QString symbol{};
    QString symbolTitle{};
    QString exchange{};
    QString type{};
    double quantity = 0;
    double price = 0;
    QString comment{};
    QString deviceId{};
    QString device{};
    QString location{};
    QString ipAddress{};
    bool operator==(const RejectionLogModel&) const = default;
};

// The user-details rejection tab's row.
struct UserRejectionLog {
    QString id{};
    QDateTime dateTime{};
    QString status{};
    QString userName{};
    QString exchange{};
    QString symbol{};
    QString type{};
    qint64 qty = 0;
    QString lot{};
    double price = 0;
    double referencePrice = 0;
    QString comment{};
    bool operator==(const UserRejectionLog&) const = default;
};

// A row of the credit history report.
struct CreditHistory {
    QString id{};
    QString userName{};
    QString parentName{};
    QDateTime time{};
    QString timeLabel{};
    QString type{}; // "Credit" or "Debit"
    double amount = 0;
    double balance = 0;
    QString comment{};
    qint64 createdById = 0;
    QString createdByUsername{};
    QString createdAtLabel{};
    bool isCredit() const { return type.compare(u"credit", Qt::CaseInsensitive) == 0; }
    bool operator==(const CreditHistory&) const = default;
};

// A wallet credit message as one row of a credit book, in the stream's own amounts (the credit
// tab keeps exact ones of its own).
struct StreamCreditTransaction {
    QString id{};
    QDateTime dateTime{};
    QString dateTimeLabel{};
    QString type{};
    double amount = 0;
    double balance = 0;
    QString comment{};
    qint64 createdById = 0;
    QString createdByUsername{};
    QString createdAtLabel{};
    QString creditBook{};
    bool operator==(const StreamCreditTransaction&) const = default;
};

// The figures of the position summary that a wallet snapshot replaces (and the ones it keeps).
struct PositionSummary {
    QString totalEquity{};
    QString totalRealisedPnl{};
    QString totalMarginUsed{};
    QString freeMargin{};
    QString creditBalance{};
    QString totalUnrealisedPnl{};
    QString marginLevel{};
    QString openPositionsCount{};
    // The rest of the account totals as the positions summary reports them.
    QString ownRealizedPnl{};
    QString blockedMargin{};
    double accountLeverage = 1;
    QString totalCfMarginUsed{};
    QString equityRealizedPnl{};
    QString equityUnrealizedPnl{};
    QString equityBrokerage{};
    QString equityInterest{};
    bool operator==(const PositionSummary&) const = default;
};

} // namespace brakenvale
