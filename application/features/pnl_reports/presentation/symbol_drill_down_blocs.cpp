/*
 * Holds the state of the two drill-downs of a symbol. The trade list answers a load with a loading
 * state, then awaits the trade log and emits either a failure or the rows with the distinct values
 * found in them. Tickets from one generation counter let a newer load overtake an older one. The
 * open position holder registers its event with an empty handler.
 */
#include "features/pnl_reports/presentation/symbol_drill_down_blocs.h"

namespace brakenvale {
namespace {

// Compares exactly, so values that differ in case count as two, and an empty value is listed too.
void appendDistinct(QStringList& list, const QString& value) {
    if (!list.contains(value))
        list.append(value);
}

} // namespace

SymbolTradeListBloc::SymbolTradeListBloc(GetTradeLog tradeLog, QObject* parent)
    : Bloc(SymbolTradeListState{}, parent), m_tradeLog(std::move(tradeLog)), m_reads(this) {
    on<LoadSymbolTradeList>([this](LoadSymbolTradeList, Emitter<SymbolTradeListState> emit) {
        // A fresh state, so the rows, choices and error of the previous load are cleared while the
        // new one runs.
        emit(SymbolTradeListState{.status = LoadStatus::loading});
        return load(std::move(emit));
    });
    on<ResetSymbolTradeListFilters>(
        [this](ResetSymbolTradeListFilters, Emitter<SymbolTradeListState>) { add(LoadSymbolTradeList{}); });
    on<FilterSymbolTradeList>([](FilterSymbolTradeList, Emitter<SymbolTradeListState>) {});
}

SymbolTradeListState SymbolTradeListBloc::loadedOf(QList<SymbolTradeLog> rows) {
    SymbolTradeListState out;
    out.status = LoadStatus::loaded;
    for (const SymbolTradeLog& row : rows) {
        appendDistinct(out.userNames, row.userName);
        appendDistinct(out.exchanges, row.exchange);
        appendDistinct(out.symbols, row.symbol);
        appendDistinct(out.orderTypes, row.orderType);
    }
    // Moved only after the loop, which still reads the rows.
    out.rows = std::move(rows);
    return out;
}

QCoro::Task<> SymbolTradeListBloc::load(Emitter<SymbolTradeListState> emit) {
    // Taken before the check for a source, so even a load that fails at once overtakes one still
    // waiting.
    const RequestTicket ticket = m_reads.begin();
    if (!m_tradeLog) {
        emit(SymbolTradeListState{.status = LoadStatus::failure,
                                  .errorMessage = QStringLiteral("Symbol trade log not available.")});
        co_return;
    }
    auto reading = m_tradeLog();
    Result<QList<SymbolTradeLog>> rows = co_await reading;
    // A newer load or a closed emitter makes this reply stale: it is dropped without a state,
    // failure included.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (rows.isFailure()) {
        emit(SymbolTradeListState{.status = LoadStatus::failure, .errorMessage = rows.failure().message()});
        co_return;
    }
    emit(loadedOf(rows.value()));
}

SymbolOpenPositionBloc::SymbolOpenPositionBloc(QObject* parent) : Bloc(SymbolOpenPositionState{}, parent) {
    on<LoadSymbolOpenPosition>([](LoadSymbolOpenPosition, Emitter<SymbolOpenPositionState>) {});
}

} // namespace brakenvale
