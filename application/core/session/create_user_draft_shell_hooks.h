#pragma once

#include "core/session/session_hub.h"

#include <functional>

namespace brakenvale {

// The open create-user wizard's part in the shell: a stored wizard comes back at sign-in, the
// open one goes at sign-out and on a switch to another account, and it is offered the window's
// Escape once no dialog took it. The feature that owns the wizard's session registers it; the
// shell reads it once the modules are mounted. Every member may be empty.
struct CreateUserDraftShellHooks {
    std::function<void(const SessionSnapshot& session)> restore{};
    std::function<void()> release{};
    std::function<bool()> handleEscape{};
};

} // namespace brakenvale
