#include "sandbox/books_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/books_routes_internal.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/money_text.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trades_routes.h"
#include "sandbox/user_directory.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace brakenvale::sandbox {

namespace {

// The contract the symbol master's active roll-over mapping of `symbol` carries a position into
// (the last mapping of the symbol wins); empty without one.
QString booksRolloverTarget(SandboxServer& server, const QString& symbol) {
    QString target;
    for (const QJsonObject& mapping : std::as_const(symbolSettingsDesk(server)->rollovers)) {
        if (mapping.value(QStringLiteral("is_active")).toBool(true) &&
            mapping.value(QStringLiteral("from_symbol")).toString().compare(symbol, Qt::CaseInsensitive) == 0)
            target = mapping.value(QStringLiteral("to_symbol")).toString().trimmed();
    }
    return target;
}

// A position as the positions list carries it (the engine's record: quantities in units, the
// side, its brokerage of the period from `ledger`, one replay of the period for the whole reply)
// with its user's name and the contract a roll-over would carry it into.
QJsonObject booksPositionRecord(SandboxServer& server, const TradingEngine& engine, const EnginePosition& position,
                                const QHash<LedgerKey, LedgerPosition>& ledger) {
    QJsonObject record =
        engine.positionRecord(position, ledger.value(LedgerKey(position.profileId, position.symbolId)).brokerage);
    record.insert(QStringLiteral("username"), booksUserName(server, position.profileId));
    if (const QString target = booksRolloverTarget(server, position.symbol); !target.isEmpty())
        record.insert(QStringLiteral("rollover_symbol"), target);
    return record;
}

// The open position `positionId` that the caller may act on, or why not: it is not open (or is
// outside the caller's tree), or the caller's refusal of its profile.
std::variant<EnginePosition, QString> booksActablePosition(const TradingEngine& engine, const OrderCaller& caller,
                                                           qint64 positionId) {
    std::optional<EnginePosition> found;
    for (const EnginePosition& p : engine.positions()) {
        if (p.id == positionId)
            found = p;
    }
    // Another tree's position reads as one that is not open: its words tell nothing of it.
    if (!found || !found->isOpen() || !orderCallerReaches(caller, found->profileId))
        return QStringLiteral("Position is not open.");
    if (const std::optional<QString> refusal = orderProfileRefusal(caller, found->profileId))
        return *refusal;
    return *found;
}

// Closes one position by a market order of the opposite side for its open quantity.
QJsonObject booksClosePosition(TradingEngine& engine, const OrderCaller& caller, qint64 positionId, int& closed,
                               int& failed) {
    QJsonObject result{{QStringLiteral("position_id"), positionId}};
    const std::variant<EnginePosition, QString> actable = booksActablePosition(engine, caller, positionId);
    const EnginePosition* found = std::get_if<EnginePosition>(&actable);
    QString error = found ? QString() : std::get<QString>(actable);
    if (found) {
        EngineOrderRequest request;
        request.profileId = found->profileId;
        request.symbolId = found->symbolId;
        request.side = found->netQuantity > 0 ? EngineOrderSide::sell : EngineOrderSide::buy;
        request.type = EngineOrderType::market;
        request.quantity = std::llabs(found->netQuantity);
        request.remark = QStringLiteral("Square off");
        const EngineResult placed = engine.place(request);
        if (!placed.ok())
            error = placed.message;
    }
    booksMarkBulkItem(result, error, QStringLiteral("CLOSED"), closed, failed);
    return result;
}

// Carries an open position into the next contract: by the symbol master's active roll-over
// mapping of its symbol, it is closed at the market and the same quantity, in units, is opened
// in the mapped symbol (its lots by the mapped symbol's lot size). The refusal's words, or empty
// once rolled.
QString booksRollOver(SandboxServer& server, TradingEngine& engine, const EnginePosition& position) {
    const QString target = booksRolloverTarget(server, position.symbol);
    if (target.isEmpty())
        return QStringLiteral("No roll-over mapping for %1.").arg(position.symbol);
    const CatalogueSymbol* into = catalogueSymbolByName(target);
    if (!into)
        return QStringLiteral("Unknown symbol %1 to roll %2 into.").arg(target, position.symbol);
    // The position keeps its lots in the contract it moves into.
    const double lots = double(std::llabs(position.netQuantity)) / double(std::max(1, position.lotSize));
    const int intoLotSize = engine.lotSizeOf(into->id);
    const qint64 intoQuantity = std::llround(lots * intoLotSize);
    // Asked before the position is closed, so that a roll refused leaves it as it was.
    if (intoLotSize > 1 && intoQuantity % intoLotSize != 0 && !engine.oddLotAllowed(into->id))
        return QStringLiteral("%1 trades in whole lots only: %2 lots of %3 do not roll into it.")
            .arg(into->symbol, QString::number(lots, 'f', 2), position.symbol);
    const bool isLong = position.netQuantity > 0;
    EngineOrderRequest open;
    open.profileId = position.profileId;
    open.symbolId = into->id;
    open.side = isLong ? EngineOrderSide::buy : EngineOrderSide::sell;
    open.quantity = intoQuantity;
    open.remark = QStringLiteral("Roll over");
    // The opening order is put to the placement checks first, as though the position were
    // already closed: one they refuse leaves the position open and its refusal is the answer.
    if (const std::optional<QString> refused =
            engine.placementRefusal(open, qMakePair(position.profileId, position.symbolId)))
        return *refused;
    EngineOrderRequest close;
    close.profileId = position.profileId;
    close.symbolId = position.symbolId;
    close.side = isLong ? EngineOrderSide::sell : EngineOrderSide::buy;
    close.quantity = std::llabs(position.netQuantity);
    close.remark = QStringLiteral("Roll over");
    const EngineResult closed = engine.place(close);
    if (!closed.ok())
        return closed.message;
    // What only the fill can tell (the free margin once the close has booked) may still refuse
    // the opening order; the position is closed by then, and the answer says so.
    const EngineResult opened = engine.place(open);
    return opened.ok() ? QString()
                       : QStringLiteral("%1 was closed but %2 was not opened: %3")
                             .arg(position.symbol, into->symbol, opened.message);
}

// One summary node per symbol of per-user net-summary rows, in the order the symbols first come:
// the quantities, M2M, realised P&L and brokerage (exactly) and the caller's shares summed, the average over the
// open units, the users counted, every user's open legs beneath it.
QJsonArray booksSymbolNodes(const QJsonArray& rows) {
    QList<qint64> order;
    QHash<qint64, QJsonObject> nodes;
    QHash<qint64, double> weighted;
    QHash<qint64, DecimalAmount> realised;
    QHash<qint64, DecimalAmount> brokerage;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const qint64 symbolId = row.value(QStringLiteral("symbol_id")).toInteger();
        const double net = row.value(QStringLiteral("net_qty")).toDouble();
        weighted[symbolId] += row.value(QStringLiteral("net_avg_price")).toDouble() * std::fabs(net);
        realised[symbolId] +=
            DecimalAmount::fromJson(row.value(QStringLiteral("realized_pnl"))).value_or(DecimalAmount());
        brokerage[symbolId] +=
            DecimalAmount::fromJson(row.value(QStringLiteral("brokerage_realized"))).value_or(DecimalAmount());
        if (!nodes.contains(symbolId)) {
            order << symbolId;
            QJsonObject node = row;
            node.remove(QStringLiteral("profile_id"));
            node.remove(QStringLiteral("username"));
            node.remove(QStringLiteral("parent_username"));
            node.insert(QStringLiteral("can_drill"), true);
            node.insert(QStringLiteral("has_children"), true);
            node.insert(QStringLiteral("node_type"), QStringLiteral("SYMBOL"));
            nodes.insert(symbolId, node);
            continue;
        }
        QJsonObject& node = nodes[symbolId];
        for (const char* key :
             {"total_buy_qty", "total_sell_qty", "net_qty", "lots", "m2m_amt", "user_count", "our_pnl", "our_brk"})
            node.insert(QLatin1String(key),
                        node.value(QLatin1String(key)).toDouble() + row.value(QLatin1String(key)).toDouble());
        QJsonArray legs = node.value(QStringLiteral("open_positions")).toArray();
        for (const QJsonValue& leg : row.value(QStringLiteral("open_positions")).toArray())
            legs.append(leg);
        node.insert(QStringLiteral("open_positions"), legs);
    }
    QJsonArray out;
    for (const qint64 symbolId : std::as_const(order)) {
        QJsonObject node = nodes.value(symbolId);
        double units = 0;
        for (const QJsonValue& leg : node.value(QStringLiteral("open_positions")).toArray())
            units += leg.toObject().value(QStringLiteral("quantity")).toDouble();
        if (units > 0)
            node.insert(QStringLiteral("net_avg_price"), weighted.value(symbolId) / units);
        node.insert(QStringLiteral("realized_pnl"), ledgerMoney(realised.value(symbolId)));
        node.insert(QStringLiteral("brokerage_realized"), ledgerMoney(brokerage.value(symbolId)));
        out.append(node);
    }
    return out;
}

// The profiles a read of one profile's figures sums: the profile and the users it reaches by the
// one reach rule, so a master's day is its clients' day and a broker's its own clients' wherever
// they sit (a client's tree is itself); none asked, none narrowed.
std::optional<QSet<int>> booksTreeOf(SandboxServer& server, const std::optional<int>& profile) {
    if (!profile)
        return std::nullopt;
    QSet<int> tree;
    if (const UserDirectory* directory = userDirectory(server)) {
        if (const DirectoryUser* asked = directory->byId(*profile)) {
            const SandboxAccount account{asked->id, asked->userName, QString(), asked->role};
            for (const DirectoryUser& user : directory->users())
                if (accessReaches(*directory, account, user.id))
                    tree.insert(user.id);
        }
    }
    tree.insert(*profile);
    return tree;
}

} // namespace

QHash<LedgerKey, LedgerPosition> booksOpenPeriodOf(SandboxServer& server, const QList<EnginePosition>& open) {
    QSet<int> held;
    for (const EnginePosition& p : open)
        held.insert(p.profileId);
    QHash<LedgerKey, LedgerPosition> ledger;
    for (const LedgerPosition& p : ledgerOpenPeriod(server, [&held](int id) { return held.contains(id); }))
        ledger.insert(LedgerKey(p.profileId, p.symbolId), p);
    return ledger;
}

BooksPositionShare booksPositionShare(SandboxServer& server, const OrderCaller& caller, const EnginePosition& position,
                                      const LedgerPosition& booked) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* trader = directory ? directory->byId(position.profileId) : nullptr;
    if (caller.role == u"CLIENT" || !directory || !trader)
        return {};
    const LedgerLevelShares ours =
        ledgerSharesAt(*directory, caller.ownProfile, position.profileId, booked.realised, booked.brokerage);
    return {.pnl = ledgerMoney(ours.pnl.kept),
            .brokerage = ledgerMoney(ours.brokerage.kept),
            .pct = ledgerSharePercentsAt(*directory, caller.ownProfile, trader->parentId).pnlKept};
}

QJsonArray booksNetPositionRecords(SandboxServer& server, const OrderCaller& caller, const QList<EnginePosition>& open,
                                   const QHash<LedgerKey, LedgerPosition>& ledger, bool bySymbol) {
    const TradingEngine* running = TradingEngine::of(server);
    if (!running)
        return {};
    const TradingEngine& engine = *running;
    QJsonArray records;
    for (const EnginePosition& p : open) {
        const LedgerPosition booked = ledger.value(LedgerKey(p.profileId, p.symbolId));
        const BooksPositionShare ours = booksPositionShare(server, caller, p, booked);
        const double ourPct = ours.pct;
        // The spread the position's user trades under, read once for its quote and its record.
        const EngineSpread spread = engine.spreadOf(p.profileId, p.symbolId);
        const std::optional<EngineQuote> now = engine.quoteUnder(p.symbol, spread);
        const double unrealised = ledgerMoney(booksUnrealisedAt(p, now));
        const double cmp = !now ? p.averagePrice : p.netQuantity > 0 ? now->bid : now->ask;
        const QJsonObject leg =
            TradingEngine::withSpread(QJsonObject{{QStringLiteral("position_id"), p.id},
                                                  {QStringLiteral("username"), booksUserName(server, p.profileId)},
                                                  {QStringLiteral("profile_id"), p.profileId},
                                                  {QStringLiteral("symbol"), p.symbol},
                                                  {QStringLiteral("side"), p.netQuantity > 0 ? "BUY" : "SELL"},
                                                  {QStringLiteral("quantity"), double(std::llabs(p.netQuantity))},
                                                  {QStringLiteral("entry_price"), p.averagePrice},
                                                  {QStringLiteral("current_price"), cmp},
                                                  {QStringLiteral("unrealized_pnl"), unrealised},
                                                  {QStringLiteral("pnl_sharing_pct"), ourPct}},
                                      spread, QStringLiteral("use_floor_ceiling"));
        records.append(QJsonObject{{QStringLiteral("profile_id"), p.profileId},
                                   {QStringLiteral("symbol_id"), p.symbolId},
                                   {QStringLiteral("exchange_name"), p.exchange},
                                   {QStringLiteral("symbol"), p.symbol},
                                   {QStringLiteral("username"), booksUserName(server, p.profileId)},
                                   {QStringLiteral("parent_username"), booksParentUserName(server, p.profileId)},
                                   {QStringLiteral("total_buy_qty"), double(p.boughtQuantity)},
                                   {QStringLiteral("total_sell_qty"), double(p.soldQuantity)},
                                   {QStringLiteral("net_qty"), double(p.netQuantity)},
                                   {QStringLiteral("lots"), p.netLots},
                                   {QStringLiteral("net_avg_price"), p.averagePrice},
                                   {QStringLiteral("cmp"), cmp},
                                   {QStringLiteral("m2m_amt"), unrealised},
                                   {QStringLiteral("user_count"), 1},
                                   {QStringLiteral("realized_pnl"), ledgerMoney(booked.realised)},
                                   {QStringLiteral("brokerage_realized"), ledgerMoney(booked.brokerage)},
                                   {QStringLiteral("our_pnl"), ours.pnl},
                                   {QStringLiteral("our_brk"), ours.brokerage},
                                   {QStringLiteral("open_positions"), QJsonArray{leg}}});
    }
    return bySymbol ? booksSymbolNodes(records) : records;
}

void registerBooksPositionRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/positions"), [srv](const SandboxRequest& request) {
        const BooksCall call = booksCallOf(request, *srv);
        if (call.refusal)
            return *call.refusal;
        TradingEngine* engine = call.engine;
        const BooksScope& scope = call.scope;
        const qint64 symbolId = booksQueryInt(request, "symbol_id", 0);
        QList<EnginePosition> listed;
        QSet<int> held;
        for (const EnginePosition& p : booksOpenPositions(*engine, scope))
            if (symbolId <= 0 || p.symbolId == symbolId) {
                listed << p;
                held.insert(p.profileId);
            }
        // What the positions in reach realised, the closed ones' too; for one profile asked, its
        // tree's (the records stay its own).
        const std::optional<QSet<int>> tree = booksTreeOf(*srv, scope.profile);
        const auto summed = [&scope, &tree](int id) { return (!tree || tree->contains(id)) && scope.admits(id); };
        DecimalAmount realised;
        for (const EnginePosition& p : engine->positions()) {
            if (summed(p.profileId) && (symbolId <= 0 || p.symbolId == symbolId))
                realised += ledgerAmount(p.realisedPnl);
        }
        // The period replayed once for the reply: each record's brokerage, and the brokerage the
        // positions in reach were charged (the closed ones' too, as the realised figure beside it
        // counts them).
        QHash<LedgerKey, LedgerPosition> ledger;
        DecimalAmount brokerage;
        for (const LedgerPosition& p :
             ledgerOpenPeriod(*srv, [&summed, &held](int id) { return summed(id) || held.contains(id); })) {
            ledger.insert(LedgerKey(p.profileId, p.symbolId), p);
            if (summed(p.profileId) && (symbolId <= 0 || p.symbolId == symbolId))
                brokerage += p.brokerage;
        }
        QJsonArray all;
        for (const EnginePosition& p : std::as_const(listed))
            all.append(booksPositionRecord(*srv, *engine, p, ledger));
        return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20),
                         QJsonObject{{QStringLiteral("total_brokerage"), ledgerMoney(brokerage)},
                                     {QStringLiteral("total_realised_pnl"), ledgerMoney(realised)}});
    });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/positions/summary"), [srv](const SandboxRequest& request) {
            const BooksCall call = booksCallOf(request, *srv);
            if (call.refusal)
                return *call.refusal;
            TradingEngine* engine = call.engine;
            const BooksScope& scope = call.scope;
            const int profile = scope.profile.value_or(orderCallerOf(request).ownProfile);
            const EngineWallet wallet = engine->wallet(profile);
            // The P&L of the positions in reach: the profile's tree (a master's clients', a
            // client's own), or for staff asking for no one profile, those of every user they
            // reach (the money figures stay the profile's own).
            const std::optional<QSet<int>> tree = booksTreeOf(*srv, scope.profile);
            DecimalAmount unrealised;
            DecimalAmount ownUnrealised;
            DecimalAmount realised;
            int open = 0;
            for (const EnginePosition& p : engine->positions()) {
                if (!scope.admits(p.profileId) || (tree && !tree->contains(p.profileId)))
                    continue;
                realised += ledgerAmount(p.realisedPnl);
                if (p.isOpen()) {
                    ++open;
                    unrealised += booksUnrealised(*engine, p);
                    if (p.profileId == profile)
                        ownUnrealised += booksUnrealised(*engine, p);
                }
            }
            // A settled bill is booked into the credit: the credit is the one given plus the
            // settled bills, and the equity that credit plus the open period's realised P&L, M2M
            // and binary results less its brokerage, as the client reckons it live.
            DecimalAmount periodBrokerage;
            for (const LedgerPosition& p : ledgerOpenPeriod(*srv, [profile](int id) { return id == profile; }))
                periodBrokerage += p.brokerage;
            const DecimalAmount credit =
                ledgerAmount(wallet.creditBalance).rounded(2) + ledgerSettledNet(*srv, profile).rounded(2);
            const DecimalAmount equity = credit + ledgerAmount(wallet.realisedPnl) + ownUnrealised +
                                         ledgerAmount(wallet.binaryPnl) - periodBrokerage;
            const DecimalAmount free = equity - ledgerAmount(wallet.usedMargin);
            return SandboxReply::ok(QJsonObject{{QStringLiteral("total_equity"), moneyText(equity)},
                                                {QStringLiteral("total_unrealized_pnl"), moneyText(unrealised)},
                                                {QStringLiteral("total_realized_pnl"), moneyText(realised)},
                                                {QStringLiteral("total_margin_used"), moneyText(wallet.usedMargin)},
                                                {QStringLiteral("free_margin"), moneyText(free)},
                                                {QStringLiteral("credit_balance"), moneyText(credit)},
                                                {QStringLiteral("open_positions_count"), open},
                                                {QStringLiteral("account_leverage"), wallet.leverage}});
        });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/positions/net-summary"), [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            BooksScope scope = booksScopeOf(request, *srv);
            // Under a parent: the positions of everyone below that profile in the directory.
            std::optional<QSet<int>> under;
            if (const int parent = booksQueryInt(request, "parent_profile_id", 0); parent > 0) {
                const UserDirectory* known = userDirectory(*srv);
                const UserDirectory& directory = known ? *known : UserDirectory::standard();
                const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
                if (!caller || !accessReaches(directory, *caller, parent))
                    return SandboxReply::error(403, QStringLiteral("This user is outside your tree."));
                under = directory.scopeOf(parent);
                under->remove(parent);
                scope = BooksScope{};
            }
            if (scope.refusal)
                return SandboxReply::error(403, *scope.refusal);
            const qint64 symbolId = booksQueryInt(request, "symbol_id", 0);
            // The caller's share of each position: its sharing percentages (a client takes
            // none of its own book), with the position's realised P&L and brokerage of the
            // open period from the ledger.
            const OrderCaller caller = orderCallerOf(request);
            const QList<EnginePosition> open = booksOpenPositions(*engine, scope);
            // The positions in reach closed this period: traded in it and flat now.
            QList<EnginePosition> closed;
            for (const EnginePosition& p : engine->positions(scope.profile))
                if (!p.isOpen() && scope.admits(p.profileId) && (symbolId <= 0 || p.symbolId == symbolId) &&
                    (!under || under->contains(p.profileId)))
                    closed << p;
            const QHash<LedgerKey, LedgerPosition> ledger = booksOpenPeriodOf(*srv, open + closed);
            QList<EnginePosition> shown;
            DecimalAmount m2m;
            for (const EnginePosition& p : open) {
                if (symbolId > 0 && p.symbolId != symbolId)
                    continue;
                if (under && !under->contains(p.profileId))
                    continue;
                m2m += booksUnrealised(*engine, p);
                shown << p;
            }
            // Staff asking for no one symbol, user or parent see one node per symbol over their
            // users' positions; a symbol's drill-down (its id) lists each user's.
            const QJsonArray records =
                booksNetPositionRecords(*srv, caller, shown, ledger, symbolId <= 0 && !under && !scope.profile);
            // What each closed position realised and the caller's shares of it, a user's row each.
            QJsonArray closedRecords;
            for (const EnginePosition& p : std::as_const(closed)) {
                const auto found = ledger.constFind(LedgerKey(p.profileId, p.symbolId));
                if (found == ledger.cend() || found->trades <= 0)
                    continue;
                const BooksPositionShare ours = booksPositionShare(*srv, caller, p, *found);
                closedRecords.append(
                    QJsonObject{{QStringLiteral("profile_id"), p.profileId},
                                {QStringLiteral("symbol_id"), p.symbolId},
                                {QStringLiteral("exchange_name"), p.exchange},
                                {QStringLiteral("symbol"), p.symbol},
                                {QStringLiteral("username"), booksUserName(*srv, p.profileId)},
                                {QStringLiteral("parent_username"), booksParentUserName(*srv, p.profileId)},
                                {QStringLiteral("total_buy_qty"), double(p.boughtQuantity)},
                                {QStringLiteral("total_sell_qty"), double(p.soldQuantity)},
                                {QStringLiteral("net_qty"), 0},
                                {QStringLiteral("realized_pnl"), ledgerMoney(found->realised)},
                                {QStringLiteral("our_pnl"), ours.pnl},
                                {QStringLiteral("our_brk"), ours.brokerage},
                                {QStringLiteral("user_count"), 1}});
            }
            return SandboxReply::ok(QJsonObject{
                {QStringLiteral("records"), records},
                {QStringLiteral("closed_records"), closedRecords},
                {QStringLiteral("extras"), QJsonObject{{QStringLiteral("summary"),
                                                        QJsonObject{{QStringLiteral("m2m_amt"), ledgerMoney(m2m)}}}}}});
        });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/positions/close"),
                    idempotent(server, [srv](const SandboxRequest& request) {
                        TradingEngine* engine = TradingEngine::of(*srv);
                        if (!engine)
                            return booksNoEngine();
                        const QJsonObject body = request.json();
                        const OrderCaller caller = orderCallerOf(request, *srv);
                        QList<qint64> ids = booksIdsOf(body.value(QStringLiteral("position_ids")));
                        const QString filter =
                            body.value(QStringLiteral("square_off_filter")).toString().trimmed().toUpper();
                        if (ids.isEmpty() && !filter.isEmpty()) {
                            const BooksScope own = booksScopeOf(request, *srv);
                            for (const EnginePosition& p : booksOpenPositions(*engine, own)) {
                                const DecimalAmount pnl = booksUnrealised(*engine, p);
                                if (filter == u"ALL" || (filter == u"PROFIT" && pnl > DecimalAmount()) ||
                                    (filter == u"LOSS" && pnl.isNegative()))
                                    ids << p.id;
                            }
                        }
                        if (ids.isEmpty() && filter.isEmpty())
                            return SandboxReply::error(422, QStringLiteral("No positions selected to square off."));
                        int closed = 0;
                        int failed = 0;
                        QJsonArray results;
                        for (qint64 id : ids)
                            results.append(booksClosePosition(*engine, caller, id, closed, failed));
                        const QJsonObject summary{{QStringLiteral("total"), int(ids.size())},
                                                  {QStringLiteral("closed"), closed},
                                                  {QStringLiteral("failed"), failed},
                                                  {QStringLiteral("pending"), 0},
                                                  {QStringLiteral("skipped"), 0},
                                                  {QStringLiteral("square_off_filter"), filter}};
                        return SandboxReply::ok(
                            QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("results"), results}},
                            QStringLiteral("%1 of %2 positions closed").arg(closed).arg(ids.size()));
                    }));
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/positions/rollover"), [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const QList<qint64> ids = booksIdsOf(request.json().value(QStringLiteral("position_ids")));
            if (ids.isEmpty())
                return SandboxReply::error(422, QStringLiteral("No positions selected to roll over."));
            const OrderCaller caller = orderCallerOf(request, *srv);
            int rolled = 0;
            int failed = 0;
            QJsonArray results;
            for (qint64 id : ids) {
                const std::variant<EnginePosition, QString> actable = booksActablePosition(*engine, caller, id);
                const EnginePosition* found = std::get_if<EnginePosition>(&actable);
                const QString error = found ? booksRollOver(*srv, *engine, *found) : std::get<QString>(actable);
                QJsonObject item{{QStringLiteral("position_id"), id}};
                booksMarkBulkItem(item, error, QStringLiteral("ROLLED"), rolled, failed);
                results.append(item);
            }
            const QJsonObject summary{{QStringLiteral("total"), int(ids.size())},
                                      {QStringLiteral("rolled"), rolled},
                                      {QStringLiteral("failed"), failed},
                                      {QStringLiteral("pending"), 0}};
            return SandboxReply::ok(
                QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("results"), results}},
                QStringLiteral("%1 of %2 positions rolled over").arg(rolled).arg(ids.size()));
        });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/margin-history"), [srv](const SandboxRequest& request) {
            const BooksCall call = booksCallOf(request, *srv);
            if (call.refusal)
                return *call.refusal;
            TradingEngine* engine = call.engine;
            const BooksScope& scope = call.scope;
            const OrderCaller caller = orderCallerOf(request);
            const int profile = scope.profile.value_or(caller.ownProfile);
            const QString symbol = request.query.queryItemValue(QStringLiteral("symbol")).trimmed();
            const QString exchange =
                request.query.queryItemValue(QStringLiteral("exchange"), QUrl::FullyDecoded).trimmed();
            QJsonArray all;
            for (const EngineOrder& order : engine->orders(profile)) {
                if (order.status != EngineOrderStatus::filled)
                    continue;
                if (!symbol.isEmpty() && order.symbol.compare(symbol, Qt::CaseInsensitive) != 0)
                    continue;
                if (!exchange.isEmpty() && order.exchange.compare(exchange, Qt::CaseInsensitive) != 0)
                    continue;
                // The margin the ledger holds for the fill, by the user's settings.
                const double margin =
                    engine->marginOf(order.profileId, order.symbolId, order.quantity, order.executionPrice);
                // Each fill uses margin; the movement's type is "used" (a release would be "released").
                all.append(QJsonObject{{QStringLiteral("id"), order.id},
                                       {QStringLiteral("symbol"), order.symbol},
                                       {QStringLiteral("exchange_name"), order.exchange},
                                       {QStringLiteral("display_type"), QStringLiteral("used")},
                                       {QStringLiteral("event_type"), QStringLiteral("order_filled")},
                                       {QStringLiteral("side"), TradingEngine::sideText(order.side)},
                                       {QStringLiteral("qty"), QString::number(order.quantity)},
                                       {QStringLiteral("price"), order.executionPrice},
                                       {QStringLiteral("amount"), margin},
                                       {QStringLiteral("used_margin"), margin},
                                       {QStringLiteral("created_at"), order.filledAt.toString(Qt::ISODateWithMs)}});
            }
            return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20));
        });
}

} // namespace brakenvale::sandbox
