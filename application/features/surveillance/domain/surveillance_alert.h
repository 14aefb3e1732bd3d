#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::surveillance {

// One client involved in an alert.
struct SurveillanceClient {
    qint64 parentProfileId = 0;
    QString parentUsername{};
    qint64 profileId = 0;
    QString username{};

    static SurveillanceClient fromJson(const QJsonObject& json);
    bool operator==(const SurveillanceClient&) const = default;
};

// One trade behind an alert; amounts are kept as the text the server sent.
struct SurveillanceTrade {
    qint64 id = 0;
    qint64 executionId = 0;
    qint64 orderId = 0;
    qint64 profileId = 0;
    QString username{};
    qint64 parentProfileId = 0;
    QString parentUsername{};
    QString exchangeName{};
    QString symbolName{};
    QString symbolTitle{};
    QString side{};
    QString quantity{};
    QString price{};
    QString lotSize{};
    QString ipAddress{};
    QString deviceId{};
    QString pnl{};
    QString netPnl{};
    QString comment{};
    std::optional<QDateTime> executionAt{};
    bool isReversed = false;

    static SurveillanceTrade fromJson(const QJsonObject& json);
    // The symbol title trimmed, else the symbol name trimmed, else "-".
    QString symbolLabel() const;
    bool operator==(const SurveillanceTrade&) const = default;
};

// One surveillance alert as the server reports it. Read leniently: a missing or mistyped value
// takes its default and never fails the reading. Only the camel-case keys are read; the detail
// figures come from the "details" object, everything else from the alert itself.
struct SurveillanceAlert {
    qint64 id = 0;
    QString alertType{};
    QList<SurveillanceClient> clients{};
    std::optional<QDateTime> createdAt{};
    // details
    QString ipAddress{};
    QString deviceId{};
    qint64 clientCount = 0;
    qint64 buyClientCount = 0;
    qint64 sellClientCount = 0;
    qint64 timeFrameSeconds = 0;
    QString matchKind{};
    QString entryPrice{};
    QString exitPrice{};
    QString quantity{};
    qint64 lookbackSec = 0;
    QString side{};
    double medianQty = 0;
    qint64 minClients = 0;
    qint64 pnlClientCount = 0;
    std::optional<double> pnlMedian{};
    QString pnlPattern{};
    double qtySimilarityPct = 0;
    double buyMedianQty = 0;
    double sellMedianQty = 0;
    qint64 buyCount = 0;
    qint64 sellCount = 0;
    qint64 closedPositions = 0;
    qint64 tradeFrequencyLimit = 0;
    QString source{};
    double credit = 0;
    double usedMargin = 0;
    double freeMargin = 0;
    double blockedMargin = 0;
    double usagePct = 0;
    double cutoffPct = 0;
    double warnAtPct = 0;
    double freeRatio = 0;
    double nearOffsetPct = 0;
    qint64 masterId = 0;
    QString openingWindow{};
    QString closingWindow{};
    QString window{};
    QString executionAtIST{};
    double profitPercent = 0;
    double highProfitPct = 0;
    double highLossPct = 0;
    double spikeProfit = 0;
    double spikeLoss = 0;
    qint64 streakN = 0;
    qint64 dealId = 0;
    double profitPercentThreshold = 0;
    qint64 mergeCount = 0;
    QString reason{};
    // top level again
    QString exchange{};
    QString script{};
    QString symbolTitle{};
    QString message{};
    QString investigateStatus = QStringLiteral("NEW");
    std::optional<QString> investigateComment{};
    std::optional<QDateTime> investigatedAt{};
    std::optional<qint64> investigatedBy{};
    std::optional<QDateTime> updatedAt{};
    std::optional<qint64> updatedBy{};
    QString updatedByUsername{};
    bool isRead = false;
    QList<SurveillanceTrade> trades{};

    static SurveillanceAlert fromJson(const QJsonObject& json);

    QString scriptLabel() const;
    QString usernames() const;
    QString parentUsernames() const;
    QString profitPercentThresholdLabel() const;
    QString profitPercentLabel() const;
    QString creditLabel() const;
    QString usedMarginLabel() const;
    QString freeMarginLabel() const;
    QString usagePctLabel() const;
    QString cutoffPctLabel() const;
    QString reasonLabel() const;
    QString pnlPatternLabel() const;
    QString matchKindLabel() const;
    QString lookbackLabel() const;
    QString timeFrameLabel() const;

    bool operator==(const SurveillanceAlert&) const = default;
};

// One page of alerts.
struct SurveillanceAlertPage {
    qint64 pageNumber = 1;
    qint64 pageSize = 100;
    qint64 totalRecordCount = 0;
    QList<SurveillanceAlert> records{};

    static SurveillanceAlertPage fromJson(const QJsonObject& data);
    bool operator==(const SurveillanceAlertPage&) const = default;
};

// A whole number without decimals, any other value in its shortest exact form.
QString surveillanceTrimNum(double value);

// The lenient readers of the surveillance records. Whole: an integer (a real without a fraction
// is one) as it is, a text parsed, else the fallback; real: a number, else a text parsed, else 0;
// text: null gives empty, a scalar its text; date: an ISO 8601 text in local time, else none.
namespace surveillance_json {
qint64 whole(const QJsonValue& value, qint64 fallback = 0);
std::optional<qint64> wholeOrNone(const QJsonValue& value);
// An integer as it is, a real truncated toward zero, any other value's text parsed, else 0.
qint64 truncatedWhole(const QJsonValue& value);
double real(const QJsonValue& value);
QString text(const QJsonValue& value);
std::optional<QDateTime> date(const QJsonValue& value);
bool flag(const QJsonValue& value);
} // namespace surveillance_json

} // namespace brakenvale::surveillance
