/*
 * Decides whether a caller may use a route or open a socket. installAccessPolicy gives the server
 * three callbacks: accessRefusal for requests, liveCallerOf for sockets, and a wrapper that sends
 * acting requests through the idempotency cache. accessRefusal looks up the route's row in the
 * table, then checks the token, the caller's role and lastly the users the request names against
 * the caller's tree. Apart from the test paths, a route without a row is refused to everybody, so
 * a new route needs its row first. The reach functions can also be used alone, and they decide who
 * hears a posted message.
 */
#include "sandbox/access_policy.h"

#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/multipart_form.h"
#include "sandbox/pnl_report_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/settlement_report_routes.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <limits>
#include <optional>

namespace brakenvale::sandbox {
namespace {

// Called only once a caller is known, which is why anyone and signedIn both pass without a look at
// the role. Back office means every role except CLIENT, so a role added later gets back-office
// routes unless it is excluded here. The return after the switch refuses an audience value that
// has no case of its own.
bool audiencePasses(Audience audience, const SandboxAccount& caller) {
    switch (audience) {
    case Audience::anyone:
    case Audience::signedIn:
        return true;
    case Audience::backOffice:
        return caller.role != u"CLIENT";
    case Audience::administrators:
        return isAdministratorRole(caller.role);
    }
    return false;
}

// The areas whose refusal the server words in its own way, by path.
struct AreaRefusal {
    // Compared with the route pattern, not with the request's path, so a placeholder such as {id}
    // stands in it literally. A prefix without a closing slash matches the bare collection route
    // as well as everything below it.
    const char* prefix;
    const char* message;
};
// The first matching prefix wins. None of these is a prefix of another, so their order does not
// matter now; a narrower area added under an existing one has to stand before it.
constexpr AreaRefusal kAreaRefusals[] = {
    {"/api/v1/surveillance/", "Surveillance is for administrators."},
    {"/api/v1/admin/exchanges", "The Operations right is required."},
    {"/api/v1/servers", "The Operations right is required."},
    {"/api/v1/admin/inactivity-policies", "The Operations right is required."},
    {"/api/v1/admin/binary/price-steer", "The Operations right is required."},
    {"/api/v1/admin/backoffice-activity", "Back office activity is for administrators."},
    {"/api/v1/admin/trades/import", "Only administrators may import trades."},
    {"/api/v1/orders/{id}/reject", "Only administrators may reject trades."},
};

// The refusal of a signed-in caller on a route the table does not list.
constexpr auto kUnlistedRefusal = "This request is not allowed.";

// An area's own wording goes before the general one, whatever the audience. For example, a client
// calling POST /api/v1/admin/exchanges reads that the Operations right is required, while POST
// /api/v1/admin/symbol, which no area covers, gives the general administrators' message. Only the
// two narrower audiences need a wording, since audiencePasses never fails for the others.
QString audienceRefusal(Audience audience, const QString& pattern) {
    for (const AreaRefusal& area : kAreaRefusals)
        if (pattern.startsWith(QLatin1String(area.prefix)))
            return QString::fromLatin1(area.message);
    return audience == Audience::administrators ? QStringLiteral("Only administrators may do this.")
                                                : QStringLiteral("Clients may not do this.");
}

// The sandbox's own controls for tests and scripts, and the files it serves: open to all.
bool isOpenPath(const QString& pattern) {
    // The pattern is tested, and ahead of the table, so routes under this prefix need no row and
    // no token. Anything registered below it is open to every caller.
    return pattern.startsWith(QLatin1String("/api/v1/test/"));
}

// A user id as the routes read it: a whole number, or its digits. It is kept whole, so that a
// number past the range of ids (which a route narrowing it to an id would wrap onto another
// user) is judged as written, not dropped.
std::optional<qint64> idOf(const QJsonValue& value) {
    // Both 42 and the text " 42 " give 42. The number 42.5, the text "42.5", 0, -3, null, true and
    // a missing key give nothing, and a value that gives nothing is not judged as a user at all.
    bool ok = false;
    qint64 id = 0;
    if (value.isString()) {
        id = value.toString().trimmed().toLongLong(&ok);
    } else if (value.isDouble()) {
        // JSON numbers that are not whole make toInteger return its default, so the default has to
        // be a value that cannot be a real id. The smallest qint64 serves: it is negative and
        // would be turned down by the id > 0 test anyway.
        constexpr qint64 kNone = std::numeric_limits<qint64>::min();
        id = value.toInteger(kNone);
        ok = id != kNone;
    }
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Whether an id named by a request lies past the range of user ids.
bool beyondIds(qint64 id) {
    // Ids are ints, so 2147483647 is the last one in range. As an example, 4294967303 is 2^32 + 7:
    // cut down to 32 bits it would become user 7, so it has to be caught while it is still 64 bits
    // wide.
    return id > std::numeric_limits<int>::max();
}

// Read from the JSON body and from form parts alike, so a key added here is judged in both. The
// query has a list of its own in namedUsers, with other names (parent_profile_id and
// client_profile_id, but no parent_id). A route that names a user under a new key needs that key
// added, or the policy does not look at that user.
constexpr const char* kBodyUserKeys[] = {"profile_id", "to_profile_id", "from_profile_id", "root_master_profile_id",
                                         "user_id",    "parent_id"};

// The users a request names: "profile_id" of the query and of its JSON body or form, the client
// whose broker fees the query asks for (its broker is the route's own to judge), the credit
// routes' receiving or giving profile, a settlement payment's root master, the user whose
// password or sessions a request names ("user_id") and the parent a new user goes below; a user
// the query names by its "username" instead, found as the books and deals find it. The body
// is read as the routes read it (`SandboxRequest::json`, `multipartParts`), so that no form of it
// a route takes for JSON (one led by a byte order mark, say) is passed over here.
QList<qint64> namedUsers(SandboxServer& server, const SandboxRequest& request) {
    // Collects every mention and leaves the judging to accessRefusal. The same user may appear
    // more than once, and an id may belong to nobody; neither does harm, since each entry is
    // checked on its own.
    QList<qint64> out;
    for (const char* key : {"profile_id", "parent_profile_id", "user_id", "client_profile_id"}) {
        if (const std::optional<qint64> id = idOf(request.query.queryItemValue(QLatin1String(key))))
            out.append(*id);
    }
    // Fully decoded, so that a name with percent-encoded characters is looked up as its plain
    // text. A name the directory does not know adds nothing here and is left to the route.
    const QString userName = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded).trimmed();
    if (!userName.isEmpty())
        if (const std::optional<int> id = directoryUserIdNamed(server, userName))
            out.append(*id);
    // A missing key reads as an undefined value, for which idOf gives nothing, so a body without
    // any of the keys names nobody.
    const QJsonObject body = request.json();
    for (const char* key : kBodyUserKeys) {
        if (const std::optional<qint64> id = idOf(body.value(QLatin1String(key))))
            out.append(*id);
    }
    // A form (a trade file for one profile, say) names its user in a part. The parts are read
    // from a copy, so that what the policy looks at is not taken for what the route reads.
    const SandboxRequest copy = request;
    const MultipartForm form = multipartParts(copy);
    for (const char* key : kBodyUserKeys) {
        const QString name = QLatin1String(key);
        if (!form.contains(name))
            continue;
        // A part's content is plain bytes, so it goes through idOf's text branch: digits with
        // spaces around them count, anything else names nobody.
        if (const std::optional<qint64> id = idOf(QString::fromUtf8(form.value(name).content)))
            out.append(*id);
    }
    return out;
}

// The trading routes answer a user outside the caller's reach as the order ticket words it.
QString outsideTreeMessage(const QString& pattern) {
    // Tested before the trading prefixes, because "/api/v1/positions" below would match this route
    // too and give it the wrong wording.
    if (pattern == u"/api/v1/positions/net-summary")
        return QStringLiteral("This user is outside your tree.");
    // These go before the money prefixes, since "/api/v1/wallet/" covers the two wallet entries
    // here. So margin-history and margin-summary, which begin with "/api/v1/wallet/margin", get
    // the trading wording, while "/api/v1/wallet/transactions" falls through to the money wording.
    for (const char* trading :
         {"/api/v1/orders", "/api/v1/positions", "/api/v1/wallet/margin", "/api/v1/wallet/balance"})
        if (pattern.startsWith(QLatin1String(trading)))
            return QStringLiteral("You are not allowed to trade for this client.");
    for (const char* money : {"/api/v1/accounting/", "/api/v1/wallet/"})
        if (pattern.startsWith(QLatin1String(money)))
            return QStringLiteral("Profile is outside your hierarchy.");
    for (const char* report : {"/api/v1/reports/", "/api/v1/admin/profile-activity", "/api/v1/admin/trade-logs"})
        if (pattern.startsWith(QLatin1String(report)))
            return QStringLiteral("Profile outside your hierarchy");
    return QStringLiteral("This user is outside your hierarchy.");
}

} // namespace

// The rights of every route, one row per method and pattern. Rows are found by exact match, so
// their order has no effect, but a pattern must be spelled as the guard receives it, placeholder
// names included. The flags after the audience are pathUser (the {id} in the path is a user to be
// judged) and notSelf (the caller may not name itself, and must pass accessChanges for whoever it
// names). With PUT /api/v1/users/{id}/lock, a client fails on the audience, a master naming itself
// on notSelf, and a master naming a stranger on reach.
const QList<AccessRule>& accessRules() {
    static const QList<AccessRule> rules = {
        {"POST", "/api/v1/accounting/settlement-books/recognize", Audience::administrators},
        {"GET", "/api/v1/accounting/settlement-payments", Audience::signedIn},
        // A root master's cash settlement is recorded and corrected by its upline, never by itself.
        {"POST", "/api/v1/accounting/settlement-payments", Audience::backOffice, false, true},
        {"PATCH", "/api/v1/accounting/settlement-payments/{id}", Audience::backOffice, false, true},
        {"GET", "/api/v1/accounting/settlement-summary/roots", Audience::backOffice},
        {"GET", "/api/v1/admin/activity-logs", Audience::backOffice},
        {"POST", "/api/v1/admin/announcements", Audience::administrators},
        {"GET", "/api/v1/admin/backoffice-activity", Audience::administrators},
        {"GET", "/api/v1/admin/backoffice-activity/categories", Audience::administrators},
        {"POST", "/api/v1/admin/bhavcopy/import", Audience::administrators},
        {"GET", "/api/v1/admin/bhavcopy/prices", Audience::administrators},
        {"GET", "/api/v1/admin/bhavcopy/sample.csv", Audience::administrators},
        {"POST", "/api/v1/admin/bhavcopy/update", Audience::administrators},
        {"GET", "/api/v1/admin/binary/price-steer", Audience::administrators},
        {"GET", "/api/v1/admin/binary/trades", Audience::backOffice},
        {"GET", "/api/v1/admin/deals", Audience::backOffice},
        {"GET", "/api/v1/admin/exchanges", Audience::signedIn},
        {"POST", "/api/v1/admin/exchanges", Audience::administrators},
        {"DELETE", "/api/v1/admin/exchanges/holidays/{id}", Audience::administrators},
        {"PUT", "/api/v1/admin/exchanges/holidays/{id}", Audience::administrators},
        {"DELETE", "/api/v1/admin/exchanges/session-slots/{id}", Audience::administrators},
        {"PUT", "/api/v1/admin/exchanges/session-slots/{id}", Audience::administrators},
        {"PUT", "/api/v1/admin/exchanges/settings/bulk", Audience::administrators},
        {"DELETE", "/api/v1/admin/exchanges/{id}", Audience::administrators},
        {"PUT", "/api/v1/admin/exchanges/{id}", Audience::administrators},
        {"GET", "/api/v1/admin/exchanges/{id}/holidays", Audience::signedIn},
        {"POST", "/api/v1/admin/exchanges/{id}/holidays", Audience::administrators},
        {"GET", "/api/v1/admin/exchanges/{id}/session-slots", Audience::signedIn},
        {"POST", "/api/v1/admin/exchanges/{id}/session-slots", Audience::administrators},
        {"GET", "/api/v1/admin/external-settings/spot-index", Audience::signedIn},
        {"PUT", "/api/v1/admin/external-settings/spot-index", Audience::administrators},
        {"GET", "/api/v1/admin/external-settings/trade-limits", Audience::administrators},
        {"PUT", "/api/v1/admin/external-settings/trade-limits/bulk", Audience::administrators},
        {"GET", "/api/v1/admin/external-settings/vpn-restriction", Audience::administrators},
        {"PUT", "/api/v1/admin/external-settings/vpn-restriction", Audience::administrators},
        {"GET", "/api/v1/admin/groups/overview", Audience::backOffice},
        {"GET", "/api/v1/admin/groups/{exchange}/groups", Audience::backOffice},
        {"POST", "/api/v1/admin/groups/{exchange}/groups", Audience::administrators},
        {"DELETE", "/api/v1/admin/groups/{exchange}/groups/{group}", Audience::administrators},
        {"PUT", "/api/v1/admin/groups/{exchange}/groups/{group}", Audience::administrators},
        {"GET", "/api/v1/admin/groups/{exchange}/groups/{group}/symbols", Audience::backOffice},
        {"POST", "/api/v1/admin/groups/{exchange}/groups/{group}/symbols/import-csv", Audience::administrators},
        {"PUT", "/api/v1/admin/groups/{exchange}/groups/{group}/symbols/{symbol}", Audience::administrators},
        {"GET", "/api/v1/admin/inactivity-policies", Audience::administrators},
        {"PUT", "/api/v1/admin/inactivity-policies", Audience::administrators},
        {"POST", "/api/v1/admin/indian-market/session", Audience::administrators},
        {"GET", "/api/v1/admin/indian-market/session/status", Audience::signedIn},
        {"POST", "/api/v1/admin/manual-trades", Audience::administrators},
        {"POST", "/api/v1/admin/market-status", Audience::administrators},
        {"GET", "/api/v1/admin/message-settings", Audience::signedIn},
        {"POST", "/api/v1/admin/message-settings", Audience::administrators},
        {"DELETE", "/api/v1/admin/message-settings/{id}", Audience::administrators},
        {"PUT", "/api/v1/admin/message-settings/{id}", Audience::administrators},
        {"GET", "/api/v1/admin/profile-activity", Audience::backOffice},
        {"GET", "/api/v1/admin/profile-activity/categories", Audience::backOffice},
        {"GET", "/api/v1/admin/rules-and-regulations", Audience::signedIn},
        {"POST", "/api/v1/admin/rules-and-regulations", Audience::administrators},
        {"PUT", "/api/v1/admin/rules-and-regulations/{id}", Audience::administrators},
        // A client reads its own open positions (the handler keeps it to them).
        {"GET", "/api/v1/admin/script-position-tracking", Audience::signedIn},
        {"GET", "/api/v1/admin/script-settings/bans", Audience::signedIn},
        {"PUT", "/api/v1/admin/script-settings/bans/bulk", Audience::backOffice},
        {"GET", "/api/v1/admin/settlement/bhavcopy/readiness", Audience::administrators},
        {"POST", "/api/v1/admin/settlement/halt", Audience::administrators},
        {"POST", "/api/v1/admin/settlement/period-open", Audience::administrators},
        {"GET", "/api/v1/admin/settlement/period/current", Audience::administrators},
        {"GET", "/api/v1/admin/settlement/periods", Audience::signedIn},
        {"POST", "/api/v1/admin/settlement/run-async", Audience::administrators},
        {"GET", "/api/v1/admin/settlement/runs/{id}", Audience::administrators},
        {"GET", "/api/v1/admin/spread-report", Audience::backOffice},
        {"GET", "/api/v1/admin/symbol", Audience::signedIn},
        {"POST", "/api/v1/admin/symbol", Audience::administrators},
        {"PUT", "/api/v1/admin/symbol/bulk-update", Audience::administrators},
        {"POST", "/api/v1/admin/symbol/import-excel", Audience::administrators},
        {"GET", "/api/v1/admin/symbol/rollover-mappings", Audience::administrators},
        {"PUT", "/api/v1/admin/symbol/rollover-mappings/bulk", Audience::administrators},
        {"DELETE", "/api/v1/admin/symbol/{id}", Audience::administrators},
        {"GET", "/api/v1/admin/symbol/{id}", Audience::signedIn},
        {"PUT", "/api/v1/admin/symbol/{id}", Audience::administrators},
        {"GET", "/api/v1/admin/trade-logs", Audience::backOffice},
        {"GET", "/api/v1/admin/trade-settings/exchanges", Audience::backOffice},
        {"PUT", "/api/v1/admin/trade-settings/exchanges/bulk", Audience::administrators},
        {"PUT", "/api/v1/admin/trade-settings/exchanges/{id}", Audience::administrators},
        {"GET", "/api/v1/admin/trade-settings/exchanges/{id}/symbols", Audience::backOffice},
        {"PUT", "/api/v1/admin/trade-settings/symbols/bulk", Audience::administrators},
        {"PUT", "/api/v1/admin/trade-settings/symbols/{id}", Audience::administrators},
        {"POST", "/api/v1/admin/trades/import", Audience::administrators},
        {"GET", "/api/v1/admin/trading/export", Audience::backOffice},
        {"POST", "/api/v1/admin/user-spreads/{id}/import-csv", Audience::backOffice, true, true},
        {"GET", "/api/v1/admin/users", Audience::backOffice},
        {"PUT", "/api/v1/admin/users/{id}/status", Audience::backOffice, true, true},
        {"GET", "/api/v1/auth/active-sessions", Audience::signedIn},
        {"POST", "/api/v1/auth/change-password", Audience::signedIn},
        {"POST", "/api/v1/auth/demo", Audience::anyone},
        {"POST", "/api/v1/auth/login", Audience::anyone},
        {"GET", "/api/v1/auth/login-history", Audience::signedIn},
        {"POST", "/api/v1/auth/login/mfa", Audience::anyone},
        {"POST", "/api/v1/auth/logout", Audience::anyone},
        {"POST", "/api/v1/auth/logout-session", Audience::signedIn},
        {"GET", "/api/v1/auth/mfa/totp", Audience::signedIn},
        {"POST", "/api/v1/auth/mfa/totp/confirm", Audience::signedIn},
        {"POST", "/api/v1/auth/mfa/totp/disable", Audience::signedIn},
        {"POST", "/api/v1/auth/mfa/totp/enroll", Audience::signedIn},
        {"POST", "/api/v1/auth/refresh", Audience::anyone},
        {"GET", "/api/v1/binary/pl-shares/our", Audience::signedIn},
        {"GET", "/api/v1/binary/timeframes", Audience::signedIn},
        {"GET", "/api/v1/binary/trades", Audience::signedIn},
        {"POST", "/api/v1/binary/trades", Audience::signedIn},
        {"GET", "/api/v1/brokers", Audience::backOffice},
        {"POST", "/api/v1/brokers", Audience::backOffice},
        {"GET", "/api/v1/brokers/{id}/clients", Audience::signedIn},
        {"GET", "/api/v1/deals", Audience::signedIn},
        {"GET", "/api/v1/deals/{id}", Audience::signedIn},
        {"GET", "/api/v1/health", Audience::anyone},
        {"GET", "/api/v1/latest-version", Audience::anyone},
        {"GET", "/api/v1/market/candles", Audience::signedIn},
        {"GET", "/api/v1/market/chart/history", Audience::signedIn},
        {"GET", "/api/v1/market/chart/resolve", Audience::signedIn},
        {"GET", "/api/v1/market/ticks", Audience::signedIn},
        {"GET", "/api/v1/notifications", Audience::signedIn},
        {"GET", "/api/v1/orders", Audience::signedIn},
        {"POST", "/api/v1/orders", Audience::signedIn},
        {"POST", "/api/v1/orders/cancel/bulk", Audience::signedIn},
        {"GET", "/api/v1/orders/rejections", Audience::signedIn},
        {"DELETE", "/api/v1/orders/{id}", Audience::signedIn},
        {"PATCH", "/api/v1/orders/{id}", Audience::signedIn},
        {"POST", "/api/v1/orders/{id}/cancel", Audience::signedIn},
        {"POST", "/api/v1/orders/{id}/reject", Audience::backOffice},
        {"GET", "/api/v1/positions", Audience::signedIn},
        // What became of one of the caller's own acting requests (kept per account and key).
        {"GET", "/api/v1/requests/{key}", Audience::signedIn},
        {"POST", "/api/v1/positions/close", Audience::signedIn},
        {"GET", "/api/v1/positions/net-summary", Audience::signedIn},
        {"POST", "/api/v1/positions/rollover", Audience::signedIn},
        {"GET", "/api/v1/positions/summary", Audience::signedIn},
        {"GET", "/api/v1/reports/binary/children/pnl", Audience::backOffice},
        {"GET", "/api/v1/reports/broker-fees", Audience::signedIn},
        {"GET", "/api/v1/reports/children/pnl", Audience::backOffice},
        {"GET", "/api/v1/reports/children/pnl/summary", Audience::backOffice},
        {"GET", "/api/v1/reports/orders/status-summary", Audience::signedIn},
        {"GET", "/api/v1/reports/performance/weekly-summary", Audience::signedIn},
        {"GET", "/api/v1/reports/positions/summary", Audience::signedIn},
        {"GET", "/api/v1/reports/settlement/bill", Audience::signedIn},
        {"GET", "/api/v1/reports/settlement/bill-comparison", Audience::administrators},
        {"GET", "/api/v1/reports/settlement/bill-summary", Audience::signedIn},
        {"GET", "/api/v1/reports/settlement/sharing", Audience::administrators},
        {"GET", "/api/v1/reports/settlement/statement", Audience::signedIn},
        {"GET", "/api/v1/reports/users/pnl", Audience::backOffice},
        {"GET", "/api/v1/reports/volume/current", Audience::signedIn},
        {"GET", "/api/v1/reports/weekly-progress", Audience::signedIn},
        {"GET", "/api/v1/root-introducers", Audience::administrators},
        {"POST", "/api/v1/root-introducers", Audience::administrators},
        // The path names the root master whose sharing is set.
        {"PATCH", "/api/v1/root-masters/{id}/introducer", Audience::administrators, true, true},
        {"PUT", "/api/v1/root-masters/{id}/introducer", Audience::administrators, true, true},
        {"GET", "/api/v1/servers", Audience::anyone},
        {"POST", "/api/v1/servers", Audience::administrators},
        {"PUT", "/api/v1/servers/{id}", Audience::administrators},
        {"GET", "/api/v1/support/contacts", Audience::signedIn},
        {"GET", "/api/v1/support/conversations", Audience::signedIn},
        {"POST", "/api/v1/support/conversations", Audience::signedIn},
        {"POST", "/api/v1/support/conversations/{id}/delivered", Audience::signedIn},
        {"GET", "/api/v1/support/conversations/{id}/messages", Audience::signedIn},
        {"POST", "/api/v1/support/conversations/{id}/read", Audience::signedIn},
        {"POST", "/api/v1/support/messages", Audience::signedIn},
        {"POST", "/api/v1/support/messages/bulk", Audience::signedIn},
        {"DELETE", "/api/v1/support/messages/{id}", Audience::signedIn},
        {"PATCH", "/api/v1/support/messages/{id}", Audience::signedIn},
        {"POST", "/api/v1/support/uploads", Audience::signedIn},
        {"GET", "/api/v1/surveillance/alerts", Audience::administrators},
        {"POST", "/api/v1/surveillance/alerts/read-all", Audience::administrators},
        {"POST", "/api/v1/surveillance/alerts/{id}/investigate", Audience::administrators},
        {"POST", "/api/v1/surveillance/alerts/{id}/read", Audience::administrators},
        {"GET", "/api/v1/surveillance/modules/{code}", Audience::administrators},
        {"DELETE", "/api/v1/surveillance/settings", Audience::administrators},
        {"POST", "/api/v1/surveillance/settings", Audience::administrators},
        {"GET", "/api/v1/surveillance/settings/type/{type}", Audience::administrators},
        {"POST", "/api/v1/surveillance/settings/type/{type}/import", Audience::administrators},
        {"GET", "/api/v1/surveillance/settings/type/{type}/sample.csv", Audience::administrators},
        {"POST", "/api/v1/user-create-drafts", Audience::backOffice},
        {"POST", "/api/v1/user-create-drafts/{id}/sections/spread_settings/import-csv", Audience::backOffice},
        {"PATCH", "/api/v1/user-create-drafts/{id}/sections/{key}", Audience::backOffice},
        {"POST", "/api/v1/user-create-drafts/{id}/submit", Audience::backOffice},
        {"POST", "/api/v1/user-create-drafts/{id}/validate", Audience::backOffice},
        {"GET", "/api/v1/user/list", Audience::backOffice},
        {"GET", "/api/v1/users", Audience::backOffice},
        {"GET", "/api/v1/users/hierarchy/tree", Audience::signedIn},
        {"GET", "/api/v1/users/me/brokerage-settings", Audience::signedIn},
        {"GET", "/api/v1/users/me/details", Audience::signedIn},
        {"POST", "/api/v1/users/me/lock", Audience::signedIn},
        {"GET", "/api/v1/users/me/margin-settings", Audience::signedIn},
        {"GET", "/api/v1/users/me/script-quantity-settings", Audience::signedIn},
        {"GET", "/api/v1/users/me/watchlists", Audience::signedIn},
        {"POST", "/api/v1/users/me/watchlists", Audience::signedIn},
        {"DELETE", "/api/v1/users/me/watchlists/{id}", Audience::signedIn},
        {"PUT", "/api/v1/users/me/watchlists/{id}", Audience::signedIn},
        {"DELETE", "/api/v1/users/me/watchlists/{id}/symbols", Audience::signedIn},
        {"GET", "/api/v1/users/me/watchlists/{id}/symbols", Audience::signedIn},
        {"PATCH", "/api/v1/users/me/watchlists/{id}/symbols", Audience::signedIn},
        {"POST", "/api/v1/users/me/watchlists/{id}/symbols", Audience::signedIn},
        {"GET", "/api/v1/users/trigger-setting-definitions", Audience::backOffice},
        {"GET", "/api/v1/users/{id}/details", Audience::backOffice, true, false},
        {"GET", "/api/v1/users/{id}/exchange-intraday-square-off", Audience::backOffice, true, false},
        {"PUT", "/api/v1/users/{id}/exchange-intraday-square-off", Audience::backOffice, true, true},
        {"GET", "/api/v1/users/{id}/exchange-position-limits", Audience::backOffice, true, false},
        {"PUT", "/api/v1/users/{id}/exchange-position-limits", Audience::backOffice, true, true},
        {"PUT", "/api/v1/users/{id}/group-symbol-settings", Audience::backOffice, true, true},
        {"PUT", "/api/v1/users/{id}/lock", Audience::backOffice, true, true},
        {"GET", "/api/v1/users/{id}/rental-quota", Audience::backOffice, true, false},
        {"PUT", "/api/v1/users/{id}/rental-quota", Audience::backOffice, true, true},
        {"PATCH", "/api/v1/users/{id}/sections/{key}", Audience::backOffice, true, true},
        {"PUT", "/api/v1/users/{id}/unlock", Audience::backOffice, true, true},
        {"GET", "/api/v1/wallet/balance", Audience::signedIn},
        {"GET", "/api/v1/wallet/margin-history", Audience::signedIn},
        {"GET", "/api/v1/wallet/margin-summary", Audience::signedIn},
        {"GET", "/api/v1/wallet/transactions", Audience::signedIn},
        {"POST", "/api/v1/wallet/transfer", Audience::administrators},
        {"POST", "/api/v1/wallet/transfer-credit", Audience::backOffice, false, true},
        {"POST", "/api/v1/wallet/withdraw-client-credit", Audience::backOffice, false, true},
        {"GET", "/logos/{file}", Audience::anyone},
        {"GET", "/uploads/logos/{name}", Audience::anyone},
        {"GET", "/uploads/servers/{name}", Audience::anyone},
    };
    return rules;
}

// The fixed refusals of this policy, each listed once. Eight areas share five different wordings,
// since four of them ask for the Operations right, so the result holds ten messages: the five
// general ones and those five. The wordings of outsideTreeMessage are not part of it.
QStringList accessRefusalMessages() {
    QStringList out{QStringLiteral("Unauthorized"), QStringLiteral("Only administrators may do this."),
                    QStringLiteral("Clients may not do this."), QStringLiteral("You cannot change your own account."),
                    QString::fromLatin1(kUnlistedRefusal)};
    for (const AreaRefusal& area : kAreaRefusals)
        if (!out.contains(QLatin1String(area.message)))
            out.append(QString::fromLatin1(area.message));
    return out;
}

// Gives the row for an exact "METHOD pattern" key, or null when the table has none; callers must
// handle null. Both the method's case and the pattern's text count.
const AccessRule* accessRuleFor(const QString& method, const QString& pattern) {
    // Built on first use and kept. It stores pointers into the list accessRules returns, which
    // stay valid because that list is static and const and so never moves its rows. If two rows
    // had the same method and pattern, the later one would win.
    static const QHash<QString, const AccessRule*> index = [] {
        QHash<QString, const AccessRule*> out;
        for (const AccessRule& rule : accessRules())
            out.insert(rule.method + QLatin1Char(' ') + rule.pattern, &rule);
        return out;
    }();
    return index.value(method + QLatin1Char(' ') + pattern);
}

// Only this one role skips the tree. Any other role, whichever audience it passes, is still held
// to the users it reaches.
bool accessReachesAll(const SandboxAccount& caller) {
    return caller.role == u"SUPER_ADMIN";
}

// The caller itself and the super administrator are settled before the lookup, so they pass even
// for an id the tree does not hold. After that an unknown target is refused, and a client reaches
// nobody but itself. The tree is a parameter so that the same rules can judge the present
// directory or a settled week.
bool accessReachedIn(const LedgerTree& tree, const SandboxAccount& caller, int target) {
    if (target == caller.id || accessReachesAll(caller))
        return true;
    const DirectoryUser* user = tree.user(target);
    if (!user || caller.role == u"CLIENT")
        return false;
    // A broker is tied to its clients by the tree's broker link, which need not follow parentage,
    // so this comes in addition to the ancestry test below. A broker the link does not name can
    // still pass that test.
    if (caller.role == u"BROKER" && tree.brokerOf(*user) == caller.id)
        return true;
    return tree.isWithin(caller.id, target);
}

// Judges by the directory as it stands: the tree is built without any settled sharing.
// accessRefusal builds the other kind, with a week's sharing and brokers, for settled broker fees.
bool accessReaches(const UserDirectory& directory, const SandboxAccount& caller, int target) {
    return accessReachedIn(LedgerTree(directory, nullptr), caller, target);
}

// Narrower than reach: it goes by the directory's ancestry alone, without the broker link. A
// broker can therefore read a client assigned to it that sits below someone else, yet not change
// that client. Whether callers may change themselves is decided by notSelf in accessRefusal, not
// here.
bool accessChanges(const UserDirectory& directory, const SandboxAccount& caller, int target) {
    return accessReachesAll(caller) || directory.isWithin(caller.id, target);
}

// Reach is tried in both directions. Whoever reaches the poster hears the message whatever its
// audience. Otherwise the poster must reach the listener and the audience must fit the listener's
// role: a master's post to "client" is heard by the clients below it, but not by a master below
// it. An audience type that is none of the three is heard only by those who reach the poster.
bool accessHearsPosted(const UserDirectory& directory, const SandboxAccount& listener, int posterId,
                       const QString& audienceType) {
    // A poster the directory does not know is treated as the super administrator, who reaches
    // everyone. Its message then goes to each listener the audience type fits, instead of being
    // lost.
    SandboxAccount poster{1, QStringLiteral("superadmin"), QString(), QStringLiteral("SUPER_ADMIN")};
    if (const DirectoryUser* user = directory.byId(posterId))
        poster = SandboxAccount{user->id, user->userName, QString(), user->role};
    if (accessReaches(directory, listener, poster.id))
        return true;
    if (!accessReaches(directory, poster, listener.id))
        return false;
    // Trimmed and put in lower case, so " All " counts as "all". The roles compared below are in
    // capitals and are matched exactly.
    const QString audience = audienceType.trimmed().toLower();
    return audience == u"all" || (audience == u"master" && listener.role == u"MASTER") ||
           (audience == u"client" && listener.role == u"CLIENT");
}

// Uses the server's own directory when it has one and the standard directory otherwise;
// accessRefusal makes the same choice, so both judge by the same users.
bool accessReaches(SandboxServer& server, const SandboxAccount& caller, int target) {
    const UserDirectory* directory = userDirectory(server);
    return accessReaches(directory ? *directory : UserDirectory::standard(), caller, target);
}

// Gives the account behind an Authorization header, or nothing when the header yields none or its
// user is no longer active. The active flag is looked up on each call, not remembered, so a token
// that worked a moment ago can stop working. Requests and sockets both come through here, which
// keeps the two under one rule.
std::optional<SandboxAccount> liveCallerOf(SandboxServer& server, const QString& authorization) {
    std::optional<SandboxAccount> caller = SandboxAccounts::fromAuthorization(authorization);
    // A deactivated user's tokens are refused from the moment it is deactivated.
    if (caller && !directoryUserActive(server, caller->id))
        return std::nullopt;
    return caller;
}

std::optional<SandboxAccount> liveCaller(SandboxServer& server, const SandboxRequest& request) {
    return liveCallerOf(server, request.header(QStringLiteral("authorization")));
}

// The reach test for a single user, giving the refusal's text or nothing when reading is allowed.
// The caller picks the status code. It goes by the present tree only: the settled-week exceptions
// of accessRefusal do not apply. The actual path can stand in for the pattern because the wordings
// are chosen by prefixes and one path without placeholders.
std::optional<QString> accessReadRefusal(SandboxServer& server, const SandboxRequest& request, int target) {
    const std::optional<SandboxAccount> caller = liveCaller(server, request);
    if (!caller)
        return QStringLiteral("Unauthorized");
    if (!accessReaches(server, *caller, target))
        return outsideTreeMessage(request.path);
    return std::nullopt;
}

// Gives the reply that refuses the request, or nothing when the route may run. The order of checks
// sets what a caller learns: without a live token the answer is 401 even for a route that is not
// listed, then come 403 for an unlisted route, for the role, and for the users named. Code that
// needs the account must stay below the token check.
std::optional<SandboxReply> accessRefusal(SandboxServer& server, const SandboxRequest& request, const QString& method,
                                          const QString& pattern) {
    if (isOpenPath(pattern))
        return std::nullopt;
    // The row is looked up before the token, so that routes for anyone, such as sign-in, work
    // without one and even with one that is no longer good. A missing row is remembered here and
    // refused only after the token check.
    const AccessRule* rule = accessRuleFor(method, pattern);
    if (rule && rule->audience == Audience::anyone)
        return std::nullopt;
    const std::optional<SandboxAccount> caller = liveCaller(server, request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    // What the table does not list is served to nobody: a route is open only once its rights
    // are written down.
    if (!rule)
        return SandboxReply::error(403, QString::fromLatin1(kUnlistedRefusal));
    if (!audiencePasses(rule->audience, *caller))
        return SandboxReply::error(403, audienceRefusal(rule->audience, pattern));

    // Kept as a pointer to a directory owned elsewhere, so that the lookups below all use the same
    // users.
    const UserDirectory* directory = userDirectory(server);
    if (!directory)
        directory = &UserDirectory::standard();
    QList<qint64> targets = namedUsers(server, request);
    // Only rows with pathUser have a user in {id}; elsewhere it names an order, an exchange or the
    // like and must not be judged as one. The path's user goes to the front, so when several named
    // users fail, the refusal is the one for the user the path names.
    if (rule->pathUser) {
        if (const std::optional<qint64> id = idOf(request.params.value(QStringLiteral("id"))))
            targets.prepend(*id);
    }
    // A settled week's broker fees are read in the tree its run found: a client the caller reached
    // in it (a row of the week's broker client list) is reached for them, whoever its broker or
    // parent is now. A user the week did not hold is judged as it is now.
    std::optional<LedgerTree> periodTree;
    // With no settled week found for the query's period, periodTree stays empty and the request is
    // judged by the present tree. The week's brokers are passed along with its sharing, so that
    // the broker test in accessReachedIn also goes by the week.
    if (pattern == u"/api/v1/reports/broker-fees")
        if (const LedgerSettledPeriod* settled = sandboxBrokerFeeSettledPeriod(
                server, request.query.queryItemValue(QStringLiteral("settlement_period_id")).toInt()))
            periodTree.emplace(*directory, &settled->sharing, &settled->brokers);
    // A settled week's statement, sharing report, bill and bill summary reach a user as it is now
    // and as a week they read held it, so that whoever listed a row in the week opens it.
    const bool settlementReport =
        pattern == u"/api/v1/reports/settlement/statement" || pattern == u"/api/v1/reports/settlement/sharing" ||
        pattern == u"/api/v1/reports/settlement/bill" || pattern == u"/api/v1/reports/settlement/bill-summary";
    // User Wise P&L (and its staff export) over days that cover a settled week lists whom the
    // caller held in that week.
    const bool usersPnl = pattern == u"/api/v1/reports/users/pnl" ||
                          (pattern == u"/api/v1/admin/trading/export" &&
                           request.query.queryItemValue(QStringLiteral("type")) == u"user_wise_pnl");
    // For a user the week's tree holds, that tree's answer is final: a broker who took over a
    // client after the week is refused its fees even though it reaches the client now. Elsewhere
    // the present tree comes first, and the settled-week tests can only add users to it, never
    // take one away.
    const auto reaches = [&](int target) {
        if (periodTree && periodTree->user(target))
            return accessReachedIn(*periodTree, *caller, target);
        if (accessReaches(*directory, *caller, target))
            return true;
        if (usersPnl && pnlUsersReachedInWeek(server, *caller, request, target))
            return true;
        return settlementReport && settlementReportReachedInWeek(server, *directory, *caller, request, target);
    };
    // Each named user has to pass, and the first failure refuses the whole request; one allowed
    // user does not excuse another. A request that names nobody passes here, and whose data it
    // then gets is up to the route.
    for (const qint64 named : std::as_const(targets)) {
        // No user holds an id past the range, and only the super administrator reaches one
        // nobody holds: a route that read it as an id would act on whoever it wrapped onto.
        if (beyondIds(named)) {
            if (!accessReachesAll(*caller))
                return SandboxReply::error(403, outsideTreeMessage(pattern));
            continue;
        }
        // The cast loses nothing: idOf lets through only ids above zero, and those beyond the int
        // range have been dealt with just above.
        const int target = int(named);
        // An id nobody holds is the handler's to answer ("not found").
        if (!directory->byId(target) && !SandboxAccounts::byId(target))
            continue;
        // Comes before the reach test, which every caller passes for itself. It holds for the
        // super administrator as well, and covers a caller named in the query or body, not just in
        // the path.
        if (rule->notSelf && target == caller->id)
            return SandboxReply::error(403, QStringLiteral("You cannot change your own account."));
        // On notSelf routes reach alone is not enough, the directory must also place the target
        // below the caller. Take a client whose broker is B but whose parent is master M: B may
        // GET its details, but a PUT to its lock is refused, while M may do both.
        if (!reaches(target) || (rule->notSelf && !accessChanges(*directory, *caller, target)))
            return SandboxReply::error(403, outsideTreeMessage(pattern));
    }
    return std::nullopt;
}

// Gives 401 when the request yields no account, 403 with the given text when the role is not an
// administrator's, and nothing when the request may go on. It looks only at the role, not at the
// users named.
std::optional<SandboxReply> administratorRefusal(const SandboxRequest& request, const QString& forbidden) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    if (!isAdministratorRole(caller->role))
        return SandboxReply::error(403, forbidden);
    return std::nullopt;
}

// Routes for anyone are left out whatever their method, because outcomes are kept per account and
// key and such a request, a sign-in for example, need not have an account yet.
bool isKeyedActingRule(const AccessRule& rule) {
    return isActingMethod(rule.method) && rule.audience != Audience::anyone;
}

// The callbacks hold a plain pointer to the server they are handed to, so they must not be kept or
// called once that server is gone.
void installAccessPolicy(SandboxServer& server) {
    SandboxServer* self = &server;
    server.setGuard([self](const SandboxRequest& request, const QString& method, const QString& pattern) {
        return accessRefusal(*self, request, method, pattern);
    });
    // Every stream opens only to a live token: the market's prices, the account's events and the
    // surveillance alerts are for signed-in users; a socket without one is closed at once with
    // the policy-violation code and "Unauthorized", before it can subscribe.
    server.setSocketGuard([self](const QString&, const QWebSocket& socket) {
        // A socket has no SandboxRequest, so the token is taken straight from its opening
        // request's Authorization header. The first argument is not used, which gives every stream
        // the same rule.
        return liveCallerOf(*self, QString::fromLatin1(socket.request().rawHeader("Authorization"))).has_value();
    });
    server.setHandlerWrap([self](const SandboxRequest& request, const QString& method, const QString& pattern,
                                 const SandboxHandler& handler) {
        // Routes without a row, such as the test controls that isOpenPath lets through, run their
        // handler directly, as do reads and routes for anyone.
        const AccessRule* rule = accessRuleFor(method, pattern);
        if (!rule || !isKeyedActingRule(*rule))
            return handler(request);
        // The handler is passed on uncalled, so running it is left to the cache. Calling it here
        // first would carry out the action before the cache had seen the request.
        return IdempotencyCache::of(*self).run(request, handler);
    });
}

} // namespace brakenvale::sandbox
