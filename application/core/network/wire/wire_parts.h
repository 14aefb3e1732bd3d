#pragma once

#include "core/network/network_wire.h"

namespace brakenvale::wire {

// The module's parts, each made by its own file of the module.
HttpFunctions httpFunctions();
SocketFunctions socketFunctions();
HostFunctions hostFunctions();
LinkFunctions linkFunctions();

} // namespace brakenvale::wire
