#include "features/users/domain/create_user_permissions.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The session holds the server's role texts ("SUPER_ADMIN", "ADMIN"), not the display ones; both
// must count, and clients and brokers may never reach user creation.
TEST(CreateUserPermissions, KindsAccessAndPreselectionBySession) {
    struct Row {
        const char* role;
        bool mastersClientAllowed;
        bool access;
        QStringList kinds;
        std::optional<QString> preselected;
    };
    const QStringList masterKinds{"Master", "Client", "Master's Client", "Broker"};
    const QList<Row> rows{
        {"SUPER_ADMIN", false, true, {"Admin", "Master", "Master's Client"}, std::nullopt},
        {"Super Admin", true, true, {"Admin", "Master", "Master's Client"}, std::nullopt},
        {"ADMIN", true, true, {"Master", "Master's Client"}, QString("Master")},
        {"Admin", false, true, {"Master"}, QString("Master")},
        {"MASTER", true, true, masterKinds, std::nullopt},
        {"CLIENT", true, false, masterKinds, std::nullopt},
        {"BROKER", true, false, masterKinds, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        const CreateUserSession session{true, QString::fromUtf8(row.role)};
        EXPECT_EQ(CreateUserPermissions::canAccessCreateUser(session), row.access);
        EXPECT_EQ(CreateUserPermissions::availableUserTypes(session, row.mastersClientAllowed), row.kinds);
        EXPECT_EQ(CreateUserPermissions::defaultSelectedUserType(session), row.preselected);
    }
    // The role flags count as much as the text; a signed-out session has no access at all.
    EXPECT_TRUE(CreateUserPermissions::isSuperAdminSession({true, "", false, true}));
    EXPECT_FALSE(CreateUserPermissions::isAdminSession({true, "SUPER_ADMIN", true, false}));
    EXPECT_FALSE(CreateUserPermissions::canAccessCreateUser({false, "SUPER_ADMIN"}));
    EXPECT_FALSE(CreateUserPermissions::canUploadPosition({true, "MASTER"}));
}

} // namespace
} // namespace brakenvale
