#include "core/network/wire/wire_parts.h"

namespace brakenvale::wire {

HttpFunctions httpFunctions() {
    return HttpFunctions{};
}

} // namespace brakenvale::wire
