#pragma once

#include <QString>

#include <exception>

namespace brakenvale {

// The one message the sign-in screen shows when storing and setting up the signed-in session
// failed. Total: every error, none included, gives a text.
QString loginSessionSetupFailureMessage(const std::exception_ptr& error);

} // namespace brakenvale
