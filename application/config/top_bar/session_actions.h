#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

// What the rail asks of the session: lock the signed-in account ("/users/me/lock", answering
// the server's message) and sign out (the session controller's `AuthLogout`). The composition
// root adapts the authentication service and the session controller to it; tests use a fake.
class SessionActions {
public:
    virtual ~SessionActions() = default;
    virtual QCoro::Task<Result<QString>> lockMe() = 0;
    virtual void signOut() = 0;
};

} // namespace brakenvale
