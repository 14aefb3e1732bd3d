#include "features/settings_views/presentation/broker_list_bloc.h"

namespace brakenvale::settings_views {

BrokerListBloc::BrokerListBloc(std::shared_ptr<BrokerRepository> repository, PeriodsSource periods, QObject* parent)
    : Bloc(BrokerListInitial{}, parent), m_repository(std::move(repository)), m_periods(std::move(periods)),
      m_loads(this) {
    on<LoadBrokersEvent>(
        [this](LoadBrokersEvent e, Emit emit) { return onLoadBrokers(std::move(e), std::move(emit)); });
    on<LoadBrokerClientsEvent>(
        [this](LoadBrokerClientsEvent e, Emit emit) { return onLoadClients(std::move(e), std::move(emit)); });
    on<SelectBrokerClientsPeriodEvent>([this](SelectBrokerClientsPeriodEvent e, Emit) {
        if (const BrokerClientsContext* context = clientsContext(state()))
            add(LoadBrokerClientsEvent{context->brokerId, context->brokerName, e.settlementPeriodId});
    });
}

BrokerListPart BrokerListBloc::listPart(const BrokerListState& state) {
    return std::visit(
        [](const auto& s) -> BrokerListPart {
            if constexpr (requires { s.list; })
                return s.list;
            else
                return {};
        },
        state);
}

const BrokerClientsContext* BrokerListBloc::clientsContext(const BrokerListState& state) {
    return std::visit(
        [](const auto& s) -> const BrokerClientsContext* {
            if constexpr (requires { s.context; })
                return &s.context;
            else
                return nullptr;
        },
        state);
}

QCoro::Task<> BrokerListBloc::onLoadBrokers(LoadBrokersEvent event, Emit emit) {
    const RequestTicket ticket = m_loads.begin();
    emit(BrokerListLoading{});
    const QString search = event.search.trimmed();
    std::shared_ptr<BrokerRepository> repository = m_repository;
    auto reading = repository->getBrokers(search);
    const Result<BrokerListPage> page = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (page.isFailure())
        emit(BrokerListError{page.failure().message()});
    else
        emit(BrokerListLoaded{{page.value().brokers, page.value().totalRecordCount, search}});
}

QCoro::Task<> BrokerListBloc::onLoadClients(LoadBrokerClientsEvent event, Emit emit) {
    const RequestTicket ticket = m_loads.begin();
    BrokerListPart list = listPart(state());
    if (m_periodCache.isEmpty() && m_periods) {
        auto reading = m_periods();
        const Result<QList<SettlementPeriod>> periods = co_await reading;
        if (!emit.isActive() || !ticket.isCurrent())
            co_return;
        if (!periods.isFailure())
            m_periodCache = periods.value();
        list = listPart(state());
    }
    const BrokerClientsContext context{event.brokerId, event.brokerName, m_periodCache, event.settlementPeriodId};
    emit(BrokerClientsLoading{list, context});
    std::shared_ptr<BrokerRepository> repository = m_repository;
    auto reading = repository->getBrokerClients(event.brokerId, event.settlementPeriodId);
    const Result<BrokerClientsPage> page = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    list = listPart(state());
    if (page.isFailure())
        emit(BrokerClientsError{list, page.failure().message(), context});
    else
        emit(BrokerClientsLoaded{list, page.value().clients, page.value().totalRecordCount,
                                 page.value().introducerFeeTotal, context});
}

} // namespace brakenvale::settings_views
