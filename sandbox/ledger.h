#pragma once

#include "core/utils/decimal_amount.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/ledger_position.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;
class TradingEngine;
class WalletLedger;
struct EngineOrder;
struct DirectoryUser;

// The money rules the trading engine fills by, from the server's own stores, so that every figure
// can be recomputed by hand from the trades book:
// - a wallet's credit is its user's futures credit book: the credit the user was created with
//   (the directory's) plus the credit movements booked for it since, and an administrator the
//   broker's credit without limit;
// - a fill is charged the brokerage of its user's settings for its exchange (a symbol's own rate
//   first): per crore of turnover, per lot, or both added;
// - a position a settlement run carries into the next period is charged the carry-forward
//   brokerage and interest of its user's settings (`ledgerCarryCharge`) into the bill of the
//   period settled;
// - margins and the refusals of the user's saved settings are sandbox/ledger_charges's;
// - no order trades on one of its exchange's holidays, nor outside its session slots (India
//   time, by the trading engine's clock);
// - a symbol trades in the lot size its symbol settings were last given.

// The credit balance of a profile now.
double ledgerCredit(const UserDirectory* directory, const WalletLedger* wallets, int profileId);
// A user's brokerage settings section: its own, else the defaults of its record and parent.
QJsonObject ledgerBrokerageSection(const DirectoryUser& user, const DirectoryUser* parent);
// The brokerage of a fill of `order` at `price` under a brokerage settings section.
double ledgerBrokerage(const QJsonObject& section, const EngineOrder& order, double price);
// What a brokerage type charges a fill: "LOT_WISE" (and the seeds' "LOT") per lot, "BOTH" per lot
// and per crore of turnover together, anything else ("TURNOVER_WISE", "TURNOVER", none) per crore.
struct LedgerBrokerageKinds {
    bool perLot = false;
    bool perCrore = true;
};
LedgerBrokerageKinds ledgerBrokerageKinds(const QString& type);
// The rate entry of a brokerage section that a fill of a symbol is charged by (the symbol's own
// under its exchange, of its exchange's type when it names none and of its exchange's per-crore and
// per-lot amounts where it gives none of at least 1, else the exchange's); none when
// the section gives its exchange none (the fill is free).
std::optional<QJsonObject> ledgerBrokerageRate(const QJsonObject& section, qint64 exchangeId, qint64 symbolId);
// A brokerage section as its fills are charged: each symbol entry that names no type, or gives no
// amount of at least 1, takes its exchange's, as `ledgerBrokerageRate` charges it, so that every
// view of the section shows it so.
QJsonObject ledgerBrokerageSectionAsCharged(const QJsonObject& section);
// A session slot's "HH:mm" (seconds ignored) as minutes after midnight; -1 when it does not read.
int ledgerSlotMinuteOf(const QString& text);
// Whether a slot from `start` to `end` (minutes of the day) ends on the day after it starts.
bool ledgerSlotRunsPastMidnight(int start, int end);
// Whether a slot's open days ("MON,TUE,...", any case) name the India day `day`.
bool ledgerSlotOpensOn(const QString& openDays, const QDate& day);
// Why the exchange takes no orders at `at` (a holiday, or outside its sessions), none while it trades.
std::optional<QString> ledgerClosedReason(SandboxServer& server, const QString& exchange, const QDateTime& at);
// The same, over the exchanges' records already read (`ExchangeAdminDesk::exchangeRecords`), for a
// caller that asks for each of them in turn.
std::optional<QString> ledgerClosedReason(SandboxServer& server, const QString& exchange, const QDateTime& at,
                                          const QList<QJsonObject>& exchangeRecords);
// The same for the exchange of that id (none or 0: no record of it), `exchange` the name its
// refusal is told under.
std::optional<QString> ledgerClosedReason(SandboxServer& server, qint64 exchangeId, const QString& exchange,
                                          const QDateTime& at, const QList<QJsonObject>& exchangeRecords);
// The id of the exchange a name stands for: the catalogue's or a created exchange's under that
// name, else the record listed under it now; 0 when none is.
qint64 ledgerExchangeIdNamed(SandboxServer& server, const QString& exchange, const QList<QJsonObject>& exchangeRecords);
// Why the exchange takes no orders at `at` at all: closed (as above) or halted for its settlement.
// The order engine refuses every new order by it, and every list of the exchanges open now (the
// open-only exchange list, the market status events) is read from it.
std::optional<QString> ledgerMarketRefusal(SandboxServer& server, const QString& exchange, const QDateTime& at);
std::optional<QString> ledgerMarketRefusal(SandboxServer& server, const QString& exchange, const QDateTime& at,
                                           const QList<QJsonObject>& exchangeRecords);
// The same for the exchange of that id, the one reader of whether an exchange trades now.
std::optional<QString> ledgerMarketRefusal(SandboxServer& server, qint64 exchangeId, const QString& exchange,
                                           const QDateTime& at, const QList<QJsonObject>& exchangeRecords);
// The first instant after `after` at which `ledgerClosedReason` may turn for some exchange: a
// holiday's start or end, the first minute of a session slot, the minute after its last, or an
// India midnight while any slot is active. None when nothing is scheduled ahead. Between two such
// instants no exchange opens or closes by the clock.
std::optional<QDateTime> ledgerNextMarketEdge(SandboxServer& server, const QDateTime& after);

// The mark-to-market of an open position at a quote: a long one at the bid it could sell at, a
// short one at the ask (0 when flat or without a price).
DecimalAmount ledgerM2m(const LedgerPosition& position, std::optional<double> bid, std::optional<double> ask);
// The same at the engine's live quote of the position's symbol.
DecimalAmount ledgerLiveM2m(const TradingEngine* engine, const LedgerPosition& position);
// A price or charge the engine holds as a real (on its tick or to the paisa), exactly.
DecimalAmount ledgerAmount(double value);
// A figure as the reports write it: to the paisa.
double ledgerMoney(DecimalAmount amount);
// `pct` per cent of a figure, to the paisa (a share up the tree).
DecimalAmount ledgerShare(DecimalAmount amount, double pct);

// What a profile takes of its downline's book: its P&L and brokerage sharing percentages of the
// directory (none for a profile the directory does not hold).
struct LedgerSharing {
    double pnlPct = 0;
    double brokeragePct = 0;
    // The profile's parent when a settlement run took its sharing (the tree the period settled
    // in); none: its parent now.
    std::optional<int> parentId{};
};
LedgerSharing ledgerSharingOf(const UserDirectory* directory, int profileId);

// A user's bill of a settled period: its P&L (realised in the period, the settlement's closing of
// its open positions included), brokerage (the fills' and the carry-forward's) and the interest on
// the positions the run carried.
struct LedgerBill {
    int profileId = 0;
    DecimalAmount pnl;
    DecimalAmount brokerage;
    DecimalAmount interest{};
    DecimalAmount net() const { return pnl - brokerage - interest; }
};

// What carrying a position over a settlement run costs, by its user's settings as they apply:
// - carry-forward brokerage: the "carry_forward_per_cr" of the user's brokerage settings for the
//   symbol (its own entry first, its exchange's after) per crore of the carried value (the units
//   held at the settlement price);
// - interest: the "interest_pct_per_annum" of the user's trade settings for the symbol (its own
//   first), a percentage a month (30 days) of the carried value for each day held from the
//   "interest_start_day" on (1 when none): days are India days, the day it was opened day 1 and
//   the run's day counted, and a day charged at an earlier carry is not charged again.
// Each to the paisa; none without a rate above 0.
struct LedgerCarryCharge {
    DecimalAmount brokerage;
    DecimalAmount interest;
    int heldDays = 0; // the days held up to the run, for the next carry
};
LedgerCarryCharge ledgerCarryCharge(SandboxServer& server, int profileId, qint64 symbolId, qint64 netQuantity,
                                    DecimalAmount price, const QDateTime& openedAt, const QDateTime& at,
                                    int chargedDays = 0);

// What settlement runs have left: the orders settled, the positions carried into the open period
// at their settlement prices and, by settlement period id, what each run settled.
struct LedgerCarry {
    qint64 netQuantity = 0;
    DecimalAmount price;
    QDateTime openedAt;
    int heldDays = 0; // the days of interest reckoned at the carries so far
};
using LedgerKey = QPair<int, qint64>; // profile and symbol id
struct LedgerSettledPeriod {
    QSet<QString> exchanges;                  // upper case
    QHash<QString, DecimalAmount> prices;     // by symbol, upper case
    QHash<LedgerKey, LedgerCarry> carriedIn;  // the positions the period started with
    QHash<LedgerKey, LedgerCarry> carriedOut; // the positions its run carried into the next period
    QSet<qint64> orders;                      // the executed orders it settled
    QList<LedgerBill> bills;                  // by profile id
    // What the run charged for carrying positions, by profile (in its bills too).
    QHash<int, LedgerCarryCharge> carryCharges;
    // Every user's sharing and parent as the run found them: the period's statements and bills
    // share by these up the tree it settled in, so an edit of the sharing or a move of a user to
    // another parent since changes the next period only.
    QHash<int, LedgerSharing> sharing;
    // By order id, what each fill it settled paid the broker its user's broker fees named, by
    // their rates as the run found them (`ledgerNamedBrokerFee`; a fill without one paid a broker
    // its brokerage share, of `sharing`).
    QHash<qint64, LedgerNamedBrokerFee> brokerFees;
    // Every client's broker as the run found it, by client id (a client without one absent): the
    // period's broker client lists list the clients under these, so that a client given another
    // broker since is listed under it from the next period on.
    QHash<int, int> brokers;
    // The brokerage settings section of every client of `brokers` whose fills it settled, as the
    // run found it: the period's broker fees name the brokerage type of each line by these, so
    // that a client's brokerage saved again since changes the next period only.
    QHash<int, QJsonObject> brokerage;
    // When the run settled it, by the engine's clock: a week run before its last day traded up to
    // that day only (the fills since belong to the next period).
    QDateTime settledAt;
};
struct LedgerSettlements {
    QSet<qint64> settledOrders;
    QHash<LedgerKey, LedgerCarry> carried;
    QHash<qint64, LedgerSettledPeriod> periods;
};
LedgerSettlements& ledgerSettlements(SandboxServer& server);
// The sharing a settled period was shared by (none for a period never settled: it shares by the
// sharing as it is now).
const QHash<int, LedgerSharing>* ledgerSettledSharing(SandboxServer& server, qint64 periodId);

// What a fill `period` settled brought broker `brokerId`: the fee its run found the fill paying
// that broker by its user's broker fees, else `sharePct` per cent of the fill's brokerage.
DecimalAmount ledgerSettledBrokerFee(const LedgerSettledPeriod& period, const EngineOrder& fill, int brokerId,
                                     double sharePct);

// The open period's positions of the profiles `within` accepts (every profile when empty), in
// the order they first traded; with `fills`, only the executed orders it accepts count (the
// positions carried into the period stand whatever it says, unless `withCarried` is false: then
// only those orders count, as for days before the period opened).
QList<LedgerPosition> ledgerOpenPeriod(SandboxServer& server, const std::function<bool(int profileId)>& within = {},
                                       const std::function<bool(const EngineOrder&)>& fills = {},
                                       bool withCarried = true);

// Settles the open period for the exchanges named (upper case) at the prices given by symbol
// (upper case): every open position of those exchanges closes at its price into the period's
// P&L and, unless the run squares them off (`carryOpen` false), is carried into the next period
// at it; every user who traded there gets its bill, kept under `periodId`. The bills written.
QList<LedgerBill> ledgerSettle(SandboxServer& server, qint64 periodId, const QSet<QString>& exchanges,
                               const QHash<QString, DecimalAmount>& prices, bool carryOpen = true);
// A settled period's bills recomputed from the trades book as it is now (a trade deleted since
// the run no longer counts); empty for a period never settled.
QList<LedgerBill> ledgerRecomputedBills(SandboxServer& server, qint64 periodId);
// What a profile's settled bills come to (P&L less brokerage, every period settled): a bill is
// booked into the credit, so the credit a user holds after a run is the credit given plus this,
// and its equity that credit plus the open period's realised P&L and M2M less its brokerage.
DecimalAmount ledgerSettledNet(SandboxServer& server, int profileId);

// A settled period for tests and demos: a GOLD round trip of each profile (100 bought at 1000 and
// sold at 1000 plus the profile id modulo 7, 30 of brokerage a fill), an hour ago, settled into
// `periodId`. The bills written.
QList<LedgerBill> ledgerSeedSettledPeriod(SandboxServer& server, qint64 periodId, const QList<int>& profiles);

// Gives the server's trading engine these rules (register the engine, users, wallet and exchange
// routes first).
void installLedger(SandboxServer& server);

} // namespace brakenvale::sandbox
