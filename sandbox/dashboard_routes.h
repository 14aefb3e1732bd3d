#pragma once

#include "sandbox/sandbox_accounts.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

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

// The orders and positions behind the dashboard's reports: the trading engine's orders (a fill
// counts as "success", a cancelled and a deleted order as such, by the day it was placed) and the
// ledger's positions of the open period (net P&L: realised and M2M at the live prices less
// brokerage), over which tests may add their own.
class DashboardBook : public QObject {
    Q_OBJECT
public:
    explicit DashboardBook(SandboxServer& server);

    QList<DashboardOrder> orders() const;
    QList<DashboardPosition> positions() const;
    // Whether `viewer` sees what user `target` holds: the access policy's reach rule over the
    // server's directory as it is now (a broker's own clients under other masters included).
    bool reaches(const SandboxAccount& viewer, int target) const;
    // The account of a user of the server's directory, none for a user it does not hold.
    std::optional<SandboxAccount> accountOf(int id) const;
    // Today by the trading engine's clock.
    QDate today() const;
    void placeOrder(DashboardOrder order) { m_orders.append(std::move(order)); }
    void addPosition(DashboardPosition position) { m_positions.append(std::move(position)); }

private:
    SandboxServer& m_server;
    QList<DashboardOrder> m_orders;
    QList<DashboardPosition> m_positions;
};

// "/reports/orders/status-summary", "/reports/weekly-progress" and "/reports/positions/summary",
// each filtered by "exchange_ids" and "profile_id" and scoped to the caller.
void registerDashboardRoutes(SandboxServer& server);
// The book of a server whose dashboard routes are registered.
DashboardBook* dashboardBook(SandboxServer& server);

} // namespace brakenvale::sandbox
