#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The records of the settlement run under "/admin/settlement". Their readers are strict: keys are
// snake case only; an integer field must be a number or null (a real is cut toward zero, a number
// sent as text makes the whole reply unreadable); a text field takes any present value in its text
// form; a flag is true only for the boolean true. A reader that fails returns a ServerFailure whose
// message names the field; the data source decides what the person sees.

// One settlement period: the one period record every settlement and report screen lists.
struct SettlementPeriod {
    qint64 settlementPeriodId = 0;
    QString periodStart{};
    QString periodEnd{};
    QString status{}; // as sent, blanks and case kept
    // The current period's reply only: the exchanges halted for its settlement now.
    QList<qint64> haltedExchangeIds{};

    static Result<SettlementPeriod> fromJson(const QJsonObject& json);

    bool isOpen() const;
    bool isClosed() const;
    bool isScheduled() const;
    // "start → end", both as sent.
    QString dateRangeLabel() const;
    // The range, two blanks and the status as sent in parentheses.
    QString displayLabel() const;

    bool operator==(const SettlementPeriod&) const = default;
};

// The closed periods of `periods`, the newest (highest id) first.
QList<SettlementPeriod> closedPeriodsNewestFirst(const QList<SettlementPeriod>& periods);
// The id of the first of `periods`, the default choice of a list ordered for display; none when
// there is no period.
std::optional<qint64> firstPeriodId(const QList<SettlementPeriod>& periods);
// The period of `periods` with the id `id`; none without an id or when no period has it.
std::optional<SettlementPeriod> periodWithId(const QList<SettlementPeriod>& periods, std::optional<qint64> id);
// The id of the first of `periods` shown as `label` by `labelOf` (a dropdown's choice); none
// when no period is.
std::optional<qint64> periodIdWithLabel(const QList<SettlementPeriod>& periods, const QString& label,
                                        QString (SettlementPeriod::*labelOf)() const);

// What a period dropdown shows: every period's label by `labelOf`, in the given order, and the
// label of `selected` (none when nothing is selected).
struct SettlementPeriodChoices {
    QStringList labels{};
    std::optional<QString> selected{};
};
SettlementPeriodChoices settlementPeriodChoices(const QList<SettlementPeriod>& periods,
                                                const std::optional<SettlementPeriod>& selected,
                                                QString (SettlementPeriod::*labelOf)() const);

// The periods of a reply's "data": an array, or an object's "records", "items" or "periods" (the
// first that is present and not null). Elements that are not objects are skipped.
Result<QList<SettlementPeriod>> readSettlementPeriodList(const QJsonValue& data);

struct SettlementHaltResult {
    qint64 settlementPeriodId = 0;
    QList<qint64> closedExchangeIds{};
    QList<qint64> haltedExchangeIds{};
    qint64 restingCancelled = 0;
    qint64 restingCancelFailed = 0;

    static Result<SettlementHaltResult> fromJson(const QJsonObject& json);
    bool operator==(const SettlementHaltResult&) const = default;
};

// One symbol without a price, as the readiness reply and a failed run list it.
struct SettlementMissingSymbol {
    qint64 exchangeId = 0;
    qint64 symbolId = 0;
    QString symbol{};
    QString reason{};

    static Result<SettlementMissingSymbol> fromJson(const QJsonObject& json);
    bool operator==(const SettlementMissingSymbol&) const = default;
};

// Whether one exchange's closing-price file has a price for every symbol.
struct SettlementBhavcopyReadiness {
    qint64 exchangeId = 0;
    qint64 settlementPeriodId = 0;
    QString settlementPeriodStart{};
    bool ready = false;
    qint64 symbolCount = 0;
    QList<SettlementMissingSymbol> missingSymbols{};

    static Result<SettlementBhavcopyReadiness> fromJson(const QJsonObject& json);
    bool operator==(const SettlementBhavcopyReadiness&) const = default;
};

enum class SettlementAsyncRunStatus { queued, running, completed, failed, unknown };

// Trimmed and upper-cased; anything but the four names (an empty text included) is unknown.
SettlementAsyncRunStatus settlementRunStatusFromApi(const QString& text);
// "QUEUED", "RUNNING", "COMPLETED", "FAILED" or "UNKNOWN".
QString settlementRunStatusText(SettlementAsyncRunStatus status);
bool isTerminalSettlementRunStatus(SettlementAsyncRunStatus status);

// What a finished run did.
struct SettlementRunResult {
    qint64 settlementPeriodId = 0;
    std::optional<qint64> newSettlementPeriodId{};
    QString newPeriodStatus{};
    QString nextPeriodStart{};
    QString nextPeriodOpenAt{};
    qint64 billsIssued = 0;
    bool dryRun = false;
    bool gateReady = false;
    QList<qint64> haltedExchangeIds{};
    qint64 restingCancelled = 0;
    qint64 restingCancelFailed = 0;

    static Result<SettlementRunResult> fromJson(const QJsonObject& json);
    bool operator==(const SettlementRunResult&) const = default;
};

// One queued or running settlement run, as run-async and run-status report it.
struct SettlementAsyncRun {
    qint64 runId = 0;
    qint64 settlementPeriodId = 0;
    SettlementAsyncRunStatus status = SettlementAsyncRunStatus::unknown;
    qint64 durationMs = 0;
    QString createdAt{};
    QString startedAt{};
    QString heartbeatAt{};
    QString completedAt{};
    QString errorMessage{}; // "error_message", else the result object's "message"
    QString message{};      // the reply envelope's "message"
    // Set only when the result object holds "settlement_period_id", "bills_issued" or
    // "new_settlement_period_id".
    std::optional<SettlementRunResult> result{};
    QList<SettlementMissingSymbol> missingSymbols{};

    static Result<SettlementAsyncRun> fromJson(const QJsonObject& data, const QString& message);
    bool operator==(const SettlementAsyncRun&) const = default;
};

struct SettlementRestoredExchange {
    qint64 exchangeId = 0;
    qint64 haltId = 0;
    QString restoredStatus{};

    static Result<SettlementRestoredExchange> fromJson(const QJsonObject& json);
    bool operator==(const SettlementRestoredExchange&) const = default;
};

struct SettlementPeriodOpenResult {
    qint64 settlementPeriodId = 0;
    QString status{};
    QString periodStart{};
    QString periodEnd{};
    qint64 carryExecuted = 0;
    qint64 carryFailed = 0;
    QList<qint64> liftedExchangeIds{};
    QList<SettlementRestoredExchange> restoredExchanges{};

    static Result<SettlementPeriodOpenResult> fromJson(const QJsonObject& json);
    bool operator==(const SettlementPeriodOpenResult&) const = default;
};

// One element of the run request's close dates.
struct SettlementExchangeCloseDate {
    qint64 exchangeId = 0;
    QString tradeDate{}; // "yyyy-MM-dd"

    QJsonObject toJson() const;
    bool operator==(const SettlementExchangeCloseDate&) const = default;
};

// An exchange the wizard offers; built from the exchange list, never read from a reply.
struct SettlementExchangeOption {
    qint64 exchangeId = 0;
    QString name{}; // trimmed, never empty
    bool operator==(const SettlementExchangeOption&) const = default;
};

// The wizard's readiness entry for one exchange: checking, answered or failed.
struct SettlementReadinessStatus {
    bool isChecking = false;
    std::optional<SettlementBhavcopyReadiness> readiness{};
    std::optional<QString> error{};

    static SettlementReadinessStatus checking() { return {true, std::nullopt, std::nullopt}; }
    static SettlementReadinessStatus answered(SettlementBhavcopyReadiness readiness) {
        return {false, std::move(readiness), std::nullopt};
    }
    static SettlementReadinessStatus failed(QString error) { return {false, std::nullopt, std::move(error)}; }
    bool operator==(const SettlementReadinessStatus&) const = default;
};

} // namespace brakenvale
