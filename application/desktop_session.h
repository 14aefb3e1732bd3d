#pragma once

namespace brakenvale {

class Engine;
class RootView;

// Mounts the named routes in the root view and connects the engine's session holder to them:
// "/" is the sign-in page, a sign-in moves to "/market-watch", a session end returns to "/",
// and the root view's session listeners follow every transition. Main window only.
void mountDesktopSession(Engine& engine, RootView& root);

} // namespace brakenvale
