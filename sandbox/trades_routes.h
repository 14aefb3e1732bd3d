#pragma once

#include <QtGlobal>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxReply;
struct SandboxRequest;

// The trades book's actions over the trading engine: "POST /api/v1/orders/{id}/reject" takes an
// executed order back as rejected, for administrators only, with {"reason"}; the device headers
// are captured with the request like any other. "POST /api/v1/admin/manual-trades" records an
// administrator's manual trade for a client after checking its values. "POST
// /api/v1/admin/trades/import" takes an administrator's multipart trade file ("file",
// "profile_id", "dry_run") and fills each valid row as a market order of that profile, answering
// a report per row.
void registerTradesRoutes(SandboxServer& server);

// "DELETE /api/v1/orders/{id}" of an executed order (the books' route cancels pending ones and
// hands executed ones here): deleted with the body's reason, for administrators only.
SandboxReply deleteFilledTradeReply(SandboxServer& server, const SandboxRequest& request, qint64 orderId);

} // namespace brakenvale::sandbox
