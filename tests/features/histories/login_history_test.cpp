#include "features/histories/data/login_history_data_source.h"
#include "features/histories/domain/login_history_records.h"

#include "tests/core/request/request_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QJsonObject historyJson(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QList<int> historyIndexes(const LoginHistoryPageData& page) {
    QList<int> out;
    for (const LoginHistoryEntry& e : page.records)
        out << e.index;
    return out;
}

TEST(LoginHistoryPage, NumbersRecordsAcrossPagesWithNonObjectsTakingAPlace) {
    const auto read = [](const char* text) {
        const Result<LoginHistoryPageData> page = LoginHistoryPageData::fromApiRoot(historyJson(text));
        EXPECT_TRUE(page.isOk()) << text;
        return page.isOk() ? page.value() : LoginHistoryPageData{};
    };
    EXPECT_EQ(historyIndexes(read(R"({"data":{"pageNumber":3,"pageSize":50,"records":[{},{},{}]}})")),
              (QList<int>{101, 102, 103}));
    EXPECT_EQ(historyIndexes(read(R"({"data":{"pageNumber":"3","pageSize":"50","records":[{},7,{},{}]}})")),
              (QList<int>{101, 103, 104}));
    const LoginHistoryPageData defaults = read(R"({"data":{"records":[{},{}],"hasNextPage":1}})");
    EXPECT_EQ(defaults.pageSize, 20);
    EXPECT_EQ(defaults.totalRecordCount, 2);
    EXPECT_FALSE(defaults.hasNextPage);
    EXPECT_FALSE(read(R"({"data":{"records":[],"hasNextPage":"true"}})").hasNextPage);
    EXPECT_TRUE(read(R"({"data":{"records":[],"hasNextPage":true,"totalRecordCount":"120"}})").hasNextPage);
    EXPECT_TRUE(read(R"({"data":{"records":{"a":1}}})").records.isEmpty());
    for (const char* bad : {R"({})", R"({"data":[]})"}) {
        const Result<LoginHistoryPageData> failed = LoginHistoryPageData::fromApiRoot(historyJson(bad));
        ASSERT_TRUE(failed.isFailure()) << bad;
        EXPECT_EQ(failed.failure().message(),
                  QStringLiteral("FormatException: Login history response is missing data."));
    }
}

TEST(LoginHistoryPage, TotalShownFollowsHeldRowsUnlessMoreFollowAfterAFullPage) {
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
    const LoginHistoryEntry e = LoginHistoryEntry::fromApiRecord(
        historyJson(R"({"id":12,"login_at":null,"created_at":"2026-03-02T10:00:00Z","logout_at":"x",)"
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
    const LoginHistoryEntry unreadable = LoginHistoryEntry::fromApiRecord(
        historyJson(R"({"login_at":"soon","created_at":"2026-03-02T10:00:00Z","user":"ann","device_info":" Pixel "})"),
        1);
    EXPECT_GE(unreadable.loginTime, before);
    EXPECT_EQ(unreadable.userName, QString());
    EXPECT_EQ(unreadable.deviceLabel(), QStringLiteral("Pixel"));

    const ActiveSessionEntry s = ActiveSessionEntry::fromJson(
        historyJson(R"({"id":"9","is_current":false,"current":true,"location":"A","device_location":"B"})"));
    EXPECT_TRUE(s.current);
    EXPECT_EQ(s.location, QStringLiteral("B"));
    EXPECT_FALSE(ActiveSessionEntry::fromJson(historyJson(R"({"is_current":"true"})")).current);
}

TEST(ActiveSessionsData, ReadsObjectsOnlyAndALenientTotal) {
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
        const ActiveSessionsData read = ActiveSessionsData::fromApiRoot(historyJson(c.json));
        EXPECT_EQ(read.sessions.size(), c.sessions) << c.json;
        EXPECT_EQ(read.total, c.total) << c.json;
    }
}

class LoginHistorySandboxTest : public test::RequestLayerFixture {
protected:
    template <class T>
    Result<T> run(QCoro::Task<Result<T>> task) {
        auto result = test::runTask(std::move(task));
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }
    const QString historyPath = QStringLiteral("/api/v1/auth/login-history");
    const QString sessionsPath = QStringLiteral("/api/v1/auth/active-sessions");
    const QString logoutPath = QStringLiteral("/api/v1/auth/logout-session");
};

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
    ASSERT_TRUE(run(source.getActiveSessions(0)).isOk());
    EXPECT_FALSE(server().captured(sessionsPath).last().query.hasQueryItem(QStringLiteral("user_id")));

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
    const qsizetype before = server().captured(logoutPath).size();
    EXPECT_TRUE(run(source.logoutSessions({})).isOk());
    EXPECT_EQ(server().captured(logoutPath).size(), before);

    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::ok(QJsonObject{}), 1);
    ASSERT_TRUE(run(source.logoutSessions({4, 9})).isOk());
    EXPECT_EQ(server().captured(logoutPath).last().json().value(u"session_ids").toArray(), (QJsonArray{4, 9}));

    server().clearScripts();
    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::error(401, QStringLiteral("no")));
    EXPECT_EQ(run(source.logoutSessions({4, 9})).failure().message(),
              QStringLiteral("Exception: Failed to logout sessions (401)."));
    server().clearScripts();
    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::error(410, QStringLiteral("gone")));
    EXPECT_EQ(run(source.logoutSession(4)).failure().message(),
              QStringLiteral("Exception: Failed to logout session (410)."));
    EXPECT_EQ(handover.navigatedToSignIn, 0);
    EXPECT_EQ(handover.cachesCleared, 0);

    server().clearScripts();
    server().script(QStringLiteral("POST"), logoutPath, sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
                    1);
    EXPECT_EQ(run(source.logoutSession(4)).failure().message(), QStringLiteral("Exception: Failed to logout session."));
}

} // namespace
} // namespace brakenvale
