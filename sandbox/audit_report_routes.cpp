/*
 * Serves the administration's reports on bans, spreads, order changes and users' calls, plus a
 * test route that books wallet credits in bulk. Two objects owned by the server gather data as it
 * happens, one from the engine's order signal and one from the server's answered signal, so they
 * hold only what occurred after the routes were registered, and only in memory. The report
 * handlers resolve the caller first, filter the rows into one full list, and let a shared helper
 * cut the page and add the totals.
 */
#include "sandbox/audit_report_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace brakenvale::sandbox {
namespace {

constexpr char kTradeLogBookName[] = "audit_trade_log_book";

// Missing, non-numeric, zero and negative values all give the fallback. So "pageSize=0" takes the
// default size, which keeps zero out of the division in auditPage, and "profile_id=-3" reads as 0,
// meaning no profile.
int auditQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// Whether `caller` may read the records of `profileId`: the one reach rule.
bool auditMayRead(SandboxServer& server, const SandboxAccount& caller, int profileId) {
    return accessReaches(server, caller, profileId);
}

// `all` must already be filtered, since the total counts are taken from it and not from the page.
// `size` must be above zero. A reply carries either hasNextPage or totalPageCount, chosen by
// `withFlag`, not both.
QJsonObject auditPage(const QList<QJsonObject>& all, int page, int size, bool withFlag) {
    const QJsonArray records = sandboxPageRows(all, page, size);
    QJsonObject out{{QStringLiteral("records"), records},
                    {QStringLiteral("pageNumber"), page},
                    {QStringLiteral("pageSize"), size},
                    {QStringLiteral("totalRecordCount"), all.size()}};
    if (withFlag)
        out.insert(QStringLiteral("hasNextPage"), sandboxHasNextPage(all.size(), page, size));
    else
        out.insert(QStringLiteral("totalPageCount"), int((all.size() + size - 1) / size));
    // The page count above is rounded up: 101 records at 50 a page give (101 + 49) / 50 = 3, and
    // an empty list gives 0.
    return out;
}

// An order as it stood; its blocked margin is the one the ledger holds for it.
QJsonObject auditSnapshot(const EngineOrder& order, const TradingEngine* engine) {
    // Worked out when the snapshot is taken. The before and after snapshots of one change are both
    // made as the change is recorded, so both use the engine's rules of that moment. Without an
    // engine the static formula stands in, which knows only quantity and price, not the profile or
    // symbol.
    const double blocked = engine ? engine->marginOf(order.profileId, order.symbolId, order.quantity, order.price)
                                  : TradingEngine::requiredMargin(order.quantity, order.price);
    return QJsonObject{{QStringLiteral("order_type"), TradingEngine::typeText(order.type)},
                       {QStringLiteral("price"), order.price},
                       {QStringLiteral("quantity"), double(order.quantity)},
                       {QStringLiteral("status"), TradingEngine::statusText(order.status)},
                       {QStringLiteral("blocked_margin"), blocked},
                       {QStringLiteral("converted_to_market"), false}};
}

// The modifications and cancellations of pending orders, newest first: the engine's order
// changes compared with the order as last seen.
class AuditTradeLogBook : public QObject {
public:
    // The server is the parent and deletes the book. The object name is how auditTradeLogBook
    // finds it again, and it has to stay unique among the server's children: the class has no
    // Q_OBJECT, so its type alone does not tell it from another child object.
    explicit AuditTradeLogBook(SandboxServer& server) : QObject(&server) {
        setObjectName(QLatin1String(kTradeLogBookName));
    }

    // Orders that changed before this call are unknown to the book; the first signal for such an
    // order only sets its baseline. With `this` as the context object, the connection ends when
    // either the engine or the book is destroyed.
    void watch(TradingEngine* engine) {
        m_engine = engine;
        connect(engine, &TradingEngine::orderChanged, this, [this](const EngineOrder& order) { seen(order); });
    }

    struct Entry {
        int profileId = 0;
        QDateTime at;
        QJsonObject record;
    };
    // Read directly by auditTradeLogs, which relies on this order and does no sorting.
    QList<Entry> entries; // newest first

private:
    // The signal brings only the new state of an order, so the old one comes from m_last. A first
    // sighting records nothing, and neither does a change to an order that was last seen in a
    // state other than pending.
    void seen(const EngineOrder& order) {
        const auto previous = m_last.constFind(order.id);
        if (previous != m_last.constEnd() && previous->status == EngineOrderStatus::pending) {
            // A reference into m_last, valid only until the hash is changed. This is why the new
            // state is inserted at the very end.
            const EngineOrder& before = *previous;
            QJsonArray changes;
            const auto change = [&changes](const char* field, const QJsonValue& from, const QJsonValue& to) {
                // Only fields that differ are listed. An order of 10 at 250 changed to 5 at 250
                // yields a single change, quantity from 10 to 5.
                if (from != to)
                    changes.append(QJsonObject{{QStringLiteral("field"), QLatin1String(field)},
                                               {QStringLiteral("from"), from},
                                               {QStringLiteral("to"), to}});
            };
            change("quantity", double(before.quantity), double(order.quantity));
            change("price", before.price, order.price);
            change("status", TradingEngine::statusText(before.status), TradingEngine::statusText(order.status));
            const bool cancelled = order.status == EngineOrderStatus::cancelled;
            // A repeated signal with the same quantity, price and status gives no changes and is
            // dropped here. A fill of a pending order does change the status, but its new status
            // is neither pending nor cancelled, so it is not logged either.
            if (!changes.isEmpty() && (order.status == EngineOrderStatus::pending || cancelled)) {
                const std::optional<SandboxAccount> owner = SandboxAccounts::byId(order.profileId);
                // The signal does not say who acted, so the order's owner fills both the client
                // fields and the modified_by fields. An account that can't be found leaves the
                // name empty.
                const QString user = owner ? owner->userName : QString();
                const QDateTime at = QDateTime::currentDateTimeUtc();
                Entry entry;
                entry.profileId = order.profileId;
                entry.at = at;
                // Elements of a braced list are evaluated left to right, so "id" increments the
                // counter and "event_id" then reads the same number: the first entry is "1" with
                // "evt-1". Swapping the two lines would make them differ.
                entry.record = QJsonObject{
                    {QStringLiteral("id"), QString::number(++m_nextId)},
                    {QStringLiteral("event_id"), QStringLiteral("evt-%1").arg(m_nextId)},
                    {QStringLiteral("action"), cancelled ? QStringLiteral("CANCEL") : QStringLiteral("MODIFY")},
                    {QStringLiteral("order_id"), order.id},
                    {QStringLiteral("client_profile_id"), order.profileId},
                    {QStringLiteral("client_username"), user},
                    {QStringLiteral("exchange_name"), order.exchange},
                    {QStringLiteral("symbol"), order.symbol},
                    {QStringLiteral("symbol_title"), order.symbol},
                    {QStringLiteral("side"), TradingEngine::sideText(order.side)},
                    {QStringLiteral("timestamp"), at.toString(Qt::ISODateWithMs)},
                    {QStringLiteral("modified_by_username"), user},
                    {QStringLiteral("modified_by_user"), QJsonObject{{QStringLiteral("id"), order.profileId},
                                                                     {QStringLiteral("profile_id"), order.profileId},
                                                                     {QStringLiteral("username"), user}}},
                    {QStringLiteral("before"), auditSnapshot(before, m_engine)},
                    {QStringLiteral("after"), auditSnapshot(order, m_engine)},
                    {QStringLiteral("changes"), changes}};
                // Prepending is what keeps the newest entry first.
                entries.prepend(entry);
            }
        }
        // Done for every signal, logged or not, so that the next one is compared with the latest
        // state. An order that has just been filled is stored as such, and later signals for it no
        // longer count as changes of a pending order.
        m_last.insert(order.id, order);
    }

    // The last seen state of each order, by order id.
    QHash<qint64, EngineOrder> m_last;
    qint64 m_nextId = 0;
    // Turns null if the engine is destroyed first; auditSnapshot accepts that.
    QPointer<TradingEngine> m_engine;
};

// Null when no book was created for this server; the caller then reports an empty list.
AuditTradeLogBook* auditTradeLogBook(SandboxServer& server) {
    return server.findChild<AuditTradeLogBook*>(QLatin1String(kTradeLogBookName));
}

// Open to every signed-in role. Which bans a caller sees is decided per symbol, not by refusing
// the request.
SandboxReply auditBans(SandboxServer& server, const SandboxRequest& request) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    SymbolSettingsDesk* desk = symbolSettingsDesk(server);
    const int page = auditQueryInt(request, "pageNumber", 1);
    const int size = auditQueryInt(request, "pageSize", 50);
    const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchangeId")).trimmed();
    const QString banBy = request.query.queryItemValue(QStringLiteral("banBy")).trimmed().toUpper();
    QList<QJsonObject> all;
    for (const CatalogueSymbol& s : catalogueSymbols()) {
        // The shared bans, and a master's own where they bind the caller or the caller oversees
        // the master.
        std::optional<QString> ban;
        // The shared ban is looked at first, so a symbol banned both ways is listed once, under
        // the shared record's ban_by. The optional keeps a ban whose ban_by is empty apart from no
        // ban at all.
        if (desk->isBanned(s.id))
            ban = desk->record(s.id).value(QLatin1String("ban_by")).toString();
        else if (ledgerMasterBanShown(server, caller->id, s.id, true))
            ban = QStringLiteral("MASTER");
        if (!ban)
            continue;
        // Compared as text, so an id that is not a number matches no symbol instead of switching
        // the filter off.
        if (!exchangeId.isEmpty() && exchangeId != QString::number(s.exchangeId))
            continue;
        // Both sides are trimmed and upper-cased, so "banBy=master" finds "MASTER".
        const QString by = ban->trimmed().toUpper();
        if (!banBy.isEmpty() && by != banBy)
            continue;
        all.append(QJsonObject{{QStringLiteral("symbol_id"), s.id},
                               {QStringLiteral("exchange_name"), s.exchange},
                               {QStringLiteral("exchange_id"), s.exchangeId},
                               {QStringLiteral("symbol"), s.symbol},
                               {QStringLiteral("title"), s.title},
                               {QStringLiteral("is_banned"), true},
                               {QStringLiteral("ban_by"), by}});
    }
    return SandboxReply::ok(auditPage(all, page, size, false));
}

SandboxReply auditSpreads(SandboxServer& server, const SandboxRequest& request) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    if (caller->role == u"CLIENT")
        return SandboxReply::error(403, QStringLiteral("The spread report is not for clients."));
    const int profileId = auditQueryInt(request, "profile_id", 0);
    // Without a profile there is nothing to check, because the rows then hold the symbols' own
    // spreads and no user's settings.
    if (profileId > 0 && !auditMayRead(server, *caller, profileId))
        return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
    // An exchange is needed for a useful answer: when it is missing the id becomes 0 and is
    // compared like any other, unlike the ban report, where a missing exchange means all of them.
    const qint64 exchangeId = auditQueryInt(request, "exchange_id", 0);
    // Each symbol's spread as the profile trades it (its own where its settings give one, else
    // the symbol's), the one the engine marks its quotes and fills with; without a profile, the
    // symbol's own.
    const TradingEngine* engine = TradingEngine::of(server);
    // Fetched once for the profile and then called per symbol. Without an engine the function is
    // empty, tests false in the loop, and the catalogue's own spread values are used.
    const std::function<EngineSpread(qint64)> spreads =
        engine ? engine->spreadsOf(profileId) : std::function<EngineSpread(qint64)>();
    QList<QJsonObject> all;
    for (const CatalogueSymbol& s : catalogueSymbols()) {
        if (s.exchangeId != exchangeId)
            continue;
        const EngineSpread applied =
            spreads ? spreads(s.id) : EngineSpread{s.spreadActive, s.spreadPct, s.floorCeiling};
        // An inactive spread is reported as what it amounts to. A symbol set to 0.5 percent but
        // switched off shows 0, and its floor/ceiling flag shows false whatever is stored.
        const double spread = applied.active ? applied.pct : 0.0;
        // Without a profile, master_profile_id is null and not 0.
        all.append(
            QJsonObject{{QStringLiteral("id"), s.id},
                        {QStringLiteral("master_profile_id"), profileId > 0 ? QJsonValue(profileId) : QJsonValue()},
                        {QStringLiteral("symbol_id"), s.id},
                        {QStringLiteral("exchange_name"), s.exchange},
                        {QStringLiteral("symbol"), s.symbol},
                        {QStringLiteral("symbol_title"), s.title},
                        {QStringLiteral("spread_pct"), spread},
                        {QStringLiteral("use_floor_ceiling"), applied.active && applied.wholeRupees}});
    }
    return SandboxReply::ok(
        auditPage(all, auditQueryInt(request, "pageNumber", 1), auditQueryInt(request, "pageSize", 100), true));
}

// Entries outside the caller's reach are left out silently instead of refusing the request, so a
// caller with nobody below gets a shorter or empty list and not a 403.
SandboxReply auditTradeLogs(SandboxServer& server, const SandboxRequest& request) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    AuditTradeLogBook* book = auditTradeLogBook(server);
    // A missing or malformed day gives an invalid QDate, which leaves that end of the range open.
    const QDate from = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")), Qt::ISODate);
    const QDate to = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")), Qt::ISODate);
    const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchange_id"));
    const QString exchange = request.query.queryItemValue(QStringLiteral("exchange")).trimmed();
    const QString symbol = request.query.queryItemValue(QStringLiteral("symbol")).trimmed();
    QList<QJsonObject> all;
    // The conditional yields a temporary list that lives as long as the loop. Copying it is cheap
    // because QList shares its data until one side is changed.
    for (const AuditTradeLogBook::Entry& entry : book ? book->entries : QList<AuditTradeLogBook::Entry>()) {
        if (!auditMayRead(server, *caller, entry.profileId))
            continue;
        // Entries are stamped in UTC but filtered by local day, both ends included. At UTC+5:30, a
        // change made at 20:00 UTC on 3 March belongs to 4 March.
        const QDate day = entry.at.toLocalTime().date();
        if ((from.isValid() && day < from) || (to.isValid() && day > to))
            continue;
        const QString recordExchange = entry.record.value(QLatin1String("exchange_name")).toString();
        // The id takes precedence, and the exchange name is looked at only when no id is given. A
        // record holds just the exchange's name, so its id is reached through the catalogue entry
        // of its symbol; a symbol the catalogue doesn't know fails the filter.
        if (!exchangeId.isEmpty()) {
            const CatalogueSymbol* s = catalogueSymbolByName(entry.record.value(QLatin1String("symbol")).toString());
            if (!s || QString::number(s->exchangeId) != exchangeId)
                continue;
        } else if (!exchange.isEmpty() && recordExchange.compare(exchange, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (!symbol.isEmpty() &&
            entry.record.value(QLatin1String("symbol")).toString().compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        all.append(entry.record);
    }
    // A page size of 500 is cut to 100 and a missing one becomes 20.
    return SandboxReply::ok(auditPage(all, auditQueryInt(request, "pageNumber", 1),
                                      std::clamp(auditQueryInt(request, "pageSize", 20), 1, 100), true));
}

// The sandbox's own record of the calls signed-in users make (method, path, status, latency,
// agent), newest last, the oldest dropped past the cap; the activity log reads it.
class AuditCallLog : public QObject {
public:
    static constexpr qsizetype kCap = 5000;
    // Runs on the signal for an answered request, which is where the status and latency come from.
    // Like the trade log book, it is a child of the server and is deleted with it.
    explicit AuditCallLog(SandboxServer& server) : QObject(&server) {
        connect(
            &server, &SandboxServer::answered, this,
            [this](const SandboxRequest& request, int status, qint64 latencyMs) { note(request, status, latencyMs); });
    }

    struct Call {
        int profileId = 0;
        QDateTime at;
        QJsonObject record;
    };
    // Kept oldest first, so appending and dropping happen at opposite ends; auditActivityLogs
    // walks it backwards.
    QList<Call> calls;

private:
    void note(const SandboxRequest& request, int status, qint64 latencyMs) {
        // The log's own reads and the test controls are not the users' activity.
        if (request.path.startsWith(u"/api/v1/test/") || request.path == u"/api/v1/admin/activity-logs")
            return;
        // A request that can't be tied to an account, such as one without a valid sign-in, leaves
        // no entry.
        const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
        if (!caller)
            return;
        // Kept in local time because the report compares its date directly with the requested
        // days; only the created_at text is converted to UTC.
        const QDateTime at = QDateTime::currentDateTime();
        QJsonObject record{{"id", QString::number(++m_next)},
                           {"api_name", QString(request.method + u' ' + request.path)},
                           {"username", caller->userName},
                           {"role", caller->role},
                           {"method", request.method},
                           {"path", request.path},
                           {"query_string", request.query.toString(QUrl::FullyEncoded)},
                           {"status_code", status},
                           {"ip_address", "127.0.0.1"},
                           {"latency_ms", latencyMs},
                           {"created_at", at.toUTC().toString(Qt::ISODateWithMs)},
                           {"profile_id", QString::number(caller->id)},
                           {"user_agent", request.header(QStringLiteral("user-agent"))}};
        // One call is added at a time, so removing a single one afterwards is enough to hold the
        // cap: the 5001st call pushes out the first. Ids keep counting and are not reused.
        calls.append({caller->id, at, std::move(record)});
        if (calls.size() > kCap)
            calls.removeFirst();
    }
    qint64 m_next = 0;
};

// "/admin/activity-logs": the calls of one profile (an administrator may read all; anyone else
// only its own or its hierarchy's) between two days, newest first, 20 a page.
SandboxReply auditActivityLogs(SandboxServer& server, const AuditCallLog& log, const SandboxRequest& request) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const int profile = auditQueryInt(request, "profile_id", 0);
    // With a profile the reach rule decides; without one the request asks for everybody's calls,
    // which takes an administrator role. A client that omits profile_id therefore gets 403, even
    // for its own calls.
    if (profile > 0 ? !auditMayRead(server, *caller, profile) : !isAdministratorRole(caller->role))
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const QDate from = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")), Qt::ISODate);
    const QDate to = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")), Qt::ISODate);
    QList<QJsonObject> all;
    // Reverse iteration turns the stored order into newest first before the page is cut.
    for (auto it = log.calls.crbegin(); it != log.calls.crend(); ++it) {
        // A named profile was already checked above, so comparing ids is enough. In the list of
        // all profiles each call is still put to the reach rule, so an administrator sees just the
        // accounts within reach.
        if (profile > 0 ? it->profileId != profile : !auditMayRead(server, *caller, it->profileId))
            continue;
        if ((from.isValid() && it->at.date() < from) || (to.isValid() && it->at.date() > to))
            continue;
        all.append(it->record);
    }
    return SandboxReply::ok(auditPage(all, auditQueryInt(request, "pageNumber", 1),
                                      std::clamp(auditQueryInt(request, "pageSize", 20), 1, 100), false));
}

} // namespace

void registerAuditReportRoutes(SandboxServer& server) {
    auto* book = new AuditTradeLogBook(server);
    // The engine is looked up once, here, so it has to exist before the routes are registered. If
    // it doesn't, the book watches nothing and the trade log stays empty, whereas the spread
    // report asks for the engine at each request.
    if (TradingEngine* engine = TradingEngine::of(server))
        book->watch(engine);
    SandboxServer* srv = &server;
    // Starts recording at once, so calls answered before this line are not in the log. The guarded
    // pointer lets the route answer 410 if the log has been deleted.
    QPointer<AuditCallLog> calls(new AuditCallLog(server));
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/activity-logs"),
                    [srv, calls](const SandboxRequest& request) {
                        if (!calls)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        return auditActivityLogs(*srv, *calls, request);
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/script-settings/bans"),
                    [srv](const SandboxRequest& request) { return auditBans(*srv, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/spread-report"),
                    [srv](const SandboxRequest& request) { return auditSpreads(*srv, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-logs"),
                    [srv](const SandboxRequest& request) { return auditTradeLogs(*srv, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/wallet/credits"),
                    [srv](const SandboxRequest& request) {
                        WalletLedger* ledger = walletLedger(*srv);
                        const qint64 profile = request.query.queryItemValue(QStringLiteral("profile")).toLongLong();
                        // Missing or zero counts give 1, and 5000 is cut to 1000, which bounds the
                        // work of one request.
                        const int count = std::clamp(auditQueryInt(request, "count", 1), 1, 1000);
                        // An absent or unreadable profile converts to 0 and is refused here,
                        // before anything is booked.
                        if (!ledger || profile <= 0)
                            return SandboxReply::error(422, QStringLiteral("profile is required."));
                        for (int i = 0; i < count; ++i) {
                            // Booking comes first because it returns the id that publishEntry
                            // needs. Each credit is published on its own, so a count of 50 makes
                            // 50 separate publications and not one combined entry.
                            const qint64 id =
                                ledger->book(2, profile, 100, QStringLiteral("FUTURES"), QStringLiteral("Burst credit"),
                                             QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"));
                            ledger->publishEntry(*srv, id);
                        }
                        return SandboxReply::ok(QJsonObject{{QStringLiteral("booked"), count}});
                    });
}

} // namespace brakenvale::sandbox
