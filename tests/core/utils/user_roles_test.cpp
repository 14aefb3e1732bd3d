/*
 * Fixes how free-form role texts are read: as display names, as yes/no answers for a session, as a
 * UserRoleKind, as the user type of an edit form and as the role sent to the API. Each test runs a
 * table of spellings through the static functions of UserRoles, which differ on purpose in how
 * strict they are. A text can therefore be a master for the form and not for the session, and a
 * change to one reading has to be held against the other tables.
 */
#include "core/utils/user_roles.h"

#include <gtest/gtest.h>

#include <utility>

namespace brakenvale {
namespace {

TEST(UserRoles, DisplayAndSessionTests) {
    struct Case {
        QString role;
        QString display;
        bool superAdmin;
        // True for super admins as well, so their rows set both flags; a plain admin sets this one
        // alone.
        bool admin;
        // Set only where the trimmed text is master and nothing else; "sub master" and
        // "master-admin" stay false. The client flag is wider: "sub_client" and "MASTER'S CLIENT"
        // both count.
        bool master;
        bool client;
    } cases[] = {
        {QStringLiteral("super-admin"), QStringLiteral("Super Admin"), true, true, false, false},
        {QStringLiteral("Super Admin"), QStringLiteral("Super Admin"), true, true, false, false},
        {QStringLiteral("SADMIN"), QStringLiteral("Sadmin"), true, true, false, false},
        {QStringLiteral(" admin "), QStringLiteral("Admin"), false, true, false, false},
        {QStringLiteral("MASTER"), QStringLiteral("Master"), false, false, true, false},
        {QStringLiteral("sub master"), QStringLiteral("Sub Master"), false, false, false, false},
        {QStringLiteral("MASTER'S CLIENT"), QStringLiteral("Master's Client"), false, false, false, true},
        {QStringLiteral("sub_client"), QStringLiteral("Sub Client"), false, false, false, true},
        {QStringLiteral("broker"), QStringLiteral("Broker"), false, false, false, false},
        {QStringLiteral("a_b  c"), QStringLiteral("A B C"), false, false, false, false},
        // Only "_" splits words for display; a hyphenated role stays one word and is no master.
        {QStringLiteral("master-client"), QStringLiteral("Master-client"), false, false, false, true},
        {QStringLiteral("Master Client"), QStringLiteral("Master Client"), false, false, false, true},
        {QStringLiteral("master-admin"), QStringLiteral("Master-admin"), false, false, false, false},
        {QStringLiteral(" master "), QStringLiteral("Master"), false, false, true, false},
        {QStringLiteral("risk_manager"), QStringLiteral("Risk Manager"), false, false, false, false},
        {QStringLiteral("   "), QString(), false, false, false, false},
        {QString(), QString(), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        // Words get one capital and lower-case the rest, and a run of blanks shrinks to one, so
        // "a_b  c" gives "A B C". "super-admin" is the exception that loses its hyphen. QString's
        // == takes null and empty as equal, so the blank rows show only that the display is empty.
        EXPECT_EQ(UserRoles::displayTypeFromApiRole(c.role), c.display);
        EXPECT_EQ(UserRoles::isSuperAdminSessionRole(c.role), c.superAdmin);
        EXPECT_EQ(UserRoles::isAdminOrSuperAdminSessionRole(c.role), c.admin);
        EXPECT_EQ(UserRoles::isMasterSessionRole(c.role), c.master);
        EXPECT_EQ(UserRoles::isClientSessionRole(c.role), c.client);
        EXPECT_EQ(UserRoles::allowsBinaryPlaceTradeSession(c.role), c.client);
        // Trading is open to more roles than placing a trade: MASTER gets false from the line
        // above and true here. A role with none of the three flags, such as "broker" or "sub
        // master", is refused by both.
        EXPECT_EQ(UserRoles::allowsBinaryTradingSession(c.role), c.client || c.master || c.admin);
    }
    // A true flag decides at once.
    EXPECT_TRUE(UserRoles::isClientSessionRole(QString(), true));
    // The flag outweighs even a text that names another role: "CLIENT" alone would be no super
    // admin.
    EXPECT_TRUE(UserRoles::isSuperAdminSessionRole(QStringLiteral("CLIENT"), true));
    // The two flags are separate, and the second is enough with the first false and no text at
    // all.
    EXPECT_TRUE(UserRoles::isAdminOrSuperAdminSessionRole(QString(), false, true));
    EXPECT_FALSE(UserRoles::isMasterSessionRole(QStringLiteral(" ")));
    EXPECT_TRUE(UserRoles::allowsBinaryTradingSession(QString(), true));
}

TEST(UserRoles, KindsOfRoleTexts) {
    // The one reading that the menus, the trigger gates and the books share.
    const std::pair<const char*, UserRoleKind> cases[] = {
        {"", UserRoleKind::none},
        {"   ", UserRoleKind::none},
        {"client", UserRoleKind::client},
        {"CLIENT", UserRoleKind::client},
        {"Master's Client", UserRoleKind::client},
        {"MASTER", UserRoleKind::master},
        {" master ", UserRoleKind::master},
        {"Sub Master", UserRoleKind::other},
        {"Admin", UserRoleKind::admin},
        {"ADMINISTRATOR", UserRoleKind::admin},
        {"ROLE_ADMIN", UserRoleKind::admin},
        {"superadmin", UserRoleKind::superAdmin},
        {"SUPER_ADMIN", UserRoleKind::superAdmin},
        {"Super Admin", UserRoleKind::superAdmin},
        {"super-admin", UserRoleKind::superAdmin},
        {"sadmin", UserRoleKind::superAdmin},
        {"BROKER", UserRoleKind::broker},
        {"master-admin", UserRoleKind::other},
        {"guest", UserRoleKind::other},
    };
    // Admin is read from several spellings, among them "ADMINISTRATOR" and "ROLE_ADMIN", yet
    // "master-admin" is other, so finding "admin" somewhere in the text is not enough. The failing
    // role is printed, as the loop sets no trace.
    for (const auto& [role, kind] : cases)
        EXPECT_EQ(UserRoles::kindOf(QString::fromUtf8(role)), kind) << role;
    EXPECT_TRUE(UserRoles::isAdminOrSuperAdminKind(UserRoleKind::admin));
    EXPECT_TRUE(UserRoles::isAdminOrSuperAdminKind(UserRoleKind::superAdmin));
    EXPECT_FALSE(UserRoles::isAdminOrSuperAdminKind(UserRoleKind::master));
}

TEST(UserRoles, FormKindsAndApiRoles) {
    struct Case {
        QString display;
        // The type the edit form shows, or nullopt for a role it has no type for, which is not the
        // same as an optional holding an empty text.
        std::optional<QString> kind;
    } cases[] = {
        {QStringLiteral("Super Admin"), QStringLiteral("Admin")},
        {QStringLiteral(" Master "), QStringLiteral("Master")},
        {QStringLiteral("Master's Client"), QStringLiteral("Master's Client")},
        {QStringLiteral("Sub Master"), QStringLiteral("Master")},
        {QStringLiteral("super-admin"), QStringLiteral("Admin")},
        {QStringLiteral("ADMIN"), QStringLiteral("Admin")},
        {QStringLiteral("master client"), QStringLiteral("Master's Client")},
        {QStringLiteral("Sub Client"), QStringLiteral("Client")},
        {QStringLiteral("Broker"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        // The form folds roles together: "Super Admin" becomes Admin, and "Sub Master" becomes
        // Master although kindOf calls it other. "master client" and "Sub Client" stay two
        // different client types.
        EXPECT_EQ(UserRoles::formUserTypeForEdit(c.display), c.kind);
    }
    // This direction loses detail: "Master's Client" is sent as CLIENT, which no longer tells
    // whose client it is.
    EXPECT_EQ(UserRoles::apiRoleFor(QStringLiteral("Master's Client")), QStringLiteral("CLIENT"));
    EXPECT_EQ(UserRoles::apiRoleFor(QStringLiteral("Super Admin")), QStringLiteral("SUPER_ADMIN"));
    EXPECT_EQ(UserRoles::apiRoleFor(QStringLiteral("Broker")), QStringLiteral("BROKER"));
    // A role outside the tables above is not refused but passed on in upper case.
    EXPECT_EQ(UserRoles::apiRoleFor(QStringLiteral("dealer")), QStringLiteral("DEALER"));
}

} // namespace
} // namespace brakenvale
