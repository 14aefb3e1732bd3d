/*
 * Keeps an ordered list of open pages plus the route to highlight, and reports changes through one
 * signal. Opening drops a clashing title first, then adds or retitles the entry, then trims from
 * the front, so the limits hold when it ends. Opening and activating share a deferred notice that
 * folds several changes into one signal, while closing signals directly and hands back the route
 * to navigate to.
 */
#include "core/navigation/desktop_open_pages.h"

#include <QTimer>

namespace brakenvale {

namespace {

bool neverListed(const QString& routeName) {
    return routeName == QLatin1String("/") || routeName == QLatin1String("/home");
}

} // namespace

DesktopOpenPages::DesktopOpenPages(QObject* parent) : QObject(parent) {}

void DesktopOpenPages::open(const QString& routeName, const QString& title) {
    if (routeName.isEmpty() || title.isEmpty() || neverListed(routeName))
        return;
    bool changedList = false;
    const auto before = m_pages.size();
    // Done before the search below, because removing entries would invalidate the iterator it
    // returns.
    m_pages.removeIf([&](const DesktopOpenPage& page) { return page.title == title && page.routeName != routeName; });
    changedList = m_pages.size() != before;

    const auto existing = std::find_if(m_pages.begin(), m_pages.end(),
                                       [&](const DesktopOpenPage& page) { return page.routeName == routeName; });
    if (existing == m_pages.end()) {
        m_pages.append({routeName, title});
        changedList = true;
    } else if (existing->title != title) {
        *existing = {routeName, title};
        changedList = true;
    }

    while (m_pages.size() > kMaxPages) {
        // With 13 entries the first one goes, or the second when the first is the page just
        // opened.
        const auto oldest = std::find_if(m_pages.begin(), m_pages.end(),
                                         [&](const DesktopOpenPage& page) { return page.routeName != routeName; });
        if (oldest == m_pages.end())
            break;
        m_pages.erase(oldest);
        changedList = true;
    }

    if (m_activeRoute != routeName)
        m_activeRoute = routeName;
    else if (!changedList)
        return;
    notifyLater();
}

void DesktopOpenPages::activate(const std::optional<QString>& routeName) {
    // An empty value leaves the last highlight in place; only `clear` resets it.
    if (!routeName || routeName->isEmpty() || neverListed(*routeName) || m_activeRoute == routeName)
        return;
    m_activeRoute = routeName;
    notifyLater();
}

std::optional<QString> DesktopOpenPages::close(const QString& routeName) {
    const auto index = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [&](const DesktopOpenPage& page) { return page.routeName == routeName; })
                       - m_pages.cbegin();
    if (index >= m_pages.size())
        return std::nullopt;
    const bool wasActive = m_activeRoute == routeName;
    m_pages.removeAt(index);
    Q_EMIT changed();
    if (!wasActive)
        return std::nullopt;
    if (m_pages.isEmpty())
        return QStringLiteral("/market-watch");
    // Of A, B, C with B closed, index 1 now holds C; with C closed, min(2, 1) gives B.
    return m_pages.at(std::min<qsizetype>(index, m_pages.size() - 1)).routeName;
}

void DesktopOpenPages::clear() {
    if (m_pages.isEmpty() && !m_activeRoute)
        return;
    m_pages.clear();
    m_activeRoute.reset();
    Q_EMIT changed();
}

void DesktopOpenPages::notifyLater() {
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a listener that opens a page can schedule another one.
        m_notifyPending = false;
        Q_EMIT changed();
    });
}

} // namespace brakenvale
