#pragma once

#include <QList>

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;
struct DirectoryUser;

// The clients a broker introduced: every third client of the tree the broker was created in,
// starting at one chosen by the broker's id, in id order.
QList<const DirectoryUser*> sandboxBrokerClients(const UserDirectory& directory, const DirectoryUser& broker);
// The introducer fee a client brought in a settlement period (0: no period named).
double sandboxBrokerClientFee(int clientId, int settlementPeriodId);

// - GET "/brokers/{id}/clients" ("pageNumber", "pageSize" up to 50, "settlement_period_id"):
//   the broker's clients with their fee in that period and the fee total; a broker outside the
//   caller's tree is refused (403), an unknown one is 404.
void registerSettingsViewsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
