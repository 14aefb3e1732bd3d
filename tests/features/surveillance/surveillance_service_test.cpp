/*
 * Runs the surveillance alert source against a sandbox server and checks both directions: the
 * paths and queries it sends, and the results it makes of the replies. A test calls the source,
 * waits for it through runTask, then looks at the captured request or the returned result. Where a
 * faulty or sparse reply is needed, a canned answer set through controls() replaces the sandbox's
 * own, and it has to be set before the call it is meant for.
 */
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"
#include "sandbox/surveillance_routes.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::surveillance {
namespace {

using brakenvale::test::runTask;
using sandbox::SandboxReply;

class SurveillanceServiceTest : public brakenvale::test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: the routes, the sign-in and the source below all work on
        // the server or the request layer of the base fixture.
        RequestLayerFixture::SetUp();
        sandbox::registerSurveillanceRoutes(server());
        signIn();
        source = std::make_unique<SurveillanceAlertRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    // Gives the fully encoded query of the newest request to a path. An empty text can mean that
    // nothing was sent or that the request had no query, so the tests first assert that the call
    // finished.
    QString lastQuery(const QString& path) {
        const auto sent = server().captured(path);
        return sent.isEmpty() ? QString() : sent.last().query.toString(QUrl::FullyEncoded);
    }
    std::unique_ptr<SurveillanceAlertRemoteDataSourceImpl> source;
};

TEST_F(SurveillanceServiceTest, QueriesCarryWhatIsGivenInTheirOrder) {
    GetSurveillanceAlertsParams module;
    // The module code becomes part of the path, trimmed and upper-cased, so " same_ip " ends in
    // /modules/SAME_IP.
    module.moduleCode = QStringLiteral(" same_ip ");
    const auto bare = runTask(source->getAlerts(module));
    ASSERT_TRUE(bare && bare->isOk());
    EXPECT_EQ(lastQuery(QStringLiteral("/api/v1/surveillance/modules/SAME_IP")), u"pageNumber=1&pageSize=100");
    module.pageNumber = 2;
    module.pageSize = 20; // never sent: always 100
    // An id of 0 means no exchange and is left out of the query, while symbolId 4 is sent.
    module.exchangeId = 0;
    module.symbolId = 4;
    module.fromDate = QStringLiteral(" 2026-12-01 ");
    module.toDate = QStringLiteral("2026-12-16");
    ASSERT_TRUE(runTask(source->getAlerts(module)));
    EXPECT_EQ(lastQuery(QStringLiteral("/api/v1/surveillance/modules/SAME_IP")),
              u"pageNumber=2&pageSize=100&symbolId=4&fromDate=2026-12-01&toDate=2026-12-16");

    // Unlike the module query, which leaves unset dates out, the inbox query carries fromDate and
    // toDate even when they are empty.
    GetSurveillanceInboxAlertsParams inbox;
    ASSERT_TRUE(runTask(source->getInboxAlerts(inbox)));
    EXPECT_EQ(lastQuery(QStringLiteral("/api/v1/surveillance/alerts")), u"pageNumber=1&pageSize=100&fromDate=&toDate=");
}

// Both conditions have to hold. A 201 fails although its body says success, and a 200 fails when
// success is the text "true"; there the server's own message is shown.
TEST_F(SurveillanceServiceTest, SuccessIsStatus200WithSuccessTrue) {
    const QString path = QStringLiteral("/api/v1/surveillance/alerts");
    struct Case {
        int status;
        sandbox::TestBody kind;
        QByteArray body;
        const char* failure; // empty: a success
    };
    // The 502 page is refused for not being a JSON object, so its message does not carry the
    // status, unlike that of the 201 with a well-formed body.
    const Case cases[] = {
        {201, sandbox::TestBody::json, R"({"success":true,"data":{"records":[]}})",
         "Failed to load surveillance alerts (201)."},
        {200, sandbox::TestBody::json, R"({"success":"true","message":"Not yet"})", "Not yet"},
        {200, sandbox::TestBody::json, R"({"success":true})",
         "FormatException: Alerts inbox response is missing data."},
        {502, sandbox::TestBody::html, "<html>bad gateway</html>",
         "FormatException: API must return a JSON object (got string)."},
        {200, sandbox::TestBody::json, R"({"success":true,"data":{"records":[{"id":3}],"totalRecordCount":1}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        controls().answer(QStringLiteral("GET"), path, c.status, c.kind, c.body, 1);
        const auto read = runTask(source->getInboxAlerts({}));
        ASSERT_TRUE(read);
        // The failure is a char pointer; wrapping it in a QByteArray tests the text, where a plain
        // comparison would test the address.
        if (QByteArray(c.failure).isEmpty()) {
            ASSERT_TRUE(read->isOk());
            EXPECT_EQ(read->value().records.size(), 1);
        } else {
            ASSERT_TRUE(read->isFailure());
            EXPECT_EQ(read->failure().message(), QString::fromUtf8(c.failure));
        }
    }
}

// Without a count in the reply, marking one alert counts as 1, but marking all gives 0, as the
// number changed is not known. A count that is sent wins, even as the text "4".
TEST_F(SurveillanceServiceTest, MarksAndInvestigationReadTheirCounts) {
    const QString one = QStringLiteral("/api/v1/surveillance/alerts/1/read");
    const QString all = QStringLiteral("/api/v1/surveillance/alerts/read-all");
    controls().answer(QStringLiteral("POST"), one, 200, sandbox::TestBody::json, R"({"success":true})", 1);
    controls().answer(QStringLiteral("POST"), all, 200, sandbox::TestBody::json, R"({"success":true})", 1);
    EXPECT_EQ(runTask(source->markAlertRead(1))->value(), 1);
    EXPECT_EQ(runTask(source->markAllAlertsRead())->value(), 0);
    controls().answer(QStringLiteral("POST"), all, 200, sandbox::TestBody::json,
                      R"({"success":true,"data":{"updatedCount":"4"}})", 1);
    EXPECT_EQ(runTask(source->markAllAlertsRead())->value(), 4);

    const QString investigate = QStringLiteral("/api/v1/surveillance/alerts/1/investigate");
    controls().answer(QStringLiteral("POST"), investigate, 200, sandbox::TestBody::json,
                      R"({"success":true,"data":{}})", 1);
    // The reply says success and has data, but without an alert inside there is no record to hand
    // back, so the call still fails.
    EXPECT_EQ(
        runTask(source->investigateAlert({1, QStringLiteral("resolved"), QStringLiteral("x")}))->failure().message(),
        u"FormatException: Investigation response is missing the updated alert.");
    // Against the sandbox: the status upper-cased and the comment trimmed reach the alert.
    const auto saved =
        runTask(source->investigateAlert({1, QStringLiteral(" resolved "), QStringLiteral("  checked ")}));
    // The canned answer above was set for one request, so this call got through to the sandbox's
    // own handler.
    ASSERT_TRUE(saved && saved->isOk());
    EXPECT_EQ(saved->value().investigateStatus, u"RESOLVED");
    EXPECT_EQ(saved->value().investigateComment, std::optional<QString>(QStringLiteral("checked")));
}

TEST_F(SurveillanceServiceTest, NonAdministratorsAreRefused) {
    // Signs in again over the administrator session from the set-up, so the same call is now made
    // as a master.
    signIn(QStringLiteral("master"));
    const auto read = runTask(source->getInboxAlerts({}));
    ASSERT_TRUE(read && read->isFailure());
    // The request did reach the server, so the refusal is the server's answer and not a check made
    // before sending.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/surveillance/alerts")).last().path,
              u"/api/v1/surveillance/alerts");
    EXPECT_EQ(read->failure().message(), u"Surveillance is for administrators.");
}

} // namespace
} // namespace brakenvale::surveillance
