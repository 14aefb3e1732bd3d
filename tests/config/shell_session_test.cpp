/*
 * Checks the role text taken from a session, first for a missing session and then for a table of
 * sign-in and role combinations.
 */
#include "config/shell/shell_session.h"
#include "tests/config/fake_shell_session.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(ShellSessionRole, SignedInRoleTrimmedAndFoldedElseEmpty) {
    // Qt compares a null and an empty QString as equal, so the checks here accept either one as no
    // role.
    EXPECT_EQ(sessionRoleText(nullptr), QString());
    const struct {
        ShellSessionView view;
        QString role;
    } cases[] = {
        {{.signedIn = true, .role = QStringLiteral(" Admin ")}, QStringLiteral("admin")},
        {{.signedIn = false, .role = QStringLiteral("admin")}, QString()}, // signed out: no role
        {{.signedIn = true, .role = std::nullopt}, QString()},
        {{.signedIn = true, .role = QString()}, QString()},
    };
    for (const auto& c : cases) {
        test::FakeShellSession session;
        // Written directly rather than through set(), as the role is asked for afterwards and
        // nothing here listens for the signal.
        session.current = c.view;
        EXPECT_EQ(sessionRoleText(&session), c.role) << c.view.role.value_or(QStringLiteral("<none>")).toStdString();
    }
}

} // namespace
} // namespace brakenvale
