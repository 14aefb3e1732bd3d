// The script settings' writes as the server keeps them: who may lift which ban, and what a
// request that changes nothing answers.
#include "sandbox/sandbox_accounts.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Sends ban changes to the script settings' bulk route as different users and compares the stored
// bans before and after. call sends a request as the named user and waits for its answer, banRows
// shapes the body, and bansOf turns the stored bans into short strings that compare in one step.
// The tests first store bans that must survive, then send a batch of good and bad rows, and check
// both the failures listed in the answer and what is stored afterwards.
class ScriptSettingsRoutesTest : public SandboxFixture {
protected:
    void TearDown() override {
        // Requests still open on nam are finished first, while what the base fixture set up is
        // still in place.
        finishRequestsInFlight(nam);
        SandboxFixture::TearDown();
    }
    SandboxJsonAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        // An empty object is sent as no bytes at all, not as "{}", so the GET calls carry no body.
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(SandboxJsonAnswer{});
    }
    QStringList bansOf(const QString& user) {
        QStringList out;
        // One page of 50 is asked for and no second one, so a test that stores more bans than that
        // would compare only part of them.
        for (const QJsonValue& row :
             call("GET", "/api/v1/admin/script-settings/bans?pageSize=50", user).data().value("records").toArray())
            out.append(row.toObject().value("symbol").toString() + u':' + row.toObject().value("ban_by").toString());
        // The rows keep the order of the answer, so comparing two lists checks their order too.
        return out;
    }
    static QJsonObject banRows(std::initializer_list<QJsonObject> rows, int master = 0) {
        QJsonArray list;
        for (const QJsonObject& row : rows)
            list.append(row);
        QJsonObject body{{"rows", list}};
        // The default of 0 leaves the master's profile out of the body altogether.
        if (master > 0)
            body.insert("master_profile_id", master);
        return body;
    }

    QNetworkAccessManager nam;
};

// A master lifts its own ban only: its unban of the administrator's or the exchange's ban, or of
// a symbol it never banned, answers each as a failure with its reason and changes nothing.
TEST_F(ScriptSettingsRoutesTest, AMastersUnbanOfABanNotItsOwnSaysSoAndChangesNothing) {
    ASSERT_EQ(call("PUT", "/api/v1/admin/script-settings/bans/bulk", "superadmin",
                   banRows({QJsonObject{{"symbol_id", 1020}, {"ban_by", "ADMIN"}, {"isBan", true}},
                            QJsonObject{{"symbol_id", 2010}, {"ban_by", "EXCHANGE"}, {"isBan", true}}}))
                  .status,
              200);
    const QStringList before = bansOf("admin");
    // Proves that both shared bans exist; without it the last comparison could hold between two
    // empty lists.
    ASSERT_EQ(before, (QStringList{"SYM1_020:ADMIN", "SYM2_010:EXCHANGE"}));
    // This ban is stored after the list was taken, so the list can equal it again at the end only
    // if the master's own ban is gone.
    ASSERT_EQ(call("PUT", "/api/v1/admin/script-settings/bans/bulk", "master",
                   banRows({QJsonObject{{"symbol_id", 2}, {"ban_by", "MASTER"}, {"isBan", true}}}, 3))
                  .status,
              200);

    // Four rows, four situations: 1020 is banned by the administrator, 2010 by the exchange, 3 by
    // nobody, and 2 by this master. The first three must come back as failures and the last must
    // not.
    const SandboxJsonAnswer answer = call(
        "PUT", "/api/v1/admin/script-settings/bans/bulk", "master",
        banRows({QJsonObject{{"symbol_id", 1020}, {"isBan", false}}, QJsonObject{{"symbol_id", 2010}, {"isBan", false}},
                 QJsonObject{{"symbol_id", 3}, {"isBan", false}}, QJsonObject{{"symbol_id", 2}, {"isBan", false}}}));
    // The request as a whole answers 200 even though some rows fail; the refusals are found in the
    // failures list.
    ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
    QStringList failures;
    for (const QJsonValue& failure : answer.data().value("failures").toArray())
        failures.append(QString::number(failure.toObject().value("symbol_id").toInteger()) + u' ' +
                        failure.toObject().value("reason").toString());
    EXPECT_EQ(failures, (QStringList{"1020 Banned by the administrator: a master lifts only its own bans.",
                                     "2010 Banned by the exchange: a master lifts only its own bans.",
                                     "3 No ban of yours on this symbol."}));
    EXPECT_EQ(bansOf("admin"), before) << "the master's own ban of SILVER is lifted, the shared ones stand";
}

// A ban row is done or refused, never dropped: one that names its flag `is_banned`, or has none,
// is refused with its reason, bans nothing and lifts nothing, and the counts say what was done.
TEST_F(ScriptSettingsRoutesTest, ABanRowWithoutAReadableIsBanIsRefusedAndCounted) {
    ASSERT_EQ(call("PUT", "/api/v1/admin/script-settings/bans/bulk", "superadmin",
                   banRows({QJsonObject{{"symbol_id", 1020}, {"ban_by", "ADMIN"}, {"isBan", true}}}))
                  .status,
              200);
    const QStringList before = bansOf("admin");
    const SandboxJsonAnswer answer =
        call("PUT", "/api/v1/admin/script-settings/bans/bulk", "superadmin",
             banRows({QJsonObject{{"symbol_id", 1030}, {"ban_by", "ADMIN"}, {"is_banned", true}},
                      QJsonObject{{"symbol_id", 1020}, {"ban_by", "ADMIN"}},
                      QJsonObject{{"symbol_id", 1040}, {"ban_by", "ADMIN"}, {"isBan", "yes"}},
                      QJsonObject{{"symbol_id", 1050}, {"ban_by", "ADMIN"}, {"isBan", true}}}));
    ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
    QStringList failures;
    for (const QJsonValue& failure : answer.data().value("failures").toArray())
        failures.append(QString::number(failure.toObject().value("symbol_id").toInteger()) + u' ' +
                        failure.toObject().value("reason").toString());
    EXPECT_EQ(failures, (QStringList{"1030 isBan must be true or false.", "1020 isBan must be true or false.",
                                     "1040 isBan must be true or false."}));
    // The -1 makes a missing count fail instead of reading as 0. One row done and three refused
    // account for all four sent.
    EXPECT_EQ(answer.data().value("updated_count").toInt(-1), 1);
    EXPECT_EQ(answer.data().value("failed_count").toInt(-1), 3);
    QStringList after = before;
    // The new ban is expected last, after SYM1_020, since the comparison minds the order.
    after.append(QStringLiteral("SYM1_050:ADMIN"));
    EXPECT_EQ(bansOf("admin"), after) << "SYM1_020 stays banned, SYM1_030 and SYM1_040 are not";
}

} // namespace
} // namespace brakenvale::test
