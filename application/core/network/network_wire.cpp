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
    auto entry = reinterpret_cast<Entry>(networkModule().entry(kNetworkModuleEntry));
    return entry ? entry() : nullptr;
}

QString networkModuleFailure() {
    return networkModule().failure();
}

} // namespace brakenvale::wire
