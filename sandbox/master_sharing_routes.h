#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// Root master sharing under "/api/v1": "/root-introducers" lists the root introducers (third
// parties) with the root masters tied to each and their shares, then the plain root masters
// ("master" and two seeded ones); a POST creates a third party that can sign in (a username
// taken answers 409). "/root-masters/{id}/introducer": PUT ties the root master to the body's
// introducer with a share, PATCH changes only the share of an existing tie (none: 404); a share
// outside 0–100 answers 422.
void registerMasterSharingRoutes(SandboxServer& server);

// Controls for tests.
// The `nth` PUT or PATCH from now (1 = the next) is refused with 500; 0 refuses none.
void failMasterSharingWrite(SandboxServer& server, int nth);
// Writes (PUT and PATCH) and third-party creations answered successfully.
int masterSharingWrites(SandboxServer& server);
int masterSharingCreations(SandboxServer& server);

} // namespace brakenvale::sandbox
