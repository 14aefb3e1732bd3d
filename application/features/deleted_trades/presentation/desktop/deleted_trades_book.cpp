/*
 * Runs the deleted trades screen from two feeds: pages fetched from the orders repository and
 * order messages from the stream registry. The constructor wires both into one BookScreen through
 * its options, along with the columns, sorting and filter rules. Fetching and live matching take
 * their day from the same function, so an open date range means the same to both. Stream messages
 * pass through handleOrderMessage, which drops repeats, reloads after a gap or delivers a row.
 */
#include "features/deleted_trades/presentation/desktop/deleted_trades_book.h"

#include "features/deleted_trades/presentation/desktop/deleted_trades_columns.h"
#include "features/orders/domain/order_book_rows_page.h"
#include "features/orders/domain/orders_repository.h"

#include "core/widgets/desktop/screens/screen_filter_bar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

// A range with one end set becomes that single day: only "from" on the 5th gives the 5th to the
// 5th. With neither end set, it is today.
DeletedTradeFilters deletedTradeFiltersOf(const ScreenFilters& f, QDate today) {
    DeletedTradeFilters out;
    out.startDate = f.from.value_or(f.to.value_or(today));
    out.endDate = f.to.value_or(f.from.value_or(today));
    out.user = f.chosen(QString::fromLatin1(book_filter::kUser));
    out.exchange = f.chosen(QString::fromLatin1(book_filter::kExchange));
    out.symbol = f.chosen(QString::fromLatin1(book_filter::kSymbol));
    return out;
}

// The filters are taken by value because the coroutine uses them again after the await, when the
// caller's copy may be gone.
QCoro::Task<Result<ListPage<DeletedTrade>>> fetchDeletedTradesPage(OrdersRepository* orders, ScreenFilters filters,
                                                                   int page, QDate today) {
    auto request = orders->fetchOrders(deletedTradesQuery(filters, page, today));
    Result<OrdersPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    const OrdersPage& got = reply.value();
    const DeletedTradeFilters local = deletedTradeFiltersOf(filters, today);
    ListPage<DeletedTrade> out = orderBookRows<DeletedTrade>(
        got.records, [](const OrderRecord& record) { return DeletedTradeRules::fromOrderRecord(record); },
        [&local](const DeletedTrade& row) { return DeletedTradeRules::passesLocal(row, local); });
    // Counts the records received, before the local filter: page 3 with 40 records gives 2 * 100 +
    // 40 = 240. Counting only the rows kept would make a filtered page look short and end the
    // paging early. Pages are numbered from 1.
    const int held = (page - 1) * DeletedTradeRules::kPageSize + int(got.records.size());
    const DeletedTradeTotals totals =
        DeletedTradeRules::pageTotals(held, int(got.records.size()), got.totalRecordCount, got.hasNextPage);
    out.hasNextPage = totals.hasNextPage;
    out.totalCount = totals.totalRecords;
    co_return out;
}

} // namespace

GetOrdersParams deletedTradesQuery(const ScreenFilters& filters, int page, QDate today) {
    GetOrdersParams params;
    params.pageNumber = page;
    params.pageSize = DeletedTradeRules::kPageSize;
    params.status = QStringLiteral("deleted");
    params.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol)).trimmed();
    // The same fallback as in deletedTradeFiltersOf. Keep the two alike, or the local check would
    // drop rows that the server was asked for.
    const QDate from = filters.from.value_or(filters.to.value_or(today));
    const QDate to = filters.to.value_or(filters.from.value_or(today));
    params.fromDate = from.toString(QStringLiteral("yyyy-MM-dd"));
    params.toDate = to.toString(QStringLiteral("yyyy-MM-dd"));
    return params;
}

DeletedTradesBook::DeletedTradesBook(DeletedTradesBookContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    BookScreen<DeletedTrade>::Options o;
    o.frame.title = QStringLiteral("Deleted Trades");
    // The administrator role is read once here, so a later change of role does not alter the
    // columns of an open book. The closures below keep their own copies of the description.
    const TableColumnDescriptions<DeletedTrade> columns = deletedTradesColumns(m_context.isAdministrator());
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No deleted trades found");
    // Latest deletion first: a trade deleted now lands on top.
    o.frame.table.initialSortColumn = QStringLiteral("deletedAt");
    o.frame.table.sortAscending = false;
    o.frame.exporting.local = m_context.exporter;
    o.choices = m_context.choices;
    o.choices.userFilter = !m_context.isClient();
    // Users are listed per type: "User Type" reloads the "Username" list.
    o.choices.userTypes = DeletedTradeRules::userTypes();
    // A day function in the context replaces the one in the choices; without one, the choices' own
    // stays.
    if (m_context.today)
        o.choices.today = m_context.today;
    o.pageSize = DeletedTradeRules::kPageSize;
    OrdersRepository* orders = m_context.orders;
    // The book's day is the filter bar's, so that live rows are judged by the range it shows.
    std::function<QDate()> today = o.choices.today;
    m_context.today = today;
    // Calls today() for each page, so an open range follows the date past midnight. Only the
    // repository pointer and the day function are captured, not the book.
    o.source = [orders, today](ScreenFilters filters, int page) {
        return fetchDeletedTradesPage(orders, std::move(filters), page, today());
    };
    o.rows.rowKey = [](const DeletedTrade& r) { return r.id; };
    o.rows.cellBuilder = [columns](const DeletedTrade& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const DeletedTrade& r, const QString& id) { return columns.sortKey(r, id); };
    o.exportText = [columns](const DeletedTrade& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    // Live rows have not been filtered by the server, so this rule also checks the symbol.
    o.matches = [today](const DeletedTrade& row, const ScreenFilters& filters) {
        return DeletedTradeRules::passesLive(row, deletedTradeFiltersOf(filters, today()));
    };
    if (StreamPagesHold pages = m_context.pages) {
        // The closures below can be called after the book is destroyed, so they test this pointer
        // first.
        QPointer<DeletedTradesBook> self(this);
        o.subscribe = [self, pages](std::function<void(LiveChange<DeletedTrade>)> deliver) {
            if (self)
                self->m_deliver = deliver;
            // The registry slot is the book's only feed: every message reaches it once.
            const quint64 token = pages->deletedTradesHandler.fill([self](const OrderStreamMessage& message) {
                if (self)
                    self->handleOrderMessage(message);
            });
            // The token names this particular fill, so ending the subscription releases that one.
            return LiveSubscription([pages, token] { pages->deletedTradesHandler.release(token); });
        };
    }
    m_screen = new BookScreen<DeletedTrade>(std::move(o), this);
    // Has to follow the screen's construction, which provides the bar.
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && m_context.filterOptions)
        m_context.filterOptions->attach(bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
}

DeletedTradesBook::~DeletedTradesBook() = default;

void DeletedTradesBook::handleOrderMessage(const OrderStreamMessage& message) {
    // A closed screen is tested first, so its messages are not even recorded as seen.
    if (m_screen->isClosed() || !m_seen.admit(message))
        return;
    // A gap message never becomes a row: it reloads the book if a refresh is required and is
    // otherwise ignored.
    if (message.kind == OrderStreamEventKind::gapRecovery) {
        if (message.refreshRequired) {
            ++m_gapReloads;
            auto reloading = m_screen->reload();
            (void)reloading;
        }
        return;
    }
    std::optional<DeletedTrade> row = DeletedTradeRules::liveRow(message);
    if (!row)
        return;
    // Without a subscription there is no stored callback, and the row goes straight to the screen.
    // The filters are not checked here; that rule was given to the screen as `matches`.
    if (m_deliver)
        m_deliver(std::move(*row));
    else
        m_screen->deliver(std::move(*row));
}

} // namespace brakenvale
