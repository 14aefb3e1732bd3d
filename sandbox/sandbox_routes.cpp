#include "sandbox/sandbox_routes.h"

#include "sandbox/sandbox_server.h"

namespace brakenvale::sandbox {

void registerAllRoutes(SandboxServer& server) {
    registerHealthRoutes(server);
}

} // namespace brakenvale::sandbox
