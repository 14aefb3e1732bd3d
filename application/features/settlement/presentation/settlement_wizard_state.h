#pragma once

#include "features/settlement/domain/settlement_records.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace brakenvale {

// The settlement wizard's state: five steps (0 "Stop Feeder", 1 "Bhav Copy", 2 "Sync Symbol",
// 3 "Run Settlement", 4 "Start Market (Optional)"), what each has loaded or done, and the run it
// queued or follows. Optional values other than the errors and the run id keep their last value.
struct SettlementWizardState {
    bool isLoading = false;
    std::optional<QString> loadError{};
    QList<SettlementPeriod> periods{};
    std::optional<SettlementPeriod> currentPeriod{};
    QList<SettlementExchangeOption> exchangeOptions{};
    std::optional<qint64> selectedPeriodId{};
    QList<qint64> selectedExchangeIds{}; // a set, in insertion order
    int currentStep = 0;
    bool isHalting = false;
    std::optional<SettlementHaltResult> haltResult{};
    // The halt was already in force when the wizard opened (made by an earlier wizard that was
    // closed before its run): the wizard starts from it.
    bool haltFoundOnOpen = false;
    // The halt told was made by an earlier press of Close Market (the server gave its answer again).
    bool haltByEarlierPress = false;
    std::optional<QString> haltError{};
    QMap<qint64, SettlementReadinessStatus> readinessByExchangeId{};
    bool isCheckingReadiness = false;
    // Why Next stayed on "Sync Symbol": the chosen exchanges that are not ready to settle.
    std::optional<QString> readinessRefusal{};
    QDateTime bhavcopyTradeDate{}; // a local calendar day at 00:00
    // The last day a price file may be dated: today, or the chosen period's last day when that lies
    // ahead (a period not yet begun closes at prices dated inside it).
    QDate lastPriceDay{};
    QMap<qint64, QDateTime> readinessDateByExchangeId{}; // where one exchange has its own day
    QDateTime nextPeriodStart{};                         // India wall-clock time
    bool squareOffPositions = true;
    bool isRunning = false;
    std::optional<qint64> settlementRunId{};
    // The run followed was queued by an earlier press of Run (the server gave its answer again).
    bool runByEarlierPress = false;
    // The period told opened was opened by an earlier press of Start Market (its answer given again).
    bool periodOpenedByEarlierPress = false;
    QString settlementRunStatus{}; // "QUEUED", "RUNNING", "COMPLETED", "FAILED", "UNKNOWN" or empty
    qint64 settlementRunDurationMs = 0;
    // When `settlementRunDurationMs` was learned, on the state holder's clock: the run card counts
    // on from there between the server's answers.
    QDateTime settlementRunDurationAt{};
    std::optional<SettlementRunResult> runResult{};
    std::optional<QString> runError{};
    // Queuing timed out: the server may have queued the run, so a new one needs the person's yes.
    bool runQueueTimedOut = false;
    // Following stopped on an error or after the follow limit: only "Check again" is offered.
    bool runFollowStopped = false;
    bool isOpeningPeriod = false;
    std::optional<SettlementPeriodOpenResult> periodOpenResult{};
    std::optional<QString> periodOpenError{};

    std::optional<SettlementPeriod> selectedPeriod() const;
    QList<SettlementExchangeOption> selectedExchanges() const;
    QDateTime readinessDateFor(qint64 exchangeId) const;
    std::optional<qint64> periodIdForOpen() const;
    bool showOpenMarketInHeader() const;
    // Every chosen exchange was checked and the server answered it ready to settle.
    bool allChosenReady() const;
    // What stops the chosen exchanges from settling, exchange by exchange; empty when all are ready.
    QString readinessShortfall() const;
    // A run is queued or followed, its fate is not known yet, or it settled the period already:
    // Run must not queue another.
    bool runBlocked() const { return isRunning || runFollowStopped || runResult.has_value(); }

    bool operator==(const SettlementWizardState&) const = default;
};

// The question asked before a run is queued again after queuing timed out.
inline constexpr char kSettlementQueueTimeoutMessage[] =
    "The request timed out; the settlement may already be queued. Check the settlement progress before running "
    "again.";

} // namespace brakenvale
