#include "core/network/wire/wire_parts.h"

namespace brakenvale::wire {

SocketFunctions socketFunctions() {
    return SocketFunctions{};
}

} // namespace brakenvale::wire
