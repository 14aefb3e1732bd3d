#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;
class WalletLedger;
struct EngineOrder;
struct DirectoryUser;

// The money rules the trading engine fills by, from the server's own stores, so that every figure
// can be recomputed by hand from the trades book:
// - a wallet's credit is its user's: the credit movements booked for it (futures book) when it
//   has any, else the directory's credit, and an administrator the broker's credit without limit;
// - a fill is charged the brokerage of its user's settings for its exchange (a symbol's own rate
//   first): per crore of turnover or per lot;
// - no order trades on one of its exchange's holidays;
// - a symbol trades in the lot size its symbol settings were last given.

// The credit balance of a profile now.
double ledgerCredit(const UserDirectory* directory, const WalletLedger* wallets, int profileId);
// A user's brokerage settings section: its own, else the defaults of its record and parent.
QJsonObject ledgerBrokerageSection(const DirectoryUser& user, const DirectoryUser* parent);
// The brokerage of a fill of `order` at `price` under a brokerage settings section.
double ledgerBrokerage(const QJsonObject& section, const EngineOrder& order, double price);
// Why the exchange takes no orders at `at` (a holiday's name), none while it trades.
std::optional<QString> ledgerClosedReason(SandboxServer& server, const QString& exchange, const QDateTime& at);

// Gives the server's trading engine these rules (register the engine, users, wallet and exchange
// routes first).
void installLedger(SandboxServer& server);

} // namespace brakenvale::sandbox
