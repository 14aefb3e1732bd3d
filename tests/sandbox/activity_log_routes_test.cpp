// The sandbox's activity routes: the seeded trade-setting changes in pages of 100 with and
// without paging keys, the administrators-only back office, profile 0 read as no profile, a
// user write recorded as a profile change, and administration writes recorded as back-office
// changes.
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoroNetworkReply>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

// Holds one reply on its way from activitySend through call to the tests. Qt reads a missing or
// mistyped JSON member as an empty object or array, so records() gives 0 for an empty page and for
// a refusal alike; only status tells the two apart.
struct ActivityAnswer {
    int status = 0;
    QJsonObject body;
    QJsonObject data() const { return body.value("data").toObject(); }
    qsizetype records() const { return data().value("records").toArray().size(); }
};

// The text, URL and body are taken by value so that the coroutine keeps its own copies while
// suspended; nam is only borrowed and must outlive the task.
QCoro::Task<ActivityAnswer> activitySend(QNetworkAccessManager* nam, QString method, QUrl url, QByteArray body,
                                         QString user) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A name without an account sends no Authorization header at all, so the request goes out
    // unauthenticated.
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    // The verb goes out as text, so one path serves GET, POST and PUT. The caller owns a reply
    // from the manager; the unique_ptr frees it once the body has been read.
    std::unique_ptr<QNetworkReply> reply(nam->sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    // An HTTP refusal also finishes the reply, so a 403 or 404 comes back as an ordinary answer.
    // With no HTTP response the status reads 0, and a body that is not a JSON object reads as an
    // empty one.
    co_return ActivityAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             QJsonDocument::fromJson(reply->readAll()).object()};
}

class SandboxActivityLogTest : public SandboxFixture {
protected:
    // Signs in as superadmin unless told otherwise, so a test names a user only where the
    // permission matters. The path is appended as it stands, query included.
    ActivityAnswer call(const char* method, const QString& path, const QJsonObject& body = {},
                        const QString& user = QStringLiteral("superadmin")) {
        // An empty object sends no bytes rather than "{}".
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        auto answer =
            runTask(activitySend(&nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user));
        // A task that yields no answer becomes status 0 with no data, which fails a status check
        // instead of reading an empty optional.
        return answer.value_or(ActivityAnswer{});
    }
    QNetworkAccessManager nam;
};

TEST_F(SandboxActivityLogTest, SeededChangesComeInPagesOfAHundredWithAndWithoutPagingKeys) {
    // The page number is left to the end so that each call can append it, and further filters
    // after it.
    const QString path = QStringLiteral("/api/v1/admin/backoffice-activity?category=trade_setting&pageSize=100"
                                        "&subcategory=margin&pageNumber=");
    const ActivityAnswer first = call("GET", path + "1");
    EXPECT_EQ(first.records(), 100);
    EXPECT_EQ(first.data().value("totalRecordCount").toInt(), 250);
    EXPECT_TRUE(first.data().value("hasNextPage").toBool());
    // 250 changes in pages of 100 leave 250 - 200 = 50 on page 3, which is therefore the last.
    const ActivityAnswer last = call("GET", path + "3");
    EXPECT_EQ(last.records(), 50);
    EXPECT_FALSE(last.data().value("hasNextPage").toBool());
    // The same day at both ends must select that whole day, not an empty range: 25 of the 250.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(call("GET", path + "1&date_from=" + today + "&date_to=" + today).records(), 25);

    // This changes the replies that follow, so the checks of the paging keys have to come before
    // it.
    call("POST", "/api/v1/test/activity-log", QJsonObject{{"paging_keys", false}});
    const ActivityAnswer bare = call("GET", path + "1");
    EXPECT_EQ(bare.records(), 100);
    // The check is for the key itself, since value() would read a missing key as 0 or false.
    EXPECT_FALSE(bare.data().contains("totalRecordCount"));
    EXPECT_FALSE(bare.data().contains("hasNextPage"));
}

TEST_F(SandboxActivityLogTest, TheBackOfficeIsForAdministratorsAndProfileZeroIsNoProfile) {
    EXPECT_EQ(call("GET", "/api/v1/admin/backoffice-activity/categories", {}, "master").status, 403);
    EXPECT_EQ(call("GET", "/api/v1/admin/backoffice-activity/categories", {}, "client").status, 403);
    const ActivityAnswer categories = call("GET", "/api/v1/admin/backoffice-activity/categories");
    ASSERT_EQ(categories.status, 200);
    EXPECT_EQ(categories.data().value("records").toArray().first().toObject().value("key").toString(), "trade_setting");
    // Profile 0 gets an empty list, not a refusal.
    EXPECT_EQ(call("GET", "/api/v1/admin/profile-activity/categories?profile_id=0").records(), 0);
    EXPECT_EQ(call("GET", "/api/v1/admin/profile-activity/categories?profile_id=6", {}, "client").status, 403);
}

TEST_F(SandboxActivityLogTest, ALockOfAUserIsRecordedAsItsProfileActivity) {
    ASSERT_EQ(call("PUT", "/api/v1/users/6/lock").status, 200);
    const ActivityAnswer categories = call("GET", "/api/v1/admin/profile-activity/categories?profile_id=6");
    // Exactly one category means that profile 6 has no other recorded activity before the lock.
    ASSERT_EQ(categories.records(), 1);
    const QJsonObject lock = categories.data().value("records").toArray().first().toObject();
    EXPECT_EQ(lock.value("key").toString(), "lock_user");
    EXPECT_EQ(lock.value("updated_by").toString(), "superadmin");
    const ActivityAnswer changes =
        call("GET", "/api/v1/admin/profile-activity?profile_id=6&category=lock_user&pageNumber=1&pageSize=100");
    ASSERT_EQ(changes.records(), 1);
    const QJsonObject change = changes.data().value("records").toArray().first().toObject();
    // The log holds the flags as text; a JSON boolean would read as an empty string here.
    EXPECT_EQ(change.value("old_value").toString(), "false");
    EXPECT_EQ(change.value("new_value").toString(), "true");
}

// A write of each administration route lists its change under the category (and subcategory)
// its dialog reads, with the old and the new value.
TEST_F(SandboxActivityLogTest, AdministrationWritesAreRecordedAsBackOfficeChanges) {
    // Created first because the last case renames this holiday and needs its id in the path.
    const ActivityAnswer holiday =
        call("POST", "/api/v1/admin/exchanges/1/holidays",
             {{"name", "Diwali"}, {"start_at_utc", "2026-11-08T03:30:00Z"}, {"end_at_utc", "2026-11-08T10:00:00Z"}});
    ASSERT_EQ(holiday.status, 201);
    const QString holidayId = QString::number(holiday.data().value("id").toInt());
    struct Case {
        const char* method;
        QString path;
        QJsonObject body;
        QString query; // the change log read
        // An empty oldValue means that the old value is not checked.
        QString field, oldValue, newValue;
    };
    // The cases share one server and run in order. The first symbol write takes the lot size from
    // 100 to 250; the second sends 250 again, so only its expiry date is new.
    const Case cases[] = {
        {"PUT",
         "/api/v1/admin/inactivity-policies",
         {{"master_inactive_after_days", 45}, {"client_inactive_after_days", 30}},
         "category=inactivity_management",
         "master_inactive_after_days",
         "",
         "45"},
        {"PUT",
         "/api/v1/admin/groups/1/groups/11",
         {{"name", "NSE_Y"}, {"is_default", true}},
         "category=group",
         "name",
         "NSE_X",
         "NSE_Y"},
        {"PUT",
         "/api/v1/admin/symbol/1",
         {{"lot_size", 250}},
         "category=symbol&subcategory=lot_size",
         "lot_size",
         "100",
         "250"},
        {"PUT",
         "/api/v1/admin/symbol/1",
         {{"lot_size", 250}, {"expiry_date", "2026-12-31"}},
         "category=date_setting&subcategory=expiry_date",
         "expiry_date",
         "",
         "2026-12-31"},
        {"PUT",
         "/api/v1/admin/exchanges/holidays/" + holidayId,
         {{"name", "Deepavali"}, {"start_at_utc", "2026-11-08T03:30:00Z"}, {"end_at_utc", "2026-11-08T10:00:00Z"}},
         "category=exchange_settings&subcategory=holiday",
         "name",
         "Diwali",
         "Deepavali"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        ASSERT_EQ(call(c.method, c.path, c.body).status, 200);
        const ActivityAnswer read =
            call("GET", "/api/v1/admin/backoffice-activity?" + c.query + "&pageNumber=1&pageSize=100");
        QJsonObject found;
        // One write can change several fields, as the inactivity policy's two periods do, so the
        // record is found by field name; the last match is kept.
        for (const QJsonValue& r : read.data().value("records").toArray())
            if (r.toObject().value("field_name").toString() == c.field)
                found = r.toObject();
        ASSERT_FALSE(found.isEmpty());
        if (!c.oldValue.isEmpty()) {
            EXPECT_EQ(found.value("old_value").toString(), c.oldValue);
        }
        EXPECT_EQ(found.value("new_value").toString(), c.newValue);
        EXPECT_EQ(found.value("updated_by").toString(), "superadmin");
    }
}

// The activity log lists a user's own calls, newest first, with their status and latency; a
// client may not read another profile's.
TEST_F(SandboxActivityLogTest, TheActivityLogListsAUsersCalls) {
    const int admin = sandbox::SandboxAccounts::byUserName(QStringLiteral("superadmin"))->id;
    // These two calls are the entries read below. Newest first puts the 404 at index 0 and this
    // 200 at index 1; the log request does not list itself.
    ASSERT_EQ(call("GET", "/api/v1/admin/profile-activity/categories?profile_id=0").status, 200);
    EXPECT_EQ(call("GET", "/api/v1/admin/no-such-route").status, 404);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The first arg fills both places marked %1, giving a range of one day.
    const ActivityAnswer log =
        call("GET", QStringLiteral("/api/v1/admin/activity-logs?pageNumber=1&pageSize=20&date_from=%1&date_to=%1"
                                   "&profile_id=%2")
                        .arg(today)
                        .arg(admin));
    ASSERT_EQ(log.status, 200);
    const QJsonArray records = log.data().value("records").toArray();
    // At least two, since older calls by the same user may follow.
    ASSERT_GE(records.size(), 2);
    EXPECT_EQ(records.at(0).toObject().value("path").toString(), "/api/v1/admin/no-such-route");
    EXPECT_EQ(records.at(0).toObject().value("status_code").toInt(), 404);
    EXPECT_EQ(records.at(1).toObject().value("method").toString(), "GET");
    EXPECT_EQ(records.at(1).toObject().value("status_code").toInt(), 200);
    EXPECT_EQ(records.at(1).toObject().value("username").toString(), "superadmin");
    // Latency varies from run to run, so only its presence is checked.
    EXPECT_TRUE(records.at(1).toObject().contains("latency_ms"));
    EXPECT_GE(log.data().value("totalPageCount").toInt(), 1);
    // Calls were logged today, so an empty answer for tomorrow shows that the dates do filter.
    const ActivityAnswer tomorrow =
        call("GET", QStringLiteral("/api/v1/admin/activity-logs?pageNumber=1&date_from=%1&date_to=%1&profile_id=%2")
                        .arg(QDate::currentDate().addDays(1).toString(Qt::ISODate))
                        .arg(admin));
    EXPECT_EQ(tomorrow.records(), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/api/v1/admin/activity-logs?pageNumber=1&profile_id=%1").arg(admin), {},
                   QStringLiteral("client"))
                  .status,
              403);
}

} // namespace
} // namespace brakenvale::test
