#include "features/users/data/user_create_draft_repository_impl.h"

#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_details_remote_data_source.h"

namespace brakenvale {

namespace {

// The interface's refusals carry "Exception: "; other reasons stand as they are.
template <class T>
Result<T> draftRepositoryResult(Result<T> result) {
    if (result.isOk())
        return result;
    const Failure& failure = result.failure();
    if (failure.kind() == FailureKind::server)
        return ServerFailure(QStringLiteral("Exception: ") + failure.message());
    return ServerFailure(failure.message());
}

} // namespace

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRepositoryImpl::createDraft(QString currentStep, QString role) {
    auto running = m_remote->createDraft(std::move(currentStep), std::move(role));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::savePersonalDetailsSection(QString draftId, PersonalDetailsSectionRequest request) {
    auto running = m_remote->savePersonalDetailsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveAdminPersonalDetailsSection(QString draftId,
                                                               AdminPersonalDetailsSectionRequest request) {
    auto running = m_remote->savePersonalDetailsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveClientPersonalDetailsSection(QString draftId,
                                                                ClientPersonalDetailsSectionRequest request) {
    auto running = m_remote->savePersonalDetailsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveAdminTriggerSettingsSection(QString draftId,
                                                               AdminTriggerSettingsSectionRequest request) {
    auto running = m_remote->saveTriggerSettingsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveProfitLossSharingSection(QString draftId, ProfitLossSharingSectionRequest request) {
    auto running = m_remote->saveProfitLossSharingSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveExchangeAllowSection(QString draftId, ExchangeAllowSectionRequest request) {
    auto running = m_remote->saveExchangeAllowSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveExchangeSettingsSection(QString draftId, ExchangeSettingsSectionRequest request) {
    auto running = m_remote->saveExchangeSettingsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveHighLowTradeLimitSection(QString draftId, HighLowTradeLimitSectionRequest request) {
    auto running = m_remote->saveHighLowTradeLimitSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveBrokerageSettingsSection(QString draftId, BrokerageSettingsSectionRequest request) {
    auto running = m_remote->saveBrokerageSettingsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveTradeSettingsSection(QString draftId,
                                                        UpdateUserTradeSettingsSectionRequest request) {
    auto running = m_remote->saveTradeSettingsSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveClientBrokerFeesSection(QString draftId, ClientBrokerFeesSectionRequest request) {
    auto running = m_remote->saveClientBrokerFeesSection(request.toJson(), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRepositoryImpl::validateDraft(QString draftId) {
    auto running = m_remote->validateDraft(std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRepositoryImpl::submitDraft(QString draftId) {
    auto running = m_remote->submitDraft(std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<SpreadSettingsImportResult>>
UserCreateDraftRepositoryImpl::importSpreadSettingsCsv(QString draftId, QString exchangeName, QString filePath) {
    auto running = m_remote->importSpreadSettingsCsv(
        std::move(draftId), UserDetailsRemoteDataSource::spreadExchangeCode(exchangeName), std::move(filePath));
    co_return draftRepositoryResult(co_await running);
}

} // namespace brakenvale
