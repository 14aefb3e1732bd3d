/*
 * Keeps one table of platform plug-ins and registers them by asking the messenger for a registrar
 * under each name. The main engine takes the whole table, a sub-window engine just the flagged
 * rows, both in table order.
 */
#include "host/engine_plugins.h"

#include "core/platform/platform_plugins.h"

namespace brakenvale::host {

const std::vector<EnginePlugin>& enginePlugins() {
    using namespace platform_plugins;
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. A row with true, like `audioPlayer()`, reaches both kinds of engine; one with false,
    // like `autoUpdater()`, the main engine alone.
    static const std::vector<EnginePlugin> plugins = {
        {audioPlayer(), true},     {autoUpdater(), false},     {connectivity(), true},   {fileDrop(), false},
        {multiWindow(), false},    {emojiPicker(), false},     {fileSelector(), false},  {firebaseCore(), false},
        {secureStorage(), true},   {timeZone(), false},        {textToSpeech(), false},  {localAuth(), false},
        {clipboard(), false},      {printing(), false},        {audioRecorder(), false}, {screenInfo(), false},
        {crashReporting(), true},  {share(), false},           {speechRecognition(), false},
        {urlLauncher(), true},     {windowManager(), false},
    };
    return plugins;
}

void registerMainEnginePlugins(PlatformMessenger& messenger) {
    for (const EnginePlugin& plugin : enginePlugins())
        messenger.registrarFor(plugin.name);
}

void registerSubWindowEnginePlugins(PlatformMessenger& messenger) {
    for (const EnginePlugin& plugin : enginePlugins()) {
        if (plugin.inSubWindowEngines)
            messenger.registrarFor(plugin.name);
    }
}

} // namespace brakenvale::host
