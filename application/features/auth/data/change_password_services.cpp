#include "features/auth/data/change_password_services.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "features/auth/data/change_password_remote_data_source.h"
#include "features/auth/presentation/change_password_bloc.h"

namespace brakenvale {

void registerChangePasswordServices(ServiceRegistry& registry) {
    ServiceRegistry* sl = &registry;
    if (!registry.isRegistered<ChangePasswordRepository>()) {
        registry.registerLazySingleton<ChangePasswordRepository>([sl] {
            // The data source borrows the request layer's parts: keep the layer as long.
            return makeOverLayer<ChangePasswordRepository, ChangePasswordRemoteDataSourceImpl>(sl->get<RequestLayer>());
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
