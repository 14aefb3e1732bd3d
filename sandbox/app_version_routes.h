#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// GET "/api/v1/latest-version?platform=…": the newest published release of "windows"; other
// platforms have none (404). The release published is the client's own version, so the client
// offers no update, unless `publishNewerRelease` put a newer one out.
void registerAppVersionRoutes(SandboxServer& server);
void publishNewerRelease(SandboxServer& server, bool newer);

} // namespace brakenvale::sandbox
