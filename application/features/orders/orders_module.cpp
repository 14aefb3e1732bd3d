#include "features/orders/orders_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/orders/data/orders_remote_data_source.h"

namespace brakenvale {
namespace {

class OrdersModule final : public FeatureModule {
public:
    explicit OrdersModule(const ModuleMount& mount) { (void)mount; }

    // The orders reader and its filter scope are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<OrdersRepository>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            RequestLayer* raw = layer.get();
            OrdersClientScope scope;
            scope.deviceDetails = [raw] { return raw->deviceIdentity().resolveLoginDeviceInfo(); };
            // The user chosen in the shared user filter is the profile the lists are for.
            if (BookFilterScope filters = bookFilterScopeOf(sl); filters.chosenProfileId)
                scope.selectedProfileId = std::move(filters.chosenProfileId);
            return makeOverLayer<OrdersRepository, OrdersRemoteDataSourceImpl>(std::move(layer), std::move(scope));
        });
    }
};

} // namespace

std::unique_ptr<FeatureModule> makeOrdersModule(const ModuleMount& mount) {
    return std::make_unique<OrdersModule>(mount);
}

} // namespace brakenvale
