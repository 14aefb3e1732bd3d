#include "sandbox/market_watch_routes.h"

#include "sandbox/sandbox_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <memory>

namespace brakenvale::sandbox {

namespace {

struct MwSandboxSymbol {
    qint64 id;
    qint64 exchangeId;
    const char* exchange;
    const char* symbol;
    const char* title;
    int lotSize;
    double spreadPct;
    bool spreadActive;
    bool floorCeiling;
    bool showInWatchlist;
    int sequence;
};

// The simulated catalogue; the market stream ticks these and whatever else a client subscribes.
const MwSandboxSymbol kMwSandboxSymbols[] = {
    {1, 1, "MCX", "GOLD", "Gold", 100, 0.25, true, true, true, 1},
    {2, 1, "MCX", "SILVER", "Silver", 30, 0, false, false, true, 2},
    {3, 1, "MCX", "CRUDEOIL", "Crude Oil", 100, 2, true, false, true, 3},
    {4, 2, "NSE", "NIFTY", "Nifty 50", 50, 0, false, false, true, 1},
    {5, 2, "NSE", "RELIANCE", "Reliance Industries", 250, 0, false, false, false, 2},
    {6, 2, "NSE", "TCS", "Tata Consultancy Services", 150, 0, false, false, false, 3},
    {7, 3, "FOREX", "EURUSD", "Euro / US Dollar", 1000, 0, false, false, true, 1},
};

struct MwSandboxExchange {
    qint64 id;
    const char* name;
    bool active;
    int sequence;
};

const MwSandboxExchange kMwSandboxExchanges[] = {
    {1, "MCX", true, 1}, {2, "NSE", true, 2}, {3, "FOREX", true, 3}, {4, "BINARY", true, 4}, {5, "OLDEX", false, 5},
};

QJsonObject mwSymbolRecord(const MwSandboxSymbol& s) {
    return QJsonObject{{QStringLiteral("id"), s.id},
                       {QStringLiteral("symbol_id"), s.id},
                       {QStringLiteral("exchange_id"), s.exchangeId},
                       {QStringLiteral("exchange_name"), QString::fromLatin1(s.exchange)},
                       {QStringLiteral("symbol"), QString::fromLatin1(s.symbol)},
                       {QStringLiteral("title"), QString::fromLatin1(s.title)},
                       {QStringLiteral("lot_size"), s.lotSize},
                       {QStringLiteral("spread_pct"), s.spreadPct},
                       {QStringLiteral("spread_is_active"), s.spreadActive},
                       {QStringLiteral("use_floor_ceiling"), s.floorCeiling},
                       {QStringLiteral("show_in_watchlist"), s.showInWatchlist},
                       {QStringLiteral("sequence"), s.sequence},
                       {QStringLiteral("status"), QStringLiteral("OPEN")}};
}

int mwQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// One page of `all` in the server's list envelope.
SandboxReply mwPage(const SandboxRequest& request, const QJsonArray& all) {
    const int page = mwQueryInt(request, "pageNumber", 1);
    const int size = mwQueryInt(request, "pageSize", 100);
    QJsonArray records;
    for (qsizetype i = qsizetype(page - 1) * size; i < all.size() && i < qsizetype(page) * size; ++i)
        records.append(all[i]);
    const bool hasNext = qsizetype(page) * size < all.size();
    return SandboxReply::ok(QJsonObject{{QStringLiteral("records"), records},
                                        {QStringLiteral("totalRecords"), all.size()},
                                        {QStringLiteral("hasNextPage"), hasNext}});
}

struct MwWatchlist {
    qint64 id = 0;
    QString name;
    QList<std::pair<qint64, int>> symbols; // symbol id, sequence
};

struct MwWatchlistStore {
    QMap<qint64, MwWatchlist> lists;
    qint64 nextId = 1;
};

QJsonObject mwWatchlistJson(const MwWatchlist& list) {
    return QJsonObject{{QStringLiteral("id"), list.id}, {QStringLiteral("name"), list.name}, {QStringLiteral("is_deleted"), false}};
}

const MwSandboxSymbol* mwSymbolById(qint64 id) {
    for (const MwSandboxSymbol& s : kMwSandboxSymbols)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace

void registerMarketWatchRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"), [](const SandboxRequest& request) {
        QJsonArray all;
        for (const MwSandboxExchange& e : kMwSandboxExchanges)
            all.append(QJsonObject{{QStringLiteral("id"), e.id},
                                   {QStringLiteral("name"), QString::fromLatin1(e.name)},
                                   {QStringLiteral("is_active"), e.active},
                                   {QStringLiteral("is_deleted"), false},
                                   {QStringLiteral("sequence"), e.sequence},
                                   {QStringLiteral("market_type"), QStringLiteral("FUTURES")}});
        return mwPage(request, all);
    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol"), [](const SandboxRequest& request) {
        const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchangeId"));
        const QString show = request.query.queryItemValue(QStringLiteral("show_in_watchlist"));
        QJsonArray all;
        for (const MwSandboxSymbol& s : kMwSandboxSymbols) {
            if (!exchangeId.isEmpty() && exchangeId != QString::number(s.exchangeId))
                continue;
            if (show == QLatin1String("true") && !s.showInWatchlist)
                continue;
            all.append(mwSymbolRecord(s));
        }
        return mwPage(request, all);
    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/external-settings/spot-index"), [](const SandboxRequest&) {
        QJsonArray entries;
        for (const char* symbol : {"NIFTY", "GOLD"}) {
            for (const MwSandboxSymbol& s : kMwSandboxSymbols) {
                if (QLatin1String(s.symbol) == QLatin1String(symbol))
                    entries.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(s.symbol)},
                                               {QStringLiteral("title"), QString::fromLatin1(s.title)},
                                               {QStringLiteral("exchange_name"), QString::fromLatin1(s.exchange)},
                                               {QStringLiteral("symbol_id"), s.id}});
            }
        }
        return SandboxReply::ok(entries);
    });

    auto store = std::make_shared<MwWatchlistStore>();
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/watchlists"), [store](const SandboxRequest& request) {
        QJsonArray all;
        for (const MwWatchlist& list : std::as_const(store->lists))
            all.append(mwWatchlistJson(list));
        return mwPage(request, all);
    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/watchlists"), [store](const SandboxRequest& request) {
        const QString name = request.json().value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            return SandboxReply::error(400, QStringLiteral("A watchlist needs a name."));
        MwWatchlist list;
        list.id = store->nextId++;
        list.name = name;
        store->lists.insert(list.id, list);
        return SandboxReply::ok(mwWatchlistJson(list), QStringLiteral("Watchlist created"));
    });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/users/me/watchlists/{id}"), [store](const SandboxRequest& request) {
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const QString name = request.json().value(QStringLiteral("name")).toString().trimmed();
        if (!store->lists.contains(id))
            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
        if (name.isEmpty())
            return SandboxReply::error(400, QStringLiteral("A watchlist needs a name."));
        store->lists[id].name = name;
        return SandboxReply::ok(mwWatchlistJson(store->lists[id]), QStringLiteral("Watchlist updated"));
    });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/users/me/watchlists/{id}"), [store](const SandboxRequest& request) {
        if (!store->lists.remove(request.params.value(QStringLiteral("id")).toLongLong()))
            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
        return SandboxReply::ok(QJsonValue(), QStringLiteral("Watchlist deleted"));
    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"), [store](const SandboxRequest& request) {
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        if (!store->lists.contains(id))
            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
        QList<std::pair<qint64, int>> symbols = store->lists[id].symbols;
        std::stable_sort(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        QJsonArray all;
        for (const auto& [symbolId, sequence] : symbols) {
            const MwSandboxSymbol* s = mwSymbolById(symbolId);
            QJsonObject record = s ? mwSymbolRecord(*s) : QJsonObject{{QStringLiteral("symbol_id"), symbolId}};
            record.insert(QStringLiteral("sequence"), sequence);
            record.insert(QStringLiteral("watchlist_symbol_id"), QStringLiteral("%1-%2").arg(id).arg(symbolId));
            all.append(record);
        }
        return mwPage(request, all);
    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"), [store](const SandboxRequest& request) {
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const QJsonObject body = request.json();
        const qint64 symbolId = body.value(QStringLiteral("symbol_id")).toInteger();
        if (!store->lists.contains(id))
            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
        if (!mwSymbolById(symbolId))
            return SandboxReply::error(400, QStringLiteral("Unknown symbol."));
        auto& symbols = store->lists[id].symbols;
        for (const auto& entry : std::as_const(symbols))
            if (entry.first == symbolId)
                return SandboxReply::error(409, QStringLiteral("Symbol already in watchlist."));
        if (symbols.size() >= 100)
            return SandboxReply::error(400, QStringLiteral("You can add up to 100 symbols per watchlist tab."));
        symbols.append({symbolId, body.value(QStringLiteral("sequence")).toInt(int(symbols.size()) + 1)});
        return SandboxReply::ok(QJsonValue(), QStringLiteral("Symbol added"));
    });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"), [store](const SandboxRequest& request) {
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const qint64 symbolId = request.json().value(QStringLiteral("symbol_id")).toInteger();
        if (!store->lists.contains(id))
            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
        const qsizetype removed = store->lists[id].symbols.removeIf([symbolId](const auto& e) { return e.first == symbolId; });
        if (removed == 0)
            return SandboxReply::error(404, QStringLiteral("Symbol not in watchlist."));
        return SandboxReply::ok(QJsonValue(), QStringLiteral("Symbol removed"));
    });
    server.addRoute(QStringLiteral("PATCH"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"), [store](const SandboxRequest& request) {
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const QJsonObject body = request.json();
        const qint64 symbolId = body.value(QStringLiteral("symbol_id")).toInteger();
        if (!store->lists.contains(id))
            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
        for (auto& entry : store->lists[id].symbols) {
            if (entry.first == symbolId) {
                entry.second = body.value(QStringLiteral("sequence")).toInt(entry.second);
                return SandboxReply::ok(QJsonValue(), QStringLiteral("Sequence updated"));
            }
        }
        return SandboxReply::error(404, QStringLiteral("Symbol not in watchlist."));
    });
}

} // namespace brakenvale::sandbox
