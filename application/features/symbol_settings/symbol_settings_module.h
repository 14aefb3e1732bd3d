#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The administrator's symbol master in the registry: `SymbolMasterSource` and, for the market
// watch, order entry and manual trades, `SymbolSettingsDatasource` (the same object), over one
// lookup cache per engine that a sign-out empties; the script settings' use cases and the date
// settings' repository over it, and the Indian market session's data source.
std::unique_ptr<FeatureModule> makeSymbolSettingsModule(const ModuleMount& mount);

} // namespace brakenvale
