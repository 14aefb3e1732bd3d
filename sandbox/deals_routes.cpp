#include "sandbox/deals_routes.h"

#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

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

QString dealsAmount(double v) {
    return QString::number(std::round(v * 100.0) / 100.0, 'f', 2);
}

QString dealsUserName(int profileId) {
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(profileId);
    return account ? account->userName : QStringLiteral("user%1").arg(profileId);
}

QString dealsHeld(const QDateTime& from, const QDateTime& to) {
    const qint64 s = std::max<qint64>(0, from.secsTo(to));
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s / 60) % 60);
}

struct SandboxDeal {
    int profileId = 0;
    QDateTime closedAt;
    QJsonObject record; // the list's shape
    QJsonArray orders;  // the detail's legs
};

QJsonObject dealsLeg(qint64 orderId, const QString& leg, const QString& side, const QString& type, qint64 quantity,
                     double price, const QDateTime& at, const QString& netPnl) {
    QJsonObject o{{QStringLiteral("id"), orderId},
                  {QStringLiteral("execution_id"), orderId * 10},
                  {QStringLiteral("leg"), leg},
                  {QStringLiteral("side"), side},
                  {QStringLiteral("order_type"), type},
                  {QStringLiteral("quantity"), QString::number(quantity)},
                  {QStringLiteral("execution_price"), dealsAmount(price)},
                  {QStringLiteral("status"), QStringLiteral("FILLED")},
                  {QStringLiteral("created_at"), dealsTimeText(at)},
                  {QStringLiteral("executed_at"), dealsTimeText(at)}};
    if (!netPnl.isEmpty())
        o.insert(QStringLiteral("realized_net_pnl"), netPnl);
    return o;
}

SandboxDeal makeSandboxDeal(qint64 id, int profileId, const QString& symbol, const QString& exchange,
                            const QString& side, const QString& openType, const QString& closeType, qint64 quantity,
                            double lots, double entry, double exit, double pnl, qint64 openOrderId, qint64 closeOrderId,
                            const QDateTime& openedAt, const QDateTime& closedAt) {
    SandboxDeal d;
    d.profileId = profileId;
    d.closedAt = closedAt;
    const QString closingSide = side == u"BUY" ? QStringLiteral("SELL") : QStringLiteral("BUY");
    d.record = QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("profile_id"), profileId},
                           {QStringLiteral("username"), dealsUserName(profileId)},
                           {QStringLiteral("parent_username"), QStringLiteral("master")},
                           {QStringLiteral("exchange_name"), exchange},
                           {QStringLiteral("symbol"), symbol},
                           {QStringLiteral("side"), side},
                           {QStringLiteral("type"), closeType},
                           {QStringLiteral("open_order_type"), openType},
                           {QStringLiteral("close_order_type"), closeType},
                           {QStringLiteral("quantity"), QString::number(quantity)},
                           {QStringLiteral("lots"), dealsAmount(lots)},
                           {QStringLiteral("entry_price"), dealsAmount(entry)},
                           {QStringLiteral("exit_price"), dealsAmount(exit)},
                           {QStringLiteral("net_realized_pnl"), dealsAmount(pnl)},
                           {QStringLiteral("gross_realized_pnl"), dealsAmount(pnl)},
                           {QStringLiteral("brokerage_realized"), QStringLiteral("0")},
                           {QStringLiteral("open_order_id"), openOrderId},
                           {QStringLiteral("close_order_id"), closeOrderId},
                           {QStringLiteral("open_execution_id"), openOrderId * 10},
                           {QStringLiteral("close_execution_id"), closeOrderId * 10},
                           {QStringLiteral("opened_at"), dealsTimeText(openedAt)},
                           {QStringLiteral("closed_at"), dealsTimeText(closedAt)},
                           {QStringLiteral("close_order_placed_at"), dealsTimeText(closedAt)},
                           {QStringLiteral("close_executed_at"), dealsTimeText(closedAt)},
                           {QStringLiteral("deal_type"), QStringLiteral("Closed")},
                           {QStringLiteral("device_id"), QStringLiteral("sandbox-device")},
                           {QStringLiteral("device"), QStringLiteral("windows")},
                           {QStringLiteral("location"), QStringLiteral("Pune")},
                           {QStringLiteral("ip_address"), QStringLiteral("10.0.0.7")}};
    d.orders.append(dealsLeg(openOrderId, QStringLiteral("OPEN"), side, openType, quantity, entry, openedAt, {}));
    d.orders.append(dealsLeg(closeOrderId, QStringLiteral("CLOSE"), closingSide, closeType, quantity, exit, closedAt,
                             dealsAmount(pnl)));
    return d;
}

// The deals of one sandbox server and the engine's open legs they are made from.
class SandboxDealBook : public QObject {
public:
    explicit SandboxDealBook(SandboxServer& server) : QObject(&server), m_server(server) {
        setObjectName(QString::fromLatin1(kName));
        seed();
    }

    static constexpr char kName[] = "sandbox-deal-book";

    void watch(TradingEngine* engine) {
        QPointer<TradingEngine> watched(engine);
        connect(engine, &TradingEngine::orderChanged, this, [this, watched](const EngineOrder& order) {
            if (watched && order.status == EngineOrderStatus::filled)
                filled(*watched, order);
        });
    }

    QList<SandboxDeal> deals; // newest first

private:
    struct OpenLeg {
        EngineOrder order;
        double realisedBefore = 0;
    };

    void seed() {
        static const QStringList symbols{"NIFTY", "BANKNIFTY", "RELIANCE", "GOLD", "CRUDEOIL"};
        QList<int> clients;
        for (const SandboxAccount& a : SandboxAccounts::all()) {
            if (a.role == u"CLIENT")
                clients << a.id;
        }
        if (clients.isEmpty())
            return;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 60; ++i) {
            const QDateTime closed = now.addSecs(-qint64(i) * 12 * 3600 - 600);
            const QDateTime opened = closed.addSecs(-(300 + (i % 7) * 1900));
            const double entry = 100.0 + i * 3.5;
            const double exit = entry + ((i % 3) - 1) * 2.25;
            const QString side = i % 2 == 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
            const qint64 quantity = 10 + (i % 5) * 5;
            const double pnl = (side == u"BUY" ? exit - entry : entry - exit) * double(quantity);
            deals.append(makeSandboxDeal(
                1001 + i, clients.at(i % clients.size()), symbols.at(i % symbols.size()),
                i % 2 ? QStringLiteral("MCX") : QStringLiteral("NSE"), side, QStringLiteral("MARKET"),
                i % 4 == 0 ? QStringLiteral("LIMIT") : QStringLiteral("MARKET"), quantity, double(quantity) / 5.0,
                entry, exit, pnl, 70001 + i * 2, 70002 + i * 2, opened, closed));
        }
    }

    void filled(TradingEngine& engine, const EngineOrder& order) {
        const auto key = qMakePair(order.profileId, order.symbolId);
        const std::optional<EnginePosition> position = engine.position(order.profileId, order.symbolId);
        if (!position)
            return;
        if (!m_open.contains(key)) {
            if (position->netQuantity != 0)
                m_open.insert(key, OpenLeg{order, position->realisedPnl + position->settledPnl});
            return;
        }
        if (position->netQuantity != 0)
            return; // added to or reduced: the deal closes when the position is flat
        const OpenLeg open = m_open.take(key);
        // The deal's whole P&L, across the settlements it was carried through.
        const double pnl = position->realisedPnl + position->settledPnl - open.realisedBefore;
        const QString side = open.order.side == EngineOrderSide::buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
        SandboxDeal deal = makeSandboxDeal(
            ++m_nextId, order.profileId, order.symbol, order.exchange, side, TradingEngine::typeText(open.order.type),
            TradingEngine::typeText(order.type), order.quantity, order.lots, open.order.executionPrice,
            order.executionPrice, pnl, open.order.id, order.id, open.order.filledAt, order.filledAt);
        deal.record.insert(QStringLiteral("order_duration"), dealsHeld(open.order.filledAt, order.filledAt));
        deals.prepend(deal);
        TradingEngine::publish(m_server, QStringLiteral("deals"), QStringLiteral("deal.closed"), deal.record);
    }

    SandboxServer& m_server;
    QHash<QPair<int, qint64>, OpenLeg> m_open;
    qint64 m_nextId = 5000;
};

SandboxDealBook* dealBookOf(SandboxServer& server) {
    // Found by name: the book has no meta-object of its own to be cast by.
    return static_cast<SandboxDealBook*>(
        server.findChild<QObject*>(QString::fromLatin1(SandboxDealBook::kName), Qt::FindDirectChildrenOnly));
}

bool dealsQueryMatches(const SandboxRequest& request, const SandboxDeal& deal) {
    // The day the deal closed on the clock the client's dates are read on, as the other books.
    const QDate day = deal.closedAt.toLocalTime().date();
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
    const QString type = request.query.queryItemValue(QStringLiteral("order_type"), QUrl::FullyDecoded).trimmed();
    if (!type.isEmpty() &&
        deal.record.value(QLatin1String("close_order_type")).toString().compare(type, Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

int dealsQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int n = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

SandboxReply dealsPage(const SandboxRequest& request, const QJsonArray& all) {
    const int page = dealsQueryInt(request, "pageNumber", 1);
    const int size = dealsQueryInt(request, "pageSize", 20);
    const QJsonArray records = sandboxPageRows(all, page, size);
    return SandboxReply::ok(QJsonObject{{QStringLiteral("records"), records},
                                        {QStringLiteral("pageNumber"), page},
                                        {QStringLiteral("pageSize"), size},
                                        {QStringLiteral("totalRecordCount"), all.size()}});
}

QJsonObject dealsLegacyRecord() {
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("L-1")},
                       {QStringLiteral("userName"), QStringLiteral("legacy-client")},
                       {QStringLiteral("pUser"), QStringLiteral("master")},
                       {QStringLiteral("exchange"), QStringLiteral("NSE")},
                       {QStringLiteral("symbol"), QStringLiteral("SBIN")},
                       {QStringLiteral("orderDateTime"), dealsTimeText(QDateTime::currentDateTimeUtc())},
                       {QStringLiteral("buySell"), QStringLiteral("buy")},
                       {QStringLiteral("qty"), 5},
                       {QStringLiteral("lot"), QStringLiteral("1")}, // a wrongly typed field
                       {QStringLiteral("orderType"), QStringLiteral("market")},
                       {QStringLiteral("pl"), 42.5},
                       {QStringLiteral("triggerPrice"), 600.0},
                       {QStringLiteral("rPrice"), 608.5}};
}

} // namespace

QList<QJsonObject> sandboxDeals(SandboxServer& server) {
    QList<QJsonObject> out;
    if (SandboxDealBook* book = dealBookOf(server)) {
        for (const SandboxDeal& d : book->deals)
            out << d.record;
    }
    return out;
}

void registerDealsRoutes(SandboxServer& server) {
    auto* book = new SandboxDealBook(server);
    if (TradingEngine* engine = TradingEngine::of(server))
        book->watch(engine);
    SandboxServer* srv = &server;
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
            if (ok && asked > 0)
                profile = asked;
            else if (!user.isEmpty())
                profile = SandboxAccounts::byUserName(user) ? SandboxAccounts::byUserName(user)->id : -1;
            if (caller.signedIn && caller.role == u"CLIENT")
                profile = caller.ownProfile; // a client never reads another's deals
            if (profile && *profile > 0)
                if (const std::optional<QString> refusal = orderProfileRefusal(caller, *profile))
                    return SandboxReply::error(403, *refusal);
        }
        QJsonArray all;
        for (const SandboxDeal& d : deals->deals) {
            if (profile && d.profileId != *profile)
                continue;
            if (dealsQueryMatches(request, d))
                all.append(d.record);
        }
        if (!own && !profile)
            all.append(dealsLegacyRecord());
        return dealsPage(request, all);
    };
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/deals"),
                    [list](const SandboxRequest& request) { return list(request, true); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/deals"),
                    [list](const SandboxRequest& request) { return list(request, false); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/deals/{id}"), [srv](const SandboxRequest& request) {
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        for (const SandboxDeal& d : dealBookOf(*srv)->deals) {
            if (d.record.value(QLatin1String("id")).toInteger() != id)
                continue;
            const OrderCaller caller = orderCallerOf(request);
            if (caller.signedIn && caller.role == u"CLIENT" && caller.ownProfile != d.profileId)
                return SandboxReply::error(404, QStringLiteral("Deal not found."));
            QJsonObject detail = d.record;
            if (id == 1001) {
                QJsonArray positions;
                positions.append(QJsonObject{{QStringLiteral("leg"), QStringLiteral("open")},
                                             {QStringLiteral("quantity"), detail.value(QLatin1String("quantity"))},
                                             {QStringLiteral("at"), detail.value(QLatin1String("opened_at"))}});
                positions.append(QJsonObject{{QStringLiteral("leg"), QStringLiteral("partial_close")},
                                             {QStringLiteral("quantity"), detail.value(QLatin1String("quantity"))},
                                             {QStringLiteral("at"), detail.value(QLatin1String("closed_at"))}});
                detail.insert(QStringLiteral("positions"), positions);
            } else if (id != 1002) {
                detail.insert(QStringLiteral("orders"), d.orders);
            }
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
                        const EngineResult result = engine->deleteFilled(
                            id, reason.isEmpty() ? QStringLiteral("Reversed") : reason, QStringLiteral("admin"));
                        if (!result.ok() || !result.order)
                            return SandboxReply::error(result.status, result.message);
                        QJsonObject record = TradingEngine::orderRecord(*result.order);
                        record.insert(QStringLiteral("status"), QStringLiteral("REVERSED"));
                        TradingEngine::publish(*srv, QStringLiteral("orders"), QStringLiteral("order.reversed"),
                                               record);
                        return SandboxReply::ok(record, QStringLiteral("Trade reversed"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/deals/burst"),
                    [srv](const SandboxRequest& request) {
                        const int count = std::clamp(dealsQueryInt(request, "count", 10), 1, 100000);
                        const QList<SandboxDeal>& deals = dealBookOf(*srv)->deals;
                        if (deals.isEmpty())
                            return SandboxReply::error(409, QStringLiteral("No deals to update."));
                        for (int i = 0; i < count; ++i)
                            TradingEngine::publish(*srv, QStringLiteral("deals"), QStringLiteral("deal.updated"),
                                                   deals.at(i % deals.size()).record);
                        return SandboxReply::ok(QJsonObject{{QStringLiteral("sent"), count}});
                    });
}

} // namespace brakenvale::sandbox
