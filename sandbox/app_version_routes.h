#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// GET "/api/v1/latest-version?platform=…": the newest published release of "windows"; other
// platforms have none (404).
void registerAppVersionRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
