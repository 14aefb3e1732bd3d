#pragma once

#include "core/utils/decimal_amount.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;
struct DirectoryUser;
struct LedgerSettledPeriod;
struct SandboxAccount;
struct SandboxReply;

// The clients a broker introduced, in id order: those whose broker it is, the clients it reaches
// (`accessReaches`), so that its list, its counts and its fees name the clients it may open.
QList<const DirectoryUser*> sandboxBrokerClients(const UserDirectory& directory, const DirectoryUser& broker);
// Whether `caller` may open `broker` on its Broker List, and so give it a client: a broker of its
// own tree, or one its upline made (of whose clients it is shown only those it reaches).
bool sandboxBrokerShownTo(const UserDirectory& directory, const SandboxAccount& caller, const DirectoryUser& broker);
// Why `caller` may not save a client's Broker Settings (`clientBrokerFees`, a "client_broker_fees"
// section): their "broker_user_id" (read as the fees read it) names no broker (422), or a broker
// its Broker List does not show (403). None when they name none, or one it may give.
std::optional<SandboxReply> sandboxBrokerNamingRefusal(const UserDirectory& directory, const SandboxAccount& caller,
                                                       const QJsonObject& clientBrokerFees);
// What a client's fills of one settlement period brought its broker, from the trades book: per
// NSE symbol and per other exchange, the turnover (quantity times fill price) and the introducer
// fee of each fill (sandbox/ledger_charges.h: the client's broker fees for the broker, else the
// broker's brokerage share of the fill's brokerage, by the settings as they apply now). A settled
// period counts the fills its run settled (one taken back since included), at the broker fees and
// the broker's share its run found; the open period (or none named) the fills not settled yet;
// any other period none.
struct BrokerFeeLine {
    QString exchange;
    QString symbol; // empty for an exchange's line
    DecimalAmount turnover;
    DecimalAmount fee;
};
QList<BrokerFeeLine> sandboxBrokerFeeLines(SandboxServer& server, const DirectoryUser& broker, int clientId,
                                           int settlementPeriodId);
// The introducer fee a client brought its broker in a settlement period: its lines' fees.
double sandboxBrokerClientFee(SandboxServer& server, const DirectoryUser& broker, int clientId, int settlementPeriodId);
// What the run of the settlement period a broker-fee request names found: none for the open
// period, none named, or one never settled.
const LedgerSettledPeriod* sandboxBrokerFeeSettledPeriod(SandboxServer& server, int settlementPeriodId);

// One exchange of a user's brokerage view, from the exchange's entry of its brokerage settings as
// they apply: its rates and the kinds its fills are charged (its type's, and those of its symbols'
// own rates), and with `withSymbols` every catalogue symbol of it at the rates its fills are
// charged. The view's replies and the live message of a saved section both carry it.
QJsonObject sandboxBrokerageViewExchange(int exchangeId, const QJsonObject& entry, bool withSymbols);

// - GET "/brokers/{id}/clients" ("pageNumber", "pageSize" up to 50, "settlement_period_id"):
//   the broker's clients with their fee in that period and the fee total, of those the caller
//   reaches (a settled period's clients are those its run found under the broker, of those the
//   caller reached in the tree it found); a broker outside the caller's tree is refused (403), an
//   unknown one is 404.
// - GET "/reports/broker-fees" ("client_profile_id", "broker_profile_id", "settlement_period_id"):
//   the client's fee lines of the period (an NSE section by symbol, one by exchange for the
//   others) at the broker's brokerage share; a client the broker did not introduce is 404.
// - GET "/users/me/brokerage-settings" and "/users/me/margin-settings" ("exchange_id",
//   "profile_id" of a user of the caller's tree): the user's allowed exchanges with the rates of
//   its stored brokerage and trade sections; an exchange asked for by id comes with its catalogue
//   symbols.
void registerSettingsViewsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
