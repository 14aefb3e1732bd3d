#pragma once

#include <QObject>

namespace brakenvale {

class Navigator;
class ViewUserFilterReset;

// Clears the shared user filter when a page replaces the current one, unless the new page is
// the sign-in page ("/" or "/login"). Pushes and pops keep the filter.
class ViewUserFilterRouteObserver : public QObject {
    Q_OBJECT

public:
    ViewUserFilterRouteObserver(Navigator& navigator, ViewUserFilterReset& reset, QObject* parent = nullptr);
};

} // namespace brakenvale
