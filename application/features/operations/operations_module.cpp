#include "features/operations/operations_module.h"

#include "core/di/service_registry.h"
#include "core/network/request_layer.h"
#include "features/operations/data/inactivity_policies_remote_data_source.h"
#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/data/server_remote_data_source.h"
#include "features/operations/presentation/admin_messages_bloc.h"
#include "features/operations/presentation/operations_message_bloc.h"
#include "features/operations/presentation/server_bloc.h"

namespace brakenvale {

namespace {

using namespace operations;

// A data source over the engine's request layer, which it keeps alive while it lives.
template <class Interface, class Impl>
std::shared_ptr<Interface> opsOverRequestLayer(ServiceRegistry& sl) {
    std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
    auto source = std::make_shared<Impl>(layer->apiType(), layer->api());
    return std::shared_ptr<Interface>(source.get(), [source, layer](Interface*) mutable { source.reset(); });
}

class OperationsModule final : public FeatureModule {
public:
    explicit OperationsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<ServerRepository>())
            return;
        sl.registerLazySingleton<ServerRepository>(
            [&sl] { return opsOverRequestLayer<ServerRepository, ServerRemoteDataSourceImpl>(sl); });
        sl.registerFactory<ServerBloc>([&sl] { return std::make_shared<ServerBloc>(sl.get<ServerRepository>()); });
        sl.registerLazySingleton<InactivityPoliciesRemoteDataSource>([&sl] {
            return opsOverRequestLayer<InactivityPoliciesRemoteDataSource, InactivityPoliciesRemoteDataSourceImpl>(sl);
        });
        sl.registerLazySingleton<MessageSettingsListRemoteDataSource>([&sl] {
            return opsOverRequestLayer<MessageSettingsListRemoteDataSource, MessageSettingsListRemoteDataSourceImpl>(
                sl);
        });
        sl.registerLazySingleton<MessageSettingsRemoteDataSource>([&sl] {
            return opsOverRequestLayer<MessageSettingsRemoteDataSource, MessageSettingsRemoteDataSourceImpl>(sl);
        });
        sl.registerFactory<AdminMessagesBloc>([&sl] {
            return std::make_shared<AdminMessagesBloc>(sl.get<MessageSettingsListRemoteDataSource>(),
                                                       sl.get<MessageSettingsRemoteDataSource>());
        });
        sl.registerFactory<OperationsMessageBloc>(
            [&sl] { return std::make_shared<OperationsMessageBloc>(sl.get<MessageSettingsRemoteDataSource>()); });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeOperationsModule(const ModuleMount& mount) {
    return std::make_unique<OperationsModule>(mount);
}

} // namespace brakenvale
