/*
 * Covers the login history from the server's JSON to the page: reading records and sessions, the
 * requests behind them, the bloc that runs logouts, and the columns, toasts and dialog the user
 * sees. The plain tests feed JSON or fake services straight to the code, while the sandbox fixture
 * sends real requests to a local server and looks at what it captured. Several tests depend on
 * order: sign-ins are made oldest to newest, scripts are cleared before the next reply is set, and
 * gates are opened only after the state in between has been checked.
 */
#include "core/network/acting_form.h"
#include "core/themes/theme_palette.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/window_context.h"
#include "features/histories/data/login_history_data_source.h"
#include "features/histories/domain/login_history_records.h"
#include "features/histories/presentation/desktop/login_history_columns.h"
#include "features/histories/presentation/desktop/login_history_page.h"
#include "features/histories/presentation/login_history_bloc.h"
#include "sandbox/sandbox_accounts.h"

#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/json_text.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/text_contrast.h"

#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QList<int> historyIndexes(const LoginHistoryPageData& page) {
    QList<int> out;
    for (const LoginHistoryEntry& e : page.records)
        out << e.index;
    return out;
}

// A row's number is (pageNumber - 1) * pageSize plus its place in the list: page 3 of 50 starts at
// 2 * 50 + 1 = 101. An entry that is no object gives no row but keeps its place, so the 7 in
// second place leaves a gap at 102. Numbers sent as text count alike, and a product too big for an
// int ends at the largest int instead of wrapping.
TEST(LoginHistoryPage, NumbersRecordsAcrossPagesWithNonObjectsTakingAPlace) {
    const auto read = [](const char* text) {
        const Result<LoginHistoryPageData> page = LoginHistoryPageData::fromApiRoot(jsonObject(text));
        EXPECT_TRUE(page.isOk()) << text;
        // A failed read is reported above and becomes an empty page, so the value of a failure is
        // never taken and the remaining checks still run.
        return page.isOk() ? page.value() : LoginHistoryPageData{};
    };
    EXPECT_EQ(historyIndexes(read(R"({"data":{"pageNumber":3,"pageSize":50,"records":[{},{},{}]}})")),
              (QList<int>{101, 102, 103}));
    EXPECT_EQ(historyIndexes(read(R"({"data":{"pageNumber":"3","pageSize":"50","records":[{},7,{},{}]}})")),
              (QList<int>{101, 103, 104}));
    // Page fields beyond any book number their rows without overflow.
    EXPECT_EQ(historyIndexes(read(R"({"data":{"pageNumber":1006632487,"pageSize":20,"records":[{}]}})")),
              (QList<int>{std::numeric_limits<int>::max()}));
    // Without page fields the size is 20 and the total is the number of records read, here 2. Only
    // a JSON true means there is a next page: neither the number 1 nor the text "true" does.
    const LoginHistoryPageData defaults = read(R"({"data":{"records":[{},{}],"hasNextPage":1}})");
    EXPECT_EQ(defaults.pageSize, 20);
    EXPECT_EQ(defaults.totalRecordCount, 2);
    EXPECT_FALSE(defaults.hasNextPage);
    EXPECT_FALSE(read(R"({"data":{"records":[],"hasNextPage":"true"}})").hasNextPage);
    EXPECT_TRUE(read(R"({"data":{"records":[],"hasNextPage":true,"totalRecordCount":"120"}})").hasNextPage);
    // Records that are no list read as an empty page, but a reply whose data is absent or no
    // object is a failure, so a broken answer doesn't pass for an empty history.
    EXPECT_TRUE(read(R"({"data":{"records":{"a":1}}})").records.isEmpty());
    for (const char* bad : {R"({})", R"({"data":[]})"}) {
        const Result<LoginHistoryPageData> failed = LoginHistoryPageData::fromApiRoot(jsonObject(bad));
        ASSERT_TRUE(failed.isFailure()) << bad;
        EXPECT_EQ(failed.failure().message(),
                  QStringLiteral("FormatException: Login history response is missing data."));
    }
}

TEST(LoginHistoryPage, TotalShownFollowsHeldRowsUnlessMoreFollowAfterAFullPage) {
    // The server's total is shown only when more pages are announced and the last page was full;
    // otherwise the rows held are the total. With 100 held, a full last page and a server total of
    // 500, it shows 500; with 107 held after a page of 7, it shows 107. A server total below the
    // rows held, 10 against 50, gives way to the rows, and a page size of 0 makes no page short.
    struct Case {
        int held, pageRows, pageSize;
        bool next;
        int serverTotal, shown;
    };
    const Case cases[] = {
        {50, 50, 50, true, 120, 120}, // a full page with more to come shows the server's total
        {30, 30, 50, true, 120, 30},  // a short page says the end is here whatever the flag
        {50, 50, 50, false, 120, 50},  {0, 0, 50, true, 120, 0},
        {50, 50, 50, true, 10, 50},    {107, 7, 50, false, 500, 107}, // 50 + 50 + 7
        {100, 50, 50, true, 500, 500}, {100, 50, 0, true, 500, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(historyPageShownTotal(c.held, c.pageRows, c.pageSize, c.next, c.serverTotal), c.shown)
            << c.held << " held of page " << c.pageRows << "/" << c.pageSize;
    }
}

TEST(LoginHistoryRecords, FieldsTimesUsersAndDeviceLabels) {
    // A null key is passed over for the next one: login_at gives way to created_at, and location
    // to device_location. A logout time that can't be read leaves the session without one, and the
    // device type is trimmed and put in capitals for its label.
    const LoginHistoryEntry e = LoginHistoryEntry::fromApiRecord(
        jsonObject(R"({"id":12,"login_at":null,"created_at":"2026-03-02T10:00:00Z","logout_at":"x",)"
                   R"("user":{"username":"ann","role":"client"},"device_type":" web ","location":null,)"
                   R"("device_location":"Pune","ip_address":"10.0.0.1"})"),
        4);
    EXPECT_EQ(e.id, QStringLiteral("12"));
    EXPECT_EQ(e.index, 4);
    EXPECT_EQ(e.loginTime.toUTC(), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(e.logoutTime);
    EXPECT_EQ(e.userName, QStringLiteral("ann"));
    EXPECT_EQ(e.userType, QStringLiteral("client"));
    EXPECT_EQ(e.city, QStringLiteral("Pune"));
    EXPECT_EQ(e.deviceLabel(), QStringLiteral("WEB"));

    // An unreadable first time wins over a readable later key: the time of reading.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Here login_at is present but unreadable, so created_at is not tried and the time becomes the
    // moment of reading, compared with a bound one second back to leave slack. A user that is
    // plain text gives no name, and device_info is trimmed but keeps its case.
    const LoginHistoryEntry unreadable = LoginHistoryEntry::fromApiRecord(
        jsonObject(R"({"login_at":"soon","created_at":"2026-03-02T10:00:00Z","user":"ann","device_info":" Pixel "})"),
        1);
    EXPECT_GE(unreadable.loginTime, before);
    EXPECT_EQ(unreadable.userName, QString());
    EXPECT_EQ(unreadable.deviceLabel(), QStringLiteral("Pixel"));

    // Either flag set to true marks the session as the current one, even when the other says
    // false; the text "true" does not. With both places given, device_location wins.
    const ActiveSessionEntry s = ActiveSessionEntry::fromJson(
        jsonObject(R"({"id":"9","is_current":false,"current":true,"location":"A","device_location":"B"})"));
    EXPECT_TRUE(s.current);
    EXPECT_EQ(s.location, QStringLiteral("B"));
    EXPECT_FALSE(ActiveSessionEntry::fromJson(jsonObject(R"({"is_current":"true"})")).current);
}

TEST(ActiveSessionsData, ReadsObjectsOnlyAndALenientTotal) {
    // Unlike the history, a reply whose data is a list is no failure here but gives no sessions
    // and a total of 0. Entries that are no objects are skipped. The total takes a number or text
    // holding one, such as "7", and falls back to the count of sessions read for "many" or null.
    // It is not tied to the list: an unreadable list can stand beside a total of 3.
    struct Case {
        const char* json;
        int sessions, total;
    };
    const Case cases[] = {
        {R"({"data":[{"id":1}]})", 0, 0},
        {R"({"data":{"sessions":[{"id":1},"x",{"id":2}],"total":"7"}})", 2, 7},
        {R"({"data":{"sessions":[{"id":1}],"total":"many"}})", 1, 1},
        {R"({"data":{"sessions":[{"id":1}],"total":null}})", 1, 1},
        {R"({"data":{"sessions":{"id":1},"total":3}})", 0, 3},
    };
    for (const Case& c : cases) {
        const ActiveSessionsData read = ActiveSessionsData::fromApiRoot(jsonObject(c.json));
        EXPECT_EQ(read.sessions.size(), c.sessions) << c.json;
        EXPECT_EQ(read.total, c.total) << c.json;
    }
}

class LoginHistorySandboxTest : public test::RequestLayerFixture {
protected:
    // Turns a task that gave no result into a failure, so each test can go on with an ordinary
    // Result of the same type.
    template <class T>
    Result<T> run(QCoro::Task<Result<T>> task) {
        auto result = test::runTask(std::move(task));
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }
    const QString historyPath = QStringLiteral("/api/v1/auth/login-history");
    const QString sessionsPath = QStringLiteral("/api/v1/auth/active-sessions");
    const QString logoutPath = QStringLiteral("/api/v1/auth/logout-session");
};

// The same profile number goes out under a different key for each request: profile_id for the
// history and user_id for the sessions. Mixing them up would leave the list unfiltered or filtered
// by the wrong thing, so the captured queries are checked and not only the replies.
TEST_F(LoginHistorySandboxTest, ReadsSendTheProfileUnderItsKeysAndFailuresSayWhy) {
    LoginHistoryRemoteSource source(layer().apiType(), layer().api());
    server().script(QStringLiteral("GET"), historyPath,
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 1}}}}}), 1);
    ASSERT_TRUE(run(source.getLoginHistory(1, 50, 7)).isOk());
    const QUrlQuery history = server().captured(historyPath).last().query;
    EXPECT_EQ(history.queryItemValue(QStringLiteral("profile_id")), QStringLiteral("7"));
    EXPECT_EQ(history.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("50"));

    server().script(QStringLiteral("GET"), sessionsPath,
                    sandbox::SandboxReply::ok(QJsonObject{{"sessions", QJsonArray{}}, {"total", 0}}), 2);
    ASSERT_TRUE(run(source.getActiveSessions(7)).isOk());
    EXPECT_EQ(server().captured(sessionsPath).last().query.queryItemValue(QStringLiteral("user_id")),
              QStringLiteral("7"));
    // Profile 0 means no profile: the key is left out instead of being sent as 0. The script above
    // was set for two replies to cover this call too.
    ASSERT_TRUE(run(source.getActiveSessions(0)).isOk());
    EXPECT_FALSE(server().captured(sessionsPath).last().query.hasQueryItem(QStringLiteral("user_id")));

    // An HTTP error puts its status in the message. A reply that arrives well but says success is
    // false has no status worth showing, so its message ends without one.
    server().script(QStringLiteral("GET"), historyPath, sandbox::SandboxReply::error(500, QStringLiteral("down")), 1);
    EXPECT_EQ(run(source.getLoginHistory(1, 50, {})).failure().message(),
              QStringLiteral("Exception: Failed to fetch login history (500)."));
    server().script(QStringLiteral("GET"), sessionsPath, sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
                    1);
    EXPECT_EQ(run(source.getActiveSessions({})).failure().message(),
              QStringLiteral("Exception: Failed to fetch active sessions."));
}

TEST_F(LoginHistorySandboxTest, LogoutsSendEveryIdAndARefusalLeavesThisSessionSignedIn) {
    signIn();
    LoginHistoryRemoteSource source(layer().apiType(), layer().api());
    // An empty list succeeds without a request, which only the unchanged number of captured
    // logouts can show.
    const qsizetype before = server().captured(logoutPath).size();
    EXPECT_TRUE(run(source.logoutSessions({})).isOk());
    EXPECT_EQ(server().captured(logoutPath).size(), before);

    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::ok(QJsonObject{}), 1);
    ASSERT_TRUE(run(source.logoutSessions({4, 9})).isOk());
    // Both ids travel in one request, as numbers in one array.
    EXPECT_EQ(server().captured(logoutPath).last().json().value(u"session_ids").toArray(), (QJsonArray{4, 9}));

    // Each reply set below has to be the only one for the path, so the scripts before it are
    // removed first.
    server().clearScripts();
    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::error(401, QStringLiteral("no")));
    EXPECT_EQ(run(source.logoutSessions({4, 9})).failure().message(),
              QStringLiteral("Exception: Failed to logout sessions (401)."));
    server().clearScripts();
    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::error(410, QStringLiteral("gone")));
    EXPECT_EQ(run(source.logoutSession(4)).failure().message(),
              QStringLiteral("Exception: Failed to logout session (410)."));
    // A 401 elsewhere may mean that this user's sign-in has ended, but here it only refuses a
    // logout. The user must be neither sent to the sign-in page nor stripped of cached data, so
    // both counters stay at 0.
    EXPECT_EQ(handover.navigatedToSignIn, 0);
    EXPECT_EQ(handover.cachesCleared, 0);

    server().clearScripts();
    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
                    1);
    EXPECT_EQ(run(source.logoutSession(4)).failure().message(), QStringLiteral("Exception: Failed to logout session."));
}

// Signs `account` in through the sandbox's own sign-in, as a device of its own; its access and
// refresh tokens.
std::pair<QString, QString> sandboxSignIn(RequestLayer& layer, const QString& url, const QString& account,
                                          const QString& deviceId) {
    const QJsonObject body{{"username", account},      {"password", QString(account + QStringLiteral("123"))},
                           {"server_id", 1},           {"device_id", deviceId},
                           {"device_type", "windows"}, {"device_location", "Pune, IN"}};
    auto request = layer.apiType().postApi(url, ApiBody(QJsonValue(body)));
    const auto reply = test::runTask(std::move(request));
    // A sign-in that fails gives two empty tokens, so callers check that the token isn't empty
    // before they use it.
    if (!reply || !reply->data.isObject())
        return {};
    const QJsonObject data = reply->data.toObject().value(u"data").toObject();
    return {data.value(u"access_token").toString(), data.value(u"refresh_token").toString()};
}

TEST_F(LoginHistorySandboxTest, SignInsAreRecordedAndALoggedOutSessionIsRefusedFromItsNextRequest) {
    const QString login = url(QStringLiteral("/api/v1/auth/login"));
    // The admin signs in first and the client second, which makes the client's record the newest
    // one. The two device ids keep the sessions apart.
    const auto [adminToken, adminRefresh] = sandboxSignIn(layer(), login, QStringLiteral("admin"), "desk-1");
    const auto [clientToken, clientRefresh] = sandboxSignIn(layer(), login, QStringLiteral("client"), "laptop-7");
    ASSERT_FALSE(adminToken.isEmpty());
    ASSERT_FALSE(clientToken.isEmpty());
    EXPECT_TRUE(DeviceIdentity::sessionIdFromAccessToken(clientToken).has_value()); // "session_id"
    // From here on the source's requests go out as the admin.
    signInHolding(adminToken);
    LoginHistoryRemoteSource source(layer().apiType(), layer().api());

    // The client's sign-in, newest first, with its device and location.
    const Result<LoginHistoryPageData> history = run(source.getLoginHistory(1, 50, 5));
    ASSERT_TRUE(history.isOk()) << history.failure().message().toStdString();
    ASSERT_FALSE(history.value().records.isEmpty());
    // A reference into the page read above, so that result has to stay alive while this one is
    // used.
    const LoginHistoryEntry& latest = history.value().records.first();
    EXPECT_EQ(latest.deviceId, QStringLiteral("laptop-7"));
    EXPECT_EQ(latest.city, QStringLiteral("Pune, IN"));
    EXPECT_EQ(latest.userName, QStringLiteral("client"));
    EXPECT_FALSE(latest.logoutTime.has_value());

    // The admin's own sessions mark this one; the client's are listed for its profile.
    const Result<ActiveSessionsData> own = run(source.getActiveSessions({}));
    ASSERT_TRUE(own.isOk());
    const QString ownSession = *DeviceIdentity::sessionIdFromAccessToken(adminToken);
    // The flag and the id must meet in the same entry: a list that marks some other session as
    // current, or holds this one unmarked, would not pass.
    bool marked = false;
    for (const ActiveSessionEntry& s : own.value().sessions)
        marked = marked || (s.current && s.id == ownSession);
    EXPECT_TRUE(marked);
    const QString clientSession = *DeviceIdentity::sessionIdFromAccessToken(clientToken);
    // The token carries the session id as text, while the logout takes a number.
    ASSERT_TRUE(run(source.logoutSession(clientSession.toLongLong())).isOk());

    // The client's token and its refresh are refused from now on; the admin's still pass.
    EXPECT_FALSE(sandbox::SandboxAccounts::fromAuthorization(QStringLiteral("Bearer ") + clientToken));
    EXPECT_TRUE(sandbox::SandboxAccounts::fromAuthorization(QStringLiteral("Bearer ") + adminToken));
    // Ending a session has to stop its refresh token as well; otherwise the client could trade it
    // for a new access token and carry on.
    auto refresh = layer().apiType().postApi(url(QStringLiteral("/api/v1/auth/refresh")),
                                             ApiBody(QJsonValue(QJsonObject{{"refresh_token", clientRefresh}})));
    const auto refused = test::runTask(std::move(refresh));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status(), 401);
    const Result<LoginHistoryPageData> after = run(source.getLoginHistory(1, 50, 5));
    ASSERT_TRUE(after.isOk());
    // Nobody has signed in since, so the first record is still the client's, now with the logout
    // time that was absent before.
    EXPECT_TRUE(after.value().records.first().logoutTime.has_value());
    const Result<ActiveSessionsData> left = run(source.getActiveSessions(5));
    ASSERT_TRUE(left.isOk());
    // Compares ids instead of expecting an empty list, since the profile may have other sessions
    // open.
    for (const ActiveSessionEntry& s : left.value().sessions)
        EXPECT_NE(s.id, clientSession);
}

TEST_F(LoginHistorySandboxTest, WithoutAProfileTheHistoryListsEveryoneTheCallerMaySee) {
    const QString login = url(QStringLiteral("/api/v1/auth/login"));
    QHash<QString, QString> tokens;
    // All three sign in before any history is read, so each caller's list could hold all three
    // names and a missing one is due to the caller's rights. The prefix on the device id picks out
    // these sign-ins later.
    for (const char* account : {"admin", "master", "client"}) {
        const QString name = QString::fromLatin1(account);
        tokens.insert(name, sandboxSignIn(layer(), login, name, QStringLiteral("everyone-") + name).first);
        ASSERT_FALSE(tokens.value(name).isEmpty()) << account;
    }
    // Each caller's "All": its own sign-ins and those of the users below it, never those above.
    const struct {
        const char* caller;
        QStringList listed;
    } cases[] = {{"admin", {"admin", "master", "client"}}, {"master", {"master", "client"}}, {"client", {"client"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        signInHolding(tokens.value(QString::fromLatin1(c.caller)));
        LoginHistoryRemoteSource source(layer().apiType(), layer().api());
        // No profile is given, and the page is large so that the sign-ins of this test are on it
        // even if others were recorded.
        const Result<LoginHistoryPageData> history = run(source.getLoginHistory(1, 500, {}));
        ASSERT_TRUE(history.isOk()) << history.failure().message().toStdString();
        QStringList listed;
        // Only sign-ins made above count, and each name once, so records left by anything else
        // don't change the outcome.
        for (const LoginHistoryEntry& entry : history.value().records)
            if (entry.deviceId.startsWith(u"everyone-") && !listed.contains(entry.userName))
                listed.append(entry.userName);
        // Both lists are sorted because only who is listed matters here, not the order.
        listed.sort();
        QStringList expected = c.listed;
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
}

// A logout that stays unfinished until the test opens the gate, looking every 5 ms. It suspends
// between looks, so the event loop keeps running and the test can act meanwhile. The gate is a
// shared pointer taken by value, which keeps the flag alive as long as the coroutine needs it.
QCoro::Task<Result<bool>> gatedLogout(std::shared_ptr<bool> gate) {
    while (!*gate) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await pause;
    }
    co_return true;
}

// The holder's logouts: the current session found from the server's mark or the token, a second
// press while one runs sends nothing, a tab chosen meanwhile stays chosen.
TEST(LoginHistoryBlocTest, LogoutsDecideTheCurrentSessionAndKeepTheChosenTab) {
    int sent = 0;
    QList<QList<qint64>> many;
    LoginHistoryServices services;
    auto gate = std::make_shared<bool>(false);
    // Counts calls, not finished logouts, so a second press that got through would show at once
    // even with the gate closed.
    services.logoutSession = [&sent, gate](qint64) {
        ++sent;
        return gatedLogout(gate);
    };
    // Its gate is open from the start, so the logout ends without waiting and its outcome can be
    // checked as soon as the ids are recorded.
    services.logoutSessions = [&many](QList<qint64> ids) {
        many.append(ids);
        return gatedLogout(std::make_shared<bool>(true));
    };
    // Stands for the two ways to know the current session: the server's mark on a listed record,
    // or an id matching the one in the token, here 9.
    services.isCurrent = [](const QString& id, const std::optional<AuthSessionRecord>& record) {
        return (record && record->isCurrent) || id == u"9";
    };
    LoginHistoryBloc bloc(services);
    QStringList loggedOut;
    QList<bool> currents;
    QStringList failures;
    QObject::connect(&bloc, &LoginHistoryBloc::sessionLoggedOut, [&](const QString& id, bool current) {
        loggedOut << id;
        currents << current;
    });
    QObject::connect(&bloc, &LoginHistoryBloc::failed, [&](const QString& m) { failures << m; });
    ActiveSessionEntry mine;
    mine.id = QStringLiteral("4");
    mine.current = true;
    ActiveSessionEntry other;
    other.id = QStringLiteral("5");
    ActiveSessionEntry odd;
    odd.id = QStringLiteral("web-1");

    // An id that is no number fails at once, before the service is called; the count of 1 further
    // down includes no call for it.
    bloc.logoutSession(QStringLiteral("x1"), {});
    EXPECT_EQ(failures, QStringList{QStringLiteral("Invalid session id.")});
    bloc.switchTab(SessionTab::activeSessions);
    // The gate is still closed, so this logout is running when the second press comes and when the
    // tab is changed. The state names the session meanwhile, and its end must clear that id
    // without bringing back the old tab.
    bloc.logoutSession(QStringLiteral("5"), {mine, other});
    bloc.logoutSession(QStringLiteral("5"), {mine, other}); // pressed again while it runs
    EXPECT_EQ(bloc.state().loggingOutSessionId, QStringLiteral("5"));
    bloc.switchTab(SessionTab::loginHistory);
    *gate = true;
    ASSERT_TRUE(test::waitUntil([&] { return !loggedOut.isEmpty(); }));
    EXPECT_EQ(sent, 1);
    // Session 5 carries no mark and isn't the token's, so its end doesn't count as the user's own
    // logout.
    EXPECT_EQ(currents, QList<bool>{false});
    EXPECT_EQ(bloc.state().selectedTab, SessionTab::loginHistory);
    EXPECT_FALSE(bloc.state().loggingOutSessionId);

    // The list is empty, so there is no record to go by and only the id can tell that this is the
    // current session. The gate stays open from before, so the logout ends without further help.
    bloc.logoutSession(QStringLiteral("9"), {}); // the token's own session, not listed
    ASSERT_TRUE(test::waitUntil([&] { return loggedOut.size() == 2; }));
    EXPECT_TRUE(currents.last());

    bool allCurrent = false;
    QObject::connect(&bloc, &LoginHistoryBloc::allSessionsLoggedOut,
                     [&](const QStringList&, bool current) { allCurrent = current; });
    bloc.setActiveSessionsTotal(3);
    bloc.logoutAll({odd});
    EXPECT_TRUE(many.isEmpty()); // no id is a number: nothing is sent
    // The id that is no number is left out and the others are still sent, as 4 and 5. One of them
    // is marked as current, so the whole logout counts as including this session, and the total
    // falls from 3 to 0.
    bloc.logoutAll({mine, odd, other});
    ASSERT_TRUE(test::waitUntil([&] { return !many.isEmpty(); }));
    EXPECT_EQ(many.first(), (QList<qint64>{4, 5}));
    EXPECT_TRUE(allCurrent);
    EXPECT_EQ(bloc.state().activeSessionsTotal, 0);
}

// A logout whose answer, and the look-up of its outcome, were lost after the server ended the
// sessions: pressed again on the page it asks under the same key, and the page tells that the
// earlier press logged them out, not a logout of its own.
TEST_F(LoginHistorySandboxTest, ALogoutPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    signIn();
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Sends the app's requests through the proxy, which can lose an answer after the server has
    // already done the work.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    LoginHistoryRemoteSource source(layer().apiType(), layer().api());
    auto window = test::makeWindow({1200, 700});
    // Keeps the toast up long enough for the test to read it, however slow the machine.
    WindowContext::of(window.get())->toastDuration = std::chrono::hours(1);
    // The page's logouts over the source, as the module joins them.
    LoginHistoryPageContext context{.source = &source};
    // The source is held by reference here, and it is declared before the window, so it is still
    // there while the window and what it shows are taken down.
    context.services.logoutSession = [&source](qint64 id) { return source.logoutSession(id); };
    context.services.logoutSessions = [&source](QList<qint64> ids) { return source.logoutSessions(ids); };
    auto* page = new LoginHistoryPage(std::move(context), window.get());
    page->setGeometry(window->rect());
    page->show();
    ActiveSessionEntry other;
    other.id = QStringLiteral("41");
    struct Case {
        const char* name;
        std::function<void()> press;
        const char* told;
    };
    // Both ways of logging out go through the same steps but have their own wording, so a toast
    // meant for one can't pass for the other.
    const Case cases[] = {
        {"one session", [&] { page->bloc()->logoutSession(other.id, {other}); },
         "Your earlier press logged out this session."},
        {"every session", [&] { page->bloc()->logoutAll({other}); }, "Your earlier press logged out all sessions."},
    };
    // One form serves both presses of a case. The second press can only be recognised as a repeat
    // of the first if it comes from the same form.
    const ActingForm form; // the sessions tab the logouts are pressed on
    // What the page's toast says once the press is answered.
    const auto told = [&](const Case& c) {
        // The last toast would still be up, and the wait below would take its text for the new
        // answer.
        AppToast::dismiss(page);
        {
            // The scope covers only the press itself and ends while the logout is still running.
            const ActingForm::Scope pressed(form);
            c.press();
        }
        QString said;
        EXPECT_TRUE(test::waitUntil([&] {
            // Looked up anew on each try, since there may be no toast yet; the text is copied out
            // because the card may be gone later.
            const auto* card = qobject_cast<ModernToastCard*>(AppToast::current(page));
            said = card ? card->options().message : QString();
            return !said.isEmpty();
        }));
        return said;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count afresh, so the two requests expected below belong to this case alone.
        server().clearCaptured();
        // The server receives this logout and carries it out; only the answer is lost. The next
        // line loses the look-up of its outcome as well, which leaves the page unable to say how
        // it ended.
        proxy.dropAnswers(QStringLiteral("POST"), logoutPath);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(told(c).contains(u"not known"));
        // The second press gets its answer, and the answer must name the earlier press as the one
        // that did it.
        proxy.clearDrops();
        EXPECT_EQ(told(c), QString::fromLatin1(c.told));
        const QList<sandbox::SandboxRequest> sent = server().captured(logoutPath);
        // The server saw both presses although the first one's answer never arrived. The equal
        // keys are what let it treat the second as the same request and not as a new logout.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
    // Called while the proxy, the source and the page still exist, so no request is left running
    // when they are destroyed at the end of the test.
    endRequestsInFlight();
}

TEST(LoginHistoryPageTest, ColumnsAndChipFollowTheRole) {
    const auto ids = [](const QList<ViewTableColumn>& columns) {
        QStringList out;
        for (const ViewTableColumn& c : columns)
            out << c.label;
        return out;
    };
    // A client sees just the two times. For others the location is added by the second flag, as
    // the last column.
    EXPECT_EQ(ids(loginHistoryColumns(true, false).columns()),
              (QStringList{QStringLiteral("LOGIN TIME"), QStringLiteral("LOGOUT TIME")}));
    EXPECT_FALSE(ids(loginHistoryColumns(false, false).columns()).contains(QStringLiteral("LOCATION")));
    EXPECT_EQ(ids(loginHistoryColumns(false, true).columns()).last(), QStringLiteral("LOCATION"));
    // The nameless last column of the sessions table is there for a client too.
    EXPECT_EQ(ids(activeSessionColumns({.client = true}).columns()),
              (QStringList{QStringLiteral("LOGIN TIME"), QStringLiteral("LOGOUT TIME"), QString()}));
    // The history's order: a session still open before every logout time; its export writes
    // what the cells show.
    const TableColumnDescriptions<LoginHistoryEntry> staff = loginHistoryColumns(false, true);
    std::vector<LoginHistoryEntry> rows(3);
    // Row 2 logs out one second before row 0 and row 1 not at all. The key below gives the open
    // session -1, so the ascending order is row 1, row 2, row 0, which is not the order they are
    // stored in.
    rows[0].logoutTime = QDateTime::fromMSecsSinceEpoch(1'700'000'002'000, Qt::UTC);
    rows[2].logoutTime = QDateTime::fromMSecsSinceEpoch(1'700'000'001'000, Qt::UTC);
    rows[1].userName = "amy";
    test::expectTableOrderByColumn<LoginHistoryEntry, double>(
        staff, rows, "logoutTime",
        [](const LoginHistoryEntry& r) { return r.logoutTime ? double(r.logoutTime->toMSecsSinceEpoch()) : -1.0; });
    EXPECT_EQ(staff.exportText(rows[1], staff.find("logoutTime")->column), QStringLiteral("-"));
    EXPECT_EQ(staff.exportText(rows[1], staff.find("city")->column), QStringLiteral("-"));
    test::expectExportShowsTheCells(staff, rows);
    // A total of 0 is left out of the text instead of being shown as "(0)".
    EXPECT_EQ(LoginHistoryPage::sessionsChipText(0), QStringLiteral("Active Sessions"));
    EXPECT_EQ(LoginHistoryPage::sessionsChipText(3), QStringLiteral("Active Sessions (3)"));
}

// "Logout All" ends every session, this one too: the page's button is outlined in red, and its
// confirmation is answered on the destructive red, its label readable on it in both themes.
TEST_F(LoginHistorySandboxTest, LogoutAllIsConfirmedOnTheDestructiveRedInBothThemes) {
    signIn();
    LoginHistoryRemoteSource source(layer().apiType(), layer().api());
    // Each round builds its own window and page, so nothing painted in one theme is carried over
    // to the other.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto window = test::makeWindow({1200, 700}, dark);
        auto* page = new LoginHistoryPage({.source = &source}, window.get());
        page->setGeometry(window->rect());
        page->show();
        // The button belongs to the sessions tab, so that tab has to be chosen before the button
        // can be visible.
        page->bloc()->switchTab(SessionTab::activeSessions);
        auto* logoutAll = test::find<CustomOutlinedActionButton>(page, QStringLiteral("logout_all_sessions"));
        ASSERT_TRUE(logoutAll && logoutAll->isVisible());
        // The page's own button is the red outline: its border in the negative role on the page.
        QCoreApplication::processEvents();
        // The middle of the top edge, where the outline runs straight; at a corner the rounding
        // would mix the border with the page behind it.
        const QPoint edge = logoutAll->mapTo(window.get(), QPoint(logoutAll->width() / 2, 0));
        EXPECT_EQ(window->grab().toImage().pixelColor(edge).name(),
                  ThemePalette(dark).role(VisualRole::negative).name());
        logoutAll->click();
        const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(window.get());
        ASSERT_EQ(dialogs.size(), 1);
        ASSERT_EQ(dialogs.first()->title(), QStringLiteral("Logout All Sessions"));
        // Colours sampled while the dialog is still coming in could be blended with what lies
        // behind it, so its entrance is brought to an end first.
        dialogs.first()->finishEntrance();
        auto* confirm = test::find<CustomActionButton>(dialogs.first(), QStringLiteral("confirm_logout_all"));
        ASSERT_TRUE(confirm);
        QCoreApplication::processEvents();
        // The fill beside the label, clear of its rounded corners.
        const QPoint beside = confirm->mapTo(window.get(), QPoint(8, confirm->height() / 2 - 1));
        const QColor fill = window->grab().toImage().pixelColor(beside);
        EXPECT_EQ(fill.name(), ThemePalette(dark).role(VisualRole::negativeFill).name());
        // Shrinks the button's rectangle to the area of its label, 12 from each side, 6 from the
        // top and 8 from the bottom, so the border and corners don't enter the contrast check. A
        // button of 120 by 40 would leave 96 by 26.
        const QRect label = QRect(confirm->mapTo(window.get(), QPoint(0, 0)), confirm->size()).adjusted(12, 6, -12, -8);
        EXPECT_TRUE(test::textsOnFillReadable(window.get(), {{QStringLiteral("Logout All"), label}}));
        // Closes the confirmation unanswered, so no logout is sent and the window goes without an
        // open dialog.
        CommonDialog::closeAll(window.get());
    }
}

} // namespace
} // namespace brakenvale
