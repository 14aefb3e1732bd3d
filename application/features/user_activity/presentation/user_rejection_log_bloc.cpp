#include "features/user_activity/presentation/user_rejection_log_bloc.h"

#include "core/utils/json_readers.h"
#include "features/user_activity/presentation/exchange_symbols_step.h"

namespace brakenvale {

namespace {

void refilterRejections(UserRejectionLogLoaded& loaded) {
    loaded.filteredLogs =
        UserRejectionLogRows::filter(loaded.logs, loaded.dateRange, loaded.selectedExchange, loaded.selectedSymbol);
}

DateRange rejectionRangeOf(const GetUserRejectionLogParams& params) {
    return DateFilterDefaults::resolveOrderListRange(
        params.fromDate ? std::optional<QDate>(params.fromDate->date()) : std::nullopt,
        params.toDate ? std::optional<QDate>(params.toDate->date()) : std::nullopt);
}

} // namespace

UserRejectionLogBloc::UserRejectionLogBloc(std::shared_ptr<GetUserRejectionLog> getLogs,
                                           std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                                           std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent)
    : Bloc(UserRejectionLogInitial{}, parent), m_getLogs(std::move(getLogs)), m_getExchanges(std::move(getExchanges)),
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
            if (!std::holds_alternative<UserRejectionLogLoaded>(state())) {
                m_waiting = UserRejectionLogRows::upsert(m_waiting, row);
                return;
            }
            emit.update([&](UserRejectionLogState state) -> UserRejectionLogState {
                if (auto* loaded = std::get_if<UserRejectionLogLoaded>(&state)) {
                    loaded->logs = UserRejectionLogRows::upsert(loaded->logs, row);
                    refilterRejections(*loaded);
                }
                return state;
            });
        });
}

QCoro::Task<> UserRejectionLogBloc::onLoad(LoadUserRejectionLog event, Emitter<UserRejectionLogState> emit) {
    const RequestTicket ticket = m_loads.begin();
    emit(UserRejectionLogLoading{});
    m_userName = event.params.userName;
    const DateRange range = rejectionRangeOf(event.params);
    GetUserRejectionLogParams params = event.params;
    params.profileId = params.profileId.trimmed();
    params.fromDate = QDateTime(range.start, QTime(0, 0));
    params.toDate = QDateTime(range.end, QTime(0, 0));
    auto reading = (*m_getLogs)(GetUserRejectionLogParams(params));
    const Result<QList<UserRejectionLog>> logs = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    auto exchangesReading = (*m_getExchanges)(QString(params.profileId));
    const Result<QStringList> exchanges = co_await exchangesReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (logs.isFailure()) {
        m_waiting.clear();
        emit(UserRejectionLogError{logs.failure().message()});
        co_return;
    }
    QList<UserRejectionLog> rows = logs.value();
    // Rows that came live while reading: in arrival order, each replacing its id or on top.
    for (auto it = m_waiting.crbegin(); it != m_waiting.crend(); ++it)
        rows = UserRejectionLogRows::upsert(rows, *it);
    m_waiting.clear();
    UserRejectionLogLoaded loaded;
    loaded.profileId = params.profileId;
    loaded.logs = rows;
    loaded.dateRange = range;
    loaded.metadata.exchangeOptions = exchanges.isOk() ? exchanges.value() : QStringList();
    refilterRejections(loaded);
    emit(std::move(loaded));
}

QCoro::Task<> UserRejectionLogBloc::onFilter(FilterUserRejectionLogs event, Emitter<UserRejectionLogState> emit) {
    const auto* current = std::get_if<UserRejectionLogLoaded>(&state());
    if (!current)
        co_return;
    if (!event.dateRange && !event.selectedExchange && !event.selectedSymbol) {
        add(LoadUserRejectionLog{{current->profileId, m_userName, std::nullopt, std::nullopt}});
        co_return;
    }
    if (event.dateRange && *event.dateRange != current->dateRange) {
        add(LoadUserRejectionLog{{current->profileId, m_userName, QDateTime(event.dateRange->start, QTime(0, 0)),
                                  QDateTime(event.dateRange->end, QTime(0, 0))}});
        co_return;
    }
    const std::optional<QString> exchange =
        event.selectedExchange ? storeFilterSelection(event.selectedExchange) : std::nullopt;
    if (!exchange || exchange == current->selectedExchange) {
        emit.update([&](UserRejectionLogState state) -> UserRejectionLogState {
            if (auto* loaded = std::get_if<UserRejectionLogLoaded>(&state)) {
                if (exchange)
                    loaded->selectedExchange = exchange;
                if (event.selectedSymbol)
                    loaded->selectedSymbol = storeFilterSelection(event.selectedSymbol);
                if (event.clearSelectedSymbol)
                    loaded->selectedSymbol.reset();
                refilterRejections(*loaded);
            }
            return state;
        });
        co_return;
    }
    emit.update([&](UserRejectionLogState state) -> UserRejectionLogState {
        if (auto* loaded = std::get_if<UserRejectionLogLoaded>(&state)) {
            loaded->selectedExchange = exchange;
            loaded->selectedSymbol.reset();
            loaded->metadata.symbolOptions.clear();
            refilterRejections(*loaded);
        }
        return state;
    });
    auto symbols = showExchangeSymbols<UserRejectionLogLoaded, UserRejectionLogState>(
        m_getSymbols, m_loads.latest(), exchange,
        [](auto& loaded) -> QStringList& { return loaded.metadata.symbolOptions; }, emit);
    co_await symbols;
}

} // namespace brakenvale
