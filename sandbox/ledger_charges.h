#pragma once

#include "core/utils/decimal_amount.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct CatalogueSymbol;
struct EngineOrder;

// The rules an order is placed and margined by, from the user's settings as they apply (saved or
// seeded alike, `effective_settings.h`), so that the order ticket asks what the engine will hold
// and refuse:
// - margin: the user's own trade settings for the symbol's exchange (a symbol's own values
//   first, the exchange's after; an administrator has none), else the administrator's trade
//   settings of the symbol as they apply (seeded or saved, `tradeSettingsSymbolMargins`), else
//   none (the engine's flat rate).
//   "PERCENTAGE" (or no type) holds that percentage of the order's value; "AMOUNT" that amount
//   per lot (lots as units over the lot size, so 2.5 lots hold 2.5 times the amount); "BOTH" the
//   amount per lot when one is set, else the percentage. A type whose value is not above 0
//   leaves the rule to the next source.
// - refusal: a symbol banned by the exchange or an administrator, or by a master whose tree holds
//   the user, a view only or close only account, an exchange the user's exchange permissions turn
//   off (or do not list; an administrator has none and trades its exchange list's active
//   exchanges), a quantity or lot count above the symbol's script quantity limit for the
//   user (`ledgerQuantityLimit`), and an order that would take the user's open lots on an exchange
//   above its position limit, and a limit order priced outside the day's low and high while the high-low trade
//   limit is on for its exchange (the administrator's exchange switch and the user's both); an
//   order that reduces a position is refused by none of them.
// - entry: an order of a type its exchange's Order Type switch does not take, one that opens or
//   adds to a position where the Allow Trade attribute (the symbol's, else its exchange's market
//   price type) is "Close" or "Block" or on a symbol the symbol master's Allow Trade flag takes off
//   trading, a new limit or stop
//   order while the fresh limit SL trigger is off, and a new market order while the market trade
//   trigger is off (an order that reduces a position excepted).

struct LedgerMarginRule {
    double pct = 0;          // of the order's value
    double amountPerLot = 0; // a lot's margin
    bool byAmount = false;   // the amount per lot applies, else the percentage
};

// The margin rule of a profile for a symbol; none when no saved setting gives one.
std::optional<LedgerMarginRule> ledgerMarginRule(SandboxServer& server, int profileId, qint64 symbolId);
// The margins that rule is made from, as a record's fields ("margin_type", "margin_pct",
// "margin_amt", "cf_margin_pct", "cf_margin_amt"): the user's own for the symbol (its entry first,
// its exchange's after) where they give a rule, else the administrator's of the symbol; empty
// when neither gives one (the engine's flat rate).
QJsonObject ledgerMarginRates(SandboxServer& server, int profileId, qint64 symbolId);
// A user's own sell spreads (its spread settings, imported or saved, or seeded), a percentage by
// symbol id; a symbol they give none is not there, so that the catalogue's applies.
QHash<qint64, double> ledgerSpreadPcts(SandboxServer& server, int profileId);
// The margin `quantity` units (`lotSize` a lot) at `price` hold under a rule, to the paisa.
double ledgerMarginOf(const LedgerMarginRule& rule, qint64 quantity, int lotSize, double price);

// The administrator's margins of an exchange as they apply, seeded or saved (its type and the
// four values), for a user without margins of its own there; empty when they give no rule.
QJsonObject ledgerAdminExchangeMargins(SandboxServer& server, qint64 exchangeId);

// The margins of an exchange a profile's orders there are held to, as the exchange's row of its
// margin views gives them: its own trade settings entry for the exchange where that gives a rule
// (an entry of interest alone gives none), else the administrator's (`ledgerAdminExchangeMargins`).
QJsonObject ledgerExchangeMarginRates(SandboxServer& server, int profileId, qint64 exchangeId);

// The margins an administrator's orders are held to and the interest its carried positions pay,
// as a trade settings section: it has no trade settings of its own, so its orders, its carry, its
// margin view and its details all take the administrator's trade settings as they apply (each
// listed exchange's margins that give a rule and its interest, with its catalogue symbols whose
// own margins or interest were written under it).
QJsonObject ledgerAdminMarginSection(SandboxServer& server);

// The exchange permissions an administrator's orders are held to, as an exchange permissions
// section: it is given none, so it trades every exchange of its exchange list while that
// exchange's record is active, and its details and quantity settings list those (each with the
// groups its own permissions give the exchange, if any).
QJsonObject ledgerAdminExchangeAllowSection(SandboxServer& server, int profileId);

// The brokerage an administrator is charged, as a brokerage section: it has no brokerage of its
// own, so its fills, its brokerage view and its details all take the administrator's trade
// settings as they apply (each listed exchange's record, seeded or saved, with its catalogue
// symbols' own records under it). `exchangeId` above 0: that exchange's entry alone.
QJsonObject ledgerAdminBrokerageSection(SandboxServer& server, qint64 exchangeId = 0);

// The symbol group a user trades an exchange's symbols in: the first allowed group of its
// exchange permissions for the exchange that the server holds; 0 when they allow it none.
qint64 ledgerQuantityGroup(SandboxServer& server, int profileId, qint64 exchangeId);
// The symbol's record in that group (its type and four limits, `groupSymbolLimits`); none
// without a group or when the group does not hold the symbol.
std::optional<QJsonObject> ledgerQuantityGroupLimits(SandboxServer& server, int profileId,
                                                     const CatalogueSymbol& symbol);

// A symbol's script quantity limit for a user: lots per order ("LOT") or units per order
// ("QUANTITY"), with the break-up figures the ticket shows. The user's own entry for the symbol
// (saved or seeded) where it gives a maximum above 0 and names no group but the one the user
// trades the exchange in (`ledgerQuantityGroup`), else the symbol's limit in the user's group
// (`ledgerQuantityGroupLimits`) where it gives one, else the default every symbol trades under:
// kLedgerDefaultLotMax lots an order, broken up by kLedgerDefaultBreakUpLot. The order ticket is
// told this limit and the ledger refuses an order that opens or adds to a position above it.
constexpr double kLedgerDefaultLotMax = 50;
constexpr double kLedgerDefaultBreakUpLot = 10;
struct LedgerQuantityLimit {
    bool own = false; // the user's own entry, not the default
    bool byQuantity = false;
    double lotMax = 0;
    double breakUpLot = 0;
    double quantityMax = 0;
    double breakQuantity = 0;
};
LedgerQuantityLimit ledgerQuantityLimit(SandboxServer& server, int profileId, qint64 symbolId);

// Who banned a symbol for a profile ("EXCHANGE", "ADMIN" or "MASTER"), none when it trades.
std::optional<QString> ledgerBanOf(SandboxServer& server, int profileId, qint64 symbolId);

// Whether a master's ban of a symbol shows to a caller: it binds the caller, or, `overseen`, the
// caller's tree holds the banning master.
bool ledgerMasterBanShown(SandboxServer& server, int callerId, qint64 symbolId, bool overseen);

// Why an order may not be placed, changed or filled under the user's settings, none when it may.
// `held` is the profile's net quantity in the symbol before the order.
std::optional<QString> ledgerOrderRefusal(SandboxServer& server, const EngineOrder& order, qint64 held);
// Why a new order may not be placed under the user's triggers (checked when it is placed or
// changed: a limit order resting since a trigger changed still fills).
std::optional<QString> ledgerEntryRefusal(SandboxServer& server, const EngineOrder& order, qint64 held);

// The fee a fill brings the user's broker `brokerId`. The user's client broker fees, as they
// apply, when they name that broker and give the fill's symbol (its own entry first, its
// exchange's after) a rate above 0: "broker_per_cr" per crore of the fill's turnover where the
// user's brokerage of the symbol is turnover-wise, "broker_per_lot" per lot where it is lot-wise,
// both added where both; else `sharePct` per cent of the fill's brokerage (the broker's brokerage
// share). To the paisa, as the fill's brokerage is.
DecimalAmount ledgerBrokerFee(SandboxServer& server, const EngineOrder& fill, int brokerId, double sharePct);
// The broker the user's client broker fees name and what a fill pays it by their rates, as above;
// none when they name no broker or give the fill's symbol no rate its brokerage type charges (the
// fill then pays a broker its brokerage share).
struct LedgerNamedBrokerFee {
    int brokerId = 0;
    DecimalAmount fee;
};
std::optional<LedgerNamedBrokerFee> ledgerNamedBrokerFee(SandboxServer& server, const EngineOrder& fill);

// The intraday square-off: once an exchange's trading day is over (past the end of the last of
// its active session slots of the day, India time), the open positions on it of every user whose
// intraday square-off is on for it close at the market (a long one at the bid, a short one
// at the ask), charged like any fill. `closed` keeps the (profile, exchange, India day) already
// squared off (by symbol), so each closes once a day. The number of positions closed.
int ledgerIntradaySquareOff(SandboxServer& server, QSet<QString>& closed);

// The symbol trade context's rule sections for a profile, as the ledger will apply them: the
// "margin_type", "margin_pct", "margin_amt" of the record and the "margin_settings" and
// "group_symbol" of its "trade_context".
struct LedgerTradeContext {
    QString marginType;
    QJsonObject marginSettings;
    QJsonObject groupSymbol;
};
LedgerTradeContext ledgerTradeContext(SandboxServer& server, int profileId, const CatalogueSymbol& symbol);

// The Allow Trade attribute a symbol trades under, upper case: the symbol's own where written,
// else its exchange's market price type, else "FULL". The entry refusal holds orders to it and the
// order ticket shows it.
struct LedgerTradeAttribute {
    QString attribute;
    bool symbolOwn = false;
};
LedgerTradeAttribute ledgerTradeAttribute(SandboxServer& server, const CatalogueSymbol& symbol);

} // namespace brakenvale::sandbox
