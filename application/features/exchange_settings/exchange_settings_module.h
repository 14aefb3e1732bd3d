#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// Exchange administration in the registry: the one `ExchangeSettingsRepository` (a lazy
// singleton) and a new `ExchangeSettingsBloc` for every page that asks (a factory), which empties
// the symbol lookup cache through the `SymbolLookupCacheClearer` when one is registered.
std::unique_ptr<FeatureModule> makeExchangeSettingsModule(const ModuleMount& mount);

} // namespace brakenvale
