#include "features/user_wizard/user_wizard_services.h"

#include "core/di/service_registry.h"
#include "features/user_wizard/presentation/create_broker_bloc.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_services_factory.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "features/user_wizard/presentation/user_form_trading_services.h"

namespace brakenvale {

void registerUserWizardServices(ServiceRegistry& sl) {
    // One restored-state slot per engine; a new wizard holder at every request.
    sl.registerLazySingleton<UserFormRestoredStateSlot>([] { return std::make_shared<UserFormRestoredStateSlot>(); });
    // The trading steps keep per-wizard marks: one set of handlers per holder.
    sl.registerFactory<UserFormTradingHandlers>([&sl]() -> std::shared_ptr<UserFormTradingHandlers> {
        return std::make_shared<UserFormTradingSteps>(makeUserFormTradingServices(sl));
    });
    sl.registerFactory<CreateBrokerBloc>([&sl] { return std::make_shared<CreateBrokerBloc>(sl.get<CreateBroker>()); });
    sl.registerFactory<UserFormBloc>([&sl] {
        std::shared_ptr<UserFormTradingHandlers> trading =
            sl.isRegistered<UserFormTradingHandlers>() ? sl.get<UserFormTradingHandlers>() : nullptr;
        return std::make_shared<UserFormBloc>(makeUserFormServices(sl), std::move(trading));
    });
}

} // namespace brakenvale
