#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// Registers every feature's routes: what the brakenvale-sandbox program serves.
void registerAllRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
