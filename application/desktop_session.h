#pragma once

#include <QString>

#include <functional>

namespace brakenvale {

class Engine;
class RootView;

// Mounts the feature modules (application/feature_modules.cpp) in the root view: each adds its
// services, pages, tools and session subscriptions, and the navigator shows the named routes
// with what they registered, starting at "/". The root view's session listeners and the
// session-end handover follow the engine's session hub. A chart or binary-trading window's
// engine mounts the same modules and starts at its window's route instead of "/".
//
// `signInPageFirst` mounts only the modules the sign-in page stands on (`signInPageModules`)
// before it shows "/", and leaves the rest to the step returned, which the caller runs once the
// page's first frame is on the screen; the rest is mounted earlier all the same when the hub is
// about to tell a sign-in or another route is about to be shown, and the step then does
// nothing. A whole mount (the default, and any start route but "/") returns a step that does
// nothing.
enum class DesktopMount { whole, signInPageFirst };
std::function<void()> mountDesktopSession(Engine& engine, RootView& root,
                                          const QString& startRoute = QStringLiteral("/"),
                                          DesktopMount mount = DesktopMount::whole);

} // namespace brakenvale
