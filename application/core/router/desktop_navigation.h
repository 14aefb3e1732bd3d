#pragma once

#include <QString>

class QObject;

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
// Replaces the top route by `routeName` only while `page` (or the page that holds it) is the one
// on top: a page left beneath another never replaces the page shown. A null page replaces the
// top route. Whether it replaced.
bool replaceDesktopRouteOfPage(Navigator* root, const QObject* page, const QString& routeName);

} // namespace brakenvale
