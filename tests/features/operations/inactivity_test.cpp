/*
 * Runs the inactivity model and its remote data source against the sandbox server, to pin down
 * what a read puts into the model, when a save is allowed and what it sends. A test scripts the
 * server's reply or leaves the sandbox to answer, runs load() or set() to its end with runTask,
 * then compares the model and the captured requests. The fixture builds a new model for each test,
 * so the chosen role and the loaded days start afresh. A good load has to come before set(),
 * because a save sends the days of both roles.
 */
#include "features/operations/data/inactivity_policies_remote_data_source.h"
#include "features/operations/presentation/inactivity_management_model.h"
#include "tests/features/operations/operations_source_test.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::runTask;

const QString kInactivityPath = QStringLiteral("/api/v1/admin/inactivity-policies");

class InactivityTest : public OperationsSourceTest<InactivityPoliciesRemoteDataSourceImpl> {
protected:
    void SetUp() override {
        // The base SetUp runs first. The model gets a callback that reads `source` when it is
        // called, not a copy taken here.
        OperationsSourceTest::SetUp();
        model = std::make_unique<InactivityManagementModel>([this] { return source; });
    }

    // Call this right before the load() whose reply matters. A load without it is answered by the
    // sandbox's own policies, as the save test below relies on.
    void scriptRead(int status, const QJsonObject& body) {
        server().script(QStringLiteral("GET"), kInactivityPath, sandbox::SandboxReply::json(body, status), 1);
    }

    std::unique_ptr<InactivityManagementModel> model;
};

TEST_F(InactivityTest, TheReadTakesEachRoleOnceAndFailsOnAnyOtherStatus) {
    // The role is matched in any letter case and the days may be text or a number. The bare 5 is
    // skipped, and the first entry of a role wins, so Master stays 30 and not the later 99.
    scriptRead(200,
               {{"success", true},
                {"data",
                 QJsonObject{{"policies", QJsonArray{QJsonObject{{"role", "master"}, {"inactive_after_days", "30"}}, 5,
                                                     QJsonObject{{"role", "CLIENT"}, {"inactive_after_days", 60}},
                                                     QJsonObject{{"role", "MASTER"}, {"inactive_after_days", 99}}}}}}});
    runTask(model->load());
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->masterDays(), u"30");
    EXPECT_EQ(model->clientDays(), u"60");
    EXPECT_EQ(model->daysField(), u"30");
    model->selectRole(QStringLiteral("Client"));
    EXPECT_EQ(model->daysField(), u"60");

    struct Case {
        int status;
        QJsonObject body;
        QString error;
    };
    // The status is judged before the body: 204 fails although it says success, and the 500 text
    // leaves out the body's message. With 200, the text "true" is not success, and a message in
    // the body replaces the default wording.
    const Case cases[] = {
        {204, {{"success", true}}, QStringLiteral("Exception: Failed to load inactivity policies (204).")},
        {500, {{"message", "ignored"}}, QStringLiteral("Exception: Failed to load inactivity policies (500).")},
        {200, {{"success", "true"}}, QStringLiteral("Exception: Failed to load inactivity policies.")},
        {200, {{"success", false}, {"message", "No"}}, QStringLiteral("Exception: No")},
    };
    for (const Case& c : cases) {
        // A new model for each case, so the error and the 0 days come from this reply alone.
        InactivityManagementModel fresh([this] { return source; });
        scriptRead(c.status, c.body);
        runTask(fresh.load());
        EXPECT_EQ(fresh.error(), c.error) << c.status;
        EXPECT_EQ(fresh.masterDays(), u"0");
    }
}

// After a failed read the other role's days are unknown: "Set" sends nothing rather than 0.
TEST_F(InactivityTest, SetIsRefusedUntilAReadSucceeded) {
    scriptRead(500, {});
    runTask(model->load());
    ASSERT_TRUE(model->error());
    EXPECT_FALSE(model->maySet());
    server().clearCaptured();
    const auto refused = runTask(model->set(QStringLiteral("45")));
    ASSERT_TRUE(refused);
    // 45 is a valid number, so the refusal comes from the failed read and not from the input.
    EXPECT_EQ(refused->kind, InactivityManagementModel::SetOutcome::ignored);
    for (const sandbox::SandboxRequest& request : server().captured(kInactivityPath))
        EXPECT_NE(request.method, u"PUT");
}

TEST_F(InactivityTest, SetSendsTheTypedDaysForTheChosenRoleOnly) {
    runTask(model->load()); // the sandbox holds 30 and 60
    ASSERT_TRUE(model->maySet());
    // Each of these gives the same warning, a fraction included. The " 45 " further down is
    // accepted, so spaces around a number do no harm.
    for (const char* typed : {"0", "-3", "abc", "", "4.5"}) {
        const auto outcome = runTask(model->set(QLatin1String(typed)));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, InactivityManagementModel::SetOutcome::warning) << typed;
        EXPECT_EQ(outcome->message, u"Enter a valid number of days.");
    }
    const auto saved = runTask(model->set(QStringLiteral(" 45 ")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->kind, InactivityManagementModel::SetOutcome::success);
    EXPECT_EQ(saved->message, u"Inactivity policies updated.");
    const QJsonObject body = server().captured(kInactivityPath).last().json();
    // Both roles travel in one body: the typed 45 for Master, which is chosen at the start, and
    // the loaded 60 for Client.
    EXPECT_EQ(body, (QJsonObject{
                        {"master_inactive_after_days", 45}, {"client_inactive_after_days", 60}, {"apply_now", true}}));
    model->selectRole(QStringLiteral("Client"));
    runTask(model->set(QStringLiteral("7")));
    // Master goes along as the 45 just saved, not the 30 first loaded, so the model took over the
    // new days.
    EXPECT_EQ(server().captured(kInactivityPath).last().json().value("master_inactive_after_days").toInt(), 45);
    EXPECT_EQ(server().captured(kInactivityPath).last().json().value("client_inactive_after_days").toInt(), 7);
    EXPECT_EQ(model->clientDays(), u"7");

    struct Case {
        int status;
        QJsonObject body;
        InactivityManagementModel::SetOutcome::Kind kind;
        QString message;
    };
    const Case cases[] = {
        {200, {{"success", true}}, InactivityManagementModel::SetOutcome::success, QStringLiteral("Policies saved.")},
        {200,
         {{"success", true}, {"data", QJsonObject{{"message", "Inner"}, {"policies", QJsonArray()}}}},
         InactivityManagementModel::SetOutcome::success,
         QStringLiteral("Inner")},
        {403,
         {{"message", "ignored"}},
         InactivityManagementModel::SetOutcome::error,
         QStringLiteral("Exception: Failed to save policies (403).")},
        {200,
         {{"success", false}},
         InactivityManagementModel::SetOutcome::error,
         QStringLiteral("Exception: Failed to save inactivity policies.")},
    };
    // The cases share one model and run in order. The two refused saves come after "Inner", so the
    // closing check also shows that they left the Master days as that reply set them.
    for (const Case& c : cases) {
        server().script(QStringLiteral("PUT"), kInactivityPath, sandbox::SandboxReply::json(c.body, c.status), 1);
        const auto outcome = runTask(model->set(QStringLiteral("9")));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, c.kind) << c.status;
        EXPECT_EQ(outcome->message, c.message) << c.status;
    }
    // The "Inner" reply listed no policies: both roles read 0 from it.
    EXPECT_EQ(model->masterDays(), u"0");
}

} // namespace
} // namespace brakenvale::operations
