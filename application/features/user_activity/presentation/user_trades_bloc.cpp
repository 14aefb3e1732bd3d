/*
 * Runs the trades tab: it reads a user's trades page by page, filters the held rows in memory and
 * merges filled orders from the live stream. allTrades is the source from which refilterTrades
 * derives filteredTrades. Two ranges are kept apart: selectedDateRange is the one picked in the
 * bar, while viewedDateRange is the one the held rows were read for, and paging and live rows go
 * by the latter. Apply, reset and gap recovery queue a silent load through reloadQuietly, which
 * leaves the shown rows in place until the reply arrives. Tickets from m_loads discard replies
 * that a newer load has overtaken.
 */
#include "features/user_activity/presentation/user_trades_bloc.h"

#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/user_activity/domain/user_details_stream_scope.h"
#include "features/user_activity/presentation/exchange_symbols_step.h"

#include <QSet>

namespace brakenvale {

namespace {

void refilterTrades(UserTradesState& loaded) {
    loaded.filteredTrades = UserTradesBloc::filterTrades(loaded.allTrades, loaded.selectedExchange,
                                                         loaded.selectedSymbol, loaded.selectedStatus);
}

// Text that is empty, in another format or no real day, such as 30 February, gives nullopt, and
// onLoad then falls back to another range.
std::optional<QDate> tradesApiDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The defaults ask for the first page of 100 rows; onLoadMore is the caller that passes its own
// page and size.
GetUserTradesParams tradesParamsFor(const QString& profileId, const QString& userName, const QString& authId,
                                    const DateRange& range, int pageNumber = 1, int pageSize = 100) {
    return {
        profileId,  userName, authId, DateFilterDefaults::apiDate(range.start), DateFilterDefaults::apiDate(range.end),
        pageNumber, pageSize};
}

} // namespace

UserTradesBloc::UserTradesBloc(std::shared_ptr<GetUserTrades> getTrades,
                               std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                               std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent)
    : Bloc(UserTradesState{}, parent), m_getTrades(std::move(getTrades)), m_getExchanges(std::move(getExchanges)),
      m_getSymbols(std::move(getSymbols)) {
    on<LoadUserTrades>(
        [this](LoadUserTrades e, Emitter<UserTradesState> emit) { return onLoad(std::move(e), std::move(emit)); });
    on<LoadMoreUserTrades>([this](LoadMoreUserTrades, Emitter<UserTradesState> emit) { return onLoadMore(emit); });
    on<UpdateUserTradesFilters>([this](UpdateUserTradesFilters e, Emitter<UserTradesState> emit) {
        return onFilters(std::move(e), std::move(emit));
    });
    // Picking a range changes just the bar; this event is what reads the rows for it. Before a
    // first load there is nothing to apply.
    on<ApplyUserTradesFilters>([this](ApplyUserTradesFilters, Emitter<UserTradesState>) {
        const UserTradesState& loaded = state();
        if (loaded.status == LoadStatus::loaded)
            reloadQuietly(loaded, loaded.selectedDateRange, false, loaded.userName, loaded.authId);
    });
    on<ResetUserTradesFilters>([this](ResetUserTradesFilters, Emitter<UserTradesState> emit) {
        const UserTradesState& current = state();
        if (current.status != LoadStatus::loaded)
            return;
        const DateRange today = DateFilterDefaults::todayRange();
        // The choices are cleared in the state before the reload is queued, because a silent load
        // keeps the state's choices and filters the new rows by them.
        UserTradesState next = current;
        next.selectedDateRange = today;
        next.selectedExchange.reset();
        next.selectedSymbol.reset();
        next.selectedStatus.reset();
        next.metadata.symbolOptions.clear();
        next.metadata.tradeTypes = tradeTypes();
        emit(next);
        reloadQuietly(next, today, false, next.userName, next.authId);
    });
    on<HandleUserTradesStreamMessageEvent>(
        [this](HandleUserTradesStreamMessageEvent e, Emitter<UserTradesState> emit) { onStream(e, emit); });
}

// The options offered for selectedStatus, which filterTrades compares with a trade's type.
QStringList UserTradesBloc::tradeTypes() {
    return {QStringLiteral("Market"), QStringLiteral("Limit"), QStringLiteral("Stop Loss")};
}

// A choice that normalizes to nothing passes all rows, and the remaining choices must all match.
// Exchange and symbol compare whole and without regard to case, so "abc" finds "ABC" but not
// "ABCD". The status choice is tested against tradeType. The order of the rows is kept.
QList<UserTrade> UserTradesBloc::filterTrades(const QList<UserTrade>& trades, const std::optional<QString>& exchange,
                                              const std::optional<QString>& symbol,
                                              const std::optional<QString>& status) {
    const std::optional<QString> byExchange = normalizeFilterValue(exchange);
    const std::optional<QString> bySymbol = normalizeFilterValue(symbol);
    const std::optional<QString> byStatus = normalizeFilterValue(status);
    QList<UserTrade> shown;
    for (const UserTrade& trade : trades) {
        if (byExchange && trade.exchange.compare(*byExchange, Qt::CaseInsensitive) != 0)
            continue;
        if (bySymbol && trade.symbol.compare(*bySymbol, Qt::CaseInsensitive) != 0)
            continue;
        if (byStatus && !ViewFilterMatcher::matchesOrderType(trade.tradeType, byStatus))
            continue;
        shown.append(trade);
    }
    return shown;
}

// Decides which total to trust after a page. The server's figure stands only while the page was
// full, ends short of that figure and more rows are promised than are held; otherwise the held
// count becomes the total, which ends paging. With pages of 100 and a server total of 250, page 2
// with 200 rows held gives 250. Page 3 brings 50 rows and reaches 250, so if duplicates left 248
// held, the total is 248 and no further page is requested.
int UserTradesBloc::totalAfterPage(int heldRows, int pageNumber, int pageSize, int pageRows, int serverTotal) {
    if (heldRows == 0)
        return 0;
    const int fullPage = pageSize < 1 ? 100 : pageSize;
    // Widened to 64 bits before multiplying, so a large page number cannot overflow int.
    const qint64 reached = qint64(pageNumber - 1) * pageSize + pageRows;
    if (reached < serverTotal && pageRows >= fullPage && serverTotal > heldRows)
        return serverTotal;
    return heldRows;
}

// Queues the load as an event instead of running it here. It asks for page 1, so pages added by
// onLoadMore give way to the first 100 rows once it succeeds.
void UserTradesBloc::reloadQuietly(const UserTradesState& loaded, const DateRange& range, bool fromGapRecovery,
                                   const QString& userName, const QString& authId) {
    add(LoadUserTrades{tradesParamsFor(loaded.profileId, userName, authId, range), true, fromGapRecovery});
}

QCoro::Task<> UserTradesBloc::onLoad(LoadUserTrades event, Emitter<UserTradesState> emit) {
    const UserTradesState* previous = state().status == LoadStatus::loaded ? &state() : nullptr;
    // Silence needs rows to leave on screen; a silent request with nothing loaded runs as an
    // ordinary load with its loading and failure states.
    const bool silent = event.silent && previous;
    const RequestTicket ticket = m_loads.begin();
    // Held in a local until the coroutine ends, so it is destroyed on each way out, including the
    // early returns.
    const GapReloadGuard::Ending gapDone = m_gapReload.endsWith(this, event.fromGapRecovery);
    const std::optional<QDate> from = tradesApiDate(event.params.fromDate);
    const std::optional<QDate> to = tradesApiDate(event.params.toDate);
    // Both dates must parse; one alone is ignored in favour of the picked range, or of today when
    // nothing is loaded. previous points at the live state, so this has to be worked out before
    // the loading state is emitted below.
    const DateRange range = from && to ? DateFilterDefaults::resolveOrderListRange(from, to)
                            : previous ? previous->selectedDateRange
                                       : DateFilterDefaults::todayRange();
    if (!silent)
        emit(UserTradesState{.status = LoadStatus::loading});
    const GetUserTradesParams params =
        tradesParamsFor(event.params.profileId, event.params.userName, event.params.authId, range);
    auto reading = (*m_getTrades)(GetUserTradesParams(params));
    const Result<UserTradesPage> page = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    auto exchangesReading = (*m_getExchanges)(QString(params.profileId));
    const Result<QStringList> exchanges = co_await exchangesReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // A silent load that fails leaves the rows and their range as they were.
    if (page.isFailure()) {
        if (!silent)
            emit(UserTradesState{.status = LoadStatus::failure, .errorMessage = page.failure().message()});
        co_return;
    }
    const UserTradesPage& reply = page.value();
    const int rows = int(reply.trades.size());
    // On a first page the held rows and the page's rows are the same count. With 100 rows of 250
    // the total is 250 and hasNextPage is true; with 40 rows the total is 40 and it is false.
    const int total = totalAfterPage(rows, reply.pageNumber, reply.pageSize, rows, reply.totalRecords);
    // Shared by the silent and the full path. It leaves the user's identity, the options and the
    // exchange, symbol and status choices alone, so the full path must set those it needs before
    // calling it.
    const auto applyPage = [&](UserTradesState& loaded) {
        loaded.allTrades = reply.trades;
        loaded.totalRecords = total;
        loaded.pageNumber = reply.pageNumber > 0 ? reply.pageNumber : 1;
        loaded.pageSize = reply.pageSize > 0 ? reply.pageSize : 100;
        loaded.hasNextPage = rows < total;
        loaded.isLoadingMore = false;
        // A reload after a stream gap reads the rows shown again: a range picked since stays
        // in the bar for its View.
        if (!event.fromGapRecovery || !loaded.selectedDateRange.start.isValid())
            loaded.selectedDateRange = range;
        loaded.viewedDateRange = range;
        refilterTrades(loaded);
    };
    if (silent) {
        // Applied to the state as it is now, so choices made during the reading are kept and used
        // for the new rows.
        emit.update([&](UserTradesState state) -> UserTradesState {
            if (state.status == LoadStatus::loaded)
                applyPage(state);
            return state;
        });
        co_return;
    }
    UserTradesState next;
    next.status = LoadStatus::loaded;
    if (const UserTradesState& kept = state(); kept.status == LoadStatus::loaded) {
        next.selectedExchange = kept.selectedExchange;
        next.selectedSymbol = kept.selectedSymbol;
        next.selectedStatus = kept.selectedStatus;
        next.metadata.symbolOptions = kept.metadata.symbolOptions;
    }
    next.profileId = params.profileId;
    next.userName = params.userName;
    next.authId = params.authId;
    next.metadata.exchangeOptions = exchanges.isOk() ? exchanges.value() : QStringList();
    next.metadata.tradeTypes = tradeTypes();
    applyPage(next);
    emit(std::move(next));
}

QCoro::Task<> UserTradesBloc::onLoadMore(Emitter<UserTradesState> emit) {
    const UserTradesState& current = state();
    if (current.status != LoadStatus::loaded || !current.hasNextPage || current.isLoadingMore)
        co_return;
    // A copy, because current refers to the live state, which changes with the update below and
    // may change again during the reading.
    const UserTradesState start = current;
    emit.update([](UserTradesState state) -> UserTradesState {
        state.isLoadingMore = true;
        return state;
    });
    const int size = start.pageSize < 1 ? 100 : start.pageSize;
    // Joins the latest load instead of beginning one: paging does not cancel a load, but a load
    // begun meanwhile makes this page stale.
    const RequestTicket ticket = m_loads.latest();
    // Reads on in the range of the held rows, not in one picked since, and with their page size,
    // as another size would shift where the page starts.
    auto reading = (*m_getTrades)(tradesParamsFor(start.profileId, start.userName, start.authId, start.viewedDateRange,
                                                  start.pageNumber + 1, size));
    const Result<UserTradesPage> page = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    const UserTradesState* now = state().status == LoadStatus::loaded ? &state() : nullptr;
    // The page may be appended only to the rows it continues. If page 3 was requested after page 2
    // and the state no longer stands at page 2, appending it could leave a gap or mix two ranges.
    if (!now || now->pageNumber != start.pageNumber || now->profileId != start.profileId ||
        now->viewedDateRange != start.viewedDateRange)
        co_return;
    emit.update([&](UserTradesState state) -> UserTradesState {
        UserTradesState& loaded = state;
        // Cleared on failure too. The page number stays, so the next request tries the same page
        // again.
        loaded.isLoadingMore = false;
        if (page.isFailure())
            return state;
        const UserTradesPage& reply = page.value();
        // An empty page ends paging whatever total the server reported; otherwise the same page
        // could be requested again and again.
        if (reply.trades.isEmpty()) {
            loaded.hasNextPage = false;
            return state;
        }
        // Pages can overlap: a trade added at the server between two readings may push a row
        // already held onto the next page. Rows are matched by orderId, and adding each new id to
        // the set also drops repeats within the reply.
        QSet<QString> held;
        for (const UserTrade& trade : loaded.allTrades)
            held.insert(trade.orderId);
        for (const UserTrade& trade : reply.trades) {
            if (!held.contains(trade.orderId)) {
                held.insert(trade.orderId);
                loaded.allTrades.append(trade);
            }
        }
        const int merged = int(loaded.allTrades.size());
        // A reply without a usable total, page or size falls back to the held total and to the
        // page and size requested.
        const int serverTotal = reply.totalRecords > 0 ? reply.totalRecords : loaded.totalRecords;
        const int replyPage = reply.pageNumber > 0 ? reply.pageNumber : start.pageNumber + 1;
        const int replySize = reply.pageSize > 0 ? reply.pageSize : size;
        loaded.totalRecords = totalAfterPage(merged, replyPage, replySize, int(reply.trades.size()), serverTotal);
        loaded.pageNumber = replyPage;
        loaded.pageSize = replySize;
        loaded.hasNextPage = merged < loaded.totalRecords;
        refilterTrades(loaded);
        return state;
    });
}

QCoro::Task<> UserTradesBloc::onFilters(UpdateUserTradesFilters event, Emitter<UserTradesState> emit) {
    const UserTradesState& current = state();
    if (current.status != LoadStatus::loaded)
        co_return;
    // A range on its own is just noted in the bar. The rows stay those of viewedDateRange until
    // ApplyUserTradesFilters reads again.
    if (event.dateRange && !event.selectedExchange && !event.selectedSymbol && !event.selectedStatus &&
        !event.clearSelectedSymbol) {
        emit.update([&](UserTradesState state) -> UserTradesState {
            state.selectedDateRange = *event.dateRange;
            return state;
        });
        co_return;
    }
    const std::optional<QString> exchange =
        event.selectedExchange ? storeFilterSelection(event.selectedExchange) : std::nullopt;
    // Worked out before the update, since current is the live state and would already hold the new
    // exchange afterwards. Choosing the same exchange again does not count as new, so the symbol
    // and its options survive.
    const bool newExchange = exchange && exchange != current.selectedExchange;
    emit.update([&](UserTradesState state) -> UserTradesState {
        UserTradesState& loaded = state;
        if (event.dateRange)
            loaded.selectedDateRange = *event.dateRange;
        if (exchange)
            loaded.selectedExchange = exchange;
        if (event.selectedStatus)
            loaded.selectedStatus = storeFilterSelection(event.selectedStatus);
        // A new exchange drops the symbol, even one sent in the same event, because its options
        // have yet to be read. Otherwise the clear flag is applied last and wins over a symbol.
        if (newExchange) {
            loaded.selectedSymbol.reset();
            loaded.metadata.symbolOptions.clear();
        } else {
            if (event.selectedSymbol)
                loaded.selectedSymbol = storeFilterSelection(event.selectedSymbol);
            if (event.clearSelectedSymbol)
                loaded.selectedSymbol.reset();
        }
        refilterTrades(loaded);
        return state;
    });
    if (!newExchange)
        co_return;
    // The rows are already filtered by the new exchange at this point; this step just supplies the
    // symbol options, and the lambda names the list that receives them.
    auto symbols = showExchangeSymbols<UserTradesState>(
        m_getSymbols, m_loads.latest(), exchange,
        [](auto& loaded) -> QStringList& { return loaded.metadata.symbolOptions; }, emit);
    co_await symbols;
}

void UserTradesBloc::onStream(const HandleUserTradesStreamMessageEvent& event, const Emitter<UserTradesState>& emit) {
    const OrderStreamMessage& message = event.message;
    const UserTradesState* loaded = state().status == LoadStatus::loaded ? &state() : nullptr;
    // Handled before the order is looked at, because a gap message calls for a reload and needs no
    // order of its own.
    if (message.kind == OrderStreamEventKind::gapRecovery && message.refreshRequired) {
        if (!loaded || !m_gapReload.begin())
            return;
        // Reads the viewed range again, not the picked one, so recovery does not apply a range
        // that the user has yet to confirm.
        reloadQuietly(*loaded, loaded->viewedDateRange, true, event.userName, event.authId);
        return;
    }
    if (!loaded || loaded->isLoadingMore || !message.order)
        return;
    const OrderRecord& record = *message.order;
    if (!UserDetailsStreamScope::orderMatches(record, event.authId, loaded->profileId, event.userName))
        return;
    // Either sign of a fill is enough: the record's status, compared trimmed and in upper case, or
    // the kind of the message.
    if (record.status.trimmed().toUpper() != u"FILLED" && message.kind != OrderStreamEventKind::filled)
        return;
    const UserTrade trade = OrderToUserTradeMapper::fromOrderRecord(record, event.userName);
    // A fill outside the range the rows were read for would not belong among them.
    if (!DateFilterDefaults::isWithinInclusiveRange(trade.orderTime.date(), loaded->viewedDateRange.start,
                                                    loaded->viewedDateRange.end))
        return;
    emit.update([&](UserTradesState state) -> UserTradesState {
        UserTradesState& held = state;
        // The size tells an added trade from an updated one, and only an added one raises the
        // total. hasNextPage needs no change, as both counts grow by one: 200 of 250 becomes 201
        // of 251.
        const qsizetype before = held.allTrades.size();
        held.allTrades = mergeUserTradeWsUpdate(held.allTrades, trade);
        if (held.allTrades.size() > before)
            ++held.totalRecords;
        refilterTrades(held);
        return state;
    });
}

} // namespace brakenvale
