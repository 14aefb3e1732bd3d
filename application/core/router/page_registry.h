#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace brakenvale {

class Navigator;

// What a page factory receives: the route it builds for and the route's argument, which the
// page decodes itself (each route documents the argument it takes).
struct PageRequest {
    Navigator* navigator = nullptr;
    QString routeName{};
    QString title{};     // the route's title, for pages that show one
    QVariant argument{}; // the route argument as pushed
    QWidget* parent = nullptr;
};

using PageFactory = std::function<QWidget*(const PageRequest& request)>;
// The frame around a page body (the shell's rail and open-pages strip); it takes the body.
using PageFrame = std::function<QWidget*(const PageRequest& request, QWidget* body)>;
// Runs on every page built for a route, after it is built (a feature's listener on another
// feature's page).
using PageDecorator = std::function<void(QWidget* page, const PageRequest& request)>;

// The pages features provide for the named routes, as their modules register them. A route has
// either a whole page (`registerPage`: the page owns its whole area) or a body shown inside the
// frame (`registerBody`); a route with neither shows the fallback body in the frame, and
// without a fallback the plain "not available" page of the route table.
class PageRegistry {
public:
    // One page or body per route name; a second registration for a name is a programmer error.
    void registerPage(const QString& routeName, PageFactory factory);
    void registerBody(const QString& routeName, PageFactory body);
    void addDecorator(const QString& routeName, PageDecorator decorator);
    // Set once, by the module of the shell.
    void setFrame(PageFrame frame);
    void setFallbackBody(PageFactory body);

    // Whether the route has a page or a body of its own.
    bool has(const QString& routeName) const;
    // The routes with a page or a body of their own, sorted.
    QStringList routeNames() const;
    // The page for the request, with its decorators run; null when nothing is registered.
    QWidget* build(const PageRequest& request) const;

private:
    QHash<QString, PageFactory> m_pages;
    QHash<QString, PageFactory> m_bodies;
    QHash<QString, QList<PageDecorator>> m_decorators;
    PageFrame m_frame;
    PageFactory m_fallbackBody;
};

} // namespace brakenvale
