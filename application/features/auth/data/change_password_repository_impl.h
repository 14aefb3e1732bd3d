#pragma once

#include "features/auth/presentation/change_password_bloc.h"

#include <memory>

class QObject;

namespace brakenvale {

class ChangePasswordRemoteDataSource;
class ServiceRegistry;

// Turns what the data source raises into a ServerFailure: a ServerException's message, or the
// text of anything else raised.
class ChangePasswordRepositoryImpl final : public ChangePasswordRepository {
public:
    explicit ChangePasswordRepositoryImpl(std::shared_ptr<ChangePasswordRemoteDataSource> remote);

    QCoro::Task<Result<QString>> changePassword(QString confirmPassword, QString newPassword, QString currentPassword,
                                                std::optional<QString> passwordType) override;
    QCoro::Task<Result<QString>> changePasswordForUser(QString confirmPassword, QString newPassword,
                                                       std::optional<QString> passwordType, QString reason,
                                                       QString authId) override;

private:
    std::shared_ptr<ChangePasswordRemoteDataSource> m_remote;
};

// Registers, each built on first use, the data source over the registry's RequestLayer (kept
// alive as long as the data source), the repository and the use case. Registrations already
// present are left alone.
void registerChangePasswordServices(ServiceRegistry& registry);

// A new state holder over the registered use case, for one page or dialog.
ChangePasswordBloc* makeChangePasswordBloc(ServiceRegistry& registry, QObject* parent = nullptr);

} // namespace brakenvale
