#pragma once

namespace brakenvale::wire {

// What the program and the network module share for the host's network interfaces and addresses.
struct HostFunctions {};

} // namespace brakenvale::wire
