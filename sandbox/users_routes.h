#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxRequest;

// The user directory's routes, each scoped to the caller's tree: GET "/users" and "/admin/users"
// (pages; "status", "role", "filterType" ("direct": the direct children only), "filterByRole",
// "profile_id", "server_id"), "/user/list" (the masters), "/users/hierarchy/tree" (the caller's
// subtree with "search" and "status" and role counts); PUT "/users/{id}/lock", "/users/{id}/unlock"
// and "/admin/users/{id}/status" (403 with a message for a user outside the caller's tree and
// for the caller itself). Test controls under "/api/v1/test/users/": "seed" (clients below a
// parent), "fault" (a failed or late page), "paging" (how pages say another follows) and
// "device-type" (any JSON value as a user's device type).
void registerUsersRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
