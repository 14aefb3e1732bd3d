#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

class Navigator;

// The routines through which code without a page of its own (session handling, prompts, live
// alerts) reaches the main window's root navigator. `root` is the engine's root navigator, or
// null while none is mounted; every routine is then a no-op answering "no route".

// Replaces the whole stack by `routeName`, unless there is no navigator or it already shows
// `routeName` on top.
void navigateDesktopAndClearStack(Navigator* root, const QString& routeName);
bool isDesktopOnRoute(const Navigator* root, const QString& routeName);
std::optional<QString> desktopTopRouteName(const Navigator* root);

} // namespace brakenvale
