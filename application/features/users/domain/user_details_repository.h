#pragma once

#include "core/usecases/use_case.h"
#include "features/users/domain/user_details.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale {

// One user's details and their section saves; failures read "Exception: " and the reason.
class UserDetailsRepository {
public:
    virtual ~UserDetailsRepository() = default;
    virtual QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString userId,
                                                                                         bool forceRefresh) = 0;
    virtual QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString userId) = 0;
    virtual QCoro::Task<Result<Unit>> updateSection(QString userId, UserSectionUpdate update) = 0;
    virtual QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString userId,
                                                                                   QJsonObject payload) = 0;
    virtual QCoro::Task<Result<RentalQuota>> getRentalQuota(QString userId) = 0;
    virtual QCoro::Task<Result<Unit>> updateRentalQuota(QString userId, UpdateRentalQuotaRequest request) = 0;
    virtual QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
    importSpreadSettingsCsv(QString exchangeName, QString filePath, QString userId) = 0;
};

struct GetUserDetailsForEditParams {
    QString userId;
    bool forceRefresh = false;
    bool operator==(const GetUserDetailsForEditParams&) const = default;
};

struct UpdateUserDetailsSectionParams {
    QString userId;
    UserSectionUpdate update;
    bool operator==(const UpdateUserDetailsSectionParams&) const = default;
};

struct UpdateUserDetailsBrokerageParams {
    QString userId;
    QJsonObject payload;
    bool operator==(const UpdateUserDetailsBrokerageParams&) const = default;
};

struct UpdateRentalQuotaParams {
    QString userId;
    UpdateRentalQuotaRequest request;
    bool operator==(const UpdateRentalQuotaParams&) const = default;
};

struct ImportUserDetailsSpreadSettingsParams {
    QString userId;
    QString exchangeName;
    QString filePath;
    bool operator==(const ImportUserDetailsSpreadSettingsParams&) const = default;
};

class GetUserDetailsForEdit : public UseCase<std::optional<UserDetailsForEdit>, GetUserDetailsForEditParams> {
public:
    explicit GetUserDetailsForEdit(std::shared_ptr<UserDetailsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> operator()(GetUserDetailsForEditParams params) override {
        return m_repository->getUserDetailsForEdit(std::move(params.userId), params.forceRefresh);
    }

private:
    std::shared_ptr<UserDetailsRepository> m_repository;
};

class UpdateUserDetailsSection : public UseCase<Unit, UpdateUserDetailsSectionParams> {
public:
    explicit UpdateUserDetailsSection(std::shared_ptr<UserDetailsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<Unit>> operator()(UpdateUserDetailsSectionParams params) override {
        return m_repository->updateSection(std::move(params.userId), std::move(params.update));
    }

private:
    std::shared_ptr<UserDetailsRepository> m_repository;
};

// A saved brokerage section with the user's fresh entries, or the re-read's own failure.
class UpdateUserDetailsBrokerageSettings
    : public UseCase<UserBrokerageUpdateOutcome, UpdateUserDetailsBrokerageParams> {
public:
    explicit UpdateUserDetailsBrokerageSettings(std::shared_ptr<UserDetailsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> operator()(UpdateUserDetailsBrokerageParams params) override {
        return m_repository->updateBrokerageSection(std::move(params.userId), std::move(params.payload));
    }

private:
    std::shared_ptr<UserDetailsRepository> m_repository;
};

class GetRentalQuota : public UseCase<RentalQuota, QString> {
public:
    explicit GetRentalQuota(std::shared_ptr<UserDetailsRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<RentalQuota>> operator()(QString userId) override {
        return m_repository->getRentalQuota(std::move(userId));
    }

private:
    std::shared_ptr<UserDetailsRepository> m_repository;
};

class UpdateRentalQuota : public UseCase<Unit, UpdateRentalQuotaParams> {
public:
    explicit UpdateRentalQuota(std::shared_ptr<UserDetailsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<Unit>> operator()(UpdateRentalQuotaParams params) override {
        return m_repository->updateRentalQuota(std::move(params.userId), params.request);
    }

private:
    std::shared_ptr<UserDetailsRepository> m_repository;
};

class ImportUserDetailsSpreadSettings
    : public UseCase<UserDetailsSpreadSettingsImportResult, ImportUserDetailsSpreadSettingsParams> {
public:
    explicit ImportUserDetailsSpreadSettings(std::shared_ptr<UserDetailsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
    operator()(ImportUserDetailsSpreadSettingsParams params) override {
        return m_repository->importSpreadSettingsCsv(std::move(params.exchangeName), std::move(params.filePath),
                                                     std::move(params.userId));
    }

private:
    std::shared_ptr<UserDetailsRepository> m_repository;
};

} // namespace brakenvale
