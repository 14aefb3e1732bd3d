#include "features/users/data/user_details_repository_impl.h"

#include "features/users/data/user_details_remote_data_source.h"

namespace brakenvale {

namespace {

template <class T>
Result<T> detailsServerFailure(Result<T> result) {
    if (result.isFailure())
        return ServerFailure(QStringLiteral("Exception: ") + result.failure().message());
    return result;
}

} // namespace

QCoro::Task<Result<std::optional<UserDetailsForEdit>>>
UserDetailsRepositoryImpl::getUserDetailsForEdit(QString userId, bool forceRefresh) {
    auto reading = m_remote->getUserDetailsForEdit(std::move(userId), forceRefresh);
    co_return detailsServerFailure(co_await reading);
}

QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> UserDetailsRepositoryImpl::getExchangeAllow(QString userId) {
    auto reading = m_remote->getExchangeAllow(std::move(userId));
    co_return detailsServerFailure(co_await reading);
}

QCoro::Task<Result<Unit>> UserDetailsRepositoryImpl::updateSection(QString userId, UserSectionUpdate update) {
    auto saving = m_remote->updateSection(std::move(userId), std::move(update));
    co_return detailsServerFailure(co_await saving);
}

QCoro::Task<Result<UserBrokerageUpdateOutcome>> UserDetailsRepositoryImpl::updateBrokerageSection(QString userId,
                                                                                                  QJsonObject payload) {
    auto saving = m_remote->updateBrokerageSection(std::move(userId), std::move(payload));
    Result<UserBrokerageUpdateOutcome> saved = detailsServerFailure(co_await saving);
    if (saved.isOk() && saved.value().rereadFailure) {
        UserBrokerageUpdateOutcome outcome = saved.value();
        outcome.rereadFailure = ServerFailure(QStringLiteral("Exception: ") + outcome.rereadFailure->message());
        co_return outcome;
    }
    co_return saved;
}

QCoro::Task<Result<RentalQuota>> UserDetailsRepositoryImpl::getRentalQuota(QString userId) {
    auto reading = m_remote->getRentalQuota(std::move(userId));
    co_return detailsServerFailure(co_await reading);
}

QCoro::Task<Result<Unit>> UserDetailsRepositoryImpl::updateRentalQuota(QString userId,
                                                                       UpdateRentalQuotaRequest request) {
    auto saving = m_remote->updateRentalQuota(std::move(userId), request);
    co_return detailsServerFailure(co_await saving);
}

QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
UserDetailsRepositoryImpl::importSpreadSettingsCsv(QString exchangeName, QString filePath, QString userId) {
    auto importing = m_remote->importSpreadSettingsCsv(std::move(exchangeName), std::move(filePath), std::move(userId));
    co_return detailsServerFailure(co_await importing);
}

} // namespace brakenvale
