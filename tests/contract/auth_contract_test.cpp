// The authentication family's contracts and the signed-in user's own resources: sign-in, the
// one-time code, demo, sign-out, passwords, the authenticator app, sessions and their history,
// the user's details and lock, watchlists, the user's own settings, the version check and the
// market watch notifications, one row per endpoint.
#include "core/network/api.h"
#include "core/session/session_trigger_settings_store.h"
#include "features/app_version/data/app_version_endpoints.h"
#include "features/app_version/data/latest_version_remote_data_source.h"
#include "features/auth/data/auth_endpoints.h"
#include "features/auth/data/auth_remote_data_source.h"
#include "features/auth/data/auth_request.h"
#include "features/auth/data/change_password_remote_data_source.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"
#include "features/auth/domain/login_response.h"
#include "features/histories/data/histories_endpoints.h"
#include "features/histories/data/login_history_data_source.h"
#include "features/market_watch/data/market_watch_endpoints.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "sandbox/auth_refresh_routes.h"
#include "sandbox/auth_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/contract/contract_rows.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Checks the agreement between the desktop client and the sandbox for sign-in, session, watchlist
// and related calls, as tables of rows handed to checkAll. One test holds the replies to what the
// client's own readers take from them, one holds the bodies the client sends to what the sandbox
// keeps, and the last runs the token refresh. Helpers named as a row's prepare step leave ids,
// tokens and keys in the fixture's made and madeText maps. The lambdas that build paths, bodies
// and readings look those values up when they are called, so a row that uses one needs the
// matching prepare step to have run first.
class AuthContract : public ContractFixture {};

// The sign-in pages' reading of a sign-in, one-time-code or demo reply: a request for a code, or
// the session it opens (or that it opens none).
QJsonObject signInReading(const QJsonValue& reply) {
    // A reply that is not a JSON object becomes an empty object here, so both parsers below still
    // run and the result says what they made of it.
    const QJsonObject root = reply.toObject();
    QJsonObject out;
    if (const auto challenge = LoginMfaChallenge::fromLoginResponse(root))
        out.insert("challenge", QJsonArray{challenge->mfaToken, challenge->username});
    // The session is parsed even when a challenge was found, so one reading shows both outcomes. A
    // failed parse is written as the text "refused" instead of being left out, which keeps the
    // "session" key present in the result and makes a refusal visible when readings are compared.
    const Result<LoginResponse> session = LoginResponse::fromJson(root);
    out.insert("session", session.isOk() ? QJsonValue(session.value().toJson()) : QJsonValue("refused"));
    return out;
}

// Unix time in whole seconds. Both code helpers take their moment from here, so a code belongs to
// the time at which it is computed, not to the time the row table was built.
qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

// The one-time code of the seeded authenticator user, as its app shows it now.
QString otpCode() {
    // The account lookup is dereferenced without a check, so the seeded accounts must include
    // "otpclient". The key comes straight from the sandbox's account as it stands, which is why
    // this helper needs no enrolment step before it.
    return sandbox::sandboxTotpCode(sandbox::SandboxAccounts::byUserName("otpclient")->totpSecret, nowSeconds());
}

// The code challenge of a sign-in by the authenticator user.
void challenged(ContractFixture& t) {
    // The password alone is sent, under no signed-in user. For this account the sandbox is
    // expected to answer with a token for the second step instead of a session.
    const ContractFixture::Answer answer = t.sendAs("POST", AuthEndpoints(t.endpoints).login(), {},
                                                    AuthRequest::login("device-1", "otpclient123", 1, "otpclient"));
    // The one-time-code rows read this entry when they build their body. If the reply carries no
    // token, toString gives an empty string, and the row then goes on with an empty challenge.
    t.madeText.insert("challenge", answer.body["data"]["mfa_token"].toString());
}

// The client enrolled in the authenticator app; its key kept for the code.
void enrolled(ContractFixture& t) {
    // Enrolment is asked for as "client", the same user as the confirmation row, because the
    // pending key belongs to the account that asked for it.
    const ContractFixture::Answer answer =
        t.sendAs("POST", AuthEndpoints(t.endpoints).mfaTotpEnroll(), "client", QJsonObject{});
    // The key is kept as the text the reply shows. enrolledCode turns it back into bytes before it
    // can be used for a code.
    t.madeText.insert("secret", answer.body["data"]["secret"].toString());
}

// Works out the code the newly enrolled client would see now, from the key that enrolled stored.
// The key is decoded five bits per character, most significant bits first, and the bytes go to the
// same code function that otpCode uses. Without a stored key the loop does not run, and the code
// is computed from an empty key.
QString enrolledCode(ContractFixture& t) {
    // The key is shown in base 32; the sandbox holds it as bytes.
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray bytes;
    // The buffer gathers bits from successive characters, and bits counts how many of its low bits
    // have not been written out yet.
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : t.madeText.value("secret")) {
        const char* at = std::strchr(kAlphabet, c.toUpper().toLatin1());
        // Characters outside the alphabet, such as spaces or "=" padding, are skipped without
        // touching the buffer. The second test is needed because toLatin1 gives 0 for a character
        // outside Latin-1, and strchr finds 0 at the string's terminator. Without the test, that
        // position would count as the value 32.
        if (!at || !*at)
            continue;
        // Bits already written out stay in the buffer and are pushed off its top by later shifts.
        // That does no harm, since at most 7 bits are pending before a character and 12 after it,
        // far fewer than the 32 the buffer holds.
        buffer = (buffer << 5) | quint32(at - kAlphabet);
        bits += 5;
        // At most one byte can be ready per character, so a plain if is enough and no loop is
        // needed.
        if (bits >= 8) {
            // For the key "MY", M is 12 and Y is 24, so the buffer is 12 * 32 + 24 = 408 with 10
            // bits pending. Taking 8 leaves 2, and 408 >> 2 is 102, the byte 0x66. The 2 bits left
            // at the end of the key are padding and are dropped.
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xff));
        }
    }
    return sandbox::sandboxTotpCode(bytes, nowSeconds());
}

// The administrator's own sessions: one more sign-in, its id kept.
void signedInTwice(ContractFixture& t) {
    // The extra sign-in is made with the client's account on a second device. The administrator
    // then lists the sessions of profile 5, the same profile that sandboxSessions takes for the
    // client by default.
    t.sendAs("POST", AuthEndpoints(t.endpoints).login(), {}, AuthRequest::login("device-2", "client123", 1, "client"));
    const QJsonArray list = recordsOf(t.sendAs("GET", HistoriesEndpoints(t.endpoints).activeSessions(5), "admin"));
    // The first session in the list is the one later rows sign out, so the choice depends on the
    // order the sandbox lists them in. An empty list stores 0 instead of failing here. The id
    // passes through a double, which is exact for whole numbers up to 2^53.
    t.made.insert("session", list.isEmpty() ? 0 : qint64(list.first()["id"].toDouble()));
}

// Gives a row one client watchlist, "Metals", holding symbol 1 at sequence 1. Rows that rename,
// read, reorder or remove start from this state, so changing the name, the symbol or the sequence
// here changes what those rows show.
void watchlistMade(ContractFixture& t) {
    const ContractFixture::Answer made =
        t.sendAs("POST", MarketWatchEndpoints(t.endpoints).userWatchlists(), "client", QJsonObject{{"name", "Metals"}});
    // The id is kept as text because the symbol paths and the data source take it that way. Rows
    // whose endpoint wants a number convert it back.
    t.madeText.insert("watchlist", jsonScalarText(made.body["data"]["id"]));
    // The symbol can be added only after the id has been stored, since the path of this second
    // call is built from it.
    t.sendAs("POST", MarketWatchEndpoints(t.endpoints).userWatchlistSymbols(t.madeText.value("watchlist")), "client",
             QJsonObject{{"symbol_id", 1}, {"sequence", 1}});
}

// A watchlist's rows as read, without the time they were read at.
QCoro::Task<Result<QList<MarketItem>>> symbolsAsRead(WatchlistRemoteDataSourceImpl& source, QString id) {
    // The id is a by-value parameter, so the coroutine owns a copy that survives the suspension
    // here. The source is held by reference and must outlive the task.
    Result<QList<MarketItem>> rows = co_await source.listWatchlistSymbols(id);
    // A failed read is passed on with its error as it is, so the row reports the failure and not
    // an empty list.
    if (!rows)
        co_return rows;
    // The rows are copied so that the time can be reset on each of them. Two readings of the same
    // reply would otherwise differ just because they were made at different moments.
    QList<MarketItem> out = rows.value();
    for (MarketItem& row : out)
        row.lut = {};
    co_return out;
}

// The watchlists come on one page of 100.
const QStringList kOnePage{"data.hasNextPage: every watchlist comes on one page of 100",
                           "data.totalRecords: every watchlist comes on one page of 100"};

// Holds replies: each row makes a request and names the client's reader for its answer. An entry
// in replyUnread gives the path of a reply field, then the reason the client does without it, so a
// field the client starts to read should lose its entry here. Rows whose reader is a plain
// function use pure, and most of those that go through a remote data source use through with the
// path and, for anything but GET, the method.
TEST_F(AuthContract, EveryReplyTheClientReadsIsReadWhole) {
    // Designated initialisers must follow the order in which ContractRow declares its members, so
    // a new row has to keep the order seen here or it will not compile.
    const QList<ContractRow> rows{
        {.endpoint = "POST /auth/login",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).login(); },
             [](ContractFixture&) { return AuthRequest::login("device-1", "client123", 1, "client"); }),
         .reads = pure(signInReading),
         .user = {},
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/login (a code asked)",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).login(); },
             [](ContractFixture&) { return AuthRequest::login("device-1", "otpclient123", 1, "otpclient"); }),
         .reads = pure(signInReading),
         .user = {},
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/login/mfa",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).loginMfa(); },
             [](ContractFixture& t) { return AuthRequest::loginMfa(otpCode(), t.madeText.value("challenge")); }),
         .prepare = challenged,
         .reads = pure(signInReading),
         .user = {},
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/demo",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).demo(); },
             [](ContractFixture&) { return AuthRequest::demo("device-1", "Mumbai"); }),
         .reads = pure(signInReading),
         .user = {},
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/logout",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).logout(); },
             [](ContractFixture&) { return QJsonObject{}; }),
         .replyUnread = {kWriteMessage, "success: a sign-out ends the session whatever the server says"},
         .reads = pure([](const QJsonValue& v) { return AuthRemoteDataSourceImpl::readLogoutReply(200, v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /users/me/lock",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).usersMeLock(); },
             [](ContractFixture&) { return QJsonObject{}; }),
         .reads = pure([](const QJsonValue& v) { return AuthRemoteDataSourceImpl::readLockReply(200, v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/change-password",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).changePassword(); },
             [](ContractFixture&) {
                 // The new password is given twice, followed by the current one, "client123",
                 // which is the password the first sign-in row uses for the same account.
                 return AuthRequest::changePassword("Client#456", "Client#456", "client123", std::nullopt);
             }),
         .reads =
             pure([](const QJsonValue& v) { return ChangePasswordRemoteDataSourceImpl::readConfirmation(200, v); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /auth/mfa/totp",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return AuthEndpoints(api).mfaTotpStatus(); }),
         .replyUnread = {kReadMessage},
         .reads = through<MfaTotpRemoteDataSourceImpl>("/auth/mfa/totp",
                                                       [](MfaTotpRemoteDataSourceImpl& s) { return s.getStatus(); }),
         .user = "otpclient",
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/mfa/totp/enroll",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).mfaTotpEnroll(); },
             [](ContractFixture&) { return QJsonObject{}; }),
         .replyUnread = {kWriteMessage},
         .reads = through<MfaTotpRemoteDataSourceImpl>(
             "/auth/mfa/totp/enroll", [](MfaTotpRemoteDataSourceImpl& s) { return s.enroll(); }, "POST"),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/mfa/totp/confirm",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).mfaTotpConfirm(); },
             [](ContractFixture& t) {
                 // The code is computed when the body is built, from the key that the prepare step
                 // enrolled has just stored. A fixed code could not work here because the key is
                 // made by that enrolment.
                 return QJsonObject{{"code", enrolledCode(t)}};
             }),
         .prepare = enrolled,
         .reads = through<MfaTotpRemoteDataSourceImpl>(
             "/auth/mfa/totp/confirm", [](MfaTotpRemoteDataSourceImpl& s) { return s.confirm("123456"); }, "POST"),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/mfa/totp/disable",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).mfaTotpDisable(); },
             [](ContractFixture&) {
                 // The seeded user already has an authenticator key, so this row needs no prepare
                 // step and takes its code from otpCode.
                 return QJsonObject{{"code", otpCode()}};
             }),
         .reads = through<MfaTotpRemoteDataSourceImpl>(
             "/auth/mfa/totp/disable", [](MfaTotpRemoteDataSourceImpl& s) { return s.disable("123456"); }, "POST"),
         .user = "otpclient",
         .holds = ContractSides::reply},
        {.endpoint = "GET /auth/login-history",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return HistoriesEndpoints(api).loginHistory(1, 20, 5); }),
         .replyUnread = {kReadMessage, "data.records[].user.id: the history names a sign-in's user by its name"},
         .prepare = signedInTwice,
         .reads = through<LoginHistoryRemoteSource>(
             "/auth/login-history", [](LoginHistoryRemoteSource& s) { return s.getLoginHistory(1, 20, 5); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /auth/active-sessions",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return HistoriesEndpoints(api).activeSessions(5); }),
         .replyUnread = {kReadMessage, "data.sessions[].user.id: the page names a session's user by its name"},
         .prepare = signedInTwice,
         .reads = through<LoginHistoryRemoteSource>("/auth/active-sessions",
                                                    [](LoginHistoryRemoteSource& s) { return s.getActiveSessions(5); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /auth/logout-session",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return HistoriesEndpoints(api).logoutSession(); },
             [](ContractFixture& t) {
                 // The endpoint takes a list of ids, so the single id from signedInTwice is
                 // wrapped in an array.
                 return QJsonObject{{"session_ids", QJsonArray{t.made.value("session")}}};
             }),
         .replyUnread = {kWriteMessage},
         .prepare = signedInTwice,
         .reads = through<LoginHistoryRemoteSource>(
             "/auth/logout-session", [](LoginHistoryRemoteSource& s) { return s.logoutSession(1); }, "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /users/me/details",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return api.usersMeDetails(); }),
         .replyUnread = {kReadMessage},
         .reads = pure(
             [](const QJsonValue& v) { return SessionTriggerSettingsStore::readUserDetailsReply(200, v.toObject()); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /users/me/watchlists",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return MarketWatchEndpoints(api).userWatchlistsList(); }),
         .replyUnread = withMessage(kReadMessage, kOnePage),
         .prepare = watchlistMade,
         .reads = through<WatchlistRemoteDataSourceImpl>(
             "/users/me/watchlists", [](WatchlistRemoteDataSourceImpl& s) { return s.getWatchlists(); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /users/me/watchlists",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return MarketWatchEndpoints(api).userWatchlists(); },
             [](ContractFixture&) {
                 return QJsonObject{{"name", "Energy"}};
             }),
         .replyUnread = {kWriteMessage},
         .reads = through<WatchlistRemoteDataSourceImpl>(
             "/users/me/watchlists", [](WatchlistRemoteDataSourceImpl& s) { return s.createWatchlist("Energy"); },
             "POST"),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /users/me/watchlists/{id}/symbols",
         .method = "GET",
         .call = sends("GET",
                       [this](const Api& api) {
                           // The id is looked up through the captured fixture when the path is
                           // built. Reading it while the table is being filled would give an empty
                           // string, because watchlistMade has not run by then.
                           return MarketWatchEndpoints(api).userWatchlistSymbolsList(madeText.value("watchlist"), 1);
                       }),
         .replyUnread =
             {kReadMessage, "data.hasNextPage: a watchlist's symbols come on one page",
              "data.totalRecords: the rows are read until a page comes back short",
              "data.records[].spread_is_active: a watchlist row takes no spread; the quote table applies it",
              "data.records[].spread_pct: a watchlist row takes no spread; the quote table applies it",
              "data.records[].use_floor_ceiling: a watchlist row takes no spread; the quote table applies it",
              "data.records[].status: a row shows no status",
              "data.records[].title: a fallback of \"symbol_title\", which the sandbox sends",
              "data.records[].watchlist_symbol_id: a fallback of \"id\", which the sandbox sends",
              "data.records[].exchange_id: a row names its exchange",
              "data.records[].show_in_watchlist: a symbol in a watchlist is shown there"},
         .prepare = watchlistMade,
         .reads =
             [](ContractFixture& t) {
                 // The reader is wrapped in a lambda because its path contains the watchlist's id,
                 // which exists only once the row has been prepared. The id is captured by value
                 // in the inner lambda, so the call does not depend on this local variable.
                 const QString id = t.madeText.value("watchlist");
                 return through<WatchlistRemoteDataSourceImpl>(
                     "/users/me/watchlists/" + id + "/symbols",
                     [id](WatchlistRemoteDataSourceImpl& s) { return symbolsAsRead(s, id); })(t);
             },
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "PUT /users/me/watchlists/{id}",
         .method = "PUT",
         .call = sends(
             "PUT",
             [this](const Api& api) {
                 // This endpoint builder takes a number. toLongLong gives 0 for text that is not a
                 // number, so a missing id would lead to a request for watchlist 0.
                 return MarketWatchEndpoints(api).userWatchlistById(madeText.value("watchlist").toLongLong());
             },
             [](ContractFixture&) {
                 // The name differs from the "Metals" given by watchlistMade, so the request is a
                 // real rename. The reader below passes the same name.
                 return QJsonObject{{"name", "Bullion"}};
             }),
         .replyUnread = {kWriteMessage},
         .prepare = watchlistMade,
         .reads =
             [](ContractFixture& t) {
                 // As with the symbols row, the path and the call both need the id of the prepared
                 // watchlist, so they are put together at reading time.
                 const QString id = t.madeText.value("watchlist");
                 return through<WatchlistRemoteDataSourceImpl>(
                     "/users/me/watchlists/" + id,
                     [id](WatchlistRemoteDataSourceImpl& s) { return s.updateWatchlist(id, "Bullion"); }, "PUT")(t);
             },
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "DELETE /users/me/watchlists/{id}",
         .method = "DELETE",
         .call = sends("DELETE",
                       [this](const Api& api) {
                           // The watchlist being deleted is the one watchlistMade created for this
                           // row, so no seeded list is named in the request.
                           return MarketWatchEndpoints(api).userWatchlistDeleteById(
                               madeText.value("watchlist").toLongLong());
                       }),
         .replyUnread = {kWriteMessage},
         .prepare = watchlistMade,
         .reads =
             [](ContractFixture& t) {
                 const QString id = t.madeText.value("watchlist");
                 return through<WatchlistRemoteDataSourceImpl>(
                     "/users/me/watchlists/" + id,
                     [id](WatchlistRemoteDataSourceImpl& s) { return s.deleteWatchlist(id); }, "DELETE")(t);
             },
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /latest-version",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return AppVersionEndpoints(api).latestVersion("windows"); }),
         .replyUnread = {kReadMessage},
         .reads = through<LatestVersionRemoteDataSourceImpl>(
             "/latest-version", [](LatestVersionRemoteDataSourceImpl& s) { return s.fetchLatestVersion("windows"); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /notifications",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return MarketWatchEndpoints(api).notificationsList(1); }),
         .replyUnread = {kReadMessage, "data.hasNextPage: the page asks for the next one while a page comes back full"},
         .reads =
             [](ContractFixture& t) {
                 // The notifications are fetched by a free function and not by a data source
                 // class, so the row uses the fixture's readThrough directly. Here the path is
                 // written with its "/api/v1" prefix, which the paths given to through leave out.
                 return t.readThrough("GET", "/api/v1/notifications",
                                      [&t] { return fetchMarketWatchNotificationsPage(t.api(), t.endpoints, 1); });
             },
         .user = "client",
         .holds = ContractSides::reply},
    };
    checkAll(rows);
}

// What the sandbox keeps of the client's watchlists.
QJsonValue clientWatchlists(ContractFixture& t) {
    // Reads the lists back through the sandbox's own endpoints as the client, so a body that was
    // misread shows up as a difference in what was stored. It serves as the kept step of the
    // watchlist rows in the request test.
    QJsonObject out{{"lists", t.sendAs("GET", MarketWatchEndpoints(t.endpoints).userWatchlistsList(), "client").body}};
    // The creating row has no prepare step, so the id is empty there and the reading holds the
    // lists alone. With a prepared watchlist its symbols are added too, which is where an added,
    // moved or removed symbol shows.
    const QString id = t.madeText.value("watchlist");
    if (!id.isEmpty())
        out.insert("symbols",
                   t.sendAs("GET", MarketWatchEndpoints(t.endpoints).userWatchlistSymbolsList(id, 1), "client").body);
    return out;
}

// What a watchlist call of the client sent to `path`.
template <class Call>
QJsonObject sentByWatchlists(ContractFixture& t, const QString& method, const QString& path, Call call) {
    // The order matters: the client signs in, its data source runs the call to the end, and only
    // then is the recorded body looked up. The rows thus take the body the client really builds
    // instead of a copy written by hand.
    t.signInAs("client");
    runTask(runOn<WatchlistRemoteDataSourceImpl>(t, call));
    // The method and path must match those of the call. A path is either empty, for the collection
    // itself, or starts with a slash: with id 7, "/7/symbols" gives
    // "/api/v1/users/me/watchlists/7/symbols".
    return t.lastBodySent(method, QStringLiteral("/api/v1/users/me/watchlists") + path);
}

// The row of "/users/me/watchlists/{id}/symbols" under `method`: the body the client's `call`
// sends there for the watchlist made before it, held to the sandbox's parser.
template <class Call>
ContractRow watchlistSymbolsRow(ContractFixture& fixture, const QString& method, Call call) {
    // Adding, reordering and removing a symbol share one path and one way of checking, so they
    // differ here only in the method and the client call. The row keeps a reference to the
    // fixture, which must therefore outlive it.
    return {.endpoint = method + QStringLiteral(" /users/me/watchlists/{id}/symbols"),
            .method = method,
            .call = sends(
                method,
                [&fixture](const Api& api) {
                    return MarketWatchEndpoints(api).userWatchlistSymbols(fixture.madeText.value("watchlist"));
                },
                [method, call](ContractFixture& t) {
                    // The id is read here, after watchlistMade has stored it, and handed to the
                    // caller's function as its second argument. That lets the same row builder
                    // serve calls with different further arguments.
                    const QString id = t.madeText.value("watchlist");
                    return sentByWatchlists(t, method, "/" + id + "/symbols",
                                            [id, call](WatchlistRemoteDataSourceImpl& s) { return call(s, id); });
                }),
            .kept = clientWatchlists,
            .prepare = watchlistMade,
            .user = "client",
            .holds = ContractSides::request};
}

// The active sessions of a user (the client's unless said), as the administrator lists them.
QString sandboxSessions(ContractFixture& t, qint64 profileId = 5) {
    // The whole reply is turned into JSON text, so any difference in the listed sessions makes the
    // texts differ. The demo row passes 8 to list another profile than the client's.
    return QJsonDocument(
               t.sendAs("GET", HistoriesEndpoints(t.endpoints).activeSessions(profileId), "admin").body.toObject())
        .toJson();
}

// Holds requests: rows send a body made by the client's own code, and kept then reads from the
// sandbox what came of it. Where a data source builds the body internally, the row runs that
// source first and takes the body from the fixture's record of what was sent. Where AuthRequest
// builds it, the builder is called directly.
TEST_F(AuthContract, EveryBodyTheClientSendsIsReadWhole) {
    const QList<ContractRow> rows{
        {.endpoint = "POST /auth/login",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).login(); },
             [](ContractFixture&) { return AuthRequest::login("device-7", "client123", 1, "client"); }),
         .kept = [](ContractFixture& t) { return QJsonValue(sandboxSessions(t)); },
         .user = {},
         .holds = ContractSides::request},
        {.endpoint = "POST /auth/login/mfa",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).loginMfa(); },
             [](ContractFixture& t) { return AuthRequest::loginMfa(otpCode(), t.madeText.value("challenge")); }),
         .prepare = challenged,
         .user = {},
         .holds = ContractSides::request},
        {.endpoint = "POST /auth/demo",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).demo(); },
             [](ContractFixture&) { return AuthRequest::demo("device-7", "Mumbai"); }),
         .kept = [](ContractFixture& t) { return QJsonValue(sandboxSessions(t, 8)); },
         .user = {},
         .holds = ContractSides::request},
        {.endpoint = "POST /auth/change-password",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).changePassword(); },
             [](ContractFixture&) {
                 // These are the same arguments as in the reply test. The new password must stay
                 // the same as the one the kept step signs in with.
                 return AuthRequest::changePassword("Client#456", "Client#456", "client123", std::nullopt);
             }),
         .kept =
             [](ContractFixture& t) {
                 // The change is proved by signing in with the new password and keeping the
                 // reply's "success" value. Looking at the change's own reply would not show which
                 // password the sandbox had stored.
                 return t
                     .sendAs("POST", AuthEndpoints(t.endpoints).login(), {},
                             AuthRequest::login("device-1", "Client#456", 1, "client"))
                     .body["success"];
             },
         .user = "client",
         .holds = ContractSides::request},
        // The confirmation's body is the disabling's (one builder); an enrolment's key is new on
        // every fresh sandbox, so only the seeded authenticator user's code repeats.
        {.endpoint = "POST /auth/mfa/totp/disable",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return AuthEndpoints(api).mfaTotpDisable(); },
             [](ContractFixture& t) {
                 // The authenticator user has to be signed in before the data source runs. The
                 // code is computed inside the lambda, when the call is made, so it is as fresh as
                 // it can be.
                 t.signInAs("otpclient");
                 runTask(runOn<MfaTotpRemoteDataSourceImpl>(
                     t, [](MfaTotpRemoteDataSourceImpl& s) { return s.disable(otpCode()); }));
                 return t.lastBodySent("POST", "/api/v1/auth/mfa/totp/disable");
             }),
         .kept =
             [](ContractFixture& t) {
                 // The status is asked for as the same user, so it shows whether the authenticator
                 // app is still on for that account after the call.
                 return t.sendAs("GET", AuthEndpoints(t.endpoints).mfaTotpStatus(), "otpclient").body;
             },
         .user = "otpclient",
         .holds = ContractSides::request},
        {.endpoint = "POST /auth/logout-session",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return HistoriesEndpoints(api).logoutSession(); },
             [](ContractFixture& t) {
                 // The id is copied into a local and captured by value, so the task carries its
                 // own copy of the session to be signed out.
                 const qint64 id = t.made.value("session");
                 runTask(runOn<LoginHistoryRemoteSource>(
                     t, [id](LoginHistoryRemoteSource& s) { return s.logoutSession(id); }));
                 return t.lastBodySent("POST", "/api/v1/auth/logout-session");
             }),
         .kept = [](ContractFixture& t) { return QJsonValue(sandboxSessions(t)); },
         .prepare = signedInTwice,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /users/me/watchlists",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return MarketWatchEndpoints(api).userWatchlists(); },
             [](ContractFixture& t) {
                 // The empty path stands for the collection, since a watchlist that is being
                 // created has no id yet.
                 return sentByWatchlists(t, "POST", {},
                                         [](WatchlistRemoteDataSourceImpl& s) { return s.createWatchlist("Energy"); });
             }),
         .kept = clientWatchlists,
         .user = "client",
         .holds = ContractSides::request},
        {.endpoint = "PUT /users/me/watchlists/{id}",
         .method = "PUT",
         .call = sends(
             "PUT",
             [this](const Api& api) {
                 // The id is looked up when the path is built, after watchlistMade has stored it,
                 // and converted because this builder takes a number.
                 return MarketWatchEndpoints(api).userWatchlistById(madeText.value("watchlist").toLongLong());
             },
             [](ContractFixture& t) {
                 const QString id = t.madeText.value("watchlist");
                 // The path here and the id given to the data source come from the same variable,
                 // so the recorded body is looked up under the address the call used.
                 return sentByWatchlists(t, "PUT", "/" + id, [id](WatchlistRemoteDataSourceImpl& s) {
                     return s.updateWatchlist(id, "Bullion");
                 });
             }),
         .kept = clientWatchlists,
         .prepare = watchlistMade,
         .user = "client",
         .holds = ContractSides::request},
        watchlistSymbolsRow(
            *this, "POST",
            [](WatchlistRemoteDataSourceImpl& s, const QString& id) { return s.addWatchlistSymbol(id, 2, 2); }),
        watchlistSymbolsRow(*this, "PATCH",
                            [](WatchlistRemoteDataSourceImpl& s, const QString& id) {
                                // watchlistMade put symbol 1 in at sequence 1, so moving it to 3
                                // is a change that clientWatchlists can show. The adding row uses
                                // symbol 2 and the removing row symbol 1 for the same reason.
                                return s.updateWatchlistSymbolSequence(id, 1, 3);
                            }),
        watchlistSymbolsRow(
            *this, "DELETE",
            [](WatchlistRemoteDataSourceImpl& s, const QString& id) { return s.removeWatchlistSymbol(id, 1); }),
    };
    checkAll(rows);
}

// The session's refresh as the engine's own refresher makes it, from the client's stored refresh
// token: what the session then holds (its tokens, their expiries, who is signed in).
ContractCall refreshed(ContractFixture& t) {
    // The lambda is a coroutine, and its captured reference lives in the lambda object, not in the
    // coroutine's frame. That object and the fixture must both stay alive until the refresh has
    // finished.
    return contractCall<QHash<QString, QString>>([&t]() -> QCoro::Task<QHash<QString, QString>> {
        // Clearing the store first means that what it holds afterwards comes from the two entries
        // set below or from the refresh, not from an earlier sign-in. keys() returns a separate
        // list, so removing entries does not disturb the loop.
        for (const QString& key : t.store.values().keys())
            t.store.remove(key);
        t.store.set(SessionKeys::isLoggedIn, "true");
        // The token must belong to the same account as the row's user, "client".
        t.store.set(SessionKeys::refreshToken, sandbox::sandboxRefreshTokenFor("client"));
        // No access token is in the store at this point, so the refresher has just the stored
        // refresh token to work from.
        const bool ok = co_await t.requests().tokenRefresh().refreshAccessToken();
        // This is a copy taken after the refresh has ended, so adding the outcome to it leaves the
        // session's store unchanged.
        QHash<QString, QString> held = t.store.values();
        // A refused refresh is recorded as "no" beside whatever the store still holds, so a
        // failure appears in the reading as a value of its own.
        held.insert("refreshed", ok ? "yes" : "no");
        co_return held;
    });
}

// Unlike the rows of the other two tests, this one sets no holds and so keeps the member's
// default. It runs the engine's own refresher, which makes the request itself, so the path is
// written out in the row instead of coming from an endpoint builder.
TEST_F(AuthContract, TheRefreshIsReadWholeBothWays) {
    // The row names no reader because refreshed already returns what the client took from the
    // reply. The role and the two ids in the reply are listed as unread, since the claims inside
    // the access token decide who is signed in.
    checkAll({{.endpoint = "POST /auth/refresh",
               .method = "POST",
               .path = "/api/v1/auth/refresh",
               .call = refreshed,
               .replyUnread = {kWriteMessage, kSuccessByStatus,
                               "data.role: the access token's claims name the user, and the claims win",
                               "data.user_id: the access token's claims name the user, and the claims win",
                               "data.profile_id: the access token's claims name the user, and the claims win"},
               .user = "client"}});
}

} // namespace
} // namespace brakenvale::test
