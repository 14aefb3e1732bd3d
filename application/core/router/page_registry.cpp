/*
 * Feature modules fill hashes of factories keyed by route name, and build turns a request into a
 * widget from them. A whole page wins over a framed body, and a route with neither gets the
 * fallback body when one is set. Decorators run last, on whatever widget came out.
 */
#include "core/router/page_registry.h"

#include "core/utils/soft_assert.h"

#include <QWidget>

namespace brakenvale {

void PageRegistry::registerPage(const QString& routeName, PageFactory factory) {
    BV_SOFT_ASSERT(!has(routeName), "page registered twice for one route");
    m_pages.insert(routeName, std::move(factory));
}

void PageRegistry::registerBody(const QString& routeName, PageFactory body) {
    // The check looks in both hashes, so a body for a route that already has a whole page trips it
    // too.
    BV_SOFT_ASSERT(!has(routeName), "page registered twice for one route");
    m_bodies.insert(routeName, std::move(body));
}

void PageRegistry::addDecorator(const QString& routeName, PageDecorator decorator) {
    m_decorators[routeName].append(std::move(decorator));
}

void PageRegistry::setFrame(PageFrame frame) {
    BV_SOFT_ASSERT(!m_frame, "page frame set twice");
    m_frame = std::move(frame);
}

void PageRegistry::setFallbackBody(PageFactory body) {
    BV_SOFT_ASSERT(!m_fallbackBody, "fallback body set twice");
    m_fallbackBody = std::move(body);
}

bool PageRegistry::has(const QString& routeName) const {
    return m_pages.contains(routeName) || m_bodies.contains(routeName);
}

QStringList PageRegistry::routeNames() const {
    QStringList names = m_pages.keys() + m_bodies.keys();
    names.sort();
    return names;
}

QWidget* PageRegistry::build(const PageRequest& request) const {
    QWidget* page = nullptr;
    if (const auto whole = m_pages.constFind(request.routeName); whole != m_pages.cend()) {
        page = (*whole)(request);
    } else {
        // With a frame set, the body is built without a parent because the frame is handed it
        // next; without one, the body is itself the page and takes the request's own parent.
        PageRequest inner = request;
        inner.parent = nullptr;
        const auto body = m_bodies.constFind(request.routeName);
        const PageFactory* bodyFactory =
            body != m_bodies.cend() ? &body.value() : (m_fallbackBody ? &m_fallbackBody : nullptr);
        QWidget* content = bodyFactory ? (*bodyFactory)(m_frame ? inner : request) : nullptr;
        if (content && m_frame)
            page = m_frame(request, content);
        else
            page = content;
    }
    if (!page)
        return nullptr;
    // A route without decorators yields an empty list; the others run in the order they were
    // added.
    for (const PageDecorator& decorator : m_decorators.value(request.routeName))
        decorator(page, request);
    return page;
}

} // namespace brakenvale
