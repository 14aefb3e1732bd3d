#include "features/auth/data/change_password_repository_impl.h"

#include "core/di/service_registry.h"
#include "core/errors/exception_results.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "features/auth/data/change_password_remote_data_source.h"

namespace brakenvale {
ChangePasswordRepositoryImpl::ChangePasswordRepositoryImpl(std::shared_ptr<ChangePasswordRemoteDataSource> remote)
    : m_remote(std::move(remote)) {}

QCoro::Task<Result<QString>> ChangePasswordRepositoryImpl::changePassword(QString confirmPassword, QString newPassword,
                                                                          QString currentPassword,
                                                                          std::optional<QString> passwordType) {
    auto remote = m_remote;
    auto call = [remote, confirmPassword, newPassword, currentPassword, passwordType]() {
        return remote->changePassword(confirmPassword, newPassword, currentPassword, passwordType);
    };
    Result<QString> result = co_await resultOf<QString>(call);
    co_return result;
}

QCoro::Task<Result<QString>> ChangePasswordRepositoryImpl::changePasswordForUser(QString confirmPassword,
                                                                                 QString newPassword,
                                                                                 std::optional<QString> passwordType,
                                                                                 QString reason, QString authId) {
    auto remote = m_remote;
    auto call = [remote, confirmPassword, newPassword, passwordType, reason, authId]() {
        return remote->changePasswordForUser(confirmPassword, newPassword, passwordType, reason, authId);
    };
    Result<QString> result = co_await resultOf<QString>(call);
    co_return result;
}

void registerChangePasswordServices(ServiceRegistry& registry) {
    ServiceRegistry* sl = &registry;
    if (!registry.isRegistered<ChangePasswordRemoteDataSource>()) {
        registry.registerLazySingleton<ChangePasswordRemoteDataSource>([sl] {
            // The data source borrows the request layer's parts: keep the layer as long.
            return makeOverLayer<ChangePasswordRemoteDataSource, ChangePasswordRemoteDataSourceImpl>(
                sl->get<RequestLayer>());
        });
    }
    if (!registry.isRegistered<ChangePasswordRepository>()) {
        registry.registerLazySingleton<ChangePasswordRepository>([sl] {
            return std::shared_ptr<ChangePasswordRepository>(
                std::make_shared<ChangePasswordRepositoryImpl>(sl->get<ChangePasswordRemoteDataSource>()));
        });
    }
    if (!registry.isRegistered<ChangePasswordUseCase>()) {
        registry.registerLazySingleton<ChangePasswordUseCase>(
            [sl] { return std::make_shared<ChangePasswordUseCase>(sl->get<ChangePasswordRepository>()); });
    }
}

ChangePasswordBloc* makeChangePasswordBloc(ServiceRegistry& registry, QObject* parent) {
    return new ChangePasswordBloc(registry.get<ChangePasswordUseCase>(), parent);
}

} // namespace brakenvale
