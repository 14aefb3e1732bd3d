#pragma once

#include <QObject>

namespace brakenvale {

class DesktopOpenPages;
class Navigator;

// Keeps the highlighted chip in step with navigation: a replacement activates the new route,
// a pop the route now on top. Pushes are not followed: pages reached from the top bar go
// through `DesktopOpenPages::open` and a replacement.
class DesktopOpenPagesObserver : public QObject {
    Q_OBJECT

public:
    DesktopOpenPagesObserver(Navigator& navigator, DesktopOpenPages& pages, QObject* parent = nullptr);
};

} // namespace brakenvale
