#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The market watch's panels: the notifications pages (GET "/api/v1/notifications", 15 a page
// over a fixed set dated back from the server's start) and announcements (POST
// "/api/v1/admin/announcements" with "title" and "body" publishes one on the account stream's
// "announcements" channel and answers its id).
void registerMarketWatchPanelRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
