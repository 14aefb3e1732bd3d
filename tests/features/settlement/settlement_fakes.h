#pragma once
// The settlement desk as the tests and benchmarks of the settlement screens fake it.
#include "features/settlement/domain/settlement_progress_repository.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"

#include <QCoroTask>

#include <memory>
#include <utility>

namespace brakenvale::test {

// A desk that knows only `periods`: every other read answers empty and every write does
// nothing, so a screen that lists the periods or loads no settlement data can be built on it.
class SettlementPeriodsDesk : public SettlementProgressRepository {
public:
    SettlementPeriodsDesk() = default;
    explicit SettlementPeriodsDesk(QList<SettlementPeriod> listed) : periods(std::move(listed)) {}

    QList<SettlementPeriod> periods;

    QCoro::Task<Result<QList<SettlementPeriod>>> getSettlementPeriods() override {
        QList<SettlementPeriod> copy = periods;
        co_return copy;
    }
    QCoro::Task<Result<SettlementPeriod>> getCurrentSettlementPeriod() override { co_return SettlementPeriod{}; }
    QCoro::Task<Result<QList<SettlementExchangeOption>>> getSettlementExchangeOptions() override {
        co_return QList<SettlementExchangeOption>{};
    }
    QCoro::Task<Result<SettlementHaltResult>> haltSettlementMarkets(HaltSettlementMarketsParams) override {
        co_return SettlementHaltResult{};
    }
    QCoro::Task<Result<SettlementBhavcopyReadiness>>
    getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams) override {
        co_return SettlementBhavcopyReadiness{};
    }
    QCoro::Task<Result<SettlementAsyncRun>> startSettlementRunAsync(StartSettlementRunAsyncParams) override {
        co_return SettlementAsyncRun{};
    }
    QCoro::Task<Result<SettlementAsyncRun>> getSettlementRunStatus(qint64) override { co_return SettlementAsyncRun{}; }
    QCoro::Task<Result<SettlementPeriodOpenResult>> openSettlementPeriod(OpenSettlementPeriodParams) override {
        co_return SettlementPeriodOpenResult{};
    }
    QCoro::Task<Result<QList<SettlementDataRow>>> getSettlementData() override { co_return QList<SettlementDataRow>{}; }
};

// One closed week: what a bill comparison opens on.
inline QList<SettlementPeriod> oneClosedPeriod() {
    return {{7, "2025-01-06", "2025-01-12", "CLOSED"}};
}

// The wizard's use cases, every one over `desk`; the tracker, the clocks and the polling are the
// test's to set.
inline SettlementWizardDeps wizardDepsOver(const std::shared_ptr<SettlementProgressRepository>& desk) {
    SettlementWizardDeps deps;
    deps.getPeriods = std::make_shared<GetSettlementPeriodsUseCase>(desk);
    deps.getCurrentPeriod = std::make_shared<GetCurrentSettlementPeriodUseCase>(desk);
    deps.getExchangeOptions = std::make_shared<GetSettlementExchangeOptionsUseCase>(desk);
    deps.haltMarkets = std::make_shared<HaltSettlementMarketsUseCase>(desk);
    deps.getReadiness = std::make_shared<GetSettlementBhavcopyReadinessUseCase>(desk);
    deps.startRun = std::make_shared<StartSettlementRunAsyncUseCase>(desk);
    deps.getRunStatus = std::make_shared<GetSettlementRunStatusUseCase>(desk);
    deps.openPeriod = std::make_shared<OpenSettlementPeriodUseCase>(desk);
    return deps;
}

} // namespace brakenvale::test
