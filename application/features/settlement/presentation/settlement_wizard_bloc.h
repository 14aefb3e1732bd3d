#pragma once

#include "core/state/bloc.h"
#include "features/settlement/domain/settlement_progress_repository.h"
#include "features/settlement/presentation/settlement_wizard_state.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale {

// The last settlement run queued in this session, kept beside the wizards: a wizard opened
// again resumes following it instead of offering a second run.
class SettlementRunTracker {
public:
    struct Run {
        qint64 runId = 0;
        qint64 settlementPeriodId = 0;
        QString status{};
        bool ended = false;
        bool operator==(const Run&) const = default;
    };
    const std::optional<Run>& lastRun() const { return m_lastRun; }
    void record(Run run) { m_lastRun = std::move(run); }

private:
    std::optional<Run> m_lastRun;
};

struct LoadSettlementWizardEvent {};
struct SelectSettlementPeriodEvent {
    qint64 periodId = 0;
};
struct ToggleWizardExchangeEvent {
    qint64 exchangeId = 0;
};
struct ToggleAllWizardExchangesEvent {
    bool selectAll = false;
};
struct HaltSettlementMarketsEvent {};
struct WizardNextStepEvent {};
struct WizardPreviousStepEvent {};
struct CheckAllSettlementReadinessEvent {};
struct RecheckSettlementExchangeReadinessEvent {
    qint64 exchangeId = 0;
};
struct SetBhavcopyTradeDateEvent {
    QDateTime date{};
};
struct SetExchangeReadinessDateEvent {
    qint64 exchangeId = 0;
    QDateTime date{};
};
struct SetNextPeriodStartEvent {
    QDateTime nextPeriodStart{}; // India wall-clock time
};
struct SetSquareOffPositionsEvent {
    bool squareOffPositions = true;
};
struct RunSettlementEvent {
    // The person said "Run again" after queuing timed out.
    bool rerunConfirmed = false;
};
// Follow the known run again after following stopped.
struct CheckSettlementRunAgainEvent {};
struct OpenSettlementPeriodEvent {};
struct ResetSettlementWizardEvent {};

struct SettlementWizardDeps {
    std::shared_ptr<GetSettlementPeriodsUseCase> getPeriods{};
    std::shared_ptr<GetCurrentSettlementPeriodUseCase> getCurrentPeriod{};
    std::shared_ptr<GetSettlementExchangeOptionsUseCase> getExchangeOptions{};
    std::shared_ptr<HaltSettlementMarketsUseCase> haltMarkets{};
    std::shared_ptr<GetSettlementBhavcopyReadinessUseCase> getReadiness{};
    std::shared_ptr<StartSettlementRunAsyncUseCase> startRun{};
    std::shared_ptr<GetSettlementRunStatusUseCase> getRunStatus{};
    std::shared_ptr<OpenSettlementPeriodUseCase> openPeriod{};
    std::shared_ptr<SettlementRunTracker> tracker{}; // may be null: nothing is kept past the wizard
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    std::function<QDateTime()> today; // the price files' first day; todayDateOnly() when empty
    std::chrono::milliseconds pollInterval = std::chrono::seconds(10);
    std::chrono::milliseconds followLimit = std::chrono::hours(2);
};

// The settlement wizard's state holder. Halt, run, period open and the run's re-check are each
// dropped while one is in flight, and Run is refused while a run is queued, followed, or of
// unknown fate; no write is retried. Closing it stops following (the run goes on on the server).
class SettlementWizardBloc
    : public Bloc<SettlementWizardState, LoadSettlementWizardEvent, SelectSettlementPeriodEvent,
                  ToggleWizardExchangeEvent, ToggleAllWizardExchangesEvent, HaltSettlementMarketsEvent,
                  WizardNextStepEvent, WizardPreviousStepEvent, CheckAllSettlementReadinessEvent,
                  RecheckSettlementExchangeReadinessEvent, SetBhavcopyTradeDateEvent, SetExchangeReadinessDateEvent,
                  SetNextPeriodStartEvent, SetSquareOffPositionsEvent, RunSettlementEvent, CheckSettlementRunAgainEvent,
                  OpenSettlementPeriodEvent, ResetSettlementWizardEvent> {
    Q_OBJECT
public:
    explicit SettlementWizardBloc(SettlementWizardDeps deps, QObject* parent = nullptr);

    // The clock the state's times are read on.
    QDateTime now() const { return m_deps.now(); }

    static bool isTimeoutMessage(const QString& message);
    static bool isTransientNetworkMessage(const QString& message);

private:
    using Emit = Emitter<SettlementWizardState>;
    SettlementWizardState initialState() const;
    QDateTime today() const;
    QCoro::Task<> onLoad(Emit emit);
    void onNextStep(Emit emit);
    QCoro::Task<> onHalt(Emit emit);
    QCoro::Task<> onCheckAll(Emit emit);
    QCoro::Task<> onRecheck(qint64 exchangeId, Emit emit);
    QCoro::Task<> fetchReadiness(qint64 exchangeId, Emit emit);
    QCoro::Task<> onRun(RunSettlementEvent event, Emit emit);
    QCoro::Task<> follow(qint64 runId, Emit emit);
    QCoro::Task<> onOpen(Emit emit);
    void endRun(const SettlementAsyncRun& run, Emit emit);
    void track(qint64 runId, const QString& status, bool ended);

    SettlementWizardDeps m_deps;
    QHash<qint64, quint64> m_readinessGeneration; // per exchange: the check whose answer counts
};

} // namespace brakenvale
