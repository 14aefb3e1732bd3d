/*
 * Keeps the rows of one order list, chosen by its status tab, from two sources: pages of 100
 * fetched through m_deps.orders and single orders arriving on the stream. The handlers registered
 * in the constructor either lead to fetchPage or change the held rows directly. Both paths test
 * ids against m_suppressed, so a late reply or message cannot bring a removed order back until new
 * filters, a reset or a session clear empties that set. A fetch checks after its wait that it is
 * still current, then merges into the state as it stands at that moment.
 */
#include "features/order_books/presentation/orders_list_bloc.h"

#include "core/state/live_row_place.h"
#include "core/utils/date_filter_defaults.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/order_books/domain/order_book_rows.h"

#include <algorithm>

namespace brakenvale {
namespace {

// Returns -1 when no row has the id; callers must test for that before indexing or calling
// removeAt.
qsizetype ordersListIndexOf(const QList<OrderRecord>& rows, qint64 id) {
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return -1;
}

// The rows with `record` in place of its row, or on top when it has none; whether it was new.
bool ordersListUpsert(QList<OrderRecord>& rows, const OrderRecord& record) {
    const qsizetype at = ordersListIndexOf(rows, record.id);
    if (at >= 0) {
        // A known order is replaced where it stands, so an update does not move its row.
        rows[at] = record;
        return false;
    }
    placeNewLiveRow(rows, record);
    return true;
}

// The total shown after a page: the server's total, unless the page says it is the last (or
// short) or the rows outnumber it, and the rows' own count when filters or live rows changed it.
int ordersListTotal(int serverTotal, int currentTotal, bool loadMore, int shown, int returned, int heldBefore,
                    bool hasNextPage) {
    // A server total of zero or less counts as unknown: a further page then keeps the total
    // already shown, and a first page starts from 0.
    int total = serverTotal > 0 ? serverTotal : loadMore ? currentTotal : 0;
    if (shown == 0)
        return 0;
    // The bounds 1 and 99 belong to the page size of 100 set in fetchPage: such a page is short,
    // hence the last, even if hasNextPage is set.
    if (!hasNextPage || (returned >= 1 && returned <= 99) || shown >= total)
        total = shown;
    // Take a first page of 100 with a server total of 250. If all 100 are shown, the result is
    // 250; if two held live rows stay on top, 102 differs from the expected 100 and the result is
    // 102. On a further page, 100 held plus 100 returned with one repeated id gives 199 against
    // 200, so 199.
    const int expected = loadMore ? heldBefore + returned : returned;
    return shown != expected ? shown : std::max(shown, total);
}

OrdersListState ordersListInitialState(QDate today) {
    OrdersListState s;
    s.startDate = today;
    s.endDate = today;
    return s;
}

// New filters: no rows until their first page, the range and exchange given.
OrdersListState ordersListStartedOver(OrdersListState s, const DateRange& range, std::optional<QString> exchange) {
    // The loading status also keeps load more out while pageNumber and hasNextPage still carry the
    // values of the previous filters.
    s.status = LoadStatus::loading;
    s.orders.clear();
    s.errorMessage.reset();
    s.isLoadingMore = false;
    s.totalRecords = 0;
    s.startDate = range.start;
    s.endDate = range.end;
    s.selectedExchange = std::move(exchange);
    return s;
}

} // namespace

// The base class is built before the members, so deps.today is read before deps is moved into
// m_deps.
OrdersListBloc::OrdersListBloc(QString statusTab, Deps deps, QObject* parent)
    : Bloc(ordersListInitialState(deps.today ? deps.today() : DateFilterDefaults::today()), parent),
      m_tab(std::move(statusTab)), m_deps(std::move(deps)), m_pages(this) {

    on<LoadOrdersListEvent>([this](LoadOrdersListEvent, Emitter<OrdersListState> emit) -> QCoro::Task<> {
        const OrdersListState s = emit.state();
        // A list that has rows or has loaded once, even with no result, is refreshed with its rows
        // in place instead of going back to the loading status.
        if (!s.orders.isEmpty() || s.status == LoadStatus::loaded) {
            add(RefreshOrdersListEvent{});
            return []() -> QCoro::Task<> { co_return; }();
        }
        emit.update([](OrdersListState n) {
            n.status = LoadStatus::loading;
            n.errorMessage.reset();
            n.isLoadingMore = false;
            return n;
        });
        return exchangesThenFirstPage(std::move(emit));
    });
    on<RefreshOrdersListEvent>(
        [this](RefreshOrdersListEvent, Emitter<OrdersListState> emit) { return refresh(std::move(emit)); },
        EventRule::droppable);
    on<LoadMoreOrdersListEvent>([this](LoadMoreOrdersListEvent, Emitter<OrdersListState> emit) -> QCoro::Task<> {
        const OrdersListState s = emit.state();
        // Scrolling can ask repeatedly; one further page at a time keeps pageNumber + 1 the right
        // page to ask for.
        if (s.isLoadingMore || s.status == LoadStatus::loading || !s.hasNextPage)
            return []() -> QCoro::Task<> { co_return; }();
        emit.update([](OrdersListState n) {
            n.isLoadingMore = true;
            return n;
        });
        return fetchPage(s.pageNumber + 1, true, std::move(emit));
    });
    on<ApplyOrdersListFiltersEvent>([this](ApplyOrdersListFiltersEvent e, Emitter<OrdersListState> emit) {
        const DateRange range = DateFilterDefaults::resolveOrderListRange(e.startDate, e.endDate, today());
        // An event without an exchange keeps the current selection, so it has to be read before
        // the state is started over.
        const std::optional<QString> exchange =
            storeFilterSelection(e.exchange ? e.exchange : emit.state().selectedExchange);
        m_suppressed.clear();
        // The new filters must be in the state before the fetch, because fetchPage takes its range
        // and exchange from there and not from the event.
        emit.update([&](OrdersListState n) { return ordersListStartedOver(std::move(n), range, exchange); });
        return exchangesThenFirstPage(std::move(emit));
    });
    on<ResetOrdersListFiltersEvent>([this](ResetOrdersListFiltersEvent, Emitter<OrdersListState> emit) {
        const QDate now = today();
        m_suppressed.clear();
        emit.update([&](OrdersListState n) {
            return ordersListStartedOver(std::move(n), DateRange{now, now}, std::nullopt);
        });
        return fetchPage(1, false, std::move(emit));
    });
    on<ClearOrdersListSessionEvent>([this](ClearOrdersListSessionEvent, Emitter<OrdersListState> emit) {
        const QDate now = today();
        m_suppressed.clear();
        // Without this, a gap recovery early in the next session could be ignored because of a
        // refresh made in the previous one.
        m_lastGapRefresh.reset();
        emit.update([&](OrdersListState n) {
            OrdersListState cleared;
            cleared.status = LoadStatus::loading;
            cleared.startDate = now;
            cleared.endDate = now;
            cleared.exchanges = n.exchanges; // the exchange list stays
            return cleared;
        });
        return exchangesThenFirstPage(std::move(emit));
    });
    on<RemoveOrdersListItemEvent>([this](RemoveOrdersListItemEvent e, Emitter<OrdersListState> emit) {
        if (e.orderId <= 0)
            return;
        // The id is recorded even when no row holds it, since a page already requested may still
        // contain the order.
        m_suppressed.insert(e.orderId);
        if (ordersListIndexOf(emit.state().orders, e.orderId) < 0)
            return;
        emit.update([&](OrdersListState n) {
            n.orders.removeAt(ordersListIndexOf(n.orders, e.orderId));
            n.status = LoadStatus::loaded;
            n.errorMessage.reset();
            n.totalRecords = std::max(0, n.totalRecords - 1);
            return n;
        });
    });
    on<HandleOrderStreamMessageEvent>(
        [this](HandleOrderStreamMessageEvent e, Emitter<OrdersListState> emit) { onStream(e.message, emit); });
}

QDate OrdersListBloc::today() const {
    return m_deps.today ? m_deps.today() : DateFilterDefaults::today();
}

bool OrdersListBloc::passesExchange(const OrderRecord& record) const {
    return ViewFilterMatcher::matchesExchange(record.exchangeName, state().selectedExchange);
}

bool OrdersListBloc::passesDates(const OrderRecord& record) const {
    const OrdersListState& s = state();
    // Resolved the same way as in fetchPage, so live orders and fetched pages are held to one
    // range.
    const DateRange range = DateFilterDefaults::resolveOrderListRange(
        s.startDate.isValid() ? std::optional<QDate>(s.startDate) : std::nullopt,
        s.endDate.isValid() ? std::optional<QDate>(s.endDate) : std::nullopt, today());
    // The day is the local one: an order created at 23:30 UTC counts for the next day on a machine
    // at UTC+2.
    const QDate day = DateFormatter::parseApiDateTimeOrNow(record.createdAt).toLocalTime().date();
    return DateFilterDefaults::isWithinInclusiveRange(day, range.start, range.end);
}

bool OrdersListBloc::passesStatus(const OrderRecord& record) const {
    if (m_tab == u"FILLED")
        return record.status.trimmed().toUpper() == u"FILLED";
    if (m_tab == u"PENDING")
        return OrderBookStatus::isPending(record.status) && !OrderBookStatus::isTerminal(record.status);
    // Other tabs accept every status here, but onStream applies live orders only to the PENDING
    // and FILLED tabs.
    return true;
}

QCoro::Task<> OrdersListBloc::loadExchanges(Emitter<OrdersListState> emit) {
    if (!emit.state().exchanges.isEmpty() || !m_deps.exchanges)
        co_return;
    auto request = m_deps.exchanges();
    Result<QStringList> names = co_await request;
    // A failed request leaves the list empty and reports nothing, so the next load tries again and
    // the orders still get fetched.
    if (!emit.isActive() || !names)
        co_return;
    QStringList options{QStringLiteral("All")};
    for (const QString& name : names.value())
        if (!name.trimmed().isEmpty())
            options << name;
    emit.update([&](OrdersListState s) {
        // Another load may have filled the list during the wait; the first one stays.
        if (s.exchanges.isEmpty())
            s.exchanges = options;
        return s;
    });
}

QCoro::Task<> OrdersListBloc::exchangesThenFirstPage(Emitter<OrdersListState> emit) {
    auto exchanges = loadExchanges(emit);
    co_await exchanges;
    if (!emit.isActive())
        co_return;
    auto page = fetchPage(1, false, emit);
    co_await page;
}

QCoro::Task<> OrdersListBloc::refresh(Emitter<OrdersListState> emit) {
    if (emit.state().isRefreshing)
        co_return;
    emit.update([](OrdersListState s) {
        s.isRefreshing = true;
        s.errorMessage.reset();
        return s;
    });
    auto reading = exchangesThenFirstPage(emit);
    co_await reading;
    // A page that was overtaken returns without touching the state, so the flag is cleared here as
    // well, or later refreshes would stop at the check above.
    if (emit.isActive() && emit.state().isRefreshing)
        emit.update([](OrdersListState s) {
            s.isRefreshing = false;
            return s;
        });
}

QCoro::Task<> OrdersListBloc::fetchPage(int page, bool loadMore, Emitter<OrdersListState> emit) {
    // Taken before the wait and checked after it, so a reply to an overtaken request is dropped
    // whether it succeeded or failed.
    const RequestTicket ticket = m_pages.begin();
    const OrdersListState asked = emit.state();
    const DateRange range = DateFilterDefaults::resolveOrderListRange(
        asked.startDate.isValid() ? std::optional<QDate>(asked.startDate) : std::nullopt,
        asked.endDate.isValid() ? std::optional<QDate>(asked.endDate) : std::nullopt, today());
    GetOrdersParams params;
    params.pageNumber = page;
    params.pageSize = 100;
    params.status = m_tab;
    params.exchange = asked.selectedExchange.value_or(QString());
    params.fromDate = DateFilterDefaults::apiDate(range.start);
    params.toDate = DateFilterDefaults::apiDate(range.end);
    auto request = m_deps.orders->fetchOrders(params);
    Result<OrdersPage> reply = co_await request;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (!reply) {
        const QString message = reply.failure().message();
        // The rows and pageNumber stay as they were, so after a failed further page the next load
        // more asks for the same page again.
        emit.update([&](OrdersListState s) {
            s.status = LoadStatus::failure;
            s.errorMessage = message;
            s.isLoadingMore = false;
            s.isRefreshing = false;
            return s;
        });
        co_return;
    }
    const OrdersPage& got = reply.value();
    QList<OrderRecord> fresh;
    // Suppression and filters are tested after the reply, so an order removed while the request
    // was out is left out.
    for (const OrderRecord& record : got.records)
        if (!m_suppressed.contains(record.id) && passesExchange(record) && passesDates(record))
            fresh << record;
    // Read again after the wait: live messages may have changed the rows since `asked` was taken,
    // and merging into the older copy would lose them.
    const OrdersListState now = state();
    QList<OrderRecord> rows;
    if (loadMore) {
        rows = now.orders;
        // Rows that arrive live shift the server's paging, so a further page can repeat held
        // orders; those are replaced in place and only unknown ids are appended.
        for (const OrderRecord& record : fresh) {
            const qsizetype at = ordersListIndexOf(rows, record.id);
            if (at >= 0)
                rows[at] = record;
            else
                rows << record;
        }
    } else if (now.orders.isEmpty()) {
        rows = fresh;
    } else {
        // Live rows that the page does not hold stay on top.
        for (const OrderRecord& held : now.orders)
            if (held.id >= 1 && ordersListIndexOf(fresh, held.id) < 0 && !m_suppressed.contains(held.id) &&
                passesExchange(held) && passesStatus(held))
                rows << held;
        rows << fresh;
    }
    const int total = ordersListTotal(got.totalRecordCount, now.totalRecords, loadMore, int(rows.size()),
                                      int(got.records.size()), int(now.orders.size()), got.hasNextPage);
    emit.update([&](OrdersListState s) {
        s.status = LoadStatus::loaded;
        s.orders = rows;
        s.errorMessage.reset();
        s.pageNumber = page;
        s.hasNextPage = got.hasNextPage;
        s.isRefreshing = false;
        s.isLoadingMore = false;
        s.startDate = range.start;
        s.endDate = range.end;
        s.totalRecords = total;
        return s;
    });
}

void OrdersListBloc::onStream(const OrderStreamMessage& message, Emitter<OrdersListState>& emit) {
    if (message.kind == OrderStreamEventKind::gapRecovery && message.refreshRequired) {
        const QDateTime at = m_deps.now();
        // At most one refresh per five seconds.
        if (m_lastGapRefresh && m_lastGapRefresh->msecsTo(at) < 5000)
            return;
        m_lastGapRefresh = at;
        add(RefreshOrdersListEvent{});
        return;
    }
    if (!message.order)
        return;
    if (m_tab == u"PENDING")
        applyPendingRecord(*message.order, message.kind, emit);
    else if (m_tab == u"FILLED")
        applyFilledRecord(*message.order, message.kind, emit);
}

void OrdersListBloc::dropRow(qint64 id, Emitter<OrdersListState>& emit) {
    // Returning early avoids an emission for an absent row and keeps the total from being lowered
    // for an order that was not shown.
    if (ordersListIndexOf(emit.state().orders, id) < 0)
        return;
    emit.update([&](OrdersListState s) {
        s.orders.removeAt(ordersListIndexOf(s.orders, id));
        s.status = LoadStatus::loaded;
        s.errorMessage.reset();
        s.totalRecords = std::max(0, s.totalRecords - 1);
        return s;
    });
}

void OrdersListBloc::applyPendingRecord(const OrderRecord& record, OrderStreamEventKind kind,
                                        Emitter<OrdersListState>& emit) {
    const qint64 id = record.id;
    if (m_suppressed.contains(id))
        return;
    // Closing is final for this list: the id is suppressed before the row goes, so a later pending
    // message for it is ignored.
    if (OrderBookStatus::isPendingOrderClosingEvent(record.status, kind)) {
        m_suppressed.insert(id);
        dropRow(id, emit);
        return;
    }
    // An order that no longer fits the filters loses its row but is not suppressed, so a later
    // message that fits can bring it back.
    if (!(passesExchange(record) && passesDates(record) && passesStatus(record))) {
        dropRow(id, emit);
        return;
    }
    emit.update([&](OrdersListState s) {
        const qsizetype before = s.orders.size();
        ordersListUpsert(s.orders, record);
        s.status = LoadStatus::loaded;
        s.errorMessage.reset();
        // The size difference is 1 for a new order and 0 for a replaced one.
        s.totalRecords = std::max(0, s.totalRecords + int(s.orders.size() - before));
        return s;
    });
}

void OrdersListBloc::applyFilledRecord(const OrderRecord& record, OrderStreamEventKind kind,
                                       Emitter<OrdersListState>& emit) {
    const qint64 id = record.id;
    const QString status = record.status.trimmed().toUpper();
    // Either the message kind or the record's status is enough to take the order out for good.
    if (kind == OrderStreamEventKind::deleted || kind == OrderStreamEventKind::rejected || status == u"DELETED" ||
        status == u"REVERSED" || status == u"REJECTED") {
        m_suppressed.insert(id);
        dropRow(id, emit);
        return;
    }
    // Messages about other stages leave an existing row untouched. One of kind filled goes on, but
    // passesStatus below still requires the record's own status to be FILLED.
    if (status != u"FILLED" && kind != OrderStreamEventKind::filled)
        return;
    if (!passesExchange(record)) {
        dropRow(id, emit);
        return;
    }
    if (m_suppressed.contains(id))
        return;
    if (!(passesDates(record) && passesStatus(record))) {
        dropRow(id, emit);
        return;
    }
    emit.update([&](OrdersListState s) {
        const bool inserted = ordersListUpsert(s.orders, record);
        s.status = LoadStatus::loaded;
        s.errorMessage.reset();
        if (inserted)
            s.totalRecords += 1;
        return s;
    });
}

} // namespace brakenvale
