#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "features/settlement/domain/settlement_records.h"

#include <QList>
#include <QString>

#include <memory>

namespace brakenvale {

struct HaltSettlementMarketsParams {
    qint64 settlementPeriodId = 0;
    QList<qint64> exchangeIds{};
};

struct GetSettlementBhavcopyReadinessParams {
    qint64 exchangeId = 0;
    QString date{}; // "yyyy-MM-dd"
};

struct StartSettlementRunAsyncParams {
    qint64 settlementPeriodId = 0;
    QList<qint64> exchangeIds{};
    QList<SettlementExchangeCloseDate> exchangeCloseDates{};
    QString nextPeriodStart{}; // UTC, "2025-01-05T18:31:00Z"
    bool squareOffPositions = true;
    bool cancelRestingOrders = true; // always sent true
};

struct OpenSettlementPeriodParams {
    qint64 settlementPeriodId = 0;
};

// A price row of the settlement progress holder; nothing fills it yet.
struct SettlementDataRow {
    QString symbol{};
    bool operator==(const SettlementDataRow&) const = default;
};

// The settlement run's requests. Every operation answers a value or a ServerFailure whose message
// is ready for display; none retries and nothing is cached.
class SettlementProgressRepository {
public:
    virtual ~SettlementProgressRepository() = default;
    virtual QCoro::Task<Result<QList<SettlementPeriod>>> getSettlementPeriods() = 0;
    virtual QCoro::Task<Result<SettlementPeriod>> getCurrentSettlementPeriod() = 0;
    virtual QCoro::Task<Result<QList<SettlementExchangeOption>>> getSettlementExchangeOptions() = 0;
    virtual QCoro::Task<Result<SettlementHaltResult>> haltSettlementMarkets(HaltSettlementMarketsParams params) = 0;
    virtual QCoro::Task<Result<SettlementBhavcopyReadiness>>
    getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams params) = 0;
    // Fails unless the reply names a run id above 0.
    virtual QCoro::Task<Result<SettlementAsyncRun>> startSettlementRunAsync(StartSettlementRunAsyncParams params) = 0;
    virtual QCoro::Task<Result<SettlementAsyncRun>> getSettlementRunStatus(qint64 runId) = 0;
    virtual QCoro::Task<Result<SettlementPeriodOpenResult>> openSettlementPeriod(OpenSettlementPeriodParams params) = 0;
    // Sends nothing: always an empty list.
    virtual QCoro::Task<Result<QList<SettlementDataRow>>> getSettlementData() = 0;
};

// The use cases: each one call into the repository it holds.
template <class T, class Params, auto Operation>
using SettlementUseCase = RepositoryUseCase<SettlementProgressRepository, T, Params, Operation>;

using GetSettlementPeriodsUseCase =
    SettlementUseCase<QList<SettlementPeriod>, NoParams, &SettlementProgressRepository::getSettlementPeriods>;
using GetCurrentSettlementPeriodUseCase =
    SettlementUseCase<SettlementPeriod, NoParams, &SettlementProgressRepository::getCurrentSettlementPeriod>;
using GetSettlementExchangeOptionsUseCase =
    SettlementUseCase<QList<SettlementExchangeOption>, NoParams,
                      &SettlementProgressRepository::getSettlementExchangeOptions>;
using HaltSettlementMarketsUseCase = SettlementUseCase<SettlementHaltResult, HaltSettlementMarketsParams,
                                                       &SettlementProgressRepository::haltSettlementMarkets>;
using GetSettlementBhavcopyReadinessUseCase =
    SettlementUseCase<SettlementBhavcopyReadiness, GetSettlementBhavcopyReadinessParams,
                      &SettlementProgressRepository::getSettlementBhavcopyReadiness>;
using StartSettlementRunAsyncUseCase = SettlementUseCase<SettlementAsyncRun, StartSettlementRunAsyncParams,
                                                         &SettlementProgressRepository::startSettlementRunAsync>;
using GetSettlementRunStatusUseCase =
    SettlementUseCase<SettlementAsyncRun, qint64, &SettlementProgressRepository::getSettlementRunStatus>;
using OpenSettlementPeriodUseCase = SettlementUseCase<SettlementPeriodOpenResult, OpenSettlementPeriodParams,
                                                      &SettlementProgressRepository::openSettlementPeriod>;

// Takes the caller's chosen exchange and ignores it: the rows do not depend on it.
inline QCoro::Task<Result<QList<SettlementDataRow>>> settlementDataOfAnyExchange(SettlementProgressRepository& r,
                                                                                 QString) {
    return r.getSettlementData();
}
using GetSettlementDataUseCase = RepositoryCallUseCase<SettlementProgressRepository, QList<SettlementDataRow>, QString,
                                                       &settlementDataOfAnyExchange>;

} // namespace brakenvale
