#include "core/network/host_network.h"

namespace brakenvale {

wire::HostAddress readHostAddress(const QString& text) {
    return readHostAddress(text, wire::networkFunctions());
}

wire::HostAddress readHostAddress(const QString& text, const wire::Functions* module) {
    if (!module)
        return wire::HostAddress{};
    return module->host.parseAddress(text);
}

Result<QList<wire::HostInterface>> listHostInterfaces() {
    return listHostInterfaces(wire::networkFunctions());
}

Result<QList<wire::HostInterface>> listHostInterfaces(const wire::Functions* module) {
    if (!module)
        return UnknownFailure(
            QStringLiteral("The network interfaces cannot be listed: the network module did not load: ") +
            wire::networkModuleFailure());
    return module->host.interfaces();
}

} // namespace brakenvale
