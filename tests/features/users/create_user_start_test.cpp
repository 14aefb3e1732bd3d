/*
 * Checks the rules that decide what a user form starts with: the initial event for a new user, the
 * data and event for an edit, and the size of the edit dialog. The functions under test are called
 * with plain values and their results compared, with no form or window involved. For a new user,
 * the kind being created and the role of the session together settle the parent and the servers on
 * offer; an edit takes its parent from the user's data or from the caller, depending on the kind.
 */
#include "features/user_wizard/presentation/create_user_start.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The session's own server is Alpha, id 1, so Beta and Gamma are the others a test expects to be
// offered.
CreateUserStartContext startSession(const char* role, const char* profileId = "41") {
    CreateUserStartContext s;
    s.role = QString::fromUtf8(role);
    s.sessionParentProfileId = QString::fromUtf8(profileId);
    s.sessionServerId = QStringLiteral("1");
    s.servers = {{"1", "Alpha"}, {"2", "Beta"}, {"3", "Gamma"}};
    return s;
}

TEST(CreateUserStart, TheStartEventFollowsTheKindAndTheSession) {
    // A master keeps its own server and sends no choices; others choose among the rest.
    const InitializeFormEvent masterByMaster = createUserStartEvent("Master", startSession("MASTER"));
    EXPECT_EQ(masterByMaster.parentUserId, QString("41"));
    EXPECT_EQ(masterByMaster.parentRole, QString("MASTER"));
    EXPECT_EQ(masterByMaster.serverOptions, QStringList());
    EXPECT_EQ(masterByMaster.selectedServer, QString("Alpha"));
    EXPECT_EQ(masterByMaster.selectedServerId, QString("1"));

    const InitializeFormEvent masterByAdmin = createUserStartEvent("Master", startSession("ADMIN"));
    EXPECT_EQ(masterByAdmin.serverOptions, QStringList({"Beta", "Gamma"}));
    EXPECT_EQ(masterByAdmin.serverIdByName->value("Gamma"), "3");
    EXPECT_EQ(masterByAdmin.selectedServer, std::nullopt);
    EXPECT_EQ(masterByAdmin.parentRole, QString("ADMIN"));

    EXPECT_EQ(createUserStartEvent("Master", startSession("Super Admin")).parentRole, QString("SUPER_ADMIN"));
    const InitializeFormEvent admin = createUserStartEvent("Admin", startSession("SUPERADMIN"));
    EXPECT_EQ(admin.parentRole, std::nullopt);
    EXPECT_EQ(admin.parentUserId, std::nullopt);
    // An Admin gets no list at all, which is not the same as the empty list of a master.
    EXPECT_EQ(admin.serverOptions, std::nullopt);
    EXPECT_EQ(admin.sessionServerId, QString("1"));

    // A Master's Client: a master sends no parent, an administrator itself as both.
    const InitializeFormEvent mcByMaster = createUserStartEvent("Master's Client", startSession("MASTER"));
    EXPECT_EQ(mcByMaster.parentUserId, std::nullopt);
    EXPECT_EQ(mcByMaster.sessionActorProfileId, QString("41"));
    const InitializeFormEvent mcByAdmin = createUserStartEvent("Master's Client", startSession("ADMIN"));
    EXPECT_EQ(mcByAdmin.parentUserId, QString("41"));
    EXPECT_EQ(mcByAdmin.sessionActorProfileId, QString("41"));
    // Profile id 0 is not accepted as a parent, yet it is still passed on as the acting profile.
    const InitializeFormEvent mcNoId = createUserStartEvent("Master's Client", startSession("ADMIN", "0"));
    EXPECT_EQ(mcNoId.parentUserId, std::nullopt);
    EXPECT_EQ(mcNoId.sessionActorProfileId, QString("0"));

    // A Client always chooses, also under a master.
    EXPECT_EQ(createUserStartEvent("Client", startSession("MASTER")).serverOptions, QStringList({"Beta", "Gamma"}));
}

TEST(CreateUserStart, AnEditStartsWithTheUsersDataAndTheRightParent) {
    User user;
    user.id = "u7";
    user.userName = "ravi01";
    user.type = "Client";
    user.name = "Ravi";
    user.credit = 250000.4;
    user.plPercent = 12;
    user.parentUser = "12";
    const QVariantMap data = UserEditFlowRules::buildEditUserData(user);
    EXPECT_EQ(data.value("userType").toString(), "Client");
    // The credit becomes whole-number text: 250000.4 loses its fraction.
    EXPECT_EQ(data.value("credit").toString(), "250000");
    EXPECT_EQ(data.value("profile_user_id").toString(), "u7");

    const InitializeFormEvent client = UserEditFlowRules::buildEditInitEvent(data, "Client", QString("99"));
    EXPECT_TRUE(client.isEditMode);
    EXPECT_EQ(client.parentUserId, QString("12")) << "a client keeps its stored parent";
    EXPECT_EQ(client.userData->value("masterId").toString(), "12");
    QVariantMap masterData = data;
    masterData["userType"] = "Master";
    // For a Master the caller's id wins over the stored parent 12, and the spaces around it are
    // trimmed.
    EXPECT_EQ(UserEditFlowRules::buildEditInitEvent(masterData, "Master", QString(" 99 ")).parentUserId, QString("99"));
    EXPECT_EQ(UserEditFlowRules::resolveFormUserType({{"displayType", "Super Admin"}}, "Client"), "Admin");
    EXPECT_EQ(UserEditFlowRules::resolveFormUserType({}, "Client"), "Client");
}

// In a 1000x700 window the first variant keeps its width of 920 but its height drops to 652, 48
// less than the window; the second fits at its full 700x600. At 500x400 both stop at 480x420,
// which is taller than the window itself.
TEST(CreateUserStart, DialogSizesAreCappedToTheWindowButNotBelowTheFloor) {
    EXPECT_EQ(UserFormEditLayout::dialogSize({1920, 1080}, true), QSize(920, 920));
    EXPECT_EQ(UserFormEditLayout::dialogSize({1000, 700}, true), QSize(920, 652));
    EXPECT_EQ(UserFormEditLayout::dialogSize({1000, 700}, false), QSize(700, 600));
    EXPECT_EQ(UserFormEditLayout::dialogSize({500, 400}, true), QSize(480, 420));
    EXPECT_EQ(UserFormEditLayout::dialogSize({500, 400}, false), QSize(480, 420));
}

} // namespace
} // namespace brakenvale
