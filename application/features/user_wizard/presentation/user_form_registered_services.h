#pragma once

#include "core/di/service_registry.h"
#include "features/user_wizard/presentation/user_form_services.h"

#include <memory>

namespace brakenvale {

// What the wizard takes from an engine's registry: a service the registry lacks is none, and the
// wizard goes without it.
template <class T>
std::shared_ptr<T> registeredOrNone(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// A draft section save through `UseCaseT`, its request built from the state by `build`; none
// when the registry lacks the use case.
template <class UseCaseT, class Build>
UserFormServices::DraftSectionSave registeredDraftSectionSave(ServiceRegistry& sl, Build build) {
    std::shared_ptr<UseCaseT> useCase = registeredOrNone<UseCaseT>(sl);
    if (!useCase)
        return {};
    return [useCase, build](QString draftId, UserFormState state) -> QCoro::Task<Result<UserCreateDraft>> {
        return (*useCase)({std::move(draftId), build(state)});
    };
}

} // namespace brakenvale
