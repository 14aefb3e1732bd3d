#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QStackedWidget;
class QWidget;

namespace brakenvale {

class Navigator;

// One route on the stack: its name and the argument it was opened with.
struct RouteInfo {
    QString name{};
    QVariant argument{};

    bool operator==(const RouteInfo& other) const { return name == other.name && argument == other.argument; }
};

// Builds the page of a route; the page is created as a child of `parent` and owned by the
// navigator from then on.
using RouteBuilder = std::function<QWidget*(const RouteInfo& route, Navigator& navigator, QWidget* parent)>;

// The named routes of a navigator, in table order.
class RouteTable {
public:
    void add(const QString& name, RouteBuilder builder);
    bool contains(const QString& name) const { return m_builders.contains(name); }
    const RouteBuilder* builder(const QString& name) const;
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
    QHash<QString, RouteBuilder> m_builders;
};

// A stack of pages reached by named routes, shown one at a time in its view. Observers follow
// the stack through the signals, which fire after the stack has changed and the new top page
// is current. A name that is not in the table is refused (logged; nothing changes), and the
// last route is never popped. A page left (covered by a push, replaced, popped or removed) takes
// the toast it raised with it (`AppToast::dismissRaisedWithin`).
class Navigator : public QObject {
    Q_OBJECT

public:
    explicit Navigator(QWidget* viewParent = nullptr);
    ~Navigator() override;

    void setRoutes(RouteTable routes);
    const RouteTable& routes() const { return m_routes; }

    // The widget that shows the top page.
    QWidget* view() const;

    bool pushNamed(const QString& name, const QVariant& argument = {});
    // Replaces the top route (the replaced page is discarded; routes beneath it stay).
    bool pushReplacementNamed(const QString& name, const QVariant& argument = {});
    // Pushes the route and removes every route below it.
    bool pushNamedAndRemoveAll(const QString& name, const QVariant& argument = {});
    bool pop();

    std::optional<RouteInfo> topRoute() const;
    QWidget* topPage() const;
    QList<RouteInfo> stack() const;
    int depth() const { return static_cast<int>(m_entries.size()); }

    // The route whose page holds `widget`, or none when it is on no page of this navigator.
    std::optional<RouteInfo> routeOf(const QWidget* widget) const;

Q_SIGNALS:
    void didPush(const RouteInfo& route, const std::optional<RouteInfo>& previous);
    void didPop(const RouteInfo& route, const std::optional<RouteInfo>& nowOnTop);
    void didReplace(const RouteInfo& newRoute, const RouteInfo& oldRoute);
    void didRemove(const RouteInfo& route);

private:
    struct Entry {
        RouteInfo route{};
        QPointer<QWidget> page{};
    };

    QWidget* build(const RouteInfo& route);
    void discard(Entry& entry);
    void showTop();

    RouteTable m_routes;
    QPointer<QStackedWidget> m_view; // may be re-parented into, and deleted with, another widget
    QList<Entry> m_entries;
};

} // namespace brakenvale
