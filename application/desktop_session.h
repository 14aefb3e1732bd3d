#pragma once

#include <QString>

namespace brakenvale {

class Engine;
class RootView;

// Mounts the feature modules (application/feature_modules.cpp) in the root view: each adds its
// services, pages, tools and session subscriptions, and the navigator shows the named routes
// with what they registered, starting at "/". The root view's session listeners and the
// session-end handover follow the engine's session hub. A chart or binary-trading window's
// engine mounts the same modules and starts at its window's route instead of "/".
void mountDesktopSession(Engine& engine, RootView& root, const QString& startRoute = QStringLiteral("/"));

} // namespace brakenvale
