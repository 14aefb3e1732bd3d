#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// An order as the dashboard's reports count it.
struct DashboardOrder {
    int ownerId = 0; // the profile id of the user who placed it
    qint64 exchangeId = 0;
    QString symbol;
    QString status; // "success", "cancelled" or "deleted"
    QDate date;
};

// A position's profit and loss as the symbol report sums it.
struct DashboardPosition {
    int ownerId = 0;
    qint64 exchangeId = 0;
    QString symbol;
    QString symbolTitle;
    double total = 0;
};

// The orders and positions behind the dashboard's reports: a small deterministic book placed
// around today's date for the demo clients, which tests and demos may add to. The reports read
// it only through `orders()` and `positions()`, the seam where the trading engine's own orders
// and positions will take its place.
class DashboardBook : public QObject {
    Q_OBJECT
public:
    explicit DashboardBook(QDate today, QObject* parent = nullptr);

    QList<DashboardOrder> orders() const { return m_orders; }
    QList<DashboardPosition> positions() const { return m_positions; }
    void placeOrder(DashboardOrder order) { m_orders.append(std::move(order)); }
    void addPosition(DashboardPosition position) { m_positions.append(std::move(position)); }

private:
    QList<DashboardOrder> m_orders;
    QList<DashboardPosition> m_positions;
};

// The profile ids a user sees: itself and everyone below it in the user directory's standard
// hierarchy (superadmin > admin > master > the clients; the broker under the administrator;
// the broker's book beneath the super administrator).
QSet<int> dashboardScopeOf(int userId);

// "/reports/orders/status-summary", "/reports/weekly-progress" and "/reports/positions/summary",
// each filtered by "exchange_ids" and "profile_id" and scoped to the caller.
void registerDashboardRoutes(SandboxServer& server);
// The book of a server whose dashboard routes are registered.
DashboardBook* dashboardBook(SandboxServer& server);

} // namespace brakenvale::sandbox
