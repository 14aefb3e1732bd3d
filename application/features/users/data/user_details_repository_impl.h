/*
 * Declares the users' details repository as a thin layer that holds the shared data source and
 * passes its calls to it.
 */
#pragma once

#include "features/users/domain/user_details_repository.h"

namespace brakenvale {

// The name is enough for the shared_ptr member, so files that include this header do not pull in
// the data source and its request types.
class UserDetailsRemoteDataSource;

// The details repository over the engine's one details data source.
class UserDetailsRepositoryImpl final : public UserDetailsRepository {
public:
    // The source must not be null: the methods call through it without a check.
    explicit UserDetailsRepositoryImpl(std::shared_ptr<UserDetailsRemoteDataSource> remote)
        : m_remote(std::move(remote)) {}

    // No default for forceRefresh is given here, so a call made through this class itself has to
    // pass it.
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString userId,
                                                                                 bool forceRefresh) override;
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString userId) override;
    QCoro::Task<Result<Unit>> updateSection(QString userId, UserSectionUpdate update) override;
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString userId,
                                                                           QJsonObject payload) override;
    QCoro::Task<Result<RentalQuota>> getRentalQuota(QString userId) override;
    QCoro::Task<Result<Unit>> updateRentalQuota(QString userId, UpdateRentalQuotaRequest request) override;
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
    importSpreadSettingsCsv(QString exchangeName, QString filePath, QString userId) override;

private:
    std::shared_ptr<UserDetailsRemoteDataSource> m_remote;
};

} // namespace brakenvale
