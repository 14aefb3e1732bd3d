#include "sandbox/sandbox_routes.h"

#include "sandbox/account_stream.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_server.h"

namespace brakenvale::sandbox {

void registerAllRoutes(SandboxServer& server) {
    registerHealthRoutes(server);
    registerMarketStream(server);
    registerAccountStream(server);
}

} // namespace brakenvale::sandbox
