// Every benchmark program finds the program's own modules (the SVG renderer, the animation
// player, the spreadsheet writer, the sound sink) where the build puts them, as the program
// finds them beside itself: a screen measured here draws its SVG icons and animations as the
// program does. Set before main, so that no benchmark has to remember it.
#include "core/utils/deferred_module.h"

namespace {

const bool kModuleFolderSet = [] {
    brakenvale::DeferredModule::setModuleFolder(QStringLiteral(BRAKENVALE_MODULE_FOLDER));
    return true;
}();

} // namespace
