/*
 * Runs the rejection log tab: a load fetches a range of rejections and the exchange options, and
 * the filter event then narrows the held rows in memory or queues another load. logs holds the
 * full set and filteredLogs is derived from it, so code that changes logs or a choice calls
 * refilterRejections before the state goes out. Live rows merge straight into a loaded state and
 * otherwise gather in m_waiting until a load ends. Tickets from m_loads decide whether a late
 * reply may still be applied.
 */
#include "features/user_activity/presentation/user_rejection_log_bloc.h"

#include "core/utils/json_readers.h"
#include "features/user_activity/presentation/exchange_symbols_step.h"

namespace brakenvale {

namespace {

// Starts from logs again instead of narrowing the previous result, so a wider choice brings hidden
// rows back.
void refilterRejections(UserRejectionLogState& loaded) {
    loaded.filteredLogs =
        UserRejectionLogRows::filter(loaded.logs, loaded.dateRange, loaded.selectedExchange, loaded.selectedSymbol);
}

// Drops the time of day. A missing end goes on as nullopt, which leaves that end to
// resolveOrderListRange.
DateRange rejectionRangeOf(const GetUserRejectionLogParams& params) {
    return DateFilterDefaults::resolveOrderListRange(
        params.fromDate ? std::optional<QDate>(params.fromDate->date()) : std::nullopt,
        params.toDate ? std::optional<QDate>(params.toDate->date()) : std::nullopt);
}

} // namespace

UserRejectionLogBloc::UserRejectionLogBloc(std::shared_ptr<GetUserRejectionLog> getLogs,
                                           std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                                           std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent)
    : Bloc(UserRejectionLogState{}, parent), m_getLogs(std::move(getLogs)), m_getExchanges(std::move(getExchanges)),
      m_getSymbols(std::move(getSymbols)) {
    on<LoadUserRejectionLog>([this](LoadUserRejectionLog e, Emitter<UserRejectionLogState> emit) {
        return onLoad(std::move(e), std::move(emit));
    });
    on<FilterUserRejectionLogs>([this](FilterUserRejectionLogs e, Emitter<UserRejectionLogState> emit) {
        return onFilter(std::move(e), std::move(emit));
    });
    on<UpsertUserRejectionLogFromStreamEvent>(
        [this](UpsertUserRejectionLogFromStreamEvent e, Emitter<UserRejectionLogState> emit) {
            const UserRejectionLog row = e.message.userRejection;
            if (state().status != LoadStatus::loaded) {
                // New rows go on top, so the list runs newest first: A and then B give [B, A].
                // That is why onLoad walks it from the back.
                m_waiting = UserRejectionLogRows::upsert(m_waiting, row);
                return;
            }
            emit.update([&](UserRejectionLogState state) -> UserRejectionLogState {
                if (state.status == LoadStatus::loaded) {
                    state.logs = UserRejectionLogRows::upsert(state.logs, row);
                    refilterRejections(state);
                }
                return state;
            });
        });
}

QCoro::Task<> UserRejectionLogBloc::onLoad(LoadUserRejectionLog event, Emitter<UserRejectionLogState> emit) {
    // Taken before the loading state goes out: from here an older load's ticket is stale, and both
    // its page callback and its checks after co_await stop it.
    const RequestTicket ticket = m_loads.begin();
    emit(UserRejectionLogState{.status = LoadStatus::loading});
    // The state carries no user name, so it is kept here for the reloads that onFilter queues.
    m_userName = event.params.userName;
    const DateRange range = rejectionRangeOf(event.params);
    GetUserRejectionLogParams params = event.params;
    params.profileId = params.profileId.trimmed();
    params.fromDate = QDateTime(range.start, QTime(0, 0));
    params.toDate = QDateTime(range.end, QTime(0, 0));
    // The rows go on page by page only while this load is still the tab's.
    auto reading = m_getLogs->read(GetUserRejectionLogParams(params),
                                   [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<QList<UserRejectionLog>> logs = co_await reading;
    // A superseded load leaves without touching m_waiting, so the rows gathered so far remain for
    // the load that replaced it.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    auto exchangesReading = (*m_getExchanges)(QString(params.profileId));
    const Result<QStringList> exchanges = co_await exchangesReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (logs.isFailure()) {
        m_waiting.clear();
        emit(UserRejectionLogState{.status = LoadStatus::failure, .errorMessage = logs.failure().message()});
        co_return;
    }
    QList<UserRejectionLog> rows = logs.value();
    // Rows that came live while reading: in arrival order, each replacing its id or on top.
    for (auto it = m_waiting.crbegin(); it != m_waiting.crend(); ++it)
        rows = UserRejectionLogRows::upsert(rows, *it);
    m_waiting.clear();
    UserRejectionLogState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.profileId = params.profileId;
    loaded.logs = rows;
    loaded.dateRange = range;
    // A failed exchange reading costs just the options; the rows are still shown.
    loaded.metadata.exchangeOptions = exchanges.isOk() ? exchanges.value() : QStringList();
    refilterRejections(loaded);
    emit(std::move(loaded));
}

QCoro::Task<> UserRejectionLogBloc::onFilter(FilterUserRejectionLogs event, Emitter<UserRejectionLogState> emit) {
    const UserRejectionLogState& current = state();
    if (current.status != LoadStatus::loaded)
        co_return;
    // An event without a range, exchange or symbol goes back to the default range by a full load,
    // which also drops the choices made.
    if (!event.dateRange && !event.selectedExchange && !event.selectedSymbol) {
        add(LoadUserRejectionLog{{current.profileId, m_userName, std::nullopt, std::nullopt}});
        co_return;
    }
    // The rows in memory cover one range, so a different one needs a load. The same range sent
    // again falls through and is filtered locally.
    if (event.dateRange && *event.dateRange != current.dateRange) {
        add(LoadUserRejectionLog{{current.profileId, m_userName, QDateTime(event.dateRange->start, QTime(0, 0)),
                                  QDateTime(event.dateRange->end, QTime(0, 0))}});
        co_return;
    }
    const std::optional<QString> exchange =
        event.selectedExchange ? storeFilterSelection(event.selectedExchange) : std::nullopt;
    // The exchange stays as it is here, so its symbol options remain valid and nothing is fetched.
    // The clear flag comes after the symbol, so it wins when both are set.
    if (!exchange || exchange == current.selectedExchange) {
        emit.update([&](UserRejectionLogState state) -> UserRejectionLogState {
            if (state.status == LoadStatus::loaded) {
                if (exchange)
                    state.selectedExchange = exchange;
                if (event.selectedSymbol)
                    state.selectedSymbol = storeFilterSelection(event.selectedSymbol);
                if (event.clearSelectedSymbol)
                    state.selectedSymbol.reset();
                refilterRejections(state);
            }
            return state;
        });
        co_return;
    }
    emit.update([&](UserRejectionLogState state) -> UserRejectionLogState {
        if (state.status == LoadStatus::loaded) {
            state.selectedExchange = exchange;
            // The old symbol and options belong to the previous exchange. Kept, they could filter
            // out all rows of the new one.
            state.selectedSymbol.reset();
            state.metadata.symbolOptions.clear();
            refilterRejections(state);
        }
        return state;
    });
    // latest() ties the symbol reading to the load whose rows are held, so a load begun meanwhile
    // makes the ticket stale.
    auto symbols = showExchangeSymbols<UserRejectionLogState>(
        m_getSymbols, m_loads.latest(), exchange,
        [](auto& loaded) -> QStringList& { return loaded.metadata.symbolOptions; }, emit);
    co_await symbols;
}

} // namespace brakenvale
