#pragma once

namespace brakenvale::wire {

// What the program and the network module share for the live streams' WebSockets.
struct SocketFunctions {};

} // namespace brakenvale::wire
