/*
 * Passes each call on to the remote data source and rewords what fails on the way back. A
 * successful value goes through as it came; a failure gets "Exception: " before its message,
 * unless it tells of a lost answer. A brokerage save needs one step more, since its successful
 * outcome can carry a failure of its own.
 */
#include "features/users/data/user_details_repository_impl.h"

#include "core/network/api_type.h"
#include "features/users/data/user_details_remote_data_source.h"

namespace brakenvale {

namespace {

// The source's failures read as exceptions, but for the request layer's account of a lost answer,
// which is told as it is.
QString detailsFailureText(const QString& message) {
    // Expects the bare reason: text that has been through here once would get the prefix a second
    // time, so each failure is worded in one place only.
    return ApiType::isLostAnswerMessage(message) ? message : QStringLiteral("Exception: ") + message;
}

template <class T>
Result<T> detailsServerFailure(Result<T> result) {
    // The failure is built anew from its message alone, as a ServerFailure, whatever it was
    // before.
    if (result.isFailure())
        return ServerFailure(detailsFailureText(result.failure().message()));
    return result;
}

} // namespace

QCoro::Task<Result<std::optional<UserDetailsForEdit>>>
UserDetailsRepositoryImpl::getUserDetailsForEdit(QString userId, bool forceRefresh) {
    // A QCoro task starts running at the call, not at the co_await, so the arguments are moved in
    // first and only the task's result is used afterwards.
    auto reading = m_remote->getUserDetailsForEdit(std::move(userId), forceRefresh);
    co_return detailsServerFailure(co_await reading);
}

QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> UserDetailsRepositoryImpl::getExchangeAllow(QString userId) {
    auto reading = m_remote->getExchangeAllow(std::move(userId));
    co_return detailsServerFailure(co_await reading);
}

QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>>
UserDetailsRepositoryImpl::getParentConstraints(QString userId, bool forceRefresh) {
    auto reading = m_remote->getParentConstraints(std::move(userId), forceRefresh);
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
    // detailsServerFailure rewords only a result that failed as a whole. Here the save stood and
    // the read after it failed, so that inner failure is reworded by hand on a copy, and the
    // result stays a success.
    if (saved.isOk() && saved.value().rereadFailure) {
        UserBrokerageUpdateOutcome outcome = saved.value();
        outcome.rereadFailure = ServerFailure(detailsFailureText(outcome.rereadFailure->message()));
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
    // Three strings in a row: the order is exchange name, file path, user id, and the compiler
    // would not notice two of them swapped.
    auto importing = m_remote->importSpreadSettingsCsv(std::move(exchangeName), std::move(filePath), std::move(userId));
    co_return detailsServerFailure(co_await importing);
}

} // namespace brakenvale
