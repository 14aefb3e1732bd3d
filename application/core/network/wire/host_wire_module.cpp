#include "core/network/wire/wire_parts.h"

namespace brakenvale::wire {

HostFunctions hostFunctions() {
    return HostFunctions{};
}

} // namespace brakenvale::wire
