/*
 * Answers three dashboard reports: order outcomes per day, week or month, trades per day or week,
 * and profit and loss per symbol. The route handlers share one DashboardBook, a child object of
 * the server, which joins what the trading engine and ledger hold now with entries added by hand.
 * A request goes through the same steps in the three handlers: the caller is identified, the query
 * becomes a DashFilter, the book's rows are passed through dashPasses, and the rest are put in
 * buckets or summed. Nothing is cached between requests, so a report follows the engine and the
 * directory as they stand.
 */
#include "sandbox/dashboard_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/ledger.h"
#include "sandbox/pnl_report_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brakenvale::sandbox {

namespace {

// The users the caller reaches, narrowed by the request's "exchange_ids" and "profile_id" (to
// the users that profile reaches in turn).
struct DashFilter {
    // Not owned: it points at the book the handler's guard holds, so a filter must not be kept
    // beyond the request.
    const DashboardBook* book = nullptr;
    SandboxAccount caller;
    std::optional<SandboxAccount> profile;
    // Set when a profile was asked for but may not be shown; it makes dashPasses refuse every row,
    // whatever the other fields say.
    bool none = false;
    // No value means no exchange filter at all, whereas a set that is present but empty lets
    // nothing through. A query of "," gives the latter, since its empty parts are skipped.
    std::optional<QSet<qint64>> exchanges;
};

// Every path returns a filter, never an empty optional, and the handlers rely on this by
// dereferencing the result at once. A refused profile is told through `none` instead, so the
// report comes back with its usual shape and no figures rather than as an error.
std::optional<DashFilter> dashFilterOf(const SandboxRequest& request, const SandboxAccount& caller,
                                       const DashboardBook& book) {
    DashFilter filter;
    filter.book = &book;
    filter.caller = caller;
    const QString profile = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (!profile.isEmpty()) {
        // Text that is not a number becomes 0 and is looked up as that id.
        const int id = profile.toInt();
        filter.profile = book.accountOf(id);
        // A profile the caller does not reach shows nothing.
        filter.none = !filter.profile || !book.reaches(caller, id);
    }
    // Full decoding turns a "%2C" into the comma the split below needs; "1%2C3" and "1, 3" both
    // give the set {1, 3}.
    const QString ids = request.query.queryItemValue(QStringLiteral("exchange_ids"), QUrl::FullyDecoded);
    if (!ids.trimmed().isEmpty()) {
        QSet<qint64> set;
        for (const QString& part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
            set.insert(part.trimmed().toLongLong());
        filter.exchanges = set;
    }
    return filter;
}

// A row must pass three tests: its exchange is among those asked for, the caller reaches its
// owner, and the asked profile, if there is one, reaches the owner too. The caller's own reach is
// tested even when a profile is given, so naming a profile can only narrow the result, never widen
// it.
bool dashPasses(const DashFilter& filter, int owner, qint64 exchange) {
    if (filter.none || (filter.exchanges && !filter.exchanges->contains(exchange)))
        return false;
    return filter.book->reaches(filter.caller, owner) &&
           (!filter.profile || filter.book->reaches(*filter.profile, owner));
}

// An absent, malformed or impossible date (such as 2024-02-30) gives the fallback, not an error.
QDate dashQueryDate(const SandboxRequest& request, const char* key, QDate fallback) {
    const QDate date = QDate::fromString(request.query.queryItemValue(QLatin1String(key)), Qt::ISODate);
    return date.isValid() ? date : fallback;
}

struct DashCounts {
    qint64 success = 0;
    qint64 cancelled = 0;
    qint64 deleted = 0;
};

// A status other than these three is counted nowhere, which matters for orders added through
// placeOrder, whose text is not checked.
void dashCount(DashCounts& counts, const QString& status) {
    if (status == u"success")
        ++counts.success;
    else if (status == u"cancelled")
        ++counts.cancelled;
    else if (status == u"deleted")
        ++counts.deleted;
}

} // namespace

// The server is the QObject parent: it deletes the book, and dashboardBook finds it among the
// server's children.
DashboardBook::DashboardBook(SandboxServer& server) : QObject(&server), m_server(server) {
    setObjectName(QStringLiteral("dashboard_book"));
}

bool DashboardBook::reaches(const SandboxAccount& viewer, int target) const {
    return accessReaches(m_server, viewer, target);
}

// A server without a directory of its own is answered from the standard one. The account is built
// without its third field, left as an empty string, because it serves reach checks here and not a
// sign-in.
std::optional<SandboxAccount> DashboardBook::accountOf(int id) const {
    const UserDirectory* known = userDirectory(m_server);
    const UserDirectory& directory = known ? *known : UserDirectory::standard();
    if (const DirectoryUser* user = directory.byId(id))
        return SandboxAccount{user->id, user->userName, QString(), user->role};
    return std::nullopt;
}

// The instant is turned to local time before its date is taken, as orders() does for the order
// dates, so that both lie on the same calendar. Taking the UTC date on one side would move orders
// near midnight into the neighbouring bucket.
QDate DashboardBook::today() const {
    const TradingEngine* engine = TradingEngine::of(m_server);
    return (engine ? engine->currentTime() : QDateTime::currentDateTimeUtc()).toLocalTime().date();
}

// Only orders that reached one of three final states are reported; any other engine status is
// skipped. The list is built anew on each call, engine orders first and the added ones after them.
QList<DashboardOrder> DashboardBook::orders() const {
    QList<DashboardOrder> out;
    if (const TradingEngine* engine = TradingEngine::of(m_server)) {
        for (const EngineOrder& o : engine->orders()) {
            const CatalogueSymbol* symbol = catalogueSymbolById(o.symbolId);
            QString status;
            if (o.status == EngineOrderStatus::filled)
                status = QStringLiteral("success");
            else if (o.status == EngineOrderStatus::cancelled)
                status = QStringLiteral("cancelled");
            else if (o.status == EngineOrderStatus::deleted)
                status = QStringLiteral("deleted");
            else
                continue;
            // A symbol the catalogue does not know gets exchange 0, so a filter on real exchange
            // ids leaves the order out while an unfiltered report still counts it.
            out.append(DashboardOrder{o.profileId, symbol ? symbol->exchangeId : 0, o.symbol, status,
                                      o.createdAt.toLocalTime().date()});
        }
    }
    out.append(m_orders);
    return out;
}

QList<DashboardPosition> DashboardBook::positions() const {
    QList<DashboardPosition> out;
    const TradingEngine* engine = TradingEngine::of(m_server);
    for (const LedgerPosition& p : ledgerOpenPeriod(m_server)) {
        const CatalogueSymbol* symbol = catalogueSymbolById(p.symbolId);
        // The open part is valued at the moment of the call, so two reads of the same position can
        // differ as prices move.
        const DecimalAmount m2m = ledgerLiveM2m(engine, p);
        // The sum is made in decimal amounts and becomes a double only after rounding to two
        // places: realised 120.50, M2M -20.25 and brokerage 5.00 give 95.25.
        out.append(DashboardPosition{p.profileId, symbol ? symbol->exchangeId : 0, p.symbol,
                                     symbol ? symbol->title : p.symbol,
                                     (p.realised + m2m - p.brokerage).rounded(2).toDouble()});
    }
    out.append(m_positions);
    return out;
}

DashboardBook* dashboardBook(SandboxServer& server) {
    return server.findChild<DashboardBook*>();
}

// An existing book is reused, so orders and positions already added to it stay in the reports.
void registerDashboardRoutes(SandboxServer& server) {
    DashboardBook* book = dashboardBook(server);
    if (!book)
        book = new DashboardBook(server);
    // The handlers hold a guarded pointer, which turns null if the book is deleted first; they
    // then answer 401 instead of touching a dead object.
    QPointer<DashboardBook> guard(book);

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/reports/orders/status-summary"),
        [guard](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const DashFilter filter = *dashFilterOf(request, *caller, *guard);
            const QString period = request.query.queryItemValue(QStringLiteral("period"));
            const QDate today = guard->today();
            // Seven days, six weeks from Monday, or six months, oldest first.
            QList<QPair<QDate, QString>> starts;
            // Days are the default: any period other than "week" and "month", an empty or unknown
            // one included, fills the list here. The three loops exclude one another, so `starts`
            // holds one kind of bucket.
            for (int i = 6; i >= 0 && period != u"week" && period != u"month"; --i)
                starts.append({today.addDays(-i), today.addDays(-i).toString(QStringLiteral("dd MMM"))});
            // dayOfWeek runs from 1 for Monday to 7 for Sunday: on a Wednesday 1 - 3 steps back
            // two days, on a Monday nothing.
            const QDate monday = today.addDays(1 - today.dayOfWeek());
            for (int i = 5; i >= 0 && period == u"week"; --i)
                starts.append(
                    {monday.addDays(-7 * i), monday.addDays(-7 * i).toString(QStringLiteral("'W/c' dd MMM"))});
            // Months are stepped from the first day because addMonths shortens a day the target
            // month lacks: one month before 31 March would begin at the end of February and lose
            // most of that month.
            const QDate first(today.year(), today.month(), 1);
            for (int i = 5; i >= 0 && period == u"month"; --i)
                starts.append({first.addMonths(-i), first.addMonths(-i).toString(QStringLiteral("MMM yyyy"))});
            // Runs parallel to `starts`: the same index means the same bucket in both.
            QList<DashCounts> counts(starts.size());
            for (const DashboardOrder& order : guard->orders()) {
                if (!dashPasses(filter, order.ownerId, order.exchangeId) || order.date > today)
                    continue;
                // Buckets have a start but no stored end, so the search goes from the newest back
                // and stops at the first start not after the order's date. With weeks starting on
                // the 1st, 8th and 15th, an order of the 10th skips the 15th and lands in the 8th.
                // An order older than the first start matches none and is dropped; those after
                // today were dropped above, or they would swell the newest bucket.
                for (qsizetype i = starts.size() - 1; i >= 0; --i) {
                    if (order.date >= starts.at(i).first) {
                        dashCount(counts[i], order.status);
                        break;
                    }
                }
            }
            QJsonArray buckets;
            for (qsizetype i = 0; i < starts.size(); ++i)
                buckets.append(QJsonObject{{"bucket_label", starts.at(i).second},
                                           {"success", counts.at(i).success},
                                           {"cancelled", counts.at(i).cancelled},
                                           {"deleted", counts.at(i).deleted}});
            return SandboxReply::ok(
                QJsonObject{{"period", period.isEmpty() ? QStringLiteral("day") : period}, {"buckets", buckets}});
        });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/reports/weekly-progress"),
        [guard](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const DashFilter filter = *dashFilterOf(request, *caller, *guard);
            const QDate today = guard->today();
            // Without dates the range runs from Monday of the current week to today.
            const QDate from = dashQueryDate(request, "from", today.addDays(1 - today.dayOfWeek()));
            const QDate to = dashQueryDate(request, "to", today);
            if (to < from)
                return SandboxReply::ok(QJsonObject{{"buckets", QJsonArray()}});
            // Trades (successful orders) per week of the range; a range of one week or less per day.
            const bool byDay = from.daysTo(to) < 7;
            // The key is a bucket's first day. The map keeps the days sorted, which both the
            // lookup and the output order depend on.
            QMap<QDate, qint64> counts;
            // Buckets are laid out before counting so that days or weeks without trades still show
            // as 0. Weeks are counted from `from`, whatever weekday it is: the 1st to the 7th
            // gives seven days, the 1st to the 8th two weeks, starting on the 1st and the 8th.
            for (QDate d = from; d <= to; d = d.addDays(byDay ? 1 : 7))
                counts.insert(d, 0);
            for (const DashboardOrder& order : guard->orders()) {
                if (order.status != u"success" || !dashPasses(filter, order.ownerId, order.exchangeId) ||
                    order.date < from || order.date > to)
                    continue;
                // upperBound finds the first bucket after the date, so the one before it holds the
                // order. Stepping back is valid because `from` is itself a key and earlier dates
                // were skipped above; without that check the iterator could be moved before the
                // beginning.
                auto it = counts.upperBound(order.date);
                --it;
                ++it.value();
            }
            QJsonArray buckets;
            int week = 1;
            for (auto it = counts.constBegin(); it != counts.constEnd(); ++it, ++week) {
                const QString label =
                    byDay ? it.key().toString(QStringLiteral("ddd")) : QStringLiteral("W%1").arg(week);
                buckets.append(QJsonObject{{"week_label", label}, {"trades_count", it.value()}});
            }
            return SandboxReply::ok(QJsonObject{{"metric", QStringLiteral("trades")}, {"buckets", buckets}});
        });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/reports/positions/summary"),
        [guard, srv = QPointer<SandboxServer>(&server)](const SandboxRequest& request) {
            // The report pages ask without "top": the profit-and-loss summary answers them.
            if (!request.query.hasQueryItem(QStringLiteral("top")) && srv)
                return pnlPositionsSummaryReply(*srv, request);
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const DashFilter filter = *dashFilterOf(request, *caller, *guard);
            // Rows are merged per symbol in order of first appearance: `index` gives a symbol's
            // place in `bySymbol`, and `totals` keeps its running sum as a decimal, so that adding
            // many doubles does not build up rounding errors.
            QList<DashboardPosition> bySymbol;
            QHash<QString, qsizetype> index;
            QHash<QString, DecimalAmount> totals;
            for (const DashboardPosition& p : guard->positions()) {
                if (!dashPasses(filter, p.ownerId, p.exchangeId))
                    continue;
                totals[p.symbol] += ledgerAmount(p.total);
                if (auto it = index.constFind(p.symbol); it != index.constEnd()) {
                    // Only the total grows; owner, exchange and title stay those of the symbol's
                    // first row.
                    bySymbol[*it].total = totals.value(p.symbol).toDouble();
                } else {
                    index.insert(p.symbol, bySymbol.size());
                    bySymbol.append(p);
                }
            }
            // Ranked by size regardless of sign, so a loss of 900 comes before a profit of 500.
            // Equal sizes keep the order in which they were found.
            std::stable_sort(bySymbol.begin(), bySymbol.end(),
                             [](const DashboardPosition& a, const DashboardPosition& b) {
                                 return std::fabs(a.total) > std::fabs(b.total);
                             });
            bool ok = false;
            const int top = request.query.queryItemValue(QStringLiteral("top")).toInt(&ok);
            // The cut comes after the sort, so the largest totals are kept. A "top" that is zero,
            // negative or not a number returns all symbols.
            if (ok && top > 0 && bySymbol.size() > top)
                bySymbol.resize(top);
            QJsonArray records;
            for (const DashboardPosition& p : std::as_const(bySymbol))
                records.append(QJsonObject{{"symbol", p.symbol}, {"symbol_title", p.symbolTitle}, {"total", p.total}});
            return SandboxReply::ok(QJsonObject{{"group_by", QStringLiteral("symbol")}, {"records", records}});
        });
}

} // namespace brakenvale::sandbox
