/*
 * Loads the pending orders of one user, narrows them by the chosen filters and merges live orders
 * into them. `orders` holds the full list and `filteredOrders` is derived from it, so each path
 * that changes the orders or a selection also renews the filtered list in the same update. The
 * load and filter handlers suspend while they read, so they check the status again inside
 * `emit.update`, and a load also checks its ticket after each wait. The stream handler merges
 * single orders itself and answers a refresh request by adding a silent load.
 */
#include "features/user_activity/presentation/user_pending_order_bloc.h"

#include "core/utils/json_readers.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/user_activity/domain/user_details_stream_scope.h"
#include "features/user_activity/presentation/exchange_symbols_step.h"

namespace brakenvale {

namespace {

// Has to run in the same update as the change to `orders` or to a selection; otherwise a state
// would go out whose shown rows don't fit its filters.
void refilterPendingOrders(UserPendingOrderState& loaded) {
    loaded.filteredOrders = UserPendingOrderBloc::filterOrders(loaded.orders, loaded.selectedExchange,
                                                               loaded.selectedSymbol, loaded.selectedOrderType);
}

} // namespace

UserPendingOrderBloc::UserPendingOrderBloc(std::shared_ptr<GetUserPendingOrders> getOrders,
                                           std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                                           std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent)
    : Bloc(UserPendingOrderState{}, parent), m_getOrders(std::move(getOrders)), m_getExchanges(std::move(getExchanges)),
      m_getSymbols(std::move(getSymbols)) {
    on<LoadUserPendingOrders>([this](LoadUserPendingOrders e, Emitter<UserPendingOrderState> emit) {
        return onLoad(std::move(e), std::move(emit));
    });
    on<FilterUserPendingOrders>([this](FilterUserPendingOrders e, Emitter<UserPendingOrderState> emit) {
        return onFilter(std::move(e), std::move(emit));
    });
    // Unlike the two handlers above, this one never suspends: for a refresh it adds a load event
    // instead of waiting for the read.
    on<HandleUserPendingOrderStreamMessageEvent>(
        [this](HandleUserPendingOrderStreamMessageEvent e, Emitter<UserPendingOrderState> emit) { onStream(e, emit); });
}

QStringList UserPendingOrderBloc::orderTypes() {
    return {QStringLiteral("Buy Limit"), QStringLiteral("Buy SL"), QStringLiteral("Sell Limit"),
            QStringLiteral("Sell SL")};
}

// The filters combine, so a row has to pass each one that is set, and the rows keep their order.
// Exchange and symbol must equal the normalised choice exactly, case included; the order type is
// left to ViewFilterMatcher.
QList<UserPendingOrder> UserPendingOrderBloc::filterOrders(const QList<UserPendingOrder>& orders,
                                                           const std::optional<QString>& exchange,
                                                           const std::optional<QString>& symbol,
                                                           const std::optional<QString>& orderType) {
    const std::optional<QString> byExchange = normalizeFilterValue(exchange);
    const std::optional<QString> bySymbol = normalizeFilterValue(symbol);
    const std::optional<QString> byType = normalizeFilterValue(orderType);
    if (!byExchange && !bySymbol && !byType)
        return orders;
    QList<UserPendingOrder> shown;
    shown.reserve(orders.size());
    for (const UserPendingOrder& order : orders) {
        if (byExchange && order.exchange != *byExchange)
            continue;
        if (bySymbol && order.symbol != *bySymbol)
            continue;
        if (byType && !ViewFilterMatcher::matchesPendingOrderType(order.type, byType, QString()))
            continue;
        shown.append(order);
    }
    return shown;
}

QCoro::Task<> UserPendingOrderBloc::onLoad(LoadUserPendingOrders event, Emitter<UserPendingOrderState> emit) {
    // Silence is granted only over rows already shown. A silent request before the first load runs
    // as an ordinary one, with its loading and failure states.
    const bool silent = event.silent && state().status == LoadStatus::loaded;
    const RequestTicket ticket = m_loads.begin();
    // A local of the coroutine, so it is destroyed on each way out, early returns included. The
    // flag tells it whether this is the reload that `onStream` began.
    const GapReloadGuard::Ending gapDone = m_gapReload.endsWith(this, event.fromGapRecovery);
    if (!silent)
        emit(UserPendingOrderState{.status = LoadStatus::loading});
    // The orders go on page by page only while this load is still the tab's.
    auto reading = m_getOrders->read(GetUserPendingOrdersParams(event.params),
                                     [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<QList<UserPendingOrder>> orders = co_await reading;
    // During the wait a newer load may have begun or the emitter may have ended; emitting now
    // would put old rows over newer ones. The same test follows the second read.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    auto exchangesReading = (*m_getExchanges)(QString(event.params.profileId));
    const Result<QStringList> exchanges = co_await exchangesReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (orders.isFailure()) {
        // A failed silent reload leaves the rows on screen as they were; only an ordinary load
        // shows the failure.
        if (!silent)
            emit(UserPendingOrderState{.status = LoadStatus::failure, .errorMessage = orders.failure().message()});
        co_return;
    }
    if (silent) {
        // Replaces the orders alone, so the selections and filter options survive the reload. The
        // status is tested again because it may have changed during the two reads.
        emit.update([&](UserPendingOrderState state) -> UserPendingOrderState {
            if (state.status == LoadStatus::loaded) {
                state.orders = orders.value();
                refilterPendingOrders(state);
            }
            return state;
        });
        co_return;
    }
    // An ordinary load starts from an empty state: earlier selections are gone, so the filtered
    // list is simply the full one. A failed exchange read costs only the options, not the orders.
    UserPendingOrderState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.profileId = event.params.profileId;
    loaded.orders = orders.value();
    loaded.filteredOrders = loaded.orders;
    loaded.metadata.exchangeOptions = exchanges.isOk() ? exchanges.value() : QStringList();
    loaded.metadata.orderTypes = orderTypes();
    emit(std::move(loaded));
}

QCoro::Task<> UserPendingOrderBloc::onFilter(FilterUserPendingOrders event, Emitter<UserPendingOrderState> emit) {
    const UserPendingOrderState& current = state();
    if (current.status != LoadStatus::loaded)
        co_return;
    // An event without a single selection is the reset. The symbol options go too, since they
    // belong to the exchange that is being cleared.
    if (!event.selectedExchange && !event.selectedSymbol && !event.selectedOrderType) {
        emit.update([](UserPendingOrderState state) -> UserPendingOrderState {
            if (state.status == LoadStatus::loaded) {
                state.selectedExchange.reset();
                state.selectedSymbol.reset();
                state.selectedOrderType.reset();
                state.metadata.symbolOptions.clear();
                state.filteredOrders = state.orders;
            }
            return state;
        });
        co_return;
    }
    const std::optional<QString> exchange =
        event.selectedExchange ? storeFilterSelection(event.selectedExchange) : std::nullopt;
    // Decided before the update below stores the exchange, as it compares with the selection still
    // in force.
    const bool newExchange = exchange && exchange != current.selectedExchange;
    emit.update([&](UserPendingOrderState state) -> UserPendingOrderState {
        if (state.status == LoadStatus::loaded) {
            if (exchange)
                state.selectedExchange = exchange;
            if (event.selectedOrderType)
                state.selectedOrderType = storeFilterSelection(event.selectedOrderType);
            // Symbols belong to an exchange, so a change of exchange drops the chosen symbol and
            // its options, and a symbol sent in the same event is not used.
            if (newExchange) {
                state.selectedSymbol.reset();
                state.metadata.symbolOptions.clear();
            } else {
                if (event.selectedSymbol)
                    state.selectedSymbol = storeFilterSelection(event.selectedSymbol);
                // Comes after the assignment, so the clear wins when an event carries both.
                if (event.clearSelectedSymbol)
                    state.selectedSymbol.reset();
            }
            refilterPendingOrders(state);
        }
        return state;
    });
    if (!newExchange)
        co_return;
    // The rows are already refiltered when this read starts. It uses the latest ticket rather than
    // a new one, because `begin()` would make a load still running out of date.
    auto symbols = showExchangeSymbols<UserPendingOrderState>(
        m_getSymbols, m_loads.latest(), exchange,
        [](auto& loaded) -> QStringList& { return loaded.metadata.symbolOptions; }, emit);
    co_await symbols;
}

void UserPendingOrderBloc::onStream(const HandleUserPendingOrderStreamMessageEvent& event,
                                    const Emitter<UserPendingOrderState>& emit) {
    const OrderStreamMessage& message = event.message;
    const UserPendingOrderState* loaded = state().status == LoadStatus::loaded ? &state() : nullptr;
    // Handled before the order is looked at, since such a message may have none.
    if (message.kind == OrderStreamEventKind::gapRecovery && message.refreshRequired) {
        // `loaded` is tested first: `begin()` on a tab that isn't loaded would mark a reload that
        // is never added.
        if (!loaded || !m_gapReload.begin())
            return;
        add(LoadUserPendingOrders{{loaded->profileId}, true, true});
        return;
    }
    if (!loaded || !message.order)
        return;
    const OrderRecord& record = *message.order;
    // The profile comes from the loaded state, so an order is measured against the user whose rows
    // are shown.
    if (!UserDetailsStreamScope::orderMatches(record, event.authId, loaded->profileId, event.userName))
        return;
    const UserPendingOrder row = OrderToUserPendingOrderMapper::fromOrderRecord(record);
    const bool closing = OrderBookStatus::isPendingOrderClosingEvent(record.status, message.kind);
    emit.update([&](UserPendingOrderState state) -> UserPendingOrderState {
        if (state.status == LoadStatus::loaded) {
            state.orders = mergeUserPendingOrderWsUpdate(state.orders, row, closing);
            refilterPendingOrders(state);
        }
        return state;
    });
}

} // namespace brakenvale
