#include "core/router/navigator.h"

#include "core/navigation/shell_logging.h"
#include "core/router/page_first_focus.h"
#include "core/utils/soft_assert.h"
#include "core/widgets/common/after_next_frame.h"
#include "core/widgets/desktop/common/app_toast.h"

#include <QStackedWidget>

#include <chrono>

namespace brakenvale {
namespace {

constexpr std::chrono::milliseconds kTakeDownWait{100};

} // namespace

void RouteTable::add(const QString& name, RouteBuilder builder) {
    BV_SOFT_ASSERT(!m_builders.contains(name), "route registered twice");
    if (!m_builders.contains(name))
        m_names.append(name);
    m_builders.insert(name, std::move(builder));
}

const RouteBuilder* RouteTable::builder(const QString& name) const {
    const auto it = m_builders.constFind(name);
    return it == m_builders.cend() ? nullptr : &it.value();
}

Navigator::Navigator(QWidget* viewParent) : m_view(new QStackedWidget(viewParent)) {
    m_view->setObjectName(QStringLiteral("navigator_view"));
}

Navigator::~Navigator() {
    if (m_view && !m_view->parent())
        delete m_view;
}

void Navigator::setRoutes(RouteTable routes) { m_routes = std::move(routes); }

QWidget* Navigator::view() const { return m_view; }

QWidget* Navigator::build(const RouteInfo& route) {
    const auto* builder = m_routes.builder(route.name);
    if (!builder) {
        qCWarning(lcShell).noquote() << "no route named" << route.name;
        return nullptr;
    }
    QWidget* page = (*builder)(route, *this, m_view);
    if (!page) {
        qCWarning(lcShell).noquote() << "route" << route.name << "built no page";
        return nullptr;
    }
    page->setProperty("routeName", route.name);
    m_view->addWidget(page);
    return page;
}

void Navigator::discard(Entry& entry) {
    if (!entry.page)
        return;
    AppToast::dismissRaisedWithin(entry.page, PageFirstFocus::kChromeProperty);
    m_view->removeWidget(entry.page);
    entry.page->hide();
    // Taken down once the page that follows it has been drawn and that frame is on the screen: a
    // large page's teardown (a list of 50,000 users) in the same turn as the next page's first
    // drawing would hold the thread for both. The turn that left it does not tell: the window's
    // drawing may come after the timers of the next turn. A window that draws nothing (minimised,
    // not shown) takes it down after a short wait.
    runAfterNextFrame(m_view.data(), kTakeDownWait, [page = entry.page] {
        if (page)
            page->deleteLater();
    });
}

void Navigator::showTop() {
    if (!m_entries.isEmpty() && m_entries.last().page) {
        m_view->setCurrentWidget(m_entries.last().page);
        PageFirstFocus::place(m_entries.last().page, m_view);
    }
}

bool Navigator::pushNamed(const QString& name, const QVariant& argument) {
    const RouteInfo route{name, argument};
    QWidget* page = build(route);
    if (!page)
        return false;
    const auto previous = topRoute();
    // The page left stays beneath, but what it said goes with it.
    if (QWidget* left = topPage())
        AppToast::dismissRaisedWithin(left, PageFirstFocus::kChromeProperty);
    m_entries.append({route, page});
    showTop();
    Q_EMIT didPush(route, previous);
    return true;
}

bool Navigator::pushReplacementNamed(const QString& name, const QVariant& argument) {
    if (m_entries.isEmpty())
        return pushNamed(name, argument);
    const RouteInfo route{name, argument};
    QWidget* page = build(route);
    if (!page)
        return false;
    Entry old = m_entries.takeLast();
    m_entries.append({route, page});
    showTop();
    discard(old);
    Q_EMIT didReplace(route, old.route);
    return true;
}

bool Navigator::pushNamedAndRemoveAll(const QString& name, const QVariant& argument) {
    const RouteInfo route{name, argument};
    QWidget* page = build(route);
    if (!page)
        return false;
    const auto previous = topRoute();
    QList<Entry> removed = std::exchange(m_entries, {});
    m_entries.append({route, page});
    showTop();
    Q_EMIT didPush(route, previous);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        discard(*it);
        Q_EMIT didRemove(it->route);
    }
    return true;
}

bool Navigator::pop() {
    if (m_entries.size() < 2)
        return false;
    Entry popped = m_entries.takeLast();
    showTop();
    discard(popped);
    Q_EMIT didPop(popped.route, topRoute());
    return true;
}

std::optional<RouteInfo> Navigator::topRoute() const {
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.last().route;
}

QWidget* Navigator::topPage() const { return m_entries.isEmpty() ? nullptr : m_entries.last().page.data(); }

QList<RouteInfo> Navigator::stack() const {
    QList<RouteInfo> out;
    for (const auto& entry : m_entries)
        out.append(entry.route);
    return out;
}

std::optional<RouteInfo> Navigator::routeOf(const QWidget* widget) const {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        for (const auto& entry : m_entries) {
            if (entry.page == at)
                return entry.route;
        }
    }
    return std::nullopt;
}

} // namespace brakenvale
