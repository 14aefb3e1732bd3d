/*
 * Keeps users' watchlists in memory and serves them over eight routes, four for the lists and four
 * for the symbols in them. The handlers share one store; each first takes the caller's own map
 * from it and then looks for the list in that map, which is why another user's list is simply not
 * found. A list stores only symbol ids and sequence numbers, and the rest of a symbol's record is
 * looked up in the catalogue when the list is read.
 */
#include "sandbox/market_watch_routes.h"

#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <memory>

namespace brakenvale::sandbox {

namespace {

// Anything but a positive whole number gives the fallback: a missing key, text, 0 or a negative
// value. So "pageSize=0" means the default size, not an empty page.
int mwQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// One page of `all` in the server's list envelope.
SandboxReply mwPage(const SandboxRequest& request, const QJsonArray& all) {
    // The caller passes the complete list and the page is cut from it here, so "totalRecords"
    // counts every row and not just those of the page.
    const int page = mwQueryInt(request, "pageNumber", 1);
    const int size = mwQueryInt(request, "pageSize", 100);
    const QJsonArray records = sandboxPageRows(all, page, size);
    const bool hasNext = sandboxHasNextPage(all.size(), page, size);
    return SandboxReply::ok(QJsonObject{{QStringLiteral("records"), records},
                                        {QStringLiteral("totalRecords"), all.size()},
                                        {QStringLiteral("hasNextPage"), hasNext}});
}

// The symbols stand in the order they were added. The order a client sees comes from the sequence
// numbers, sorted on reading.
struct MwWatchlist {
    qint64 id = 0;
    QString name;
    QList<std::pair<qint64, int>> symbols; // symbol id, sequence
};

// Each user's own watchlists, by the user of the request (a request without one has its own
// store), so one user's personal "All" list never shows on another's market watch. Ids are unique
// across users; another user's id is not found.
struct MwWatchlistStore {
    // The inner map is sorted by list id, and ids only grow, so a user's lists come out in the
    // order they were created.
    QHash<int, QMap<qint64, MwWatchlist>> byUser;
    // One counter for every user. It never goes back, so the id of a deleted list is not given out
    // again.
    qint64 nextId = 1;

    // The first request of a user creates an empty map. The reference may become stale once
    // another user's map is added, so take it anew in each request and don't keep it.
    QMap<qint64, MwWatchlist>& of(const SandboxRequest& request) {
        const std::optional<SandboxAccount> user = SandboxAccounts::fromRequest(request);
        return byUser[user ? user->id : 0];
    }
};

// "is_deleted" is fixed at false, since a deleted list leaves the store altogether.
QJsonObject mwWatchlistJson(const MwWatchlist& list) {
    return QJsonObject{
        {QStringLiteral("id"), list.id}, {QStringLiteral("name"), list.name}, {QStringLiteral("is_deleted"), false}};
}

} // namespace

void registerMarketWatchRoutes(SandboxServer& server) {
    // Each handler holds a share of the store, which keeps it alive after this function returns.
    auto store = std::make_shared<MwWatchlistStore>();
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/watchlists"),
                    [store](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        QJsonArray all;
                        // The const view keeps the loop from detaching the implicitly shared map,
                        // which would copy it.
                        for (const MwWatchlist& list : std::as_const(lists))
                            all.append(mwWatchlistJson(list));
                        return mwPage(request, all);
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/watchlists"),
                    [store](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        // The name is trimmed before the check, so one made of blanks is refused
                        // and the stored name has none around it. Names need not differ; the id
                        // tells lists apart.
                        const QString name = request.json().value(QStringLiteral("name")).toString().trimmed();
                        if (name.isEmpty())
                            return SandboxReply::error(400, QStringLiteral("A watchlist needs a name."));
                        MwWatchlist list;
                        // The id is taken after the name has passed, so a refused request leaves
                        // no gap in the numbers.
                        list.id = store->nextId++;
                        list.name = name;
                        lists.insert(list.id, list);
                        return SandboxReply::ok(mwWatchlistJson(list), QStringLiteral("Watchlist created"));
                    });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/users/me/watchlists/{id}"),
                    [store](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        // A path id that is not a number reads as 0. Ids start at 1, so it ends in
                        // the 404 below; the other routes with an id rely on this too.
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        const QString name = request.json().value(QStringLiteral("name")).toString().trimmed();
                        // This has to come before lists[id], which would insert an empty list
                        // under an unknown id. It also means that an unknown list with a blank
                        // name gets 404, not 400.
                        if (!lists.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
                        if (name.isEmpty())
                            return SandboxReply::error(400, QStringLiteral("A watchlist needs a name."));
                        lists[id].name = name;
                        return SandboxReply::ok(mwWatchlistJson(lists[id]), QStringLiteral("Watchlist updated"));
                    });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/users/me/watchlists/{id}"),
                    [store](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        // The number of removed entries serves as the lookup: 0 means the caller
                        // has no such list. Its symbols go with it, being part of the entry.
                        if (!lists.remove(request.params.value(QStringLiteral("id")).toLongLong()))
                            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
                        return SandboxReply::ok(QJsonValue(), QStringLiteral("Watchlist deleted"));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"),
                    [store, &server](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        if (!lists.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
                        // Sorts a copy, so the stored order of adding stays as it is.
                        QList<std::pair<qint64, int>> symbols = lists[id].symbols;
                        // Stable, so symbols with equal sequences keep the order they were added
                        // in: A, B and C with 2, 1 and 1 are listed as B, C, A.
                        std::stable_sort(symbols.begin(), symbols.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
                        QJsonArray all;
                        for (const auto& [symbolId, sequence] : symbols) {
                            // An id the catalogue does not find still gives a row, with just the
                            // id and the two fields added below, so the total matches the stored
                            // list.
                            const CatalogueSymbol* s = catalogueSymbolById(symbolId);
                            QJsonObject record = s ? symbolRecordFor(server, orderCallerOf(request).ownProfile, *s)
                                                   : QJsonObject{{QStringLiteral("symbol_id"), symbolId}};
                            record.insert(QStringLiteral("sequence"), sequence);
                            // Made of the list and the symbol, such as "3-41" for symbol 41 in
                            // list 3. It is unique because a list holds a symbol once.
                            record.insert(QStringLiteral("watchlist_symbol_id"),
                                          QStringLiteral("%1-%2").arg(id).arg(symbolId));
                            all.append(record);
                        }
                        return mwPage(request, all);
                    });
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"),
        [store](const SandboxRequest& request) {
            QMap<qint64, MwWatchlist>& lists = store->of(request);
            const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
            const QJsonObject body = request.json();
            const qint64 symbolId = body.value(QStringLiteral("symbol_id")).toInteger();
            if (!lists.contains(id))
                return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
            if (!catalogueSymbolById(symbolId))
                return SandboxReply::error(400, QStringLiteral("Unknown symbol."));
            auto& symbols = lists[id].symbols;
            // Looked for before the size limit, so adding a symbol again to a full list answers
            // 409 and not that the list is full.
            for (const auto& entry : std::as_const(symbols))
                if (entry.first == symbolId)
                    return SandboxReply::error(409, QStringLiteral("Symbol already in watchlist."));
            // The hundredth symbol is still taken and the next one refused.
            if (symbols.size() >= 100)
                return SandboxReply::error(400, QStringLiteral("You can add up to 100 symbols per watchlist tab."));
            // Without a sequence the symbol goes to the end: the fourth one gets 4. Removing does
            // not renumber, so after 1, 2, 3 loses its first entry the next symbol gets 3 as well,
            // and the stable sort puts it behind the older 3.
            symbols.append({symbolId, body.value(QStringLiteral("sequence")).toInt(int(symbols.size()) + 1)});
            return SandboxReply::ok(QJsonValue(), QStringLiteral("Symbol added"));
        });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"),
                    [store](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        const qint64 symbolId = request.json().value(QStringLiteral("symbol_id")).toInteger();
                        if (!lists.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
                        // At most one entry can match, as adding refuses duplicates. The sequences
                        // of the others stay as they are, gaps included.
                        const qsizetype removed =
                            lists[id].symbols.removeIf([symbolId](const auto& e) { return e.first == symbolId; });
                        if (removed == 0)
                            return SandboxReply::error(404, QStringLiteral("Symbol not in watchlist."));
                        return SandboxReply::ok(QJsonValue(), QStringLiteral("Symbol removed"));
                    });
    server.addRoute(QStringLiteral("PATCH"), QStringLiteral("/api/v1/users/me/watchlists/{id}/symbols"),
                    [store](const SandboxRequest& request) {
                        QMap<qint64, MwWatchlist>& lists = store->of(request);
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        const QJsonObject body = request.json();
                        const qint64 symbolId = body.value(QStringLiteral("symbol_id")).toInteger();
                        if (!lists.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Watchlist not found."));
                        for (auto& entry : lists[id].symbols) {
                            if (entry.first == symbolId) {
                                // A missing or non-integer sequence keeps the old value and still
                                // answers success. No other entry is moved, so swapping two
                                // symbols takes a request for each.
                                entry.second = body.value(QStringLiteral("sequence")).toInt(entry.second);
                                return SandboxReply::ok(QJsonValue(), QStringLiteral("Sequence updated"));
                            }
                        }
                        return SandboxReply::error(404, QStringLiteral("Symbol not in watchlist."));
                    });
}

} // namespace brakenvale::sandbox
