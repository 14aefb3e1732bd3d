#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One open leg behind a net-position row.
struct ProfitAndLossOpenPosition {
    qint64 positionId = 0;
    QString username{};
    QString parentUsername{};
    std::optional<qint64> profileId{};
    QString symbol{};
    QString side{};
    double quantity = 0;
    double lots = 0;
    double entryPrice = 0;
    double currentPrice = 0;
    double unrealizedPnl = 0;
    double pnlSharingPct = 0;
    double spreadPct = 0;
    bool useFloorCeiling = false;
    bool spreadInherited = false;
    std::optional<qint64> spreadSourceProfileId{};
    // Whether the record named the spread its user's fills take (`spread_pct`): only then does the
    // leg's 0 mean "no spread" rather than "not told".
    bool spreadCarried = false;

    bool isSell() const { return side.trimmed().toUpper() == u"SELL"; }
    static QList<ProfitAndLossOpenPosition> parseList(const QJsonValue& value);
    bool operator==(const ProfitAndLossOpenPosition&) const = default;
};

// One aggregated row of the net positions: a user's position in one symbol, or a node of the
// server's net summary, with the open legs behind it.
struct NetPosition : NetPositionModel {
    QList<ProfitAndLossOpenPosition> openPositions{};
    // Whether the source of the row gave its realised P&L and its brokerage (a read may leave them
    // out, where they are 0 without being known): only a known figure is a base to move from.
    bool realisedCarried = false;
    bool brokerageCarried = false;

    QString displaySymbol() const;
    bool isLong() const { return netQty >= 0; }
    // Our P&L + our brokerage - each open leg's unrealised P&L x its sharing % / 100 (an amount,
    // despite the name; the staff take the other side of a client's P&L): what a net-summary
    // row's `ourPercentage` holds.
    double legsOurPercentage() const;

    // One record of the net-summary reply; `now` stamps `lastUpdated`.
    static NetPosition fromNetSummaryJson(const QJsonObject& map, const QDateTime& now = QDateTime::currentDateTime());
    // One position of the net summary's closed list: what it realised and the caller's shares
    // (`ourPercentage` their sum, the brokerage share as a charge the house keeps).
    static NetPosition fromClosedSummaryJson(const QJsonObject& map,
                                             const QDateTime& now = QDateTime::currentDateTime());
    // The key of a net-summary row: profile id, symbol id, exchange and symbol, the non-blank ones
    // joined by "|" ("|" between exchange and symbol when all are blank).
    static QString summaryId(std::optional<qint64> profileId, std::optional<qint64> symbolId, const QString& exchange,
                             const QString& symbol);
    // The row the account stream built from a position event.
    static NetPosition fromStreamRow(const NetPositionModel& row);
    QJsonObject toJson() const;
    bool operator==(const NetPosition&) const = default;
};

// Amounts of the equity book, which the server sends as numbers or as texts with separators.
class EquityBookAmounts {
public:
    static double parse(const QJsonValue& value);
    static double add(const QJsonValue& a, const QJsonValue& b);
    // `text` trimmed when the extra amount is 0; else the sum, whole sums with ".0".
    static QString addAsString(const QString& text, const QJsonValue& extra);
};

// One page of open positions with the header totals the server sends beside it.
struct PositionsPage {
    QList<PositionRecord> records{};
    int pageNumber = 1;
    int pageSize = 20;
    int totalRecordCount = 0;
    double totalBrokerage = 0;
    double totalRealisedPnl = 0;
    double equityBrokerage = 0;
    double equityRealizedPnl = 0;
    double equityInterest = 0;
    double equityMargin = 0;
    double equityMarginUsed = 0;
    double equityCredit = 0;
    double equityFinancedAmount = 0;
    std::optional<double> totalMarginUsed{};
    std::optional<double> freeMargin{};
    std::optional<double> creditBalance{};
    bool operator==(const PositionsPage&) const = default;
};

// The reader of the positions page; its rows are read by PositionRecord::fromJson, as the stream's are.
class PositionsPageModel {
public:
    // A failure "Positions response is missing data." when "data" is not an object.
    static Result<PositionsPage> fromApiRoot(const QJsonObject& root);
};
class PositionSummaryModel {
public:
    static PositionSummary fromJson(const QJsonObject& data);
    // The first non-blank of the total and the own realised P&L, with the equity part added.
    static QString realisedPnl(const PositionSummary& summary);
};
struct PositionsNetSummary {
    QList<NetPosition> records{};
    // The users' positions closed this period (flat now), with what they realised and the
    // caller's shares; none from a server that does not send them.
    QList<NetPosition> closedRecords{};
    double totalM2mAmt = 0;
    bool operator==(const PositionsNetSummary&) const = default;
};
class PositionsNetSummaryModel {
public:
    static PositionsNetSummary fromApiRoot(const QJsonObject& root,
                                           const QDateTime& now = QDateTime::currentDateTime());
};
class NetPositionUsernameResolver {
public:
    static QString fromJson(const QJsonObject& map);
};
class PositionToNetPositionMapper {
public:
    static NetPosition fromPositionRecord(const PositionRecord& record,
                                          const QDateTime& now = QDateTime::currentDateTime());
};

bool positionIsBuy(const PositionRecord& record);
QString positionDisplaySymbol(const PositionRecord& record);

// The query of one page of open positions.
struct GetPositionsParams {
    int page = 1;
    int pageSize = 100;
    QString status = QStringLiteral("OPEN");
    QString symbol{};
    std::optional<qint64> exchangeId{};
    std::optional<qint64> symbolId{};
    QString username{};
    std::optional<qint64> profileId{};
    bool includePendingCarry = true;
    bool operator==(const GetPositionsParams&) const = default;
};

// What the net positions read returns: the rows and the header totals.
struct NetPositionsResult {
    QList<NetPosition> positions{};
    // The net summary's positions closed this period (none for a client's own open positions).
    QList<NetPosition> closedPositions{};
    double totalBrokerage = 0;
    double totalRealisedPnl = 0;
    std::optional<double> totalM2mAmt{};
    double equityBrokerage = 0;
    double equityRealizedPnl = 0;
    double equityInterest = 0;
    double equityMargin = 0;
    double equityMarginUsed = 0;
    double equityCredit = 0;
    double equityFinancedAmount = 0;
    bool equityExchangeSelected = false;
    bool operator==(const NetPositionsResult&) const = default;
};

// The replies of the square-off and roll-over requests.
struct BulkClosePositionsSummary {
    int total = 0, closed = 0, failed = 0, pending = 0, skipped = 0;
    QString squareOffFilter{};
    bool operator==(const BulkClosePositionsSummary&) const = default;
};
struct BulkClosePositionsResult {
    QString message{};
    BulkClosePositionsSummary summary{};
    QStringList failureMessages{};
    QString displayErrorMessage() const;
    static Result<BulkClosePositionsResult> fromApiRoot(const QJsonObject& root);
};
struct BulkRolloverPositionsSummary {
    int total = 0, rolled = 0, failed = 0, pending = 0;
    bool operator==(const BulkRolloverPositionsSummary&) const = default;
};
struct BulkRolloverPositionsResult {
    QString message{};
    BulkRolloverPositionsSummary summary{};
    QStringList failureMessages{};
    QString displayErrorMessage() const;
    static Result<BulkRolloverPositionsResult> fromApiRoot(const QJsonObject& root);
};

} // namespace brakenvale
