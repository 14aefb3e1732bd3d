#pragma once

namespace brakenvale::wire {

// What the program and the network module share for HTTP requests over one access manager per engine.
struct HttpFunctions {};

} // namespace brakenvale::wire
