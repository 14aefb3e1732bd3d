#pragma once

namespace brakenvale::wire {

// What the program and the network module share for the platform's network information, name
// look-ups and the single instance's local sockets.
struct LinkFunctions {};

} // namespace brakenvale::wire
