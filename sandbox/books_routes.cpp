#include "sandbox/books_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trades_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QUrlQuery>

#include <cmath>

namespace brakenvale::sandbox {
namespace {

int booksQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : fallback;
}

QString booksUserName(int profileId) {
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(profileId);
    return account ? account->userName : QStringLiteral("user%1").arg(profileId);
}

// The user name of who sends the request (empty when nobody is signed in).
QString booksActorName(const SandboxRequest& request) {
    const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request);
    return account ? account->userName : QString();
}

// The profiles a request reads: the asked one (refused when the caller may not trade for it),
// else the caller's own for a client, a master's or broker's users, an administrator's every
// profile.
struct BooksScope {
    std::optional<int> profile; // none: every profile
    std::optional<QString> refusal;
    std::optional<QSet<int>> reach; // a master's or broker's users, when no profile is asked

    bool admits(int profileId) const { return !reach || reach->contains(profileId); }
};

BooksScope booksScopeOf(const SandboxRequest& request, SandboxServer& server) {
    const OrderCaller caller = orderCallerOf(request);
    BooksScope scope;
    bool ok = false;
    const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
    if (ok && asked > 0) {
        scope.refusal = orderProfileRefusal(caller, asked);
        scope.profile = asked;
        return scope;
    }
    const QString userName = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded).trimmed();
    if (!userName.isEmpty()) {
        const std::optional<SandboxAccount> account = SandboxAccounts::byUserName(userName);
        scope.profile = account ? account->id : -1;
        if (account)
            scope.refusal = orderProfileRefusal(caller, account->id);
        return scope;
    }
    // Nobody's books without a valid token.
    if (!caller.signedIn) {
        scope.profile = -1;
    } else if (caller.role == u"CLIENT") {
        scope.profile = caller.ownProfile;
    } else if (caller.role == u"MASTER" || caller.role == u"BROKER") {
        const UserDirectory* known = userDirectory(server);
        if (const std::optional<SandboxAccount> account = SandboxAccounts::byId(caller.accountId))
            scope.reach = accessReach(known ? *known : UserDirectory::standard(), *account);
    }
    return scope;
}

QJsonObject booksOrderRecord(const EngineOrder& order) {
    QJsonObject record = TradingEngine::orderRecord(order);
    record.insert(QStringLiteral("username"), booksUserName(order.profileId));
    record.insert(QStringLiteral("parent_username"), QStringLiteral("master"));
    record.insert(QStringLiteral("placement_market_price"), record.value(QStringLiteral("price")));
    if (order.status == EngineOrderStatus::rejected) {
        record.insert(QStringLiteral("rejected_at"), order.updatedAt.toString(Qt::ISODateWithMs));
        record.insert(QStringLiteral("rejected_by"), QStringLiteral("risk-desk"));
    }
    if (order.status == EngineOrderStatus::cancelled)
        record.insert(QStringLiteral("cancelled_by"),
                      order.actedBy.isEmpty() ? booksUserName(order.profileId) : order.actedBy);
    return record;
}

bool booksStatusMatches(const QString& asked, EngineOrderStatus status) {
    const QString wanted = asked.trimmed().toUpper();
    if (wanted.isEmpty())
        return true;
    if (wanted == u"CANCELLED" || wanted == u"CANCELED")
        return status == EngineOrderStatus::cancelled;
    return TradingEngine::statusText(status).toUpper() == wanted;
}

SandboxReply booksPage(const QJsonArray& all, int pageNumber, int pageSize, QJsonObject extra = {}) {
    const int size = std::max(1, pageSize);
    const int page = std::max(1, pageNumber);
    QJsonArray records;
    for (int i = (page - 1) * size; i < all.size() && i < page * size; ++i)
        records.append(all.at(i));
    QJsonObject data = std::move(extra);
    data.insert(QStringLiteral("records"), records);
    data.insert(QStringLiteral("pageNumber"), page);
    data.insert(QStringLiteral("pageSize"), size);
    data.insert(QStringLiteral("totalRecordCount"), all.size());
    data.insert(QStringLiteral("hasNextPage"), page * size < all.size());
    return SandboxReply::ok(data);
}

// A position as the positions list carries it (the engine's record: quantities in units, the
// side) with its user's name.
QJsonObject booksPositionRecord(const TradingEngine& engine, const EnginePosition& position) {
    QJsonObject record = engine.positionRecord(position);
    record.insert(QStringLiteral("username"), booksUserName(position.profileId));
    return record;
}

double booksUnrealised(const TradingEngine& engine, const EnginePosition& position) {
    const std::optional<EngineQuote> now = engine.quote(position.symbol);
    if (!now || !position.isOpen())
        return 0;
    const double mark = position.netQuantity > 0 ? now->bid : now->ask;
    return (mark - position.averagePrice) * double(position.netQuantity);
}

QList<EnginePosition> booksOpenPositions(const TradingEngine& engine, const BooksScope& scope) {
    QList<EnginePosition> out;
    for (const EnginePosition& p : engine.positions(scope.profile)) {
        if (p.isOpen() && scope.admits(p.profileId))
            out << p;
    }
    return out;
}

// Closes one position by a market order of the opposite side for its open quantity.
QJsonObject booksClosePosition(TradingEngine& engine, const OrderCaller& caller, qint64 positionId, int& closed,
                               int& failed) {
    QJsonObject result{{QStringLiteral("position_id"), positionId}};
    std::optional<EnginePosition> found;
    for (const EnginePosition& p : engine.positions()) {
        if (p.id == positionId)
            found = p;
    }
    QString error;
    if (!found || !found->isOpen())
        error = QStringLiteral("Position is not open.");
    else if (const std::optional<QString> refusal = orderProfileRefusal(caller, found->profileId))
        error = *refusal;
    if (error.isEmpty()) {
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
    if (error.isEmpty()) {
        ++closed;
        result.insert(QStringLiteral("status"), QStringLiteral("CLOSED"));
    } else {
        ++failed;
        result.insert(QStringLiteral("status"), QStringLiteral("FAILED"));
        result.insert(QStringLiteral("error"), error);
    }
    return result;
}

// Carries an open position into the next contract: by the symbol master's active roll-over
// mapping of its symbol, it is closed at the market and the same lots are opened in the mapped
// symbol. The refusal's words, or empty once rolled.
QString booksRollOver(SandboxServer& server, TradingEngine& engine, const EnginePosition& position) {
    QString target;
    for (const QJsonObject& mapping : std::as_const(symbolSettingsDesk(server)->rollovers)) {
        if (mapping.value(QStringLiteral("is_active")).toBool(true) &&
            mapping.value(QStringLiteral("from_symbol")).toString().compare(position.symbol, Qt::CaseInsensitive) == 0)
            target = mapping.value(QStringLiteral("to_symbol")).toString().trimmed();
    }
    if (target.isEmpty())
        return QStringLiteral("No roll-over mapping for %1.").arg(position.symbol);
    const bool isLong = position.netQuantity > 0;
    EngineOrderRequest close;
    close.profileId = position.profileId;
    close.symbolId = position.symbolId;
    close.side = isLong ? EngineOrderSide::sell : EngineOrderSide::buy;
    close.quantity = std::llabs(position.netQuantity);
    close.remark = QStringLiteral("Roll over");
    const EngineResult closed = engine.place(close);
    if (!closed.ok())
        return closed.message;
    EngineOrderRequest open;
    open.profileId = position.profileId;
    open.symbol = target;
    open.side = isLong ? EngineOrderSide::buy : EngineOrderSide::sell;
    open.lots = std::fabs(position.netLots);
    open.remark = QStringLiteral("Roll over");
    const EngineResult opened = engine.place(open);
    return opened.ok() ? QString() : opened.message;
}

// One summary node per symbol of per-user net-summary rows, in the order the symbols first come:
// the quantities and M2M summed, the average over the open units, the users counted, every
// user's open legs beneath it.
QJsonArray booksSymbolNodes(const QJsonArray& rows) {
    QList<qint64> order;
    QHash<qint64, QJsonObject> nodes;
    QHash<qint64, double> weighted;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const qint64 symbolId = qint64(row.value(QStringLiteral("symbol_id")).toDouble());
        const double net = row.value(QStringLiteral("net_qty")).toDouble();
        weighted[symbolId] += row.value(QStringLiteral("net_avg_price")).toDouble() * std::fabs(net);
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
        for (const char* key : {"total_buy_qty", "total_sell_qty", "net_qty", "lots", "m2m_amt", "user_count"})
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
        out.append(node);
    }
    return out;
}

QList<qint64> booksIdsOf(const QJsonValue& value) {
    QList<qint64> ids;
    for (const QJsonValue& v : value.toArray()) {
        const qint64 id = v.isDouble() ? qint64(v.toDouble()) : v.toString().toLongLong();
        if (id > 0)
            ids << id;
    }
    return ids;
}

SandboxReply booksNoEngine() {
    return SandboxReply::error(503, QStringLiteral("The trading engine is not running."));
}

void registerBooksOrderRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/orders"), [srv](const SandboxRequest& request) {
        TradingEngine* engine = TradingEngine::of(*srv);
        if (!engine)
            return booksNoEngine();
        const BooksScope scope = booksScopeOf(request, *srv);
        if (scope.refusal)
            return SandboxReply::error(403, *scope.refusal);
        const QString status = request.query.queryItemValue(QStringLiteral("status"));
        const QString symbol = request.query.queryItemValue(QStringLiteral("symbol")).trimmed();
        // An exchange by its catalogue id and a range of creation days (this machine's calendar).
        const qint64 exchangeId = booksQueryInt(request, "exchange_id", 0);
        QString exchange;
        for (const CatalogueExchange& e : catalogueExchanges())
            if (e.id == exchangeId)
                exchange = e.name;
        const QDate from =
            QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")), QStringLiteral("yyyy-MM-dd"));
        const QDate to =
            QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")), QStringLiteral("yyyy-MM-dd"));
        QJsonArray all;
        QList<EngineOrder> orders = engine->orders(scope.profile);
        std::reverse(orders.begin(), orders.end()); // newest first
        for (const EngineOrder& order : orders) {
            if (!scope.admits(order.profileId) || !booksStatusMatches(status, order.status))
                continue;
            if (!symbol.isEmpty() && order.symbol.compare(symbol, Qt::CaseInsensitive) != 0)
                continue;
            if (exchangeId > 0 && order.exchange.compare(exchange, Qt::CaseInsensitive) != 0)
                continue;
            const QDate day = order.createdAt.toLocalTime().date();
            if ((from.isValid() && day < from) || (to.isValid() && day > to))
                continue;
            all.append(booksOrderRecord(order));
        }
        return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20));
    });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/orders/rejections"), [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const BooksScope scope = booksScopeOf(request, *srv);
            if (scope.refusal)
                return SandboxReply::error(403, *scope.refusal);
            // Newest first, within the days asked for (this machine's calendar; none: every day).
            const QDate from = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")),
                                                 QStringLiteral("yyyy-MM-dd"));
            const QDate to = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")),
                                               QStringLiteral("yyyy-MM-dd"));
            QList<EngineOrder> orders = engine->orders(scope.profile);
            std::reverse(orders.begin(), orders.end());
            QJsonArray all;
            for (const EngineOrder& order : orders) {
                if (order.status != EngineOrderStatus::rejected || !scope.admits(order.profileId))
                    continue;
                const QDate day = (order.updatedAt.isValid() ? order.updatedAt : order.createdAt).toLocalTime().date();
                if ((from.isValid() && day < from) || (to.isValid() && day > to))
                    continue;
                QJsonObject record = TradingEngine::rejectionRecord(order);
                record.insert(QStringLiteral("parent_username"), QStringLiteral("master"));
                all.append(record);
            }
            return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20));
        });
    // Test control: `count` (1 to 5,000) refusals of one profile (the client's when none is
    // given) at once, each announced on the account stream.
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/test/rejections/burst"), [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const int count = int(booksQueryInt(request, "count", 1));
            if (count < 1 || count > 5000)
                return SandboxReply::error(422, QStringLiteral("count must be 1 to 5000."));
            const int profile = int(booksQueryInt(request, "profile_id", 5));
            const QList<qint64> ids = engine->rejectBurst(profile, count, QStringLiteral("Insufficient margin"));
            return SandboxReply::ok(QJsonObject{{"rejected", int(ids.size())}});
        });
    auto touch = [srv](const SandboxRequest& request, bool remove) {
        TradingEngine* engine = TradingEngine::of(*srv);
        if (!engine)
            return booksNoEngine();
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const std::optional<EngineOrder> order = engine->order(id);
        if (!order)
            return SandboxReply::error(404, QStringLiteral("Order not found."));
        if (remove && order->status == EngineOrderStatus::filled)
            return deleteFilledTradeReply(*srv, request, id);
        if (const std::optional<QString> refusal = orderProfileRefusal(orderCallerOf(request, *srv), order->profileId))
            return SandboxReply::error(403, *refusal);
        EngineResult result;
        const QJsonObject body = request.json();
        if (remove) {
            result = engine->cancel(id, booksActorName(request));
        } else if (body.value(QStringLiteral("order_type")).toString().trimmed().toUpper() == u"MARKET") {
            result = engine->fillAtMarket(id);
        } else {
            EngineOrderChange change;
            const QString quantity = body.value(QStringLiteral("quantity")).toVariant().toString().trimmed();
            if (!quantity.isEmpty())
                change.quantity = quantity.toLongLong();
            const QString stop = body.value(QStringLiteral("stop_price")).toVariant().toString().trimmed();
            const QString price = body.value(QStringLiteral("price")).toVariant().toString().trimmed();
            if (!stop.isEmpty())
                change.price = stop.toDouble();
            else if (!price.isEmpty())
                change.price = price.toDouble();
            if (!change.quantity && !change.price)
                return SandboxReply::error(422, QStringLiteral("No fields to update."));
            result = engine->modify(id, change);
        }
        if (!result.ok())
            return SandboxReply::error(result.status, result.message);
        return SandboxReply::ok(result.order ? booksOrderRecord(*result.order) : QJsonObject(), result.message);
    };
    server.addRoute(QStringLiteral("PATCH"), QStringLiteral("/api/v1/orders/{id}"),
                    idempotent(server, [touch](const SandboxRequest& request) { return touch(request, false); }));
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/orders/{id}"),
                    idempotent(server, [touch](const SandboxRequest& request) { return touch(request, true); }));
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/orders/cancel/bulk"),
        idempotent(server, [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const QList<qint64> ids = booksIdsOf(request.json().value(QStringLiteral("order_ids")));
            if (ids.isEmpty())
                return SandboxReply::error(422, QStringLiteral("No orders selected to cancel."));
            const OrderCaller caller = orderCallerOf(request, *srv);
            QJsonArray results;
            int cancelled = 0;
            int failed = 0;
            for (qint64 id : ids) {
                QJsonObject item{{QStringLiteral("order_id"), id}};
                const std::optional<EngineOrder> order = engine->order(id);
                QString error;
                if (!order)
                    error = QStringLiteral("Order not found.");
                else if (const std::optional<QString> refusal = orderProfileRefusal(caller, order->profileId))
                    error = *refusal;
                else if (order->status != EngineOrderStatus::pending)
                    error =
                        QStringLiteral("Order is already %1.").arg(TradingEngine::statusText(order->status).toLower());
                if (error.isEmpty()) {
                    const EngineResult result = engine->cancel(id, booksActorName(request));
                    if (!result.ok())
                        error = result.message;
                }
                if (error.isEmpty()) {
                    ++cancelled;
                    item.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
                } else {
                    ++failed;
                    item.insert(QStringLiteral("status"), QStringLiteral("FAILED"));
                    item.insert(QStringLiteral("error"), error);
                }
                results.append(item);
            }
            const QJsonObject summary{{QStringLiteral("total"), int(ids.size())},
                                      {QStringLiteral("cancelled"), cancelled},
                                      {QStringLiteral("failed"), failed},
                                      {QStringLiteral("skipped"), 0}};
            return SandboxReply::ok(
                QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("results"), results}},
                QStringLiteral("%1 of %2 orders cancelled").arg(cancelled).arg(ids.size()));
        }));
}

void registerBooksPositionRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/positions"), [srv](const SandboxRequest& request) {
        TradingEngine* engine = TradingEngine::of(*srv);
        if (!engine)
            return booksNoEngine();
        const BooksScope scope = booksScopeOf(request, *srv);
        if (scope.refusal)
            return SandboxReply::error(403, *scope.refusal);
        const qint64 symbolId = booksQueryInt(request, "symbol_id", 0);
        QJsonArray all;
        QSet<QPair<int, qint64>> listed;
        for (const EnginePosition& p : booksOpenPositions(*engine, scope)) {
            if (symbolId > 0 && p.symbolId != symbolId)
                continue;
            all.append(booksPositionRecord(*engine, p));
            listed.insert(qMakePair(p.profileId, p.symbolId));
        }
        // What the positions in reach realised, the closed ones' too.
        double realised = 0;
        for (const EnginePosition& p : engine->positions(scope.profile)) {
            if (scope.admits(p.profileId) && (symbolId <= 0 || p.symbolId == symbolId))
                realised += p.realisedPnl;
        }
        // The brokerage the listed positions were charged this period, from the ledger.
        DecimalAmount brokerage;
        for (const LedgerPosition& p : ledgerOpenPeriod(*srv, [&scope](int id) { return scope.admits(id); }))
            if (listed.contains(qMakePair(p.profileId, p.symbolId)))
                brokerage += p.brokerage;
        return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20),
                         QJsonObject{{QStringLiteral("total_brokerage"), ledgerMoney(brokerage)},
                                     {QStringLiteral("total_realised_pnl"), realised}});
    });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/positions/summary"), [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const BooksScope scope = booksScopeOf(request, *srv);
            if (scope.refusal)
                return SandboxReply::error(403, *scope.refusal);
            const int profile = scope.profile.value_or(orderCallerOf(request).ownProfile);
            const EngineWallet wallet = engine->wallet(profile);
            // The P&L of the positions in reach: the profile's own, or for staff asking for no
            // one profile, those of every user they reach (the money figures stay their own).
            const std::optional<int> reached = scope.profile ? scope.profile : std::nullopt;
            double unrealised = 0;
            double ownUnrealised = 0;
            double realised = 0;
            int open = 0;
            for (const EnginePosition& p : engine->positions(reached)) {
                if (!scope.admits(p.profileId))
                    continue;
                realised += p.realisedPnl;
                if (p.isOpen()) {
                    ++open;
                    unrealised += booksUnrealised(*engine, p);
                    if (p.profileId == profile)
                        ownUnrealised += booksUnrealised(*engine, p);
                }
            }
            return SandboxReply::ok(QJsonObject{
                {QStringLiteral("total_equity"),
                 QString::number(wallet.creditBalance + wallet.realisedPnl + ownUnrealised - wallet.brokerage, 'f', 2)},
                {QStringLiteral("total_unrealized_pnl"), QString::number(unrealised, 'f', 2)},
                {QStringLiteral("total_realized_pnl"), QString::number(realised, 'f', 2)},
                {QStringLiteral("total_margin_used"), QString::number(wallet.usedMargin, 'f', 2)},
                {QStringLiteral("free_margin"), QString::number(wallet.freeMargin(), 'f', 2)},
                {QStringLiteral("credit_balance"), QString::number(wallet.creditBalance, 'f', 2)},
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
                const OrderCaller caller = orderCallerOf(request);
                const bool staff = caller.role == u"SUPER_ADMIN" || caller.role == u"ADMIN";
                if (!caller.signedIn || (!staff && !directory.isWithin(caller.ownProfile, parent)))
                    return SandboxReply::error(403, QStringLiteral("This user is outside your tree."));
                under = directory.scopeOf(parent);
                under->remove(parent);
                scope = BooksScope{};
            }
            if (scope.refusal)
                return SandboxReply::error(403, *scope.refusal);
            const qint64 symbolId = booksQueryInt(request, "symbol_id", 0);
            QJsonArray records;
            double m2m = 0;
            for (const EnginePosition& p : booksOpenPositions(*engine, scope)) {
                if (symbolId > 0 && p.symbolId != symbolId)
                    continue;
                if (under && !under->contains(p.profileId))
                    continue;
                const double unrealised = booksUnrealised(*engine, p);
                m2m += unrealised;
                const std::optional<EngineQuote> now = engine->quote(p.symbol);
                const double cmp = !now ? p.averagePrice : p.netQuantity > 0 ? now->bid : now->ask;
                const QJsonObject leg{
                    {QStringLiteral("position_id"), p.id},
                    {QStringLiteral("username"), booksUserName(p.profileId)},
                    {QStringLiteral("profile_id"), p.profileId},
                    {QStringLiteral("symbol"), p.symbol},
                    {QStringLiteral("side"), p.netQuantity > 0 ? "BUY" : "SELL"},
                    {QStringLiteral("quantity"), double(std::llabs(p.netQuantity))},
                    {QStringLiteral("entry_price"), p.averagePrice},
                    {QStringLiteral("current_price"), cmp},
                    {QStringLiteral("unrealized_pnl"), unrealised},
                    {QStringLiteral("spread_pct"), TradingEngine::positionSpreadPct(p.symbolId)},
                    {QStringLiteral("use_floor_ceiling"), TradingEngine::positionSpreadRounds(p.symbolId)}};
                records.append(QJsonObject{{QStringLiteral("profile_id"), p.profileId},
                                           {QStringLiteral("symbol_id"), p.symbolId},
                                           {QStringLiteral("exchange_name"), p.exchange},
                                           {QStringLiteral("symbol"), p.symbol},
                                           {QStringLiteral("username"), booksUserName(p.profileId)},
                                           {QStringLiteral("parent_username"), QStringLiteral("master")},
                                           {QStringLiteral("total_buy_qty"), double(p.boughtQuantity)},
                                           {QStringLiteral("total_sell_qty"), double(p.soldQuantity)},
                                           {QStringLiteral("net_qty"), double(p.netQuantity)},
                                           {QStringLiteral("lots"), p.netLots},
                                           {QStringLiteral("net_avg_price"), p.averagePrice},
                                           {QStringLiteral("cmp"), cmp},
                                           {QStringLiteral("m2m_amt"), unrealised},
                                           {QStringLiteral("user_count"), 1},
                                           {QStringLiteral("open_positions"), QJsonArray{leg}}});
            }
            // Staff asking for no one symbol, user or parent see one node per symbol over their
            // users' positions; a symbol's drill-down (its id) lists each user's.
            if (symbolId <= 0 && !under && !scope.profile)
                records = booksSymbolNodes(records);
            return SandboxReply::ok(
                QJsonObject{{QStringLiteral("records"), records},
                            {QStringLiteral("extras"),
                             QJsonObject{{QStringLiteral("summary"), QJsonObject{{QStringLiteral("m2m_amt"), m2m}}}}}});
        });
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/positions/close"),
        idempotent(server, [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const QJsonObject body = request.json();
            const OrderCaller caller = orderCallerOf(request, *srv);
            QList<qint64> ids = booksIdsOf(body.value(QStringLiteral("position_ids")));
            const QString filter = body.value(QStringLiteral("square_off_filter")).toString().trimmed().toUpper();
            if (ids.isEmpty() && !filter.isEmpty()) {
                const BooksScope own = booksScopeOf(request, *srv);
                for (const EnginePosition& p : booksOpenPositions(*engine, own)) {
                    const double pnl = booksUnrealised(*engine, p);
                    if (filter == u"ALL" || (filter == u"PROFIT" && pnl > 0) || (filter == u"LOSS" && pnl < 0))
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
                std::optional<EnginePosition> found;
                for (const EnginePosition& p : engine->positions()) {
                    if (p.id == id)
                        found = p;
                }
                QString error;
                if (!found || !found->isOpen())
                    error = QStringLiteral("Position is not open.");
                else if (const std::optional<QString> refusal = orderProfileRefusal(caller, found->profileId))
                    error = *refusal;
                if (error.isEmpty())
                    error = booksRollOver(*srv, *engine, *found);
                QJsonObject item{{QStringLiteral("position_id"), id}};
                if (error.isEmpty()) {
                    ++rolled;
                    item.insert(QStringLiteral("status"), QStringLiteral("ROLLED"));
                } else {
                    ++failed;
                    item.insert(QStringLiteral("status"), QStringLiteral("FAILED"));
                    item.insert(QStringLiteral("error"), error);
                }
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
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const BooksScope scope = booksScopeOf(request, *srv);
            if (scope.refusal)
                return SandboxReply::error(403, *scope.refusal);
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
                const double margin = TradingEngine::requiredMargin(order.quantity, order.executionPrice);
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

} // namespace

namespace {

// A comma-separated filter of the export, upper-cased; empty: no filter.
QSet<QString> booksExportList(const SandboxRequest& request, const char* key) {
    QSet<QString> out;
    for (const QString& part :
         request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out.insert(part.trimmed().toUpper());
    return out;
}

QString booksExportAmount(double value) {
    return QString::number(value, 'f', 2);
}

} // namespace

std::optional<QList<QStringList>> booksExportRows(SandboxServer& server, const SandboxRequest& request,
                                                  const QString& type, QString* refusal) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return std::nullopt;
    const BooksScope scope = booksScopeOf(request, server);
    if (scope.refusal) {
        if (refusal)
            *refusal = *scope.refusal;
        return std::nullopt;
    }
    const QSet<QString> exchanges = booksExportList(request, "exchange_names");
    const QSet<QString> exchangeIds = booksExportList(request, "exchange_ids");
    const QSet<QString> symbols = booksExportList(request, "symbols");
    const QSet<QString> symbolIds = booksExportList(request, "symbol_ids");
    const QDate from =
        QDate::fromString(request.query.queryItemValue(QStringLiteral("from")), QStringLiteral("yyyy-MM-dd"));
    const QDate to =
        QDate::fromString(request.query.queryItemValue(QStringLiteral("to")), QStringLiteral("yyyy-MM-dd"));
    const auto kept = [&](int profileId, const QString& exchange, const QString& symbol, qint64 symbolId) {
        if (!scope.admits(profileId))
            return false;
        if (!exchanges.isEmpty() && !exchanges.contains(exchange.toUpper()))
            return false;
        if (!exchangeIds.isEmpty()) {
            bool found = false;
            for (const CatalogueExchange& e : catalogueExchanges())
                found = found || (exchangeIds.contains(QString::number(e.id)) && e.name == exchange);
            if (!found)
                return false;
        }
        if (!symbols.isEmpty() && !symbols.contains(symbol.toUpper()))
            return false;
        return symbolIds.isEmpty() || symbolIds.contains(QString::number(symbolId));
    };
    const auto inDays = [&](const QDateTime& at) {
        const QDate day = at.toLocalTime().date();
        return (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    };
    QList<QStringList> rows;
    if (type == u"net_position") {
        rows << QStringList{"U. NAME", "EXCH", "SYMBOL", "BUY QTY", "SELL QTY", "NET QTY", "NET LOT", "NET AVG PRICE"};
        for (const EnginePosition& p : booksOpenPositions(*engine, scope))
            if (kept(p.profileId, p.exchange, p.symbol, p.symbolId))
                rows << QStringList{booksUserName(p.profileId),
                                    p.exchange,
                                    p.symbol,
                                    QString::number(p.boughtQuantity),
                                    QString::number(p.soldQuantity),
                                    QString::number(p.netQuantity),
                                    QString::number(p.netLots),
                                    booksExportAmount(p.averagePrice)};
        return rows;
    }
    EngineOrderStatus status = EngineOrderStatus::filled;
    if (type == u"pending_orders")
        status = EngineOrderStatus::pending;
    else if (type == u"cancelled_orders")
        status = EngineOrderStatus::cancelled;
    else if (type != u"trades")
        return std::nullopt;
    const bool trades = status == EngineOrderStatus::filled;
    rows << QStringList{"U. NAME",
                        "EXCH",
                        "SYMBOL",
                        "B/S",
                        "TYPE",
                        "QTY",
                        "LOT",
                        trades ? "PRICE" : "ORDER PRICE",
                        trades ? "EXECUTION D/T" : "ORDER D/T"};
    QList<EngineOrder> orders = engine->orders(scope.profile);
    std::reverse(orders.begin(), orders.end()); // newest first, as the books list them
    for (const EngineOrder& o : orders) {
        const QDateTime at = trades ? o.filledAt : o.createdAt;
        // A resting order is pending whatever day it was placed on.
        if (o.status != status || !kept(o.profileId, o.exchange, o.symbol, o.symbolId) ||
            (status != EngineOrderStatus::pending && !inDays(at)))
            continue;
        rows << QStringList{booksUserName(o.profileId),
                            o.exchange,
                            o.symbol,
                            TradingEngine::sideText(o.side),
                            TradingEngine::typeText(o.type),
                            QString::number(o.quantity),
                            QString::number(o.lots),
                            booksExportAmount(trades ? o.executionPrice : o.price),
                            at.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))};
    }
    return rows;
}

void registerBooksRoutes(SandboxServer& server) {
    registerBooksOrderRoutes(server);
    registerBooksPositionRoutes(server);
}

} // namespace brakenvale::sandbox
