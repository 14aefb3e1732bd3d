#pragma once

#include "features/settings_views/presentation/broker_list_bloc.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {
class AppDropdown;
class ViewDataTable;
class ViewRecordCount;
} // namespace brakenvale

namespace brakenvale::settings_views {

// Opens the detailed breakdown of one client of a broker for the period its list was loaded
// with (none when it was loaded without one).
using ClientBreakdownOpener = std::function<void(QWidget* context, qint64 brokerId, qint64 clientId, QString clientName,
                                                 std::optional<qint64> settlementPeriodId)>;

// The "/broker-list" body: the broker choice with View and Reset, the record count and the
// broker table; a broker's client count opens the "Broker's Client" dialog over the same state
// holder, with its settlement period choice, its clients and their fee total.
class BrokerListView : public QWidget {
    Q_OBJECT
public:
    BrokerListView(std::shared_ptr<BrokerListBloc> bloc, ClientBreakdownOpener openBreakdown = {},
                   QWidget* parent = nullptr);

    ViewDataTable* table() const { return m_table; }
    // Fees and fee totals: a whole number without decimals, any other value with two.
    static QString formatBrokerage(double value);
    // The client dialog of one broker.
    static void showClients(QWidget* context, std::shared_ptr<BrokerListBloc> bloc, qint64 brokerId,
                            const QString& brokerName, ClientBreakdownOpener openBreakdown);

private:
    void render();

    std::shared_ptr<BrokerListBloc> m_bloc;
    ClientBreakdownOpener m_openBreakdown;
    std::optional<QString> m_selectedName;
    quint64 m_generation = 0;
    QList<Broker> m_shown;
    AppDropdown* m_brokerChoice = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_placeholder = nullptr;
    ViewDataTable* m_table = nullptr;
};

} // namespace brakenvale::settings_views
