/*
 * Loads the broker list and one broker's clients, and publishes both in a single state. Each load
 * takes a ticket from the shared m_loads, so starting either kind also supersedes a running load
 * of the other kind. After each wait a handler checks its emitter and ticket before it publishes
 * anything. Choosing a period does not load by itself but queues a new client load for the same
 * broker.
 */
#include "features/settings_views/presentation/broker_list_bloc.h"

namespace brakenvale::settings_views {

namespace {

// The page with a client load: the brokers shown so far (none when none were loaded) stay.
BrokerListState withClients(BrokerListPart list, BrokerClientsPart clients) {
    // The status is loaded even while the clients are loading or have failed; their own status and
    // error live in clientsPart.
    return BrokerListState{.status = LoadStatus::loaded, .list = std::move(list), .clientsPart = std::move(clients)};
}

} // namespace

BrokerListBloc::BrokerListBloc(std::shared_ptr<BrokerRepository> repository, PeriodsSource periods, QObject* parent)
    : Bloc(BrokerListState{}, parent), m_repository(std::move(repository)), m_periods(std::move(periods)),
      m_loads(this) {
    on<LoadBrokersEvent>(
        [this](LoadBrokersEvent e, Emit emit) { return onLoadBrokers(std::move(e), std::move(emit)); });
    on<LoadBrokerClientsEvent>(
        [this](LoadBrokerClientsEvent e, Emit emit) { return onLoadClients(std::move(e), std::move(emit)); });
    on<SelectBrokerClientsPeriodEvent>([this](SelectBrokerClientsPeriodEvent e, Emit) {
        // With clients of broker 7 on show, choosing period 3 queues a load for broker 7 and
        // period 3. Without a client load in the state there is no broker to load for, so the
        // event does nothing.
        if (const BrokerClientsContext* context = clientsContext(state()))
            add(LoadBrokerClientsEvent{context->brokerId, context->brokerName, e.settlementPeriodId});
    });
}

const BrokerClientsContext* BrokerListBloc::clientsContext(const BrokerListState& state) {
    // Points into the given state, so the result must not outlive it.
    return state.clientsPart ? &state.clientsPart->context : nullptr;
}

QCoro::Task<> BrokerListBloc::onLoadBrokers(LoadBrokersEvent event, Emit emit) {
    const RequestTicket ticket = m_loads.begin();
    // This fresh state also drops the old brokers and any client part, so the dialog's context is
    // gone from here on.
    emit(BrokerListState{.status = LoadStatus::loading});
    const QString search = event.search.trimmed();
    // The local copy keeps the repository alive for as long as this coroutine is suspended.
    std::shared_ptr<BrokerRepository> repository = m_repository;
    // The brokers go on page by page only while this load is still the page's.
    auto reading = repository->getBrokers(search, [emit, ticket] { return emit.isActive() && ticket.isCurrent(); });
    const Result<BrokerListPage> page = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (page.isFailure())
        emit(BrokerListState{.status = LoadStatus::failure, .errorMessage = page.failure().message()});
    else
        emit(BrokerListState{.status = LoadStatus::loaded,
                             .list = {page.value().brokers, page.value().totalRecordCount, search}});
}

QCoro::Task<> BrokerListBloc::onLoadClients(LoadBrokerClientsEvent event, Emit emit) {
    const RequestTicket ticket = m_loads.begin();
    BrokerListPart list = state().list;
    // Periods are fetched once and reused by later client loads. A failed or empty answer leaves
    // the cache empty, so the next load asks again, while this one goes on without periods.
    if (m_periodCache.isEmpty() && m_periods) {
        auto reading = m_periods();
        const Result<QList<SettlementPeriod>> periods = co_await reading;
        if (!emit.isActive() || !ticket.isCurrent())
            co_return;
        if (!periods.isFailure())
            m_periodCache = periods.value();
        // Read again because the state may have changed during the wait.
        list = state().list;
    }
    const BrokerClientsContext context{event.brokerId, event.brokerName, m_periodCache, event.settlementPeriodId};
    // Published before the clients are requested, so the context is already in the state and a
    // period can be chosen while they load.
    emit(withClients(list, BrokerClientsPart{.status = LoadStatus::loading, .context = context}));
    std::shared_ptr<BrokerRepository> repository = m_repository;
    // The clients go on page by page only while this load is still the page's.
    auto reading = repository->getBrokerClients(event.brokerId, event.settlementPeriodId,
                                                [emit, ticket] { return emit.isActive() && ticket.isCurrent(); });
    const Result<BrokerClientsPage> page = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    list = state().list;
    if (page.isFailure())
        emit(withClients(list, BrokerClientsPart{.status = LoadStatus::failure,
                                                 .context = context,
                                                 .errorMessage = page.failure().message()}));
    else
        emit(withClients(list, BrokerClientsPart{.status = LoadStatus::loaded,
                                                 .clients = page.value().clients,
                                                 .clientsTotal = page.value().totalRecordCount,
                                                 .feeTotal = page.value().introducerFeeTotal,
                                                 .context = context}));
}

} // namespace brakenvale::settings_views
