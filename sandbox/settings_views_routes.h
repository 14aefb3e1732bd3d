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
// - GET "/reports/broker-fees" ("client_profile_id", "broker_profile_id", "settlement_period_id"):
//   the client's fee of the period split over two NSE symbols and MCX; a client the broker did
//   not introduce is 404.
// - GET "/users/me/brokerage-settings" and "/users/me/margin-settings" ("exchange_id",
//   "profile_id" of a user of the caller's tree): the user's allowed exchanges with the rates of
//   its stored brokerage and trade sections; an exchange asked for by id comes with its catalogue
//   symbols.
void registerSettingsViewsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
