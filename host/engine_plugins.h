#pragma once

#include "core/platform/platform_messenger.h"

#include <QString>

#include <vector>

namespace brakenvale::host {

struct EnginePlugin {
    QString name;
    bool inSubWindowEngines = false;
};

// The platform plug-ins in registration order, and which of them a chart or binary-trading
// engine gets as well (audio player, connectivity, protected store, crash reporting, URL
// launcher). What each plug-in does is supplied in the application by the feature that uses
// it; registering it is what makes it this engine's.
const std::vector<EnginePlugin>& enginePlugins();

void registerMainEnginePlugins(PlatformMessenger& messenger);
void registerSubWindowEnginePlugins(PlatformMessenger& messenger);

} // namespace brakenvale::host
