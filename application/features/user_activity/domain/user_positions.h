#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/positions/domain/position_records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// Who the positions tab shows. `isClientUser` picks the client's own open positions; anyone
// else sees the net summary of the tree under him.
struct GetUserPositionsParams {
    QString userId{};
    QString userName{};
    std::optional<QString> authId{};
    bool isClientUser = false;
    bool operator==(const GetUserPositionsParams&) const = default;
};

// One row of the positions tab: a net position (the shared row of the net positions page, so
// its live P&L helpers apply unchanged), the integer id the tab keys it by and the margin the
// position holds.
struct UserPosition {
    qint64 id = 0;
    NetPosition net{};
    double marginUsed = 0;

    const QString& exchange() const { return net.exchange; }
    QString displaySymbol() const { return net.displaySymbol(); }
    bool operator==(const UserPosition&) const = default;
};

// The server's figures beside the positions tab's rows: what a read returns and what the tab's
// state keeps of it (the wallet's events move them on).
struct UserPositionTotals {
    double usedMargin = 0;
    double freeMargin = 0;
    double credit = 0;
    double totalBrokerage = 0;
    double realisedPnl = 0;
    std::optional<PositionSummary> summary{};
    double equityMargin = 0;
    double equityMarginUsed = 0;
    double equityCredit = 0;
    double equityFinancedAmount = 0;
    bool operator==(const UserPositionTotals&) const = default;
};

struct UserPositionsResult : UserPositionTotals {
    QList<UserPosition> positions{};
    bool operator==(const UserPositionsResult&) const = default;
};

// The rows of the positions tab from the server's records and back to net positions.
class PositionToUserPositionMapper {
public:
    static UserPosition fromPositionRecord(const PositionRecord& record);
    static UserPosition fromNetPosition(const NetPosition& position);
    // The row as an open net position (no sharing figures), for the live P&L helpers.
    static NetPosition toNetPosition(const UserPosition& row);
};

// Applies one live position to the rows: `remove` drops every row with its id; a new id goes on
// top; a known id replaces the first such row in place, keeping that row's legs when the incoming
// row has none or its first leg's spread is exactly 0.
QList<UserPosition> mergeUserPositionWsUpdate(const QList<UserPosition>& rows, const UserPosition& row, bool remove);

// A trade file for one user's account.
struct ImportUserPositionsParams {
    QString fileName{};
    std::optional<QString> filePath{};
    std::optional<QByteArray> fileBytes{};
    QString profileId{};
    bool dryRun = false;
    bool operator==(const ImportUserPositionsParams&) const = default;
};

struct TradeImportRowResult {
    qint64 rowNumber = 0;
    QString symbol{};
    QString status{};
    QString error{};
    qint64 orderId = 0;
    qint64 executionId = 0;

    bool isFailed() const;
    bool isSkipped() const;
    bool isImported() const;
    bool operator==(const TradeImportRowResult&) const = default;
};

struct TradeImportResult {
    QString message{};
    qint64 importedCount = 0;
    qint64 failedCount = 0;
    qint64 skippedCount = 0;
    qint64 totalCount = 0;
    QList<TradeImportRowResult> rows{}; // failed, skipped, imported, other; each by row and symbol

    QList<TradeImportRowResult> errors() const;
    bool hasFailures() const;
    // "Imported: 3 | Failed: 1 | Skipped: 0", with " | Total: 4" when a total is known.
    QString summaryLine() const;
    // The result of a reply body: the counts, the rows de-duplicated and sorted.
    static TradeImportResult fromReply(const QJsonObject& root);
    bool operator==(const TradeImportResult&) const = default;
};

// Trade files are CSV only and at most this large.
inline constexpr qint64 kTradeImportMaxBytes = 10 * 1024 * 1024;

class UserPositionRepository {
public:
    virtual ~UserPositionRepository() = default;
    virtual QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams params) = 0;
    // As above, a client's positions read page by page while `stillWanted` (asked after every
    // page) answers true; once it answers false the read ends with the cancelled failure and asks
    // for no further page.
    virtual QCoro::Task<Result<UserPositionsResult>> readUserPositions(GetUserPositionsParams params,
                                                                       std::function<bool()>) {
        return getUserPositions(std::move(params));
    }
    virtual QCoro::Task<Result<QStringList>> getFilterExchanges(QString userId) = 0;
    virtual QCoro::Task<Result<QStringList>> getFilterSymbols(QString exchange) = 0;
    virtual QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams params) = 0;
};

using GetUserPositions = RepositoryReadUseCase<UserPositionRepository, UserPositionsResult, GetUserPositionsParams,
                                               &UserPositionRepository::readUserPositions>;

using GetUserPositionFilterExchanges =
    RepositoryUseCase<UserPositionRepository, QStringList, QString, &UserPositionRepository::getFilterExchanges>;

using GetUserPositionFilterSymbols =
    RepositoryUseCase<UserPositionRepository, QStringList, QString, &UserPositionRepository::getFilterSymbols>;

using ImportUserPositions = RepositoryUseCase<UserPositionRepository, TradeImportResult, ImportUserPositionsParams,
                                              &UserPositionRepository::importUserPositions>;

} // namespace brakenvale
