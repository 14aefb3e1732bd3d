/*
 * Rebuilds closed deals by replaying the trading engine's filled orders, and serves them as lists,
 * as single records and as stream events. dealsOfFills walks the fills in time order, keeping a
 * running position per user and symbol, and emits a DealClose when a fill reduces one;
 * makeSandboxDeal turns that into JSON. SandboxDealBook stores no deals: reads and the
 * "deal.closed" event repeat the replay. The book looks for the engine to watch when the routes
 * are registered, so the engine must exist by then for its fills to be announced.
 */
#include "sandbox/deals_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/ledger.h"
#include "sandbox/money_text.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brakenvale::sandbox {
namespace {

QString dealsTimeText(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// Hours are not turned into days: 5430 seconds give "1h 30m" and 26 hours "26h 0m". A closing time
// before the opening one counts as zero.
QString dealsHeld(const QDateTime& from, const QDateTime& to) {
    const qint64 s = std::max<qint64>(0, from.secsTo(to));
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s / 60) % 60);
}

// `record` is what lists and events send, and the filters read their fields back from it, so
// renaming a key there also changes the filtering. `profileId` and `closedAt` are kept beside it
// as typed values for the reach and date checks.
struct SandboxDeal {
    int profileId = 0;
    QDateTime closedAt;
    QJsonObject record; // the list's shape
    QJsonArray orders;  // the detail's legs
};

// Describes one side of a deal as a filled order. The execution id is derived as ten times the
// order id, the same rule makeSandboxDeal uses for the open and close execution ids, and the two
// must stay in step for a client to match them.
QJsonObject dealsLeg(qint64 orderId, const QString& leg, const QString& side, const QString& type, qint64 quantity,
                     DecimalAmount price, const QDateTime& at, const QString& netPnl) {
    QJsonObject o{{QStringLiteral("id"), orderId},
                  {QStringLiteral("execution_id"), orderId * 10},
                  {QStringLiteral("leg"), leg},
                  {QStringLiteral("side"), side},
                  {QStringLiteral("order_type"), type},
                  {QStringLiteral("quantity"), QString::number(quantity)},
                  {QStringLiteral("execution_price"), moneyText(price)},
                  {QStringLiteral("status"), QStringLiteral("FILLED")},
                  {QStringLiteral("created_at"), dealsTimeText(at)},
                  {QStringLiteral("executed_at"), dealsTimeText(at)}};
    // Only the closing leg realises anything; the opening leg passes an empty text and so has no
    // such key.
    if (!netPnl.isEmpty())
        o.insert(QStringLiteral("realized_net_pnl"), netPnl);
    return o;
}

// One deal: `quantity` units of a position closed by one fill. The entry is the closed units'
// average (what their P&L is reckoned against, as the ledger reckons it), the exit the closing
// fill's price; its P&L is what the units realised, as the ledger and the Net Position book it,
// and its brokerage, listed beside it, the closed units' share of the fills that opened them and
// of the fill that closed them.
struct DealClose {
    int profileId = 0;
    QString symbol;
    QString exchange;
    QString side; // the position's: BUY for a long one
    // The fill that took the position from flat, or through zero; fills that added to it later are
    // not named in the deal, though their cost and brokerage are in its figures.
    EngineOrder open;
    EngineOrder close;
    // The units closed, which may be fewer than either order's own quantity.
    qint64 quantity = 0;
    double lots = 0;
    DecimalAmount entry;
    DecimalAmount exit;
    DecimalAmount gross;
    DecimalAmount brokerage;
    QDateTime openedAt;
};

// The deal takes its id from the closing order. That is unique because one fill closes at most one
// deal, even when it reverses the position. The opening order's id would not do, as a position
// closed in three parts names the same opening order three times.
SandboxDeal makeSandboxDeal(const DealClose& c, const UserDirectory* directory) {
    SandboxDeal d;
    d.profileId = c.profileId;
    d.closedAt = c.close.filledAt;
    // Both lookups tolerate a missing directory or user; the parent's name is then left empty.
    const DirectoryUser* user = directory ? directory->byId(c.profileId) : nullptr;
    const DirectoryUser* parent = user ? directory->byId(user->parentId) : nullptr;
    // `side` is the position's, so the fill that closes it stands on the opposite one: a long
    // deal, BUY, ends with a SELL leg.
    const QString closingSide = c.side == u"BUY" ? QStringLiteral("SELL") : QStringLiteral("BUY");
    const QString openType = TradingEngine::typeText(c.open.type);
    const QString closeType = TradingEngine::typeText(c.close.type);
    d.record = QJsonObject{{QStringLiteral("id"), c.close.id},
                           {QStringLiteral("profile_id"), c.profileId},
                           {QStringLiteral("username"), directoryUserNameOf(directory, c.profileId)},
                           {QStringLiteral("parent_username"), parent ? parent->userName : QString()},
                           {QStringLiteral("exchange_name"), c.exchange},
                           {QStringLiteral("symbol"), c.symbol},
                           {QStringLiteral("side"), c.side},
                           {QStringLiteral("type"), closeType},
                           {QStringLiteral("open_order_type"), openType},
                           {QStringLiteral("close_order_type"), closeType},
                           {QStringLiteral("quantity"), QString::number(c.quantity)},
                           {QStringLiteral("lots"), moneyText(c.lots)},
                           {QStringLiteral("entry_price"), moneyText(c.entry)},
                           {QStringLiteral("exit_price"), moneyText(c.exit)},
                           {QStringLiteral("net_realized_pnl"), moneyText(c.gross)},
                           {QStringLiteral("gross_realized_pnl"), moneyText(c.gross)},
                           {QStringLiteral("brokerage_realized"), moneyText(c.brokerage)},
                           {QStringLiteral("open_order_id"), c.open.id},
                           {QStringLiteral("close_order_id"), c.close.id},
                           {QStringLiteral("open_execution_id"), c.open.id * 10},
                           {QStringLiteral("close_execution_id"), c.close.id * 10},
                           {QStringLiteral("opened_at"), dealsTimeText(c.openedAt)},
                           {QStringLiteral("closed_at"), dealsTimeText(c.close.filledAt)},
                           {QStringLiteral("close_order_placed_at"), dealsTimeText(c.close.createdAt)},
                           {QStringLiteral("close_executed_at"), dealsTimeText(c.close.filledAt)},
                           {QStringLiteral("order_duration"), dealsHeld(c.openedAt, c.close.filledAt)},
                           {QStringLiteral("deal_type"), QStringLiteral("Closed")},
                           {QStringLiteral("device_id"), QStringLiteral("sandbox-device")},
                           {QStringLiteral("device"), QStringLiteral("windows")},
                           {QStringLiteral("location"), QStringLiteral("Pune")},
                           {QStringLiteral("ip_address"), QStringLiteral("10.0.0.7")}};
    // Both legs show the closed quantity, not that of their orders. The opening leg carries the
    // first fill's own price, which differs from the deal's averaged entry price once units were
    // added at another price.
    d.orders.append(dealsLeg(c.open.id, QStringLiteral("OPEN"), c.side, openType, c.quantity,
                             ledgerAmount(c.open.executionPrice), c.openedAt, {}));
    d.orders.append(dealsLeg(c.close.id, QStringLiteral("CLOSE"), closingSide, closeType, c.quantity, c.exit,
                             c.close.filledAt, moneyText(c.gross)));
    return d;
}

// The part `part` of `whole` units of an amount.
DecimalAmount dealsShare(DecimalAmount amount, qint64 part, qint64 whole) {
    // Taking the whole returns the amount untouched, so a full close removes exactly what was held
    // and no rounding remainder stays behind. The test for zero keeps the division below from
    // having a zero divisor.
    if (part == whole || whole == 0)
        return amount;
    // Multiplying before dividing loses less to rounding: 30 of 50 units of 100.00 is 3000 / 50 =
    // 60.00. If either step yields no value, the share is zero.
    return amount.times(part).value_or(DecimalAmount()).dividedBy(whole).value_or(DecimalAmount());
}

// A position as the deals see it: what its open units cost and were charged, and the fill that
// opened it.
struct DealPosition {
    // Signed: above zero is long, below zero short, and zero means flat, in which case the next
    // fill opens a new position.
    qint64 net = 0;
    // The total cost of the units still open, not a price per unit. The average is taken only when
    // units are closed, so adding to a position needs no division.
    DecimalAmount openCost;
    DecimalAmount openBrokerage;
    EngineOrder opened;
    QDateTime openedAt;
};

// The deals of the executed orders, oldest first: every fill that reduces a position closes a
// deal of the units it closes (a reversal through zero closes the whole position and opens the
// rest at its price). Deleted and rejected orders make none, nor does a settlement's carry of a
// position into the next period (the round trip goes on).
QList<DealClose> dealsOfFills(const TradingEngine& engine) {
    // Orders are copied and filtered first: the sort below must not touch the engine's list, and a
    // zero quantity would bring division by zero into the lots.
    QList<EngineOrder> fills;
    for (const EngineOrder& order : engine.orders())
        if (order.status == EngineOrderStatus::filled && !order.settlementCarry && order.quantity > 0)
            fills.append(order);
    // The replay depends on fill time, since an order placed earlier may fill later. Fills of the
    // same instant keep the engine's order.
    std::stable_sort(fills.begin(), fills.end(),
                     [](const EngineOrder& a, const EngineOrder& b) { return a.filledAt < b.filledAt; });
    // Keyed by user and symbol, so one user's sale never closes another's holding.
    QHash<QPair<int, qint64>, DealPosition> positions;
    QList<DealClose> out;
    for (const EngineOrder& order : std::as_const(fills)) {
        // A key not seen before creates a flat position. The reference is used for the rest of
        // this turn, so nothing may be inserted into the hash before the turn ends.
        DealPosition& p = positions[qMakePair(order.profileId, order.symbolId)];
        const bool buy = order.side == EngineOrderSide::buy;
        const DecimalAmount price = ledgerAmount(order.executionPrice);
        const DecimalAmount charged = ledgerAmount(order.brokerage);
        // The fill opens from flat or adds in the direction already held (long and buying, or
        // short and selling). It closes nothing, so only the cost, the brokerage and the net
        // change.
        if (p.net == 0 || (p.net > 0) == buy) {
            // Only a fill from flat sets the opening order and time; later additions leave them,
            // so the holding time runs from the first unit.
            if (p.net == 0) {
                p.opened = order;
                p.openedAt = order.filledAt;
            }
            p.openCost += price.times(order.quantity).value_or(DecimalAmount());
            p.openBrokerage += charged;
            p.net += buy ? order.quantity : -order.quantity;
            continue;
        }
        // From here the fill goes against the position. Selling 150 against a long 100 gives held
        // 100 and closed 100, with 50 left for the reversal below; selling 40 closes 40 and leaves
        // 60 open.
        const qint64 held = std::llabs(p.net);
        const qint64 closed = std::min(held, order.quantity);
        // Closed units leave at the average cost, not first in, first out: 10 bought at 100 and 10
        // at 110 cost 2100, so closing 5 takes 2100 * 5 / 20 = 525.
        const DecimalAmount cost = dealsShare(p.openCost, closed, held);
        const DecimalAmount openCharge = dealsShare(p.openBrokerage, closed, held);
        // The fill's own brokerage is split by units, so that in a reversal the newly opened part
        // carries the rest of the charge.
        const DecimalAmount closeCharge = dealsShare(charged, closed, order.quantity);
        const DecimalAmount value = price.times(closed).value_or(DecimalAmount());
        DealClose deal;
        deal.profileId = order.profileId;
        deal.symbol = order.symbol;
        deal.exchange = order.exchange;
        // Read before `net` is changed below; after a full close the sign would be gone. The same
        // holds for the gross figure.
        deal.side = p.net > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
        deal.open = p.opened;
        deal.close = order;
        deal.quantity = closed;
        // Lots are scaled like the units: an order of 3 lots for 150 units that closes 100 gives a
        // deal of 2 lots.
        deal.lots = order.quantity > 0 ? order.lots * double(closed) / double(order.quantity) : 0;
        deal.entry = cost.dividedBy(closed).value_or(DecimalAmount());
        deal.exit = price;
        // A long position gains when the sale is worth more than the cost, a short one when buying
        // back costs less. Continuing the example, 5 units sold at 120 are worth 600 against a
        // cost of 525, a gross of 75.
        deal.gross = p.net > 0 ? value - cost : cost - value;
        deal.brokerage = openCharge + closeCharge;
        deal.openedAt = p.openedAt;
        out.append(deal);
        // What was closed is taken out of the running sums, so the open units keep their average:
        // 2100 - 525 leaves 1575 for 15 units, still 105 each.
        p.openCost -= cost;
        p.openBrokerage -= openCharge;
        p.net += p.net > 0 ? -closed : closed;
        // The fill was larger than the position, so the remainder opens a new one the other way.
        // `net` is zero at this point, and cost, brokerage, opening order and time are replaced,
        // not added to: 150 sold against a long 100 leaves a short of 50 at this fill's price.
        if (const qint64 rest = order.quantity - closed; rest > 0) {
            p.net = buy ? rest : -rest;
            p.openCost = price.times(rest).value_or(DecimalAmount());
            p.openBrokerage = charged - closeCharge;
            p.opened = order;
            p.openedAt = order.filledAt;
        } else if (p.net == 0) {
            // Back to flat: the entry is cleared so that the next round trip starts without this
            // one's opening order or sums.
            p = DealPosition{};
        }
    }
    return out;
}

// The deals of one sandbox server, made from its trading engine's executed orders whenever they
// are read, so that a trade deleted later takes its deal with it; each fill that closes a deal
// tells it on the account stream.
class SandboxDealBook : public QObject {
public:
    // The server owns the book as its parent, and the object name is what dealBookOf searches for;
    // without it the routes would find no book.
    explicit SandboxDealBook(SandboxServer& server) : QObject(&server), m_server(server) {
        setObjectName(QString::fromLatin1(kName));
    }

    static constexpr char kName[] = "sandbox-deal-book";

    // The engine must not be null here. With the book as the connection's context object, the
    // connection ends when either the engine or the book is deleted.
    void watch(TradingEngine* engine) {
        QPointer<TradingEngine> watched(engine);
        connect(engine, &TradingEngine::orderChanged, this, [this, watched](const EngineOrder& order) {
            if (watched && order.status == EngineOrderStatus::filled)
                filled(order);
        });
    }

    // Newest first.
    QList<SandboxDeal> deals() const {
        // The whole order history is replayed on each call, so the cost grows with the number of
        // orders; a caller that needs the list more than once should keep it.
        QList<SandboxDeal> out;
        const TradingEngine* engine = TradingEngine::of(m_server);
        if (!engine)
            return out;
        const UserDirectory* directory = userDirectory(m_server);
        const QList<DealClose> closes = dealsOfFills(*engine);
        // The replay yields oldest first, so it is walked backwards.
        for (auto it = closes.crbegin(); it != closes.crend(); ++it)
            out.append(makeSandboxDeal(*it, directory));
        return out;
    }

private:
    // A deal is recognised by the closing order's id, so a fill that only opened or added to a
    // position finds none and publishes nothing. The search reads the engine's own list, which
    // must therefore already hold this order as filled when the signal arrives.
    void filled(const EngineOrder& order) {
        for (const SandboxDeal& deal : deals())
            if (deal.record.value(QLatin1String("id")).toInteger() == order.id) {
                TradingEngine::publish(m_server, QStringLiteral("deals"), QStringLiteral("deal.closed"), deal.record);
                return;
            }
    }

    SandboxServer& m_server;
};

// The cast is unchecked, so no other direct child of the server may bear this name. Before
// registration the result is null, which sandboxDeals allows for by returning an empty list.
SandboxDealBook* dealBookOf(SandboxServer& server) {
    // Found by name: the book has no meta-object of its own to be cast by.
    return static_cast<SandboxDealBook*>(
        server.findChild<QObject*>(QString::fromLatin1(SandboxDealBook::kName), Qt::FindDirectChildrenOnly));
}

bool dealsQueryMatches(const SandboxRequest& request, const SandboxDeal& deal) {
    // The day a deal closed on this machine's calendar, the calendar the client's date filters
    // are of (as the other books read them): its UTC day is another day for some hours of each.
    const QDate day = deal.closedAt.toLocalTime().date();
    // Both ends are inclusive, and a missing or unreadable date leaves its end open.
    const QDate from = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")), Qt::ISODate);
    const QDate to = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")), Qt::ISODate);
    if (from.isValid() && day < from)
        return false;
    if (to.isValid() && to < day)
        return false;
    const QString symbol = request.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded).trimmed();
    if (!symbol.isEmpty() &&
        deal.record.value(QLatin1String("symbol")).toString().compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    // Compared with the closing order's type, so a position opened by one type and closed by
    // another is found under the latter. Symbol and type must match in full, apart from upper and
    // lower case.
    const QString type = request.query.queryItemValue(QStringLiteral("order_type"), QUrl::FullyDecoded).trimmed();
    if (!type.isEmpty() &&
        deal.record.value(QLatin1String("close_order_type")).toString().compare(type, Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

// Zero, negative numbers and text all give the fallback, so page and size are at least 1 for the
// paging below.
int dealsQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int n = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

// The total counts the matching deals before the page is cut, so a client can work out the number
// of pages: 45 deals at 20 a page make 3.
SandboxReply dealsPage(const SandboxRequest& request, const QJsonArray& all) {
    const int page = dealsQueryInt(request, "pageNumber", 1);
    const int size = dealsQueryInt(request, "pageSize", 20);
    const QJsonArray records = sandboxPageRows(all, page, size);
    return SandboxReply::ok(QJsonObject{{QStringLiteral("records"), records},
                                        {QStringLiteral("pageNumber"), page},
                                        {QStringLiteral("pageSize"), size},
                                        {QStringLiteral("totalRecordCount"), all.size()}});
}

} // namespace

// Gives the list's records without the legs, newest first and for all users; no caller's reach is
// applied, so that is left to whoever calls it.
QList<QJsonObject> sandboxDeals(SandboxServer& server) {
    QList<QJsonObject> out;
    if (SandboxDealBook* book = dealBookOf(server)) {
        for (const SandboxDeal& d : book->deals())
            out << d.record;
    }
    return out;
}

// Run it once per server, after the trading engine is in place. A second call would add another
// book that announces the same closes again, and without an engine no closes are announced at all,
// though reads look the engine up anew each time.
void registerDealsRoutes(SandboxServer& server) {
    auto* book = new SandboxDealBook(server);
    if (TradingEngine* engine = TradingEngine::of(server))
        book->watch(engine);
    // The handlers keep this plain pointer, so they must not run after the server is gone.
    SandboxServer* srv = &server;
    // Serves both lists. With `own` set the query's profile and username are ignored in favour of
    // the caller's own profile; otherwise they choose whose deals are shown.
    auto list = [srv](const SandboxRequest& request, bool own) -> SandboxReply {
        SandboxDealBook* deals = dealBookOf(*srv);
        const OrderCaller caller = orderCallerOf(request);
        std::optional<int> profile;
        if (own) {
            profile = caller.ownProfile;
        } else {
            bool ok = false;
            const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
            const QString user = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded).trimmed();
            // A valid profile id wins over a username. An unknown name becomes -1, which skips the
            // access check and matches no deal: the reply is an empty page, not everyone's deals.
            if (ok && asked > 0)
                profile = asked;
            else if (!user.isEmpty())
                profile = directoryUserIdNamed(*srv, user).value_or(-1);
            if (caller.signedIn && caller.role == u"CLIENT")
                profile = caller.ownProfile; // a client never reads another's deals
            // Runs after the client override, so it judges the profile that will really be read. A
            // refusal is answered with 403 and its reason, unlike the list without a profile,
            // which leaves out unreachable users without saying so.
            if (profile && *profile > 0)
                if (const std::optional<QString> refusal = accessReadRefusal(*srv, request, *profile))
                    return SandboxReply::error(403, *refusal);
        }
        // Without a profile asked: the deals of everyone the caller reaches.
        const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request);
        QJsonArray all;
        for (const SandboxDeal& d : deals->deals()) {
            // With a profile the owner must be exactly that one, not someone below it. Without
            // one, a request that carries no account matches nothing.
            if (profile ? d.profileId != *profile : !(account && accessReaches(*srv, *account, d.profileId)))
                continue;
            if (dealsQueryMatches(request, d))
                all.append(d.record);
        }
        return dealsPage(request, all);
    };
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/deals"),
                    [list](const SandboxRequest& request) { return list(request, true); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/deals"),
                    [list](const SandboxRequest& request) { return list(request, false); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/deals/{id}"), [srv](const SandboxRequest& request) {
        // The id is the closing order's, so the id of an order that only opened a position is
        // answered as not found.
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        for (const SandboxDeal& d : dealBookOf(*srv)->deals()) {
            if (d.record.value(QLatin1String("id")).toInteger() != id)
                continue;
            // A deal of a user the caller does not reach is none of its own.
            const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request);
            if (account && !accessReaches(*srv, *account, d.profileId))
                return SandboxReply::error(404, QStringLiteral("Deal not found."));
            // The legs are added to a copy and appear only in this detail reply; lists and events
            // stay without them.
            QJsonObject detail = d.record;
            detail.insert(QStringLiteral("orders"), d.orders);
            return SandboxReply::ok(detail);
        }
        return SandboxReply::error(404, QStringLiteral("Deal not found."));
    });
    // A trade taken back by reversal: deleted in the engine, then told as "order.reversed".
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/orders/{id}/reverse"),
                    [srv](const SandboxRequest& request) {
                        TradingEngine* engine = TradingEngine::of(*srv);
                        if (!engine)
                            return SandboxReply::error(503, QStringLiteral("No trading engine."));
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        const QString reason = request.json().value(QLatin1String("reason")).toString();
                        // Only the engine is changed. The deals need no update of their own,
                        // because the next read replays the filled orders that remain.
                        const EngineResult result = engine->deleteFilled(
                            id, reason.isEmpty() ? QStringLiteral("Reversed") : reason, QStringLiteral("admin"));
                        if (!result.ok() || !result.order)
                            return SandboxReply::error(result.status, result.message);
                        // The engine's record is taken after the deletion and its status replaced
                        // for the event and the reply alike, so both say REVERSED.
                        QJsonObject record = engine->namedOrderRecord(*result.order);
                        record.insert(QStringLiteral("status"), QStringLiteral("REVERSED"));
                        TradingEngine::publish(*srv, QStringLiteral("orders"), QStringLiteral("order.reversed"),
                                               record);
                        return SandboxReply::ok(record, QStringLiteral("Trade reversed"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/deals/burst"),
                    [srv](const SandboxRequest& request) {
                        const int count = std::clamp(dealsQueryInt(request, "count", 10), 1, 100000);
                        // Read once before the loop, since reading inside it would replay all
                        // orders for each message sent.
                        const QList<SandboxDeal> deals = dealBookOf(*srv)->deals();
                        if (deals.isEmpty())
                            return SandboxReply::error(409, QStringLiteral("No deals to update."));
                        // The deals are sent in turn, starting over when they run out: 3 deals and
                        // a count of 7 send the first three times and the other two twice. The
                        // records are unchanged, so only the traffic is new to a client.
                        for (int i = 0; i < count; ++i)
                            TradingEngine::publish(*srv, QStringLiteral("deals"), QStringLiteral("deal.updated"),
                                                   deals.at(i % deals.size()).record);
                        return SandboxReply::ok(QJsonObject{{QStringLiteral("sent"), count}});
                    });
}

} // namespace brakenvale::sandbox
