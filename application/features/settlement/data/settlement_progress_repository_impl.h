/*
 * Declares the settlement repository that works over the request layer, plus the run-async body
 * builder as a free function, callable without a repository. Operations return QCoro tasks, so a
 * caller awaits a Result instead of blocking.
 */
#pragma once

#include "features/settlement/data/settlement_progress_replies.h"
#include "features/settlement/domain/settlement_progress_repository.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>

namespace brakenvale {

// Forward declarations are enough here, since the class holds only references and a shared_ptr to
// these types; the .cpp includes their definitions.
class Api;
class ApiType;

namespace exchange_settings {
class ExchangeSettingsRepository;
} // namespace exchange_settings

// The run-async request body.
QJsonObject settlementRunAsyncBody(const StartSettlementRunAsyncParams& params);

class SettlementProgressRepositoryImpl : public SettlementProgressRepository {
public:
    SettlementProgressRepositoryImpl(ApiType& api, const Api& endpoints,
                                     std::shared_ptr<exchange_settings::ExchangeSettingsRepository> exchanges);

    QCoro::Task<Result<QList<SettlementPeriod>>> getSettlementPeriods() override;
    QCoro::Task<Result<SettlementPeriod>> getCurrentSettlementPeriod() override;
    QCoro::Task<Result<QList<SettlementExchangeOption>>> getSettlementExchangeOptions() override;
    // Params travel by value so that the coroutine frame owns them; a reference could dangle once
    // the caller's object is gone.
    QCoro::Task<Result<SettlementHaltResult>> haltSettlementMarkets(HaltSettlementMarketsParams params) override;
    QCoro::Task<Result<SettlementBhavcopyReadiness>>
    getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams params) override;
    QCoro::Task<Result<SettlementAsyncRun>> startSettlementRunAsync(StartSettlementRunAsyncParams params) override;
    QCoro::Task<Result<SettlementAsyncRun>> getSettlementRunStatus(qint64 runId) override;
    QCoro::Task<Result<SettlementPeriodOpenResult>> openSettlementPeriod(OpenSettlementPeriodParams params) override;
    QCoro::Task<Result<QList<SettlementDataRow>>> getSettlementData() override;

private:
    // Borrowed, not owned: both referenced objects must outlive the repository.
    ApiType& m_api;
    const Api& m_endpoints;
    std::shared_ptr<exchange_settings::ExchangeSettingsRepository> m_exchanges;
};

} // namespace brakenvale
