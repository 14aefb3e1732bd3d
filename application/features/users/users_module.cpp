#include "features/users/users_module.h"

#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/request_layer.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "features/users/domain/user_repository.h"

namespace brakenvale {

namespace {

template <class UseCaseT>
void registerUserUseCase(ServiceRegistry& sl) {
    sl.registerLazySingleton<UseCaseT>([&sl] { return std::make_shared<UseCaseT>(sl.get<UserRepository>()); });
}

class UsersModule final : public FeatureModule {
public:
    explicit UsersModule(const ModuleMount&) {}

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<UserRepository>())
            return;
        sl.registerLazySingleton<UserRepository>([&sl]() -> std::shared_ptr<UserRepository> {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            std::shared_ptr<TableExportService> exporter =
                sl.isRegistered<TableExportService>() ? sl.get<TableExportService>() : nullptr;
            auto remote = std::make_shared<UserRemoteDataSourceImpl>(layer->apiType(), layer->api());
            auto repository = std::make_shared<UserRepositoryImpl>(remote, exporter.get());
            // The repository lives no longer than the request layer and the export it uses.
            return std::shared_ptr<UserRepository>(
                repository.get(), [repository, layer, exporter](UserRepository*) mutable { repository.reset(); });
        });
        registerUserUseCase<GetUsers>(sl);
        registerUserUseCase<GetUsersWithFilters>(sl);
        registerUserUseCase<GetNestedUsers>(sl);
        registerUserUseCase<UpdateUserActiveStatus>(sl);
        registerUserUseCase<UpdateUserLockStatus>(sl);
        registerUserUseCase<GetExchanges>(sl);
        registerUserUseCase<ExportUsersToExcel>(sl);
        registerUserUseCase<ExportUsersToPdf>(sl);
        sl.registerLazySingleton<GetUserStatuses>([] { return std::make_shared<GetUserStatuses>(); });
        sl.registerLazySingleton<GetUserTypes>([] { return std::make_shared<GetUserTypes>(); });
    }
};

} // namespace

std::unique_ptr<FeatureModule> makeUsersModule(const ModuleMount& mount) {
    return std::make_unique<UsersModule>(mount);
}

} // namespace brakenvale
