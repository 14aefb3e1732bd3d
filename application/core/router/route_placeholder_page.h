#pragma once

#include <QWidget>

namespace brakenvale {

// The plain page of a route whose feature has not registered its page: the route's title and
// "This page is not available yet."
class RoutePlaceholderPage : public QWidget {
    Q_OBJECT

public:
    RoutePlaceholderPage(const QString& routeName, const QString& title, QWidget* parent = nullptr);
};

} // namespace brakenvale
