#include "core/network/wire/wire_parts.h"

namespace brakenvale::wire {

LinkFunctions linkFunctions() {
    return LinkFunctions{};
}

} // namespace brakenvale::wire
