/*
 * Keeps a list of completed trades for a date range and fills it page by page. The load and reset
 * events set the range to today and start again at page 1, while the load-more event asks for the
 * page after the last one, with the dates already in the state. All three end in fetchPage, which
 * awaits the page reader from the dependencies and turns its result into the next state. The
 * registration at the end gives the administrators' and the masters' lists their own reader.
 */
#include "features/binary_trading/presentation/admin_binary_trades_bloc.h"

#include "core/di/service_registry.h"

#include <QSet>

#include <algorithm>

namespace brakenvale::binary {

namespace {

// An already finished task for a handler that has to return one but has nothing to load.
QCoro::Task<> nothingToDo() {
    co_return;
}

QString apiDate(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The use case is taken by value, so the coroutine holds its own share of it while the request is
// suspended.
QCoro::Task<Result<BinaryPage<BinaryTrade>>> readAdminPage(std::shared_ptr<GetAdminBinaryTrades> get, QDate from,
                                                           QDate to, int page) {
    GetAdminBinaryTradesParams params;
    params.from = apiDate(from);
    params.to = apiDate(to);
    params.page = page;
    auto reading = (*get)(params);
    Result<BinaryPage<BinaryTrade>> result = co_await reading;
    co_return result;
}

// The status and the page size of 20 are set here, whereas the administrators' reader leaves
// everything but dates and page at the parameter defaults.
QCoro::Task<Result<BinaryPage<BinaryTrade>>> readMasterPage(std::shared_ptr<GetBinaryTrades> get, QDate from, QDate to,
                                                            int page) {
    GetBinaryTradesParams params;
    params.page = page;
    params.pageSize = 20;
    params.status = QStringLiteral("completed");
    params.from = apiDate(from);
    params.to = apiDate(to);
    auto reading = (*get)(params);
    Result<BinaryPage<BinaryTrade>> result = co_await reading;
    co_return result;
}

} // namespace

CompletedBinaryTradesBloc::CompletedBinaryTradesBloc(Dependencies deps, QObject* parent)
    : Bloc(CompletedBinaryTradesState{}, parent), m_deps(std::move(deps)) {
    on<LoadCompletedBinaryTrades>([this](LoadCompletedBinaryTrades, Emit emit) {
        const QDate today = m_deps.today();
        // Starts from a fresh state, so old trades, totals and errors are gone while loading; the
        // symbol choices are carried over to spare another catalogue read.
        emit.update([&](CompletedBinaryTradesState s) {
            CompletedBinaryTradesState next;
            next.phase = LoadStatus::loading;
            next.symbolChoices = s.symbolChoices;
            next.startDate = today;
            next.endDate = today;
            return next;
        });
        return fetchPage(today, today, true, emit);
    });
    on<ResetCompletedBinaryTradesFilters>([this](ResetCompletedBinaryTradesFilters, Emit emit) {
        const QDate today = m_deps.today();
        emit.update([&](CompletedBinaryTradesState s) {
            // Before a first successful page there is no list to keep on screen, so this takes the
            // plain loading phase. The dates are left unset here, since fetchPage gets them as
            // arguments and writes them with its result.
            if (s.phase != LoadStatus::loaded) {
                CompletedBinaryTradesState next;
                next.phase = LoadStatus::loading;
                next.symbolChoices = s.symbolChoices;
                return next;
            }
            CompletedBinaryTradesState next;
            next.phase = LoadStatus::loaded;
            next.pageSize = s.pageSize;
            next.symbolChoices = s.symbolChoices;
            // A loaded list stays in the loaded phase, emptied and marked as loading. That mark,
            // with hasNextPage back at false, makes the load-more handler ignore requests until
            // the new first page is in.
            next.isLoading = true;
            next.startDate = today;
            next.endDate = today;
            return next;
        });
        return fetchPage(today, today, true, emit);
    });
    on<LoadMoreCompletedBinaryTrades>([this](LoadMoreCompletedBinaryTrades, Emit emit) -> QCoro::Task<> {
        const CompletedBinaryTradesState s = state();
        if (s.phase != LoadStatus::loaded || !s.hasNextPage || s.isLoading || s.isLoadingMore)
            return nothingToDo();
        // The flag has to be set before the fetch starts, so that a second load-more event
        // arriving meanwhile is turned away by the check above. Clearing the error lets a failed
        // page be tried again without its old message.
        emit.update([](CompletedBinaryTradesState next) {
            next.isLoadingMore = true;
            next.errorMessage.reset();
            return next;
        });
        return fetchPage(s.startDate, s.endDate, false, emit);
    });
}

// Blank symbols are dropped and repeats are found without regard to case: "eurusd" followed by "
// EURUSD " gives one option, spelled "eurusd". A blank title falls back to the symbol text.
QList<SymbolFilterOption> CompletedBinaryTradesBloc::symbolOptionsFromCatalog(const QList<BinarySymbol>& symbols) {
    QList<SymbolFilterOption> out;
    QSet<QString> seen;
    for (const BinarySymbol& symbol : symbols) {
        const QString text = symbol.symbol.trimmed();
        if (text.isEmpty() || seen.contains(text.toUpper()))
            continue;
        seen.insert(text.toUpper());
        const QString name = symbol.title.trimmed();
        out.append(SymbolFilterOption{text, formatBinarySymbolTitle(name.isEmpty() ? text : name), symbol.id});
    }
    // Labels are compared in lower case, and the stable sort leaves options with equal labels in
    // catalogue order.
    std::stable_sort(out.begin(), out.end(), [](const SymbolFilterOption& a, const SymbolFilterOption& b) {
        return a.displayLabel().toLower() < b.displayLabel().toLower();
    });
    return out;
}

// Gives an empty list when there is no symbol use case, when the read fails or when the emitter is
// no longer active. A failed catalogue therefore does not stop the trades from loading, and the
// next reset tries it again because the choices are still empty.
QCoro::Task<QList<SymbolFilterOption>> CompletedBinaryTradesBloc::loadSymbolOptions(Emit emit) {
    std::shared_ptr<GetBinarySymbols> get = m_deps.getSymbols;
    if (!get)
        co_return QList<SymbolFilterOption>();
    auto loading = (*get)(GetBinarySymbolsParams{1, 100, false});
    Result<BinaryPage<BinarySymbol>> result = co_await loading;
    if (!emit.isActive() || result.isFailure())
        co_return QList<SymbolFilterOption>();
    co_return symbolOptionsFromCatalog(result.value().items);
}

QCoro::Task<> CompletedBinaryTradesBloc::fetchPage(QDate start, QDate end, bool reset, Emit emit) {
    const CompletedBinaryTradesState current = state();
    const bool hasList = current.phase == LoadStatus::loaded;
    // The next page is counted from the page number of the last reply: after page 3 it asks for 4.
    // A reset, or a state without a list, asks for 1.
    const int page = reset ? 1 : int(hasList ? current.pageNumber + 1 : 1);
    // A further page takes the current number without raising it. If it starts under 1 and a reset
    // then raises the counter to 2, its ticket no longer matches and its trades cannot be added to
    // the new list.
    if (reset)
        ++m_requestCounter;
    const int ticket = m_requestCounter;
    QList<SymbolFilterOption> choices = current.symbolChoices;
    // The catalogue is read before the page and just while no choices are held, so the first reset
    // waits for both and later ones for the page alone.
    if (reset && choices.isEmpty() && m_deps.getSymbols) {
        auto loading = loadSymbolOptions(emit);
        choices = co_await loading;
        if (!emit.isActive())
            co_return;
    }
    PageReader read = m_deps.readPage;
    auto reading = read(start, end, page);
    Result<BinaryPage<BinaryTrade>> result = co_await reading;
    // The state may have moved on during the wait, so an outdated reply is dropped here before it
    // touches anything, whether it succeeded or failed.
    if (!emit.isActive() || ticket != m_requestCounter)
        co_return;
    if (result.isOk()) {
        const BinaryPage<BinaryTrade> fetched = result.value();
        emit.update([&](CompletedBinaryTradesState s) {
            CompletedBinaryTradesState next;
            next.phase = LoadStatus::loaded;
            // A further page is appended to the trades in the state at this moment, not to the
            // copy taken before the wait. Both loading flags and the error go back to their
            // defaults because the state is built anew.
            next.trades = reset ? fetched.items : s.trades + fetched.items;
            next.totalRecords = fetched.totalRecords;
            next.pageNumber = fetched.pageNumber;
            next.pageSize = fetched.pageSize;
            next.hasNextPage = fetched.hasNextPage;
            next.startDate = start;
            next.endDate = end;
            next.symbolChoices = choices;
            return next;
        });
        co_return;
    }
    const QString message = result.failure().message();
    emit.update([&](CompletedBinaryTradesState s) {
        // A failed first page replaces the list with the failure phase. A failed further page
        // keeps the trades and the page number: with page 2 loaded and 3 failing, the next
        // load-more asks for 3 again.
        if (reset || s.phase != LoadStatus::loaded) {
            CompletedBinaryTradesState next;
            next.phase = LoadStatus::failure;
            next.errorMessage = message;
            next.startDate = start;
            next.endDate = end;
            next.symbolChoices = choices;
            return next;
        }
        s.isLoading = false;
        s.isLoadingMore = false;
        s.errorMessage = message;
        return s;
    });
}

// The creating functions hold the registry by reference, so it must outlive them.
void registerAdminBinaryTradeServices(ServiceRegistry& sl) {
    sl.registerLazySingleton<GetAdminBinaryTrades>(
        [&sl] { return std::make_shared<GetAdminBinaryTrades>(sl.get<AdminBinaryTradesRepository>()); });
    sl.registerFactory<AdminBinaryTradesBloc>([&sl] {
        std::shared_ptr<GetAdminBinaryTrades> get = sl.get<GetAdminBinaryTrades>();
        CompletedBinaryTradesBloc::Dependencies deps;
        deps.readPage = [get](QDate from, QDate to, int page) { return readAdminPage(get, from, to, page); };
        deps.getSymbols = sl.get<GetBinarySymbols>();
        return std::make_shared<AdminBinaryTradesBloc>(std::move(deps));
    });
    sl.registerFactory<MasterBinaryTradesBloc>([&sl] {
        std::shared_ptr<GetBinaryTrades> get = sl.get<GetBinaryTrades>();
        CompletedBinaryTradesBloc::Dependencies deps;
        // No symbol use case is set for this list, so fetchPage skips the catalogue and the
        // choices stay empty.
        deps.readPage = [get](QDate from, QDate to, int page) { return readMasterPage(get, from, to, page); };
        return std::make_shared<MasterBinaryTradesBloc>(std::move(deps));
    });
}

} // namespace brakenvale::binary
