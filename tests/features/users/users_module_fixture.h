#pragma once

#include "features/users/users_module.h"
#include "tests/core/request/modules_sandbox_fixture.h"

namespace brakenvale::test {

// The users module mounted over the sandbox, signed in as the superadmin: the holders come from
// the module's registry, as the wizard screens get them.
class UsersModuleSandboxTest : public ModulesSandboxFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("superadmin"));
        mountModules({&makeUsersModule});
    }
};

} // namespace brakenvale::test
