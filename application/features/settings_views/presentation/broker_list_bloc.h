#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/settings_views/domain/broker_repository.h"
#include "features/settlement/domain/settlement_records.h"

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::settings_views {

// The broker list that a client load carries along, so the page keeps showing it.
struct BrokerListPart {
    QList<Broker> brokers{};
    int total = 0;
    QString search{};
    bool operator==(const BrokerListPart&) const = default;
};

// Whose clients a client load is about, and the period they were (or are being) loaded for.
struct BrokerClientsContext {
    qint64 brokerId = 0;
    QString brokerName{};
    QList<SettlementPeriod> settlementPeriods{};
    std::optional<qint64> selectedSettlementPeriodId{};
    bool operator==(const BrokerClientsContext&) const = default;
};

// The client dialog's load: the clients of the broker and period in `context`.
struct BrokerClientsPart {
    LoadStatus status = LoadStatus::loading;
    QList<BrokerClient> clients{};
    int clientsTotal = 0;
    double feeTotal = 0;
    BrokerClientsContext context{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const BrokerClientsPart&) const = default;
};

// The brokers' load, and the client dialog's once one began (which shows the brokers loaded
// by then, none when there were none).
struct BrokerListState {
    LoadStatus status = LoadStatus::initial;
    BrokerListPart list{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    std::optional<BrokerClientsPart> clientsPart{};
    bool operator==(const BrokerListState&) const = default;
};

struct LoadBrokersEvent {
    QString search{};
};
struct LoadBrokerClientsEvent {
    qint64 brokerId = 0;
    QString brokerName{};
    std::optional<qint64> settlementPeriodId{};
};
struct SelectBrokerClientsPeriodEvent {
    qint64 settlementPeriodId = 0;
};

// The state holder of the broker list page and its client dialog. Brokers loads and client
// loads are each latest-wins: an answer a newer load superseded is dropped.
class BrokerListBloc final
    : public Bloc<BrokerListState, LoadBrokersEvent, LoadBrokerClientsEvent, SelectBrokerClientsPeriodEvent> {
    Q_OBJECT
public:
    using PeriodsSource = std::function<QCoro::Task<Result<QList<SettlementPeriod>>>()>;

    BrokerListBloc(std::shared_ptr<BrokerRepository> repository, PeriodsSource periods, QObject* parent = nullptr);

    // The client context of a state with a client load.
    static const BrokerClientsContext* clientsContext(const BrokerListState& state);

private:
    using Emit = Emitter<BrokerListState>;
    QCoro::Task<> onLoadBrokers(LoadBrokersEvent event, Emit emit);
    QCoro::Task<> onLoadClients(LoadBrokerClientsEvent event, Emit emit);

    std::shared_ptr<BrokerRepository> m_repository;
    PeriodsSource m_periods;
    QList<SettlementPeriod> m_periodCache;
    RequestGeneration m_loads;
};

} // namespace brakenvale::settings_views
