#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxRequest;

// Who places an order: the signed-in account of the request, if any, and the profile an order
// is for when the body names none (the caller's own, or profile 1 for a request that signed
// nothing in: the sandbox's scripts and the stream tests post that way).
struct OrderCaller {
    bool signedIn = false;
    int accountId = 0;
    QString role;
    int ownProfile = 1;
    // Whether an administrator, master or broker reaches a profile (empty: not known, or the
    // super administrator's everyone).
    std::function<bool(int)> reaches;
};

OrderCaller orderCallerOf(const SandboxRequest& request);
// The caller with the users it reaches in the server's user directory.
OrderCaller orderCallerOf(const SandboxRequest& request, SandboxServer& server);

// Why `caller` may not trade for `profileId`, or none when it may. A client trades only for
// itself; an administrator, master or broker for itself and for client profiles; a request
// that signed nothing in is not checked.
std::optional<QString> orderProfileRefusal(const OrderCaller& caller, int profileId);
// Whether `caller` reaches `profileId` by the reach rule (`accessReaches`): its own profile, and
// for an administrator, a master or a broker those of its tree. An order or a position of a
// profile it does not reach is, to it, one that does not exist.
bool orderCallerReaches(const OrderCaller& caller, int profileId);

// The sandbox's tick size of a catalogue symbol (the catalogue itself has none).
double sandboxTickSize(qint64 symbolId);

// What the order ticket reads before it places an order: "GET /api/v1/admin/symbol/{id}" (the
// symbol's trade context: lot and tick size, and the margin rule, quantity limits and margin
// figures the ledger holds the user's orders to), "GET /api/v1/wallet/balance" and
// "GET /api/v1/wallet/margin-summary", each of the caller (of "profile_id" when the caller may
// trade for it). Orders themselves are placed on
// "/api/v1/orders" (see the account stream routes).
void registerOrderEntryRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
