/*
 * Builds three order books (pending, cancelled and rejected) on the shared BookScreen and keeps
 * them current from two sources. Pages come from OrdersRepository, are mapped to row types and are
 * narrowed by the screen's filters; stream messages are turned into row changes and delivered to
 * the screen under the same match functions. The pending book also cancels and modifies orders,
 * holds quotes for the symbols it shows and gives those holds back when destroyed. Each
 * constructor fills the Options first and then moves them into the screen, so whatever goes
 * through Options has to be set before that move, while work on the filter bar comes after it.
 */
#include "features/order_books/presentation/order_book_screens.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/order_books/presentation/admin_order_columns.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "features/order_books/presentation/pending_order_dialogs.h"
#include "features/orders/domain/order_book_rows_page.h"
#include "features/orders/domain/orders_repository.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {
namespace {

// An empty result means no choice was made, and the match functions below read that as no
// narrowing on the field. The ids are Latin-1 constants, hence the conversion here rather than at
// each call.
std::optional<QString> orderBookChoice(const ScreenFilters& filters, const char* id) {
    return filters.chosen(QString::fromLatin1(id));
}

// The filters are taken by value because the coroutine suspends at co_await: its frame must own
// them, since the row filter captures them by reference and runs after the reply. The symbol
// narrows the request on the server; user, exchange and type are applied to the rows that come
// back.
QCoro::Task<Result<ListPage<PendingOrder>>> fetchPendingOrdersPage(OrdersRepository* orders, ScreenFilters filters,
                                                                   int page) {
    GetOrdersParams params;
    params.pageNumber = page;
    params.pageSize = PendingOrdersBook::kPageSize;
    params.status = QStringLiteral("PENDING");
    params.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol)).trimmed();
    auto request = orders->fetchOrders(params);
    Result<OrdersPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    ListPage<PendingOrder> out = orderBookRows<PendingOrder>(
        reply.value().records,
        [](const OrderRecord& record) { return OrderToPendingOrderMapper::fromOrderRecord(record); },
        [&filters](const PendingOrder& row) { return pendingOrderMatches(row, filters); });
    // Taken from the server's reply and not from the rows left after filtering. A page whose rows
    // are all filtered out still says that more pages follow, so reading does not stop early at an
    // empty page.
    out.hasNextPage = reply.value().hasNextPage;
    co_return out;
}

QCoro::Task<Result<ListPage<CancelledOrder>>> fetchCancelledOrdersPage(OrdersRepository* orders, ScreenFilters filters,
                                                                       int page, QDate today) {
    GetOrdersParams params;
    params.pageNumber = page;
    params.pageSize = 100;
    params.status = QStringLiteral("cancelled");
    params.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol)).trimmed();
    // Without any day the book asks for today alone. One chosen day stands for both ends: only a
    // start of 5 March gives 5 March to 5 March, and only an end does the same. The status and the
    // days go to the server, and the days are checked again on each row by adminOrderMatches.
    const QDate from = filters.from.value_or(filters.to.value_or(today));
    const QDate to = filters.to.value_or(filters.from.value_or(today));
    params.fromDate = from.toString(QStringLiteral("yyyy-MM-dd"));
    params.toDate = to.toString(QStringLiteral("yyyy-MM-dd"));
    auto request = orders->fetchOrders(params);
    Result<OrdersPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    ListPage<CancelledOrder> out = orderBookRows<CancelledOrder>(
        reply.value().records, [](const OrderRecord& record) { return OrderToAdminTradeMapper::toCancelled(record); },
        [&filters](const CancelledOrder& row) { return adminOrderMatches(row, filters); });
    out.hasNextPage = reply.value().hasNextPage;
    // This is the server's count for the request, so it can be higher than the number of rows that
    // pass the local filter.
    out.totalCount = reply.value().totalRecordCount;
    co_return out;
}

// Unlike the cancelled page, this request carries no symbol and does not fall back to today. The
// symbol is applied only to the rows that come back, which works because the rejected book reads
// every page.
QCoro::Task<Result<ListPage<RejectedTrade>>> fetchRejectedTradesPage(OrdersRepository* orders, ScreenFilters filters,
                                                                     int page) {
    GetOrdersParams params;
    params.pageNumber = page;
    params.pageSize = 100;
    params.status = QStringLiteral("rejected");
    // The chosen days go to the server and are applied again to what comes back; an open end
    // takes the other end's day, no day at all narrows nothing.
    if (const std::optional<QDate> from = filters.from ? filters.from : filters.to) {
        const QDate to = filters.to.value_or(*from);
        // The ends are put in order, so a start of 12 March with an end of 5 March is sent as 5 to
        // 12 March.
        params.fromDate = std::min(*from, to).toString(QStringLiteral("yyyy-MM-dd"));
        params.toDate = std::max(*from, to).toString(QStringLiteral("yyyy-MM-dd"));
    }
    auto request = orders->fetchOrders(params);
    Result<OrdersPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    const OrdersPage& got = reply.value();
    ListPage<RejectedTrade> out = orderBookRows<RejectedTrade>(
        got.records, [](const OrderRecord& record) { return OrderToAdminTradeMapper::toRejected(record); },
        [&filters](const RejectedTrade& row) { return adminOrderMatches(row, filters); });
    // Worked out from the total, counting the server's records before filtering. With pages of 100
    // and a total of 140, page 1 gives 0 + 100 < 140, so there is a next page; page 2 gives 100 +
    // 40 < 140, which is false, and reading ends.
    out.hasNextPage = (got.pageNumber - 1) * got.pageSize + int(got.records.size()) < got.totalRecordCount;
    co_return out;
}

// Serves both the cancelled and the rejected book, whose rows share the AdminOrderRow columns and
// differ in their labels. The column descriptions are copied into the closures because the
// closures live on in the screen after this function has returned.
template <class Row>
typename LiveTableRows<Row>::Functions adminRowFunctions(const AdminOrderActionLabels& labels) {
    const TableColumnDescriptions<AdminOrderRow> columns = adminOrderColumns(labels);
    typename LiveTableRows<Row>::Functions fn;
    fn.rowKey = [](const Row& r) { return r.id; };
    fn.cellBuilder = [columns](const Row& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    fn.sortValue = [columns](const Row& r, const QString& id) { return columns.sortKey(r, id); };
    return fn;
}

constexpr AdminOrderActionLabels kCancelledLabels{"REASON", "CANCELLED BY", "CANCELLED AT", "cancelled_orders"};
constexpr AdminOrderActionLabels kRejectedLabels{"REJECT REASON", "REJECTED BY", "REJECTED AT"};

// The common gate for the three change functions: a message without an order, or with an id of
// zero or less, gives nothing. Callers may dereference message.order once this has returned a
// value.
std::optional<QString> orderIdText(const OrderStreamMessage& message) {
    if (!message.order || message.order->id <= 0)
        return std::nullopt;
    return QString::number(message.order->id);
}

// The pending book's bar: the user (staff only), exchange, symbol and the four pending types;
// no dates (a pending order is pending whatever its day).
ScreenFilterBarOptions pendingFilterBar(const BookFilterChoices& choices) {
    ScreenFilterBarOptions o = bookFilterBarOptions(choices);
    o.dateRange = false;
    // Only the order type field is altered; the user, exchange and symbol fields stay as
    // bookFilterBarOptions built them.
    for (ScreenFilterField& field : o.fields) {
        if (field.id == QLatin1String(book_filter::kOrderType)) {
            field.hint = QStringLiteral("Type");
            field.items = PendingOrdersBook::orderTypes();
            field.allOption = true;
        }
    }
    return o;
}

} // namespace

// Decides whether a row belongs in the pending book under the current filters. It is used for
// fetched pages and is also handed to the screen as its match function, so both follow one rule.
// Each set filter must pass; an unset one is skipped. Texts are compared without regard to case or
// to blanks at either end, so " eurusd" matches "EURUSD".
bool pendingOrderMatches(const PendingOrder& row, const ScreenFilters& filters) {
    LiveBookRow live;
    live.userName = row.userId;
    live.exchange = row.exchange;
    live.symbol = row.symbol;
    live.symbolTitle = row.symbolCode;
    live.orderType = row.orderType;
    LiveBookFilter state;
    state.client = orderBookChoice(filters, book_filter::kUser);
    state.exchange = orderBookChoice(filters, book_filter::kExchange);
    state.symbol = orderBookChoice(filters, book_filter::kSymbol);
    state.type = orderBookChoice(filters, book_filter::kOrderType);
    if (state.client && row.userId.trimmed().compare(state.client->trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (state.exchange && row.exchange.trimmed().compare(state.exchange->trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    // The symbol filter is met by either of the row's two names, so a row is dropped only when
    // both symbol and symbolCode differ from the choice.
    if (state.symbol && row.symbol.trimmed().compare(state.symbol->trimmed(), Qt::CaseInsensitive) != 0 &&
        row.symbolCode.trimmed().compare(state.symbol->trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    // Three ways to pass: the choice is "all", the matcher accepts the row's side and type
    // together, or the row's type text equals the choice. The matcher needs the side because the
    // choices, such as "Buy Limit", combine side and type.
    if (state.type && state.type->trimmed().compare(u"all", Qt::CaseInsensitive) != 0 &&
        !ViewFilterMatcher::matchesPendingOrderType(row.buySell, state.type, row.orderType) &&
        row.orderType.trimmed().compare(state.type->trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

// The counterpart for cancelled and rejected rows. It copies the row and the filters into the
// stream matcher's own types and leaves the decision to matchesRejected, which serves both books.
bool adminOrderMatches(const AdminOrderRow& row, const ScreenFilters& filters) {
    LiveBookRow live;
    live.userName = row.userName;
    live.exchange = row.exchange;
    live.symbol = row.symbol;
    live.time = row.orderDateTime;
    LiveBookFilter state;
    // The day range of the screen, an open end taking the other's day.
    const std::optional<QDate> from = filters.from ? filters.from : filters.to;
    const std::optional<QDate> to = filters.to ? filters.to : filters.from;
    // Either both ends are set here or neither is, since an open end has already borrowed the
    // other's day. With no day chosen, startDate and endDate stay at their defaults.
    if (from && to) {
        state.startDate = QDateTime(std::min(*from, *to), QTime(0, 0));
        state.endDate = QDateTime(std::max(*from, *to), QTime(0, 0));
    }
    state.client = orderBookChoice(filters, book_filter::kUser);
    state.exchange = orderBookChoice(filters, book_filter::kExchange);
    state.symbol = orderBookChoice(filters, book_filter::kSymbol);
    return OrdersStreamFilterMatcher::matchesRejected(live, state);
}

// Turns a stream message into a removal, a new or updated row, or nothing. The order of the tests
// matters: the closing test comes first, so an order that has left the pending state is removed
// whatever its type. A blank status is not taken as closing by itself; such an order becomes a row
// only if its type is a pending one.
std::optional<LiveChange<PendingOrder>> pendingOrderChange(const OrderStreamMessage& message) {
    const std::optional<QString> id = orderIdText(message);
    if (!id)
        return std::nullopt;
    const OrderRecord& order = *message.order;
    // A removal needs either a closing event or a status that is filled in and not pending. A
    // message with the status "REJECTED", say, removes the row even when its kind alone would not.
    if (OrderBookStatus::isPendingOrderClosingEvent(order.status, message.kind) ||
        (!order.status.trimmed().isEmpty() && !OrderBookStatus::isPending(order.status)))
        return LiveChange<PendingOrder>(LiveRemoval{*id});
    if (!order.isPendingStyleOrder() && order.status.trimmed().isEmpty())
        return std::nullopt; // a market order that was never pending
    return LiveChange<PendingOrder>(OrderToPendingOrderMapper::fromOrderRecord(order));
}

std::optional<LiveChange<CancelledOrder>> cancelledOrderChange(const OrderStreamMessage& message) {
    const std::optional<QString> id = orderIdText(message);
    if (!id)
        return std::nullopt;
    // The event kind or the order's status is enough on its own, so a message is taken up even if
    // only one of the two says cancelled. Nothing here removes a row: a message that does not fit
    // is ignored.
    if (message.kind == OrderStreamEventKind::cancelled || OrderBookStatus::isCancelled(message.order->status))
        return LiveChange<CancelledOrder>(OrderToAdminTradeMapper::toCancelled(*message.order));
    return std::nullopt;
}

std::optional<LiveChange<RejectedTrade>> rejectedTradeChange(const OrderStreamMessage& message) {
    const std::optional<QString> id = orderIdText(message);
    if (!id)
        return std::nullopt;
    // Same rule as for the cancelled book: kind or status, and no removals.
    if (message.kind == OrderStreamEventKind::rejected || OrderBookStatus::isRejected(message.order->status))
        return LiveChange<RejectedTrade>(OrderToAdminTradeMapper::toRejected(*message.order));
    return std::nullopt;
}

QStringList PendingOrdersBook::orderTypes() {
    return {QStringLiteral("Buy Limit"), QStringLiteral("Buy SL"), QStringLiteral("Sell Limit"),
            QStringLiteral("Sell SL")};
}

PendingOrdersBook::PendingOrdersBook(OrderBooksContext context, QWidget* parent)
    : PendingOrderActionHost(parent), m_context(std::move(context)) {
    const bool client = m_context.isClient();
    BookScreen<PendingOrder>::Options o;
    o.frame.title = QStringLiteral("Pending Orders");
    // One set of descriptions supplies the headers, cells, sort keys and export text, which keeps
    // them in step. It is copied into each closure below, so those closures do not depend on this
    // local.
    const TableColumnDescriptions<PendingOrder> columns = pendingOrderColumns({.client = client,
                                                                               .admin = m_context.isAdmin(),
                                                                               .quotes = m_context.quotes,
                                                                               .spreadAware = m_context.spreadAware});
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No pending orders found");
    // The tap callbacks capture the book and look up m_screen only when a tap happens; the screen
    // does not exist yet at this point.
    o.frame.table.onRowTap = [this](int sourceRow) { rowTapped(sourceRow, false); };
    o.frame.table.onRowSecondaryTap = [this](int sourceRow) { rowTapped(sourceRow, true); };
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.announceSaved = true;
    // Server export is offered only when both the server and its parameters are given. Otherwise
    // just the local exporter is set.
    if (m_context.server && m_context.pendingServerParams) {
        o.frame.exporting.server = m_context.server;
        o.frame.exporting.serverFileTitle = QStringLiteral("Pending_Orders");
        o.frame.exporting.serverParams = m_context.pendingServerParams;
    }
    o.choices = m_context.choices;
    o.choices.userFilter = !client;
    if (m_context.today)
        o.choices.today = m_context.today;
    // A client's book has no filters; the staff's bar has no dates.
    o.bookBar = false;
    if (!client)
        o.frame.filterBar = pendingFilterBar(o.choices);
    o.pageSize = kPageSize;
    o.readAllPages = true; // the book is read whole, every page of the server
    OrdersRepository* orders = m_context.orders;
    // The closure holds the repository pointer and not the book, so a fetch in progress does not
    // touch this object. The repository has to outlive the requests.
    o.source = [orders](ScreenFilters filters, int page) {
        return fetchPendingOrdersPage(orders, std::move(filters), page);
    };
    o.rows.rowKey = [](const PendingOrder& r) { return r.id; };
    o.rows.cellBuilder = [columns](const PendingOrder& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const PendingOrder& r, const QString& id) { return columns.sortKey(r, id); };
    o.exportText = [columns](const PendingOrder& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    o.matches = [](const PendingOrder& row, const ScreenFilters& filters) { return pendingOrderMatches(row, filters); };
    StreamPagesHold pages = m_context.pages;
    if (pages) {
        // The handler lives in the shared pages object and may be called after the book has gone.
        // The QPointer turns null when the book is destroyed, and the message is then dropped.
        QPointer<PendingOrdersBook> self(this);
        o.subscribe = [self, pages, client](std::function<void(LiveChange<PendingOrder>)> deliver) {
            if (self)
                self->m_deliver = deliver;
            pages->pendingOrdersIsClient = client;
            const quint64 token =
                pages->pendingOrdersHandler.fill([self](const OrderStreamMessage& message, bool isClient) {
                    if (self)
                        self->handleOrderMessage(message, isClient);
                });
            // The token from fill identifies this registration and is passed back when the
            // subscription ends. The pages object is captured by value so that it can still be
            // reached then.
            return LiveSubscription([pages, token] { pages->pendingOrdersHandler.release(token); });
        };
    }
    if (m_context.mayCancel()) {
        m_cancelAll = new QPushButton(QStringLiteral("Cancel All Orders"));
        m_cancelAll->setObjectName(QStringLiteral("pendingCancelAll"));
        m_cancelAll->setProperty(kVisualStateProperty, visualStateName(VisualState::negative));
        m_cancelAll->setFixedHeight(38);
        m_cancelAll->setCursor(Qt::PointingHandCursor);
        // The same closure styles the button now and is handed to ThemeFollower for later. It
        // reads the palette on each run, so the colours are not fixed at the time of construction.
        const auto restyle = [button = m_cancelAll] {
            const ThemePalette palette = ThemePalette::of(button);
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                               " padding: 0 16px; font-weight: 600; }")
                    .arg(palette.role(VisualRole::negativeFill).name(), palette.color(ColorRole::onAccent).name()));
        };
        restyle();
        new ThemeFollower(m_cancelAll, restyle);
        // The rows are gathered at the moment of the click and copied into a list, so the dialog
        // works on a fixed set even if live messages change the table while it is open.
        connect(m_cancelAll, &QPushButton::clicked, this, [this] {
            QList<PendingOrder> shown;
            const ShownRows<PendingOrder> rows = m_screen->shownRows();
            for (int i = 0; i < rows.size(); ++i)
                shown << rows[i];
            PendingOrderDialogs::openCancelAll(this, shown);
        });
        // For a client the button must go into the options before they are moved into the screen.
        // For staff it waits until the screen has built its bar.
        if (client)
            o.frame.headerLead = m_cancelAll; // a client's book has no bar to put it in
    }
    m_screen = new BookScreen<PendingOrder>(std::move(o), this);
    if (ScreenFilterBar* bar = m_screen->filterBar()) {
        if (m_context.filterOptions)
            m_context.filterOptions->attach(bar);
        if (m_cancelAll && !client) {
            if (auto* line = qobject_cast<QHBoxLayout*>(bar->layout()))
                line->addWidget(m_cancelAll, 0, Qt::AlignTop); // at the bar's right end
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    if (m_context.holdQuotes) {
        // Once per turn of the event loop, whatever changed the rows.
        const auto queue = [this] {
            // Many model signals can fire in one turn, for example a reset followed by several
            // inserts. The first queues one sync and the flag turns the others away, so the rows
            // are read once, after they have settled. The flag is cleared before the sync so that
            // changes made during it can queue another. Passing the book as the timer's context
            // drops the call if the book is destroyed first.
            if (m_holdSyncQueued)
                return;
            m_holdSyncQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_holdSyncQueued = false;
                syncQuoteHolds();
            });
        };
        const ViewDataTableModel* model = &m_screen->table()->model();
        connect(model, &QAbstractItemModel::modelReset, this, queue);
        connect(model, &QAbstractItemModel::rowsInserted, this, queue);
        connect(model, &QAbstractItemModel::rowsRemoved, this, queue);
        connect(model, &QAbstractItemModel::layoutChanged, this, queue);
    }
}

// Makes the held quotes follow the rows on show. It calls holdQuotes without testing it, which is
// sound because the constructor connects this method only when holdQuotes is set.
void PendingOrdersBook::syncQuoteHolds() {
    QStringList symbols;
    const ShownRows<PendingOrder> rows = m_screen->shownRows();
    for (int i = 0; i < rows.size(); ++i) {
        // Both names of each row are held, without blanks or repeats: two rows with the same
        // symbol and code add two entries in all, not four.
        for (const QString& s : {rows[i].symbolCode.trimmed(), rows[i].symbol.trimmed()}) {
            if (!s.isEmpty() && !symbols.contains(s))
                symbols << s;
        }
    }
    if (symbols.isEmpty())
        return; // nothing shown: what is held stays until rows come back
    QSet<QString> normalised;
    for (const QString& s : symbols)
        normalised.insert(PositionQuoteBook::normalizeSymbol(s));
    // The comparison uses sets of normalised names, so a new sort order or a different spelling
    // that normalises to the same name causes no release and no new hold.
    if (normalised == m_heldNormalised)
        return;
    // The previous list is released with exactly the strings that were held. The hold is replaced
    // whole: a symbol in both the old and the new list is released and then held again.
    if (!m_heldSymbols.isEmpty() && m_context.releaseQuotes)
        m_context.releaseQuotes(m_heldSymbols);
    m_heldSymbols = symbols;
    m_heldNormalised = normalised;
    m_context.holdQuotes(m_heldSymbols);
}

// The index is a row of the source model, not a position in the sorted view. It is checked against
// the current row count because the rows may have changed since the table reported it.
void PendingOrdersBook::rowTapped(int sourceRow, bool secondary) {
    const LiveTableRows<PendingOrder>* rows = m_screen->rows();
    if (!rows || sourceRow < 0 || sourceRow >= rows->rowCount())
        return;
    // A client's left click only selects the row; a right click opens the details for all.
    if (!secondary && m_context.isClient())
        return;
    PendingOrderDialogs::openTradeDetails(this, rows->row(sourceRow));
}

// Ids are trimmed because a removal has to equal the row key, which is the order's id. Blank ids
// are skipped.
void PendingOrdersBook::removeOrders(const QStringList& ids) {
    for (const QString& id : ids) {
        const QString key = id.trimmed();
        if (!key.isEmpty())
            m_screen->deliver(LiveRemoval{key});
    }
}

void PendingOrdersBook::reload() {
    if (!m_screen->isClosed())
        m_screen->reload();
}

// An emptied table keeps its hold, so the last list may still be held here and has to be given
// back.
PendingOrdersBook::~PendingOrdersBook() {
    if (!m_heldSymbols.isEmpty() && m_context.releaseQuotes)
        m_context.releaseQuotes(m_heldSymbols);
}

void PendingOrdersBook::handleOrderMessage(const OrderStreamMessage& message, bool isClient) {
    (void)isClient;
    if (m_screen->isClosed())
        return;
    // A gap means messages may have been missed, so the book is read again instead of being
    // patched. m_gapReloads decides from the message and the time whether a reload is due; the
    // clock comes from the context when one is supplied.
    if (message.kind == OrderStreamEventKind::gapRecovery) {
        const qint64 now = m_context.nowMs ? m_context.nowMs() : QDateTime::currentMSecsSinceEpoch();
        if (m_gapReloads.allows(message, now))
            m_screen->reload();
        return;
    }
    std::optional<LiveChange<PendingOrder>> change = pendingOrderChange(message);
    if (change) {
        // A live message need not name the order's user and upline: a row keeps what it knew.
        if (auto* updated = std::get_if<PendingOrder>(&*change); updated && m_screen->rows()) {
            if (const PendingOrder* known = m_screen->rows()->find(updated->id)) {
                if (updated->userId.isEmpty())
                    updated->userId = known->userId;
                if (updated->upline.isEmpty())
                    updated->upline = known->upline;
            }
        }
        // Changes go through the callback stored at subscription when there is one, otherwise
        // straight to the screen.
        if (m_deliver)
            m_deliver(std::move(*change));
        else
            m_screen->deliver(std::move(*change));
    }
}

// Works on its arguments rather than on the book's members, because the book may be destroyed
// while the request is out. The caller still gets the result in that case; only the update of the
// screen is skipped. A failed request removes no rows.
QCoro::Task<Result<BulkCancelOrdersResult>>
PendingOrdersBook::runCancel(QPointer<PendingOrdersBook> self, OrdersRepository* orders, QList<qint64> orderIds) {
    auto request = orders->cancelOrdersBulk(orderIds);
    Result<QJsonObject> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    BulkCancelOrdersResult result = BulkCancelOrdersResult::fromApiRoot(reply.value());
    if (!self || self->m_screen->isClosed())
        co_return result;
    const bool failuresUnnamed = result.hasFailures() && result.failedOrderIds.isEmpty();
    if (failuresUnnamed) {
        self->m_screen->reload(); // which of them failed is unknown: read the book again
        co_return result;
    }
    // Only orders not listed as failed leave the book. For ids 11, 12 and 13 with 12 failed, rows
    // 11 and 13 are removed at once, without waiting for the stream.
    for (qint64 id : orderIds) {
        if (!result.failedOrderIds.contains(id))
            self->m_screen->deliver(LiveRemoval{QString::number(id)});
    }
    co_return result;
}

QCoro::Task<Result<BulkCancelOrdersResult>> PendingOrdersBook::cancelOrders(QList<qint64> orderIds) {
    return runCancel(QPointer<PendingOrdersBook>(this), m_context.orders, std::move(orderIds));
}

QCoro::Task<Result<QString>> PendingOrdersBook::modifyOrder(qint64 orderId, QString quantity, QString price,
                                                            QString stopPrice) {
    // Passes no order type. The repository takes the price ahead of the quantity, the reverse of
    // this method's own parameters; as both are strings, the compiler would not notice a swap.
    return m_context.orders->updateOrder(orderId, std::nullopt, std::move(price), std::move(quantity),
                                         std::move(stopPrice));
}

QCoro::Task<Result<QString>> PendingOrdersBook::pendingToSuccess(qint64 orderId) {
    // Sends the type "MARKET" with the price, quantity and stop price left empty.
    return m_context.orders->updateOrder(orderId, QStringLiteral("MARKET"), QString(), QString(), QString());
}

// The cells are refreshed before the signal goes out, so listeners find the table already
// repainted or due to be.
void PendingOrdersBook::quotesChanged() {
    if (m_screen && m_screen->table())
        m_screen->table()->model().refreshAllRows();
    Q_EMIT livePricesChanged();
}

BookScreen<CancelledOrder>* makeCancelledOrdersBook(const OrderBooksContext& context, QWidget* parent) {
    BookScreen<CancelledOrder>::Options o;
    o.frame.title = QStringLiteral("Cancelled Orders");
    o.frame.table.columns = adminOrderColumns(kCancelledLabels).columns();
    o.frame.exporting.local = context.exporter;
    o.choices = context.choices;
    o.choices.userFilter = !context.isClient();
    if (context.today)
        o.choices.today = context.today;
    // readAllPages is not set here, unlike in the other two books; the source hands on both
    // hasNextPage and the server's total count.
    o.pageSize = 100;
    OrdersRepository* orders = context.orders;
    std::function<QDate()> today = context.today ? context.today : [] { return QDate::currentDate(); };
    // today is called on every fetch, so a book left open past midnight asks for the new day when
    // no dates are chosen.
    o.source = [orders, today](ScreenFilters filters, int page) {
        return fetchCancelledOrdersPage(orders, std::move(filters), page, today());
    };
    o.rows = adminRowFunctions<CancelledOrder>(kCancelledLabels);
    o.matches = [](const CancelledOrder& row, const ScreenFilters& filters) { return adminOrderMatches(row, filters); };
    // The subscription closure is made before the book exists. This shared pointer is filled in
    // after construction; until then, and again once the book is deleted, it is null and a gap
    // message does nothing.
    auto screen = std::make_shared<QPointer<BookScreen<CancelledOrder>>>();
    if (StreamPagesHold pages = context.pages) {
        o.subscribe = [pages, screen](std::function<void(LiveChange<CancelledOrder>)> deliver) {
            const quint64 token =
                pages->rejectionLogOrderHandler.fill([deliver, screen](const OrderStreamMessage& message) {
                    if (message.kind == OrderStreamEventKind::gapRecovery) {
                        if (*screen && !(*screen)->isClosed())
                            (*screen)->reload(); // every gap: read the book again
                        return;
                    }
                    if (std::optional<LiveChange<CancelledOrder>> change = cancelledOrderChange(message))
                        deliver(std::move(*change));
                });
            return LiveSubscription([pages, token] { pages->rejectionLogOrderHandler.release(token); });
        };
    }
    auto* book = new BookScreen<CancelledOrder>(std::move(o), parent);
    if (ScreenFilterBar* bar = book->filterBar())
        if (context.filterOptions)
            context.filterOptions->attach(bar);
    *screen = book;
    return book;
}

RejectedTradesBook::RejectedTradesBook(OrderBooksContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    BookScreen<RejectedTrade>::Options o;
    o.frame.title = QStringLiteral("Rejected Trades");
    o.frame.table.columns = adminOrderColumns(kRejectedLabels).columns();
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.announceSaved = true;
    o.choices = m_context.choices;
    o.choices.userFilter = !m_context.isClient();
    if (m_context.today)
        o.choices.today = m_context.today;
    o.pageSize = 100;
    o.readAllPages = true; // the book is read whole, every page of the server
    OrdersRepository* orders = m_context.orders;
    o.source = [orders](ScreenFilters filters, int page) {
        return fetchRejectedTradesPage(orders, std::move(filters), page);
    };
    o.rows = adminRowFunctions<RejectedTrade>(kRejectedLabels);
    o.matches = [](const RejectedTrade& row, const ScreenFilters& filters) { return adminOrderMatches(row, filters); };
    if (StreamPagesHold pages = m_context.pages) {
        QPointer<RejectedTradesBook> self(this);
        // Gap messages reload without the limit used by the pending book. The check on m_screen
        // comes first because this closure is created before the screen is assigned.
        o.subscribe = [pages, self](std::function<void(LiveChange<RejectedTrade>)> deliver) {
            const quint64 token = pages->rejectedTradesHandler.fill([deliver, self](const OrderStreamMessage& message) {
                if (message.kind == OrderStreamEventKind::gapRecovery) {
                    if (self && self->m_screen && !self->m_screen->isClosed())
                        self->m_screen->reload(); // every gap: read the book again
                    return;
                }
                if (std::optional<LiveChange<RejectedTrade>> change = rejectedTradeChange(message))
                    deliver(std::move(*change));
            });
            return LiveSubscription([pages, token] { pages->rejectedTradesHandler.release(token); });
        };
    }
    m_screen = new BookScreen<RejectedTrade>(std::move(o), this);
    if (ScreenFilterBar* bar = m_screen->filterBar()) {
        // The rejected book offers the user names of its own rows (`userOptions`), not the
        // shared user list.
        if (m_context.filterOptions)
            m_context.filterOptions->attach(bar, BookFilterUsers::own);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
}

RejectedTradesBook::~RejectedTradesBook() = default;

// Gives the distinct user names of the rows on show, sorted. Names are trimmed but case counts: "
// bob ", "bob" and "Bob" give "Bob" and "bob". The set is there for quick lookup, the list for the
// result, and blank names are left out.
QStringList RejectedTradesBook::userOptions() const {
    QSet<QString> seen;
    QStringList out;
    const ShownRows<RejectedTrade> rows = m_screen->shownRows();
    for (int i = 0; i < rows.size(); ++i) {
        const QString name = rows[i].userName.trimmed();
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            out << name;
        }
    }
    out.sort();
    return out;
}

} // namespace brakenvale
