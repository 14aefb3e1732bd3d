#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The market watch's REST family on the sandbox (exchanges and symbols come from the shared
// catalogue; the spot index is the Operations desk's selection, operations_routes): the signed-in
// user's watchlists ("/users/me/watchlists", its "/symbols" with DELETE carrying a JSON body and PATCH
// resequencing). In memory, one store per server.
void registerMarketWatchRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
