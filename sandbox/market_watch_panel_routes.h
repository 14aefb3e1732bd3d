#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The market watch's panels: the notifications pages (GET "/api/v1/notifications", 15 a page
// over a fixed set dated back from the server's start) and announcements (POST
// "/api/v1/admin/announcements" with "title", "body" and an optional "audience_type" ("all",
// "master", "client"; by default "all") publishes one on the account stream's "announcements"
// channel to the poster's audience and answers its id).
void registerMarketWatchPanelRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
