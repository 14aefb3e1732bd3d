/*
 * Works out what trading comes to for each account (positions, bills, brokerage, carry charges,
 * credit) and whether a market is open, and gives the engine these answers as its rules. Positions
 * are not stored: ledgerReplay() rebuilds them from carried-in positions and the engine's filled
 * orders, and ledgerBillsOf() closes them and sums the bills. ledgerSettle() turns the open period
 * into a settled one and records the orders, prices, shares and charges that later readings of it
 * rest on. That record is one LedgerSettlements per server, shared through ledgerSettlements().
 * installLedger() needs the trading engine to be there already.
 */
#include "sandbox/ledger.h"

#include "sandbox/effective_settings.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_halts.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/tools_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brakenvale::sandbox {
namespace {

// Divides the per-crore rates: a rate of 500 on a traded value of 2'000'000 charges 500 *
// 2'000'000 / 10'000'000 = 100.
constexpr double kRupeesPerCrore = 10'000'000.0;

// Session slots are written in India time, which is five and a half hours ahead of UTC all year.
constexpr int kIndiaOffsetSecs = 19'800;

// The first instant after a holiday: its end is written to the second and closes the exchange
// through the whole of that second (a holiday to 23:59:59 lasts until midnight).
QDateTime holidayOverAt(const ExchangeAdminDesk::Holiday& holiday) {
    // Counting in whole seconds drops any milliseconds of the end before the one second is added.
    // An end that is not valid is handed back as it is, and ledgerNextMarketEdge() passes over it.
    return holiday.endUtc.isValid() ? QDateTime::fromSecsSinceEpoch(holiday.endUtc.toSecsSinceEpoch() + 1, Qt::UTC)
                                    : holiday.endUtc;
}

// Settings hold figures as JSON numbers or as text, and both are read here. Missing, null or
// unreadable values come out as 0, so a caller that must tell "not given" from 0 has to check the
// value's type first.
double ledgerNumber(const QJsonValue& value) {
    return value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
}

// A symbol's own entry as it is charged under its exchange's: of its exchange's type when it names
// none, as the brokerage tab writes it, and, of the amounts its type charges (per crore, per lot or
// both), of its exchange's where it gives none of at least 1, as the brokerage tab shows its symbols.
// An amount its type does not charge is left as the entry has it.
QJsonObject ledgerSymbolRateOf(const QJsonObject& exchange, QJsonObject own) {
    // The type has to be settled before the amounts, because it decides which of them are
    // inherited.
    if (own.value(QLatin1String("brokerage_type")).toString().trimmed().isEmpty())
        own.insert(QStringLiteral("brokerage_type"), exchange.value(QLatin1String("brokerage_type")));
    const LedgerBrokerageKinds kinds = ledgerBrokerageKinds(own.value(QLatin1String("brokerage_type")).toString());
    // An own amount below 1 counts as not given: under an exchange's 20 per lot, an own 0.5 is
    // charged as 20 and an own 1 stays 1. Where the exchange has no number or text to give, the
    // own value is left alone.
    const auto inherit = [&own, &exchange](const QLatin1String key) {
        const QJsonValue inherited = exchange.value(key);
        if (ledgerNumber(own.value(key)) < 1 && (inherited.isDouble() || inherited.isString()))
            own.insert(key, inherited);
    };
    if (kinds.perCrore)
        inherit(QLatin1String("brokerage_per_cr"));
    if (kinds.perLot)
        inherit(QLatin1String("brokerage_per_lot"));
    return own;
}

// The rate object that applies to a symbol of an exchange in a brokerage section: the symbol's
// own entry under its exchange as it is charged there, else the exchange's.
std::optional<QJsonObject> ledgerRate(const QJsonObject& section, qint64 exchangeId, qint64 symbolId) {
    // The first entry with the exchange's id decides, and a later one with the same id is not
    // looked at. No entry at all gives nullopt, which ledgerBrokerage() charges as 0.
    for (const QJsonValue& item : section.value(QLatin1String("exchanges")).toArray()) {
        const QJsonObject exchange = item.toObject();
        if (exchange.value(QLatin1String("exchange_id")).toInteger() != exchangeId)
            continue;
        for (const QJsonValue& symbol : exchange.value(QLatin1String("symbols")).toArray()) {
            const QJsonObject own = symbol.toObject();
            if (own.value(QLatin1String("symbol_id")).toInteger() != symbolId)
                continue;
            return ledgerSymbolRateOf(exchange, own);
        }
        return exchange;
    }
    return std::nullopt;
}

// A figure of a symbol in a section's exchange list: the symbol's own entry under its exchange
// first, the exchange's after; 0 when neither gives it.
double ledgerSymbolFigure(const QJsonObject& section, qint64 exchangeId, qint64 symbolId, const char* key) {
    // Unlike ledgerRate(), an own figure of 0 stands here: a symbol with a carry rate of 0 under
    // an exchange with 200 pays no carry brokerage. Only a figure that is absent, or neither
    // number nor text, falls back to the exchange's.
    for (const QJsonValue& item : section.value(QLatin1String("exchanges")).toArray()) {
        const QJsonObject exchange = item.toObject();
        if (exchange.value(QLatin1String("exchange_id")).toInteger() != exchangeId)
            continue;
        for (const QJsonValue& symbol : exchange.value(QLatin1String("symbols")).toArray()) {
            const QJsonObject own = symbol.toObject();
            const QJsonValue value = own.value(QLatin1String(key));
            if (own.value(QLatin1String("symbol_id")).toInteger() == symbolId && (value.isDouble() || value.isString()))
                return ledgerNumber(value);
        }
        return ledgerNumber(exchange.value(QLatin1String(key)));
    }
    return 0;
}

// The object name ledgerSettlements() searches the server's children for; another child under this
// name would be taken for the holder.
constexpr char kLedgerSettlementsName[] = "brakenvale_ledger_settlements";

// Ties the settlements to the server's lifetime: the holder is a child of the server and is
// deleted with it.
class LedgerSettlementsHolder : public QObject {
public:
    explicit LedgerSettlementsHolder(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kLedgerSettlementsName));
    }
    LedgerSettlements settlements;
};

} // namespace

// A number that DecimalAmount cannot take becomes zero, so the sums built on it carry on instead
// of failing.
DecimalAmount ledgerAmount(double value) {
    return DecimalAmount::fromReal(value).value_or(DecimalAmount());
}

// Values a position at the price it could be closed at: a long one at the bid, a short one at the
// ask. With an open cost of 1000 for 10 units and a closing price of 105, a long gains 1050 - 1000
// = 50 and a short gives 1000 - 1050 = -50. A flat position, or a missing quote on the side
// needed, gives zero.
DecimalAmount ledgerM2m(const LedgerPosition& p, std::optional<double> bid, std::optional<double> ask) {
    if (!p.isOpen())
        return {};
    const std::optional<double> at = p.netQuantity > 0 ? bid : ask;
    if (!at)
        return {};
    // The open cost is an amount without a sign for either side, so the quantity is made positive
    // too and the direction is left to the subtraction below.
    const qint64 held = p.netQuantity < 0 ? -p.netQuantity : p.netQuantity;
    const DecimalAmount value = ledgerAmount(*at).times(held).value_or(DecimalAmount());
    return p.netQuantity > 0 ? value - p.openCost : p.openCost - value;
}

// The quote is asked for by profile as well as symbol, so two accounts may see different figures
// for the same holding. A null engine or no quote gives zero, which looks the same as a position
// that has not moved.
DecimalAmount ledgerLiveM2m(const TradingEngine* engine, const LedgerPosition& p) {
    const std::optional<EngineQuote> quote =
        engine && p.isOpen() ? engine->quoteFor(p.profileId, p.symbol) : std::nullopt;
    return ledgerM2m(p, quote ? std::optional<double>(quote->bid) : std::nullopt,
                     quote ? std::optional<double>(quote->ask) : std::nullopt);
}

// The step from exact amounts to a double, for callers that need one. Sums belong before it, in
// DecimalAmount, so that rounding to two places happens once.
double ledgerMoney(DecimalAmount amount) {
    return amount.rounded(2).toDouble();
}

// Multiplies before it divides and rounds only at the end: 12.5 percent of 1234.50 is 154.3125,
// given as 154.31. A step that yields no amount turns the share into zero.
DecimalAmount ledgerShare(DecimalAmount amount, double pct) {
    return amount.times(ledgerAmount(pct))
        .value_or(DecimalAmount())
        .dividedBy(100)
        .value_or(DecimalAmount())
        .rounded(2);
}

// An unknown profile, or no directory, gets a default LedgerSharing. The parent is not filled in
// here; ledgerSettle() adds it when it records a period.
LedgerSharing ledgerSharingOf(const UserDirectory* directory, int profileId) {
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    if (!user)
        return {};
    // The saved section wins over the record it was seeded from: an edit of the sharing is what
    // the next report shares by.
    LedgerSharing sharing{user->plSharePct, user->brokerageSharePct};
    const QJsonObject saved = user->sections.value(QLatin1String("profit_loss_sharing")).toObject();
    const QJsonValue pl = saved.value(QLatin1String("pl_share_pct"));
    const QJsonValue brokerage = saved.value(QLatin1String("brokerage_share_pct"));
    // Each percentage is replaced on its own, and by type rather than by size, so a saved 0 counts
    // as 0 while a key the section lacks leaves the record's figure.
    if (pl.isDouble() || pl.isString())
        sharing.pnlPct = ledgerNumber(pl);
    if (brokerage.isDouble() || brokerage.isString())
        sharing.brokeragePct = ledgerNumber(brokerage);
    return sharing;
}

// Prices the carrying of one position into the next period: a brokerage on its value each time it
// is carried, and interest for the days not charged yet. `chargedDays` is the `heldDays` of the
// earlier carry, and the `heldDays` returned must be kept for the next run, or the same days would
// be charged again.
LedgerCarryCharge ledgerCarryCharge(SandboxServer& server, int profileId, qint64 symbolId, qint64 netQuantity,
                                    DecimalAmount price, const QDateTime& openedAt, const QDateTime& at,
                                    int chargedDays) {
    LedgerCarryCharge charge;
    charge.heldDays = chargedDays;
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    // Nothing to price: the day count passes through unchanged.
    if (!symbol || netQuantity == 0)
        return charge;
    // Long and short positions pay alike, on the size of the holding at the settlement price.
    const DecimalAmount value = price.times(std::abs(netQuantity)).value_or(DecimalAmount());
    // An administrator has no brokerage or trade settings of its own: its carry pays what its
    // fills are charged by and its orders held to, the administrator's trade settings.
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    const bool administrator = user && isAdministratorRole(user->role);
    const double perCrore =
        ledgerSymbolFigure(administrator ? ledgerAdminBrokerageSection(server, symbol->exchangeId)
                                         : effectiveSection(server, profileId, QStringLiteral("brokerage_settings")),
                           symbol->exchangeId, symbolId, "carry_forward_per_cr");
    // A position worth 5'000'000 at 200 per crore pays 100. A rate that is zero, negative or not
    // finite charges nothing.
    if (std::isfinite(perCrore) && perCrore > 0)
        charge.brokerage = value.times(ledgerAmount(perCrore))
                               .value_or(DecimalAmount())
                               .dividedBy(qint64(kRupeesPerCrore))
                               .value_or(DecimalAmount())
                               .rounded(2);
    // The days held, in India time: the day it was opened is day 1, the run's day is counted.
    const QDate opened = (openedAt.isValid() ? openedAt : at).toOffsetFromUtc(19'800).date();
    // Opened on 3 March and run on 5 March gives 2 + 1 = 3 days. The dates are India's: an opening
    // at 20:00 UTC on 3 March falls on 4 March there. The lower bound of 1 covers a run dated
    // before the opening.
    const int held = std::max(1, int(opened.daysTo(at.toOffsetFromUtc(19'800).date())) + 1);
    // The count never falls below what was charged before, so a day is not charged twice even if
    // this run is dated earlier than the last.
    charge.heldDays = std::max(chargedDays, held);
    const QJsonObject trade = administrator ? ledgerAdminMarginSection(server)
                                            : effectiveSection(server, profileId, QStringLiteral("trade_settings"));
    // Whatever its key says, the figure is applied as a percentage for 30 days, as the division
    // below shows.
    const double monthly = ledgerSymbolFigure(trade, symbol->exchangeId, symbolId, "interest_pct_per_annum");
    const int startDay =
        std::max(1, int(ledgerSymbolFigure(trade, symbol->exchangeId, symbolId, "interest_start_day")));
    // Days before the start day are free, and days already charged are left out. With start day 3,
    // a first run on day 5 charges 5 - 2 = 3 days (3, 4 and 5), and the next on day 12 charges 12
    // - 5 = 7. A run on day 2 charges none.
    const int days = held - std::max(chargedDays, startDay - 1);
    // A value of 300'000 at 1.5 for 7 days gives 300'000 * 1.5 * 7 / 3000 = 1050. Dividing last
    // keeps the rounding to a single step.
    if (std::isfinite(monthly) && monthly > 0 && days > 0)
        charge.interest = value.times(ledgerAmount(monthly))
                              .value_or(DecimalAmount())
                              .times(days)
                              .value_or(DecimalAmount())
                              .dividedBy(100 * 30)
                              .value_or(DecimalAmount())
                              .rounded(2);
    return charge;
}

// Makes the holder on first use, so a server that never settled simply has empty settlements. The
// reference stays good as long as the server lives, and a change made through it is seen by every
// later caller.
LedgerSettlements& ledgerSettlements(SandboxServer& server) {
    if (auto* holder = server.findChild<LedgerSettlementsHolder*>(QLatin1String(kLedgerSettlementsName)))
        return holder->settlements;
    return (new LedgerSettlementsHolder(&server))->settlements;
}

namespace {

// Replays executed orders (those `counts` accepts) over carried-in positions.
QList<LedgerPosition> ledgerReplay(SandboxServer& server, const QHash<LedgerKey, LedgerCarry>& carried,
                                   const std::function<bool(const EngineOrder&)>& counts,
                                   const std::function<bool(int profileId)>& within) {
    // Positions are found by their index in `out`, since appending may move the list's elements
    // and a stored pointer would be lost.
    QList<LedgerPosition> out;
    QHash<LedgerKey, qsizetype> at;
    // Finds or starts the position of a profile and symbol. The reference points into `out`, so it
    // must be finished with before the next call, which may append.
    const auto positionOf = [&](int profileId, qint64 symbolId) -> LedgerPosition& {
        const LedgerKey key = qMakePair(profileId, symbolId);
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            LedgerPosition fresh;
            fresh.profileId = profileId;
            fresh.symbolId = symbolId;
            // A symbol missing from the catalogue leaves the names empty here; the first order on
            // it fills them in below.
            if (const CatalogueSymbol* symbol = catalogueSymbolById(symbolId)) {
                fresh.symbol = symbol->symbol;
                fresh.exchange = symbol->exchange;
            }
            it = at.insert(key, out.size());
            out.append(fresh);
        }
        return out[*it];
    };
    // A QHash has no fixed order, so the keys are sorted to give the same list of positions on
    // each replay.
    QList<LedgerKey> keys = carried.keys();
    std::sort(keys.begin(), keys.end());
    for (const LedgerKey& key : std::as_const(keys)) {
        const LedgerCarry& carry = carried.value(key);
        if (carry.netQuantity == 0 || (within && !within(key.first)))
            continue;
        LedgerPosition& p = positionOf(key.first, key.second);
        // A carried position comes in as if bought or sold at the settlement price, without
        // brokerage and without counting as a trade. That way only the price movement since the
        // last settlement lands in this period.
        ledgerApplyFill(p, carry.netQuantity > 0, std::abs(carry.netQuantity), carry.price);
        // Keeps the real opening time rather than the settlement's, because the days of interest
        // are counted from it and ledgerDaysCharged() recognises the position by it.
        p.openedAt = carry.openedAt;
    }
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return out;
    QList<EngineOrder> fills;
    for (const EngineOrder& order : engine->orders())
        if (order.status == EngineOrderStatus::filled && counts(order) && (!within || within(order.profileId)))
            fills.append(order);
    // Fills have to be applied in time order for costs and realised amounts to come out right. The
    // sort is stable so that fills of the same second keep the engine's order, such as the buy and
    // sell pairs of ledgerSeedSettledPeriod().
    std::stable_sort(fills.begin(), fills.end(),
                     [](const EngineOrder& a, const EngineOrder& b) { return a.filledAt < b.filledAt; });
    for (const EngineOrder& order : std::as_const(fills)) {
        LedgerPosition& p = positionOf(order.profileId, order.symbolId);
        if (p.symbol.isEmpty()) {
            p.symbol = order.symbol;
            p.exchange = order.exchange;
        }
        // Must be asked before the fill is applied, while a flat position still shows as flat. A
        // position closed and opened again therefore starts a new day count.
        if (!p.isOpen())
            p.openedAt = order.filledAt;
        ledgerApplyFill(p, order.side == EngineOrderSide::buy, order.quantity, ledgerAmount(order.executionPrice));
        // Takes the charge stored on the order, not one worked out anew, so a later change of
        // rates does not alter fills already made.
        p.brokerage += ledgerAmount(order.brokerage);
        ++p.trades;
    }
    return out;
}

// Closes the positions of the settled exchanges at their prices and sums each user's bill.
QList<LedgerBill> ledgerBillsOf(QList<LedgerPosition> positions, const QSet<QString>& exchanges,
                                const QHash<QString, DecimalAmount>& prices, QHash<LedgerKey, LedgerCarry>* carryOut) {
    // The positions come in as a copy, because closing them below changes them and the caller's
    // list must stay as it was.
    QList<LedgerBill> bills;
    QHash<int, qsizetype> billOf;
    for (LedgerPosition& p : positions) {
        // Names are compared in upper case, so callers must give `exchanges` and the keys of
        // `prices` in upper case.
        if (!exchanges.contains(p.exchange.toUpper()))
            continue;
        if (p.isOpen()) {
            // Closed at the settlement price into this period, opened at it in the next.
            const DecimalAmount price = prices.value(p.symbol.toUpper());
            // Saved before the closing fill takes the quantity to zero; the carry needs the
            // original size and direction.
            const qint64 held = p.netQuantity;
            const QDateTime openedAt = p.openedAt;
            // Closing trades the other way: a short holding (held < 0) is bought back, a long one
            // is sold. The price is looked up by symbol name, so the caller must supply one for
            // each symbol still open on the settled exchanges.
            ledgerApplyFill(p, held < 0, std::abs(held), price);
            if (carryOut)
                carryOut->insert(qMakePair(p.profileId, p.symbolId), LedgerCarry{held, price, openedAt});
        }
        // One bill per profile, however many symbols it traded, started when its first position on
        // a settled exchange turns up. A profile with none gets no bill.
        auto it = billOf.constFind(p.profileId);
        if (it == billOf.constEnd()) {
            it = billOf.insert(p.profileId, bills.size());
            bills.append(LedgerBill{p.profileId, {}, {}});
        }
        // `realised` now holds both the trades closed during the period and the closing at the
        // settlement price.
        bills[*it].pnl += p.realised;
        bills[*it].brokerage += p.brokerage;
    }
    // Ordered by profile, so that bills settled and bills recomputed can be compared line by line.
    std::sort(bills.begin(), bills.end(),
              [](const LedgerBill& a, const LedgerBill& b) { return a.profileId < b.profileId; });
    return bills;
}

// The days of interest a position carried in was charged for already (none when the position
// carried out was opened since).
int ledgerDaysCharged(const QHash<LedgerKey, LedgerCarry>& carriedIn, const LedgerKey& key, const LedgerCarry& out) {
    // The same opening time means the same holding carried on. One closed and opened again within
    // the period has a new time and starts from 0 days, even though profile and symbol match.
    const auto it = carriedIn.constFind(key);
    return it != carriedIn.constEnd() && it->openedAt == out.openedAt ? it->heldDays : 0;
}

// A run's carry charges booked into its bills (every carried position's user has one).
void ledgerAddCarryCharges(QList<LedgerBill>& bills, const QHash<int, LedgerCarryCharge>& charges) {
    // `charges` holds one sum per profile, so each amount is added once however many positions
    // were carried. Call it once for a list of bills, as a second call would add the charges
    // again.
    for (LedgerBill& bill : bills) {
        const auto it = charges.constFind(bill.profileId);
        if (it == charges.constEnd())
            continue;
        bill.brokerage += it->brokerage;
        bill.interest += it->interest;
    }
}

} // namespace

// The running period: filled orders that no settlement has taken yet, on top of the carried
// positions. An empty `within` or `fills` lets everything through, and `withCarried` false starts
// from flat to show the period's own trading alone.
QList<LedgerPosition> ledgerOpenPeriod(SandboxServer& server, const std::function<bool(int profileId)>& within,
                                       const std::function<bool(const EngineOrder&)>& fills, bool withCarried) {
    const LedgerSettlements& settled = ledgerSettlements(server);
    return ledgerReplay(
        server, withCarried ? settled.carried : QHash<LedgerKey, LedgerCarry>{},
        [&settled, &fills](const EngineOrder& o) {
            return !settled.settledOrders.contains(o.id) && (!fills || fills(o));
        },
        within);
}

// Settles the named exchanges into a period and returns its bills. The order of steps matters:
// everything read from the open period (carried positions, unsettled orders, days charged) is
// taken before the shared settlements are changed. With `carryOpen` the open positions start the
// next period at the settlement price, otherwise they end here. Positions and orders of other
// exchanges stay in the open period.
QList<LedgerBill> ledgerSettle(SandboxServer& server, qint64 periodId, const QSet<QString>& exchanges,
                               const QHash<QString, DecimalAmount>& prices, bool carryOpen) {
    LedgerSettlements& settled = ledgerSettlements(server);
    LedgerSettledPeriod period;
    period.exchanges = exchanges;
    period.prices = prices;
    // Copied while `settled.carried` still holds the old carries: ledgerRecomputedBills() replays
    // from this copy, and it also lists what to remove further down.
    for (auto it = settled.carried.cbegin(); it != settled.carried.cend(); ++it) {
        const CatalogueSymbol* symbol = catalogueSymbolById(it.key().second);
        if (symbol && exchanges.contains(symbol->exchange.toUpper()))
            period.carriedIn.insert(it.key(), it.value());
    }
    // Has to run before any order is marked settled or any carry replaced, or the period would be
    // replayed without them. It covers all exchanges; ledgerBillsOf() passes over those not being
    // settled.
    const QList<LedgerPosition> open = ledgerOpenPeriod(server);
    QHash<LedgerKey, LedgerCarry> carryOut;
    period.bills = ledgerBillsOf(open, exchanges, prices, &carryOut);
    if (const UserDirectory* directory = userDirectory(server))
        for (const DirectoryUser& user : directory->users()) {
            // The shares are frozen with the period, for every user and not only those billed, so
            // a later edit of sharing or a move to another parent leaves its figures alone.
            LedgerSharing sharing = ledgerSharingOf(directory, user.id);
            sharing.parentId = user.parentId;
            period.sharing.insert(user.id, sharing);
            // Also as of now: a client given another broker later stays under this one for the
            // period.
            if (user.role == u"CLIENT" && user.brokerId > 0)
                period.brokers.insert(user.id, user.brokerId);
        }
    TradingEngine* engine = TradingEngine::of(server);
    // The engine's clock is preferred, so the days of interest follow the same time as the fills
    // they are counted from.
    period.settledAt = engine ? engine->currentTime() : QDateTime::currentDateTimeUtc();
    // What carrying each position costs, into its user's bill of the period settled.
    QHash<LedgerKey, LedgerCarryCharge> carryCharges;
    if (carryOpen) {
        const QDateTime at = period.settledAt;
        // Goes before the old carries are removed, because ledgerDaysCharged() reads from them how
        // many days were paid for already.
        for (auto it = carryOut.begin(); it != carryOut.end(); ++it) {
            const LedgerCarryCharge charge =
                ledgerCarryCharge(server, it.key().first, it.key().second, it->netQuantity, it->price, it->openedAt, at,
                                  ledgerDaysCharged(settled.carried, it.key(), *it));
            // Written even when nothing is charged, so that free days count as seen as well.
            // `carryOut` is what the next period starts from.
            it->heldDays = charge.heldDays;
            if (charge.brokerage.isZero() && charge.interest.isZero())
                continue;
            carryCharges.insert(it.key(), charge);
            // Summed by profile to match the bills: 100 of brokerage on one symbol and 40 on
            // another add 140 to the user's bill. The amounts for each position stay in
            // `carryCharges` for the engine.
            LedgerCarryCharge& sum = period.carryCharges[it.key().first];
            sum.brokerage += charge.brokerage;
            sum.interest += charge.interest;
        }
        ledgerAddCarryCharges(period.bills, period.carryCharges);
    }
    // Old carries go first and new ones are put in after; the other way round would delete them
    // again under the same keys. This also clears positions that went flat during the period and
    // so have no new carry.
    for (auto it = period.carriedIn.cbegin(); it != period.carriedIn.cend(); ++it)
        settled.carried.remove(it.key());
    if (carryOpen) {
        for (auto it = carryOut.cbegin(); it != carryOut.cend(); ++it)
            settled.carried.insert(it.key(), it.value());
        period.carriedOut = carryOut;
    }
    if (engine && carryOpen) {
        // Carried: the engine's positions book opens them at the settlement price too, so its
        // average and M2M are the ledger's.
        QList<LedgerKey> keys = carryOut.keys();
        // Sorted so the engine gets the carries in the same order each time, whatever the order of
        // the hash.
        std::sort(keys.begin(), keys.end());
        QList<EngineCarry> carries;
        for (const LedgerKey& key : std::as_const(keys)) {
            const LedgerCarry& carry = carryOut[key];
            // A position that was charged nothing has no entry, and the default value makes its
            // charge 0.
            const LedgerCarryCharge charge = carryCharges.value(key);
            carries.append(EngineCarry{key.first, key.second, carry.netQuantity, carry.price.toDouble(),
                                       ledgerMoney(charge.brokerage + charge.interest)});
        }
        engine->carryForward(carries);
    }
    if (engine && !carryOpen) {
        // Squared off: the engine's own positions book closes them too, at the same prices.
        QHash<QString, double> at;
        // The engine takes prices as doubles, so each one is rounded to two places on the way.
        for (auto it = prices.cbegin(); it != prices.cend(); ++it)
            at.insert(it.key(), ledgerMoney(it.value()));
        // Comes before closePeriod(), which starts the engine's realised figures anew.
        engine->squareOff(exchanges, at);
    }
    // The engine's realised figures start the next period at 0, as the ledger's do.
    if (engine)
        engine->closePeriod(exchanges);
    // Marks the orders only now, at the end, since the replay above relies on their not being
    // marked. An order already taken by an earlier period is skipped, so each fill belongs to one
    // period at most.
    if (engine)
        for (const EngineOrder& order : engine->orders())
            if (order.status == EngineOrderStatus::filled && !settled.settledOrders.contains(order.id) &&
                exchanges.contains(order.exchange.toUpper())) {
                // The two sets serve different readers: `settledOrders` keeps the fill out of
                // every later open period, and `period.orders` lets this one be replayed from
                // exactly its own fills.
                settled.settledOrders.insert(order.id);
                period.orders.insert(order.id);
                // Worked out at settlement and kept, so ledgerSettledBrokerFee() does not depend
                // on later settings.
                if (const std::optional<LedgerNamedBrokerFee> fee = ledgerNamedBrokerFee(server, order))
                    period.brokerFees.insert(order.id, *fee);
                // Keeps the brokerage section in force now, once for each client that has a broker
                // and a fill in this period. Clients without a broker have none recorded.
                if (period.brokers.contains(order.profileId) && !period.brokerage.contains(order.profileId))
                    if (const UserDirectory* directory = userDirectory(server))
                        if (const DirectoryUser* user = directory->byId(order.profileId))
                            period.brokerage.insert(order.profileId,
                                                    ledgerBrokerageSection(*user, directory->byId(user->parentId)));
            }
    // The period is built aside and stored whole at the end. Settling under an id already used
    // replaces that record, so each run needs an id of its own.
    settled.periods.insert(periodId, period);
    return period.bills;
}

// The fee recorded at settlement wins, but only for the broker it names. Any other broker gets a
// share of the fill's brokerage: 20 percent of 30 is 6.00.
DecimalAmount ledgerSettledBrokerFee(const LedgerSettledPeriod& period, const EngineOrder& fill, int brokerId,
                                     double sharePct) {
    const auto named = period.brokerFees.constFind(fill.id);
    if (named != period.brokerFees.constEnd() && named->brokerId == brokerId)
        return named->fee;
    return ledgerShare(ledgerAmount(fill.brokerage), sharePct);
}

// Null means the period was never settled here, which differs from an empty hash. The pointer
// looks into the stored period, so it should not be kept across another settlement.
const QHash<int, LedgerSharing>* ledgerSettledSharing(SandboxServer& server, qint64 periodId) {
    const LedgerSettlements& settled = ledgerSettlements(server);
    const auto it = settled.periods.constFind(periodId);
    return it == settled.periods.constEnd() ? nullptr : &it->sharing;
}

// Builds a settled period's bills again from its own record: the carries it began with, the orders
// it took, its prices and its carry charges. The shared settlements are only read, and the null
// carry argument means nothing is carried anew. A period not known gives an empty list.
QList<LedgerBill> ledgerRecomputedBills(SandboxServer& server, qint64 periodId) {
    const LedgerSettlements& settled = ledgerSettlements(server);
    const auto it = settled.periods.constFind(periodId);
    if (it == settled.periods.constEnd())
        return {};
    const LedgerSettledPeriod& period = it.value();
    const QList<LedgerPosition> positions = ledgerReplay(
        server, period.carriedIn, [&period](const EngineOrder& o) { return period.orders.contains(o.id); }, {});
    QList<LedgerBill> bills = ledgerBillsOf(positions, period.exchanges, period.prices, nullptr);
    ledgerAddCarryCharges(bills, period.carryCharges);
    return bills;
}

// Adds the net of each of the profile's bills over all settled periods, going through them all on
// each call. A profile without bills gets zero, and the open period is not part of it.
DecimalAmount ledgerSettledNet(SandboxServer& server, int profileId) {
    DecimalAmount net;
    const LedgerSettlements& settled = ledgerSettlements(server);
    for (const LedgerSettledPeriod& period : settled.periods)
        for (const LedgerBill& bill : period.bills)
            if (bill.profileId == profileId)
                net += bill.net();
    return net;
}

// Makes a settled period with one finished GOLD trade for each profile. Returns no bills when
// there is no engine. The settlement covers all of MCX, so other unsettled fills and open
// positions there go into this period too.
QList<LedgerBill> ledgerSeedSettledPeriod(SandboxServer& server, qint64 periodId, const QList<int>& profiles) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return {};
    QList<EngineOrder> fills;
    // An hour before the engine's present, so the fills lie in the past when the settlement runs.
    const QDateTime at = engine->currentTime().addSecs(-3600);
    for (int id : profiles) {
        for (const bool buy : {true, false}) {
            EngineOrder fill;
            fill.profileId = id;
            fill.symbol = QStringLiteral("GOLD");
            fill.side = buy ? EngineOrderSide::buy : EngineOrderSide::sell;
            fill.quantity = 100;
            // Varies the result by id: profile 12 sells at 1000 + 5 and makes 500 on 100 units,
            // while an id divisible by 7 breaks even. Each side costs 30, so every profile pays 60
            // in brokerage. Both sides are equal in size, so these trades need no settlement
            // price.
            fill.executionPrice = buy ? 1000 : 1000 + id % 7;
            fill.brokerage = 30;
            fill.filledAt = at;
            fills.append(fill);
        }
    }
    engine->seedFilled(fills);
    return ledgerSettle(server, periodId, {QStringLiteral("MCX")}, {});
}

// Administrators have a fixed credit, whatever the directory or wallet holds for them. For other
// accounts, the credit given is read from the directory.
double ledgerCredit(const UserDirectory* directory, const WalletLedger* wallets, int profileId) {
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    if (user && isAdministratorRole(user->role))
        return TradingEngine::kStartingCredit;
    // The wallet's futures book opens at the credit the user was given (at its creation, or as its
    // personal details were edited since) and moves by every credit booked, so a credit moved adds
    // to or takes from that credit, never replaces it.
    const double opening = user ? directoryCreditOf(*user) : 0;
    if (!wallets)
        return opening;
    const QString futures = QStringLiteral("FUTURES");
    // Only the movement is taken from the wallet. With 100'000 given, a book opened at 100'000 and
    // now at 120'000 gives 120'000; if the credit given is then edited to 150'000, it gives
    // 170'000.
    return opening + double(wallets->balanceOf(profileId, futures) - wallets->openingOf(profileId, futures));
}

// Minutes since midnight, with any seconds cut off: "09:15:30" gives 555. Text that is not a time
// gives -1, which callers must check before they count with it.
int ledgerSlotMinuteOf(const QString& text) {
    const QTime time = QTime::fromString(text.trimmed().left(5), QStringLiteral("HH:mm"));
    return time.isValid() ? time.hour() * 60 + time.minute() : -1;
}

// 22:00 to 02:00 gives 1320 and 120, so it runs past midnight. Equal start and end do not: such a
// slot lasts its single minute.
bool ledgerSlotRunsPastMidnight(int start, int end) {
    return start >= 0 && end >= 0 && end < start;
}

// `openDays` is a comma-separated list such as "MON,TUE"; case and spaces around a code do not
// matter. An empty list opens on no day.
bool ledgerSlotOpensOn(const QString& openDays, const QDate& day) {
    if (!day.isValid())
        return false;
    static const char* const kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    // Qt counts days from 1 for Monday to 7 for Sunday, hence the step back by one.
    const QString code = QString::fromLatin1(kDays[day.dayOfWeek() - 1]);
    const QStringList days = openDays.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return std::any_of(days.begin(), days.end(), [&code](const QString& d) { return d.trimmed() == code; });
}

// The defaults apply only while the user has no saved sections at all. Once any is saved, the
// brokerage section is read from those, and it is empty if it is not among them.
QJsonObject ledgerBrokerageSection(const DirectoryUser& user, const DirectoryUser* parent) {
    return (user.sections.isEmpty() ? directoryDefaultSections(user, parent) : user.sections)
        .value(QLatin1String("brokerage_settings"))
        .toObject();
}

// "LOT" and "LOT_WISE" charge by lot, "BOTH" by lot and by crore, and anything else, an empty type
// included, by crore. At least one kind is therefore always set.
LedgerBrokerageKinds ledgerBrokerageKinds(const QString& type) {
    QString kind = type.trimmed().toUpper();
    if (kind.endsWith(QLatin1String("_WISE")))
        kind.chop(5);
    // The order is per lot, then per crore; ledgerBrokerage() unpacks the two by position, so it
    // must change along with this.
    return LedgerBrokerageKinds{kind == u"LOT" || kind == u"BOTH", kind != u"LOT"};
}

std::optional<QJsonObject> ledgerBrokerageRate(const QJsonObject& section, qint64 exchangeId, qint64 symbolId) {
    return ledgerRate(section, exchangeId, symbolId);
}

// Fills in the inherited rates with the same ledgerSymbolRateOf() that charging uses, so what is
// shown and what is charged cannot drift apart. The section passed in is not changed.
QJsonObject ledgerBrokerageSectionAsCharged(const QJsonObject& section) {
    QJsonArray exchanges = section.value(QLatin1String("exchanges")).toArray();
    for (qsizetype i = 0; i < exchanges.size(); ++i) {
        QJsonObject exchange = exchanges.at(i).toObject();
        QJsonArray symbols = exchange.value(QLatin1String("symbols")).toArray();
        bool filled = false;
        for (qsizetype j = 0; j < symbols.size(); ++j) {
            const QJsonObject own = symbols.at(j).toObject();
            const QJsonObject charged = ledgerSymbolRateOf(exchange, own);
            if (charged == own)
                continue;
            // QJson arrays and objects are copies, so a change must be written back at each level:
            // the symbol into its list, the list into the exchange, the exchange into the section.
            symbols.replace(j, charged);
            filled = true;
        }
        if (!filled)
            continue;
        exchange.insert(QStringLiteral("symbols"), symbols);
        exchanges.replace(i, exchange);
    }
    QJsonObject out = section;
    // A section without an exchange list stays without one rather than gaining an empty list.
    if (out.contains(QLatin1String("exchanges")))
        out.insert(QStringLiteral("exchanges"), exchanges);
    return out;
}

// The charge for one order at a given price, which is passed separately from the order's own. With
// type BOTH, 2 lots at 20 per lot are 40, and 100 units at 5000 with 1000 per crore are 50, so 90
// in all. An unknown symbol, or an exchange the section does not list, costs 0.
double ledgerBrokerage(const QJsonObject& section, const EngineOrder& order, double price) {
    const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId);
    if (!symbol)
        return 0;
    const std::optional<QJsonObject> rate = ledgerRate(section, symbol->exchangeId, symbol->id);
    if (!rate)
        return 0;
    const auto [perLot, perCrore] = ledgerBrokerageKinds(rate->value(QLatin1String("brokerage_type")).toString());
    DecimalAmount charge;
    if (perLot)
        charge += ledgerAmount(order.lots)
                      .times(ledgerAmount(ledgerNumber(rate->value(QLatin1String("brokerage_per_lot")))))
                      .value_or(DecimalAmount());
    if (perCrore)
        charge += ledgerAmount(price)
                      .times(order.quantity)
                      .value_or(DecimalAmount())
                      .times(ledgerAmount(ledgerNumber(rate->value(QLatin1String("brokerage_per_cr")))))
                      .value_or(DecimalAmount())
                      .dividedBy(qint64(kRupeesPerCrore))
                      .value_or(DecimalAmount());
    return ledgerMoney(charge); // to the paisa
}

// For callers with only a name and no records at hand. Without an exchange desk there is nothing
// that could close a market, so it counts as open.
std::optional<QString> ledgerClosedReason(SandboxServer& server, const QString& exchange, const QDateTime& at) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    if (!desk)
        return std::nullopt;
    return ledgerClosedReason(server, exchange, at, desk->exchangeRecords(server));
}

// Turns an exchange's name into its id, ignoring case. A created exchange of that name replaces a
// catalogue match, and among several the last one counts. Current names in the records are tried
// only when neither list knows the name; 0 means nobody does.
qint64 ledgerExchangeIdNamed(SandboxServer& server, const QString& exchange,
                             const QList<QJsonObject>& exchangeRecords) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    qint64 exchangeId = 0;
    for (const CatalogueExchange& e : catalogueExchanges())
        if (e.name.compare(exchange, Qt::CaseInsensitive) == 0)
            exchangeId = e.id;
    if (desk)
        for (const QJsonObject& created : desk->createdExchanges)
            if (created.value(QLatin1String("name")).toString().compare(exchange, Qt::CaseInsensitive) == 0)
                exchangeId = created.value(QLatin1String("id")).toInteger();
    if (exchangeId > 0)
        return exchangeId;
    for (const QJsonObject& record : exchangeRecords)
        if (record.value(QLatin1String("name")).toString().compare(exchange, Qt::CaseInsensitive) == 0)
            return record.value(QLatin1String("id")).toInteger();
    return 0;
}

// Taking the records from outside lets a caller that asks about many exchanges read them once.
std::optional<QString> ledgerClosedReason(SandboxServer& server, const QString& exchange, const QDateTime& at,
                                          const QList<QJsonObject>& exchangeRecords) {
    return ledgerClosedReason(server, ledgerExchangeIdNamed(server, exchange, exchangeRecords), exchange, at,
                              exchangeRecords);
}

// The other overloads end here. The checks go from lasting to passing causes (deleted, market
// status, the exchange's own record, holidays, session slots), and the first that applies gives
// the text. nullopt means open. `exchange` is only the name put in the text, as everything is
// matched by id.
std::optional<QString> ledgerClosedReason(SandboxServer& server, qint64 exchangeId, const QString& exchange,
                                          const QDateTime& at, const QList<QJsonObject>& exchangeRecords) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    if (!desk)
        return std::nullopt;
    // An exchange its administrator deleted is listed nowhere and trades no more.
    if (exchangeId > 0 && desk->deletedExchanges.contains(exchangeId))
        return QStringLiteral("%1 is closed.").arg(exchange);
    // The market status control names the exchanges of the catalogue by the names they are
    // listed under, whatever they were renamed since.
    for (const CatalogueExchange& e : catalogueExchanges())
        if (e.id == exchangeId && toolsMarketStatusClosed(server, e.name))
            return QStringLiteral("%1 is closed.").arg(exchange);
    // The exchange's own record, by its id: its active switch (the Market Timing tab's) off or
    // its market schedule saved as closed, and it does not trade at all. An exchange renamed on
    // the exchange settings page keeps its switch, status, holidays and slots for the symbols
    // that name it as they were listed, and one created later under its old name takes none of
    // them.
    for (const QJsonObject& record : exchangeRecords) {
        if (record.value(QLatin1String("id")).toInteger() != exchangeId)
            continue;
        // A record without an "is_active" field counts as active.
        if (!record.value(QLatin1String("is_active")).toBool(true) ||
            record.value(QLatin1String("status")).toString().trimmed().toUpper() == u"CLOSED")
            return QStringLiteral("%1 is closed.").arg(exchange);
    }
    // The start belongs to the holiday and the moment it is over does not, so trading resumes
    // exactly at holidayOverAt().
    for (const ExchangeAdminDesk::Holiday& holiday : desk->holidays)
        if (holiday.exchangeId == exchangeId && holiday.startUtc <= at && at < holidayOverAt(holiday))
            return QStringLiteral("%1 is closed for %2.").arg(exchange, holiday.name);
    // The session slots, in India time: an exchange with active slots trades only inside one of
    // them (its end minute included). A slot that ends before it starts runs past midnight: from
    // its start on one of its days to its end on the day after.
    const QDateTime india = at.toOffsetFromUtc(kIndiaOffsetSecs);
    // 03:45 UTC is 09:15 in India, minute 555. Seconds are dropped, which is why the end minute of
    // a slot stays open to its last second.
    const int minute = india.time().hour() * 60 + india.time().minute();
    // Tells "outside its hours" from "has no hours": an exchange without active slots is not bound
    // to any and stays open.
    bool scheduled = false;
    for (const ExchangeAdminDesk::Slot& slot : desk->slots) {
        if (slot.exchangeId != exchangeId || !slot.active)
            continue;
        scheduled = true;
        const int start = ledgerSlotMinuteOf(slot.startTime);
        const int end = ledgerSlotMinuteOf(slot.endTime);
        if (ledgerSlotRunsPastMidnight(start, end)) {
            // A Friday slot from 22:00 to 02:00 is matched on Friday from minute 1320 by the first
            // half, and on Saturday up to minute 120 by the second, which asks whether yesterday
            // was one of its days.
            if ((ledgerSlotOpensOn(slot.openDays, india.date()) && start <= minute) ||
                (ledgerSlotOpensOn(slot.openDays, india.date().addDays(-1)) && minute <= end))
                return std::nullopt;
            continue;
        }
        if (ledgerSlotOpensOn(slot.openDays, india.date()) && start <= minute && minute <= end)
            return std::nullopt;
    }
    if (scheduled)
        return QStringLiteral("%1 is closed at this hour.").arg(exchange);
    return std::nullopt;
}

// Finds the next moment at which the clock alone may open or close some exchange, so a caller can
// wait for it instead of polling. It is a candidate only: the answer may be the same on both
// sides, so ask ledgerClosedReason() again then. Switches and statuses changed by hand have no
// time and are not foreseen.
std::optional<QDateTime> ledgerNextMarketEdge(SandboxServer& server, const QDateTime& after) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    if (!desk)
        return std::nullopt;
    std::optional<QDateTime> next;
    // Keeps the earliest time that is strictly later than `after`, so asking again from an edge
    // just reached moves on to the next one.
    const auto consider = [&next, &after](const QDateTime& at) {
        if (at.isValid() && at > after && (!next || at < *next))
            next = at;
    };
    for (const ExchangeAdminDesk::Holiday& holiday : desk->holidays) {
        consider(holiday.startUtc);
        consider(holidayOverAt(holiday));
    }
    // Inside a minute the slots' answer holds (they are read to the minute, the end minute
    // included): it can turn only at the first minute of a slot, the minute after its last, or
    // at India midnight, where the day it is read for turns. A week ahead covers every day code.
    const QDate today = after.toOffsetFromUtc(kIndiaOffsetSecs).date();
    bool scheduled = false;
    for (const ExchangeAdminDesk::Slot& slot : desk->slots) {
        if (!slot.active)
            continue;
        scheduled = true;
        const int start = ledgerSlotMinuteOf(slot.startTime);
        const int end = ledgerSlotMinuteOf(slot.endTime);
        // A slot past midnight ends on the day after its own, so yesterday's may end today.
        const int endDay = ledgerSlotRunsPastMidnight(start, end) ? 1 : 0;
        // Starts at yesterday for a slot still running past midnight, and goes to day 7 because a
        // weekly slot whose hours today are over returns on the same weekday.
        for (int ahead = -1; ahead <= 7; ++ahead) {
            const QDate day = today.addDays(ahead);
            if (!ledgerSlotOpensOn(slot.openDays, day))
                continue;
            // The slot's day begins at India midnight, 18:30 UTC on the day before.
            const QDateTime midnight(day, QTime(0, 0), Qt::OffsetFromUTC, kIndiaOffsetSecs);
            if (start >= 0)
                consider(midnight.addSecs(qint64(start) * 60).toUTC());
            // The end minute is still open, so a slot to 15:30 turns at 15:31. One ending at 23:59
            // gives minute 1440, the next midnight.
            if (end >= 0)
                consider(midnight.addDays(endDay).addSecs(qint64(end + 1) * 60).toUTC());
        }
    }
    // Midnights matter only where slots are read by day, so without an active slot they are left
    // out and only holidays count.
    if (scheduled)
        for (int ahead = 1; ahead <= 8; ++ahead)
            consider(QDateTime(today.addDays(ahead), QTime(0, 0), Qt::OffsetFromUTC, kIndiaOffsetSecs).toUTC());
    return next;
}

// Without a desk the record list is empty and no closing reason is found; a settlement halt can
// still refuse.
std::optional<QString> ledgerMarketRefusal(SandboxServer& server, const QString& exchange, const QDateTime& at) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    return ledgerMarketRefusal(server, exchange, at, desk ? desk->exchangeRecords(server) : QList<QJsonObject>());
}

std::optional<QString> ledgerMarketRefusal(SandboxServer& server, const QString& exchange, const QDateTime& at,
                                           const QList<QJsonObject>& exchangeRecords) {
    return ledgerMarketRefusal(server, ledgerExchangeIdNamed(server, exchange, exchangeRecords), exchange, at,
                               exchangeRecords);
}

// Joins the two reasons not to trade on an exchange. A closed market is reported first, and a
// settlement halt is asked about only when the market is open.
std::optional<QString> ledgerMarketRefusal(SandboxServer& server, qint64 exchangeId, const QString& exchange,
                                           const QDateTime& at, const QList<QJsonObject>& exchangeRecords) {
    if (std::optional<QString> closed = ledgerClosedReason(server, exchangeId, exchange, at, exchangeRecords))
        return closed;
    return settlementHaltRefusal(server, exchangeId, exchange);
}

// Gives the engine its rules and starts the intraday check. Call it once per server: a second call
// would connect another check with its own memory. Without an engine it does nothing.
void installLedger(SandboxServer& server) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return;
    // The rules are kept by the engine and may be called while the server is going away. The
    // QPointer turns null then, and each rule answers with a neutral value instead of reaching
    // into it.
    QPointer<SandboxServer> owner(&server);
    EngineRules rules;
    rules.credit = [owner](int profileId) {
        return owner ? ledgerCredit(userDirectory(*owner), walletLedger(*owner), profileId) : 0.0;
    };
    // The same choice of section as ledgerCarryCharge(), so an account's fills and carries are
    // charged from one source. An administrator's section is chosen by exchange, which is why the
    // symbol must be found first.
    rules.brokerage = [owner](const EngineOrder& order, double price) {
        if (!owner)
            return 0.0;
        const UserDirectory* directory = userDirectory(*owner);
        const DirectoryUser* user = directory ? directory->byId(order.profileId) : nullptr;
        if (user && isAdministratorRole(user->role)) {
            const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId);
            return symbol ? ledgerBrokerage(ledgerAdminBrokerageSection(*owner, symbol->exchangeId), order, price)
                          : 0.0;
        }
        return ledgerBrokerage(effectiveSection(*owner, order.profileId, QStringLiteral("brokerage_settings")), order,
                               price);
    };
    rules.closed = [owner, engine](const EngineOrder& order) -> std::optional<QString> {
        if (!owner)
            return std::nullopt;
        const ExchangeAdminDesk* desk = exchangeAdminDesk(*owner);
        // Read once for each order and handed on, as both the look-up by name and the closing
        // check need the records.
        const QList<QJsonObject> records = desk ? desk->exchangeRecords(*owner) : QList<QJsonObject>();
        // By the exchange the symbol is listed on, whatever that exchange is named now.
        const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId);
        // The name is only the fallback, for an order whose symbol the catalogue does not know.
        const qint64 exchangeId = symbol ? symbol->exchangeId : ledgerExchangeIdNamed(*owner, order.exchange, records);
        return ledgerMarketRefusal(*owner, exchangeId, order.exchange, engine->currentTime(), records);
    };
    // nullopt means that no margin rule applies, which is not the same as a margin of 0.
    rules.margin = [owner, engine](int profileId, qint64 symbolId, qint64 quantity,
                                   double price) -> std::optional<double> {
        const std::optional<LedgerMarginRule> rule =
            owner ? ledgerMarginRule(*owner, profileId, symbolId) : std::nullopt;
        if (!rule)
            return std::nullopt;
        return ledgerMarginOf(*rule, quantity, engine->lotSizeOf(symbolId), price);
    };
    rules.refusal = [owner](const EngineOrder& order, qint64 held) -> std::optional<QString> {
        return owner ? ledgerOrderRefusal(*owner, order, held) : std::nullopt;
    };
    rules.spreads = [owner](int profileId) -> QHash<qint64, double> {
        return owner ? ledgerSpreadPcts(*owner, profileId) : QHash<qint64, double>();
    };
    rules.entry = [owner](const EngineOrder& order, qint64 held) -> std::optional<QString> {
        return owner ? ledgerEntryRefusal(*owner, order, held) : std::nullopt;
    };
    // The intraday square-off is looked at as the market moves.
    if (MarketStream* stream = MarketStream::of(server)) {
        // Remembers between steps what ledgerIntradaySquareOff() has noted. It is shared with the
        // lambda, so it lives as long as the connection, which ends with the engine as its context
        // object.
        auto squaredOff = std::make_shared<QSet<QString>>();
        QObject::connect(stream, &MarketStream::stepped, engine, [owner, squaredOff] {
            if (owner)
                ledgerIntradaySquareOff(*owner, *squaredOff);
        });
    }
    // Gives the lot size saved in the symbol settings. Without an edit, or with one that has no
    // readable lot size, the answer is 0; a fraction is cut off.
    rules.lotSize = [owner](qint64 symbolId) {
        const SymbolSettingsDesk* desk = owner ? symbolSettingsDesk(*owner) : nullptr;
        if (!desk || !desk->edits.contains(symbolId))
            return 0;
        return int(ledgerNumber(desk->edits.value(symbolId).value(QLatin1String("lot_size"))));
    };
    // The exchange's Odd Lot switch as seeded or saved.
    rules.oddLot = [owner](qint64 symbolId) -> std::optional<bool> {
        const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
        // Three answers are possible: on, off, or nullopt when the symbol is unknown or the
        // setting is not a boolean.
        const QJsonValue applied =
            owner && symbol ? exchangeAdminSettings(*owner, symbol->exchangeId).value(QLatin1String("odd_lot"))
                            : QJsonValue();
        return applied.isBool() ? std::optional<bool>(applied.toBool()) : std::nullopt;
    };
    // Comes last, because the rules are moved into the engine and the local object must not be
    // used afterwards.
    engine->setRules(std::move(rules));
}

} // namespace brakenvale::sandbox
