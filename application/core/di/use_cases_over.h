#pragma once

#include "core/di/service_registry.h"

#include <memory>

namespace brakenvale {

// Registers each of `UseCases` as a lazy singleton built over the one service `Source` it reads
// through, the registration a feature writes for every use case of a repository:
//     registerUseCasesOver<UserCreditRepository, GetUserCredit, SubmitUserCredit>(sl);
template <class Source, class... UseCases>
void registerUseCasesOver(ServiceRegistry& sl) {
    (sl.registerLazySingleton<UseCases>([&sl] { return std::make_shared<UseCases>(sl.get<Source>()); }), ...);
}

} // namespace brakenvale
