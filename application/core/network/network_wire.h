#pragma once

#include "core/network/host_wire.h"
#include "core/network/http_wire.h"
#include "core/network/link_wire.h"
#include "core/network/socket_wire.h"

#include <QString>

namespace brakenvale::wire {

// Qt Network, Qt WebSockets and the libraries below them (Kerberos, GSSAPI, the proxy library,
// the resolver) live in a module of their own beside the executable, loaded at the first use of
// the network (a request, a socket, an interface's address, the local socket of the single
// instance, the platform's network information), all of which come after the first frame: the
// program starts without them. This is what the program and the module share: plain values,
// abstract objects the module makes, and functions over them.
inline constexpr char kNetworkModuleName[] = "brakenvale_network";
inline constexpr char kNetworkModuleEntry[] = "brakenvale_network_functions";

struct Functions {
    HttpFunctions http{};
    SocketFunctions socket{};
    HostFunctions host{};
    LinkFunctions link{};
};

// The module's entry. Its first call installs the program's proxy choice (the process
// environment's, see EnvironmentProxyFactory) as Qt's application proxy factory, before any
// request or socket of the module is made.
using Entry = const Functions* (*)();

// The loaded module's functions, loading it on the first call (from any thread); null when it
// cannot be loaded, and `networkModuleFailure()` says why. A caller that gets null fails its
// own operation with that reason and never retries the loading itself.
const Functions* networkFunctions();
QString networkModuleFailure();

} // namespace brakenvale::wire
