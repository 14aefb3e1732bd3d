#include "core/network/network_wire.h"

#include "core/utils/deferred_module.h"

namespace brakenvale::wire {

namespace {

DeferredModule& networkModule() {
    // The path is worked out at the first use, not at start.
    static DeferredModule module(DeferredModule::besideExecutable(QString::fromLatin1(kNetworkModuleName)));
    return module;
}

} // namespace

const Functions* networkFunctions() {
    // Asked for once: the module is never loaded again nor unloaded, and its table lives as long
    // as the process, so a later call takes no lock and resolves nothing.
    static const Functions* const functions = [] {
        auto entry = reinterpret_cast<Entry>(networkModule().entry(kNetworkModuleEntry));
        return entry ? entry() : nullptr;
    }();
    return functions;
}

QString networkModuleFailure() {
    return networkModule().failure();
}

} // namespace brakenvale::wire
