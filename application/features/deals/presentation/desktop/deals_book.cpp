#include "features/deals/presentation/desktop/deals_book.h"

#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/deals/presentation/desktop/deals_book_columns.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

DealsFilters dealsFiltersOf(const ScreenFilters& f, QDate today) {
    DealsFilters out;
    out.startDate = f.from.value_or(f.to.value_or(today));
    out.endDate = f.to.value_or(f.from.value_or(today));
    out.client = f.chosen(QString::fromLatin1(book_filter::kUser));
    out.exchange = f.chosen(QString::fromLatin1(book_filter::kExchange));
    out.symbol = f.chosen(QString::fromLatin1(book_filter::kSymbol));
    out.orderType = f.chosen(QString::fromLatin1(book_filter::kOrderType));
    return out;
}

QCoro::Task<Result<ListPage<Deal>>> fetchDealsBookPage(DealsRepository* deals, ScreenFilters filters, int page,
                                                       QDate today, bool isClient) {
    auto request = deals->getDealsPage(dealsQuery(filters, page, today, isClient));
    Result<DealsPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    const DealsPage& got = reply.value();
    const DealsFilters local = dealsFiltersOf(filters, today);
    ListPage<Deal> out;
    for (const Deal& deal : got.deals)
        out.take(deal.id, deal, DealsBookRules::passes(deal, local, false));
    const int held = (page - 1) * DealsBookRules::kPageSize + int(out.rows.size());
    const DealsTotals totals =
        DealsBookRules::pageTotals(held, int(got.deals.size()), got.pageNumber, got.pageSize, got.totalRecords, page);
    out.hasNextPage = totals.hasNextPage;
    out.totalCount = totals.totalRecords;
    co_return out;
}

} // namespace

GetDealsPageParams dealsQuery(const ScreenFilters& filters, int page, QDate today, bool isClient) {
    const DealsFilters f = dealsFiltersOf(filters, today);
    GetDealsPageParams params;
    params.pageNumber = page;
    params.pageSize = DealsBookRules::kPageSize;
    params.dateFrom = f.startDate.toString(QStringLiteral("yyyy-MM-dd"));
    params.dateTo = f.endDate.toString(QStringLiteral("yyyy-MM-dd"));
    params.username = f.client.value_or(QString());
    params.symbol = f.symbol.value_or(QString());
    params.exchange = f.exchange.value_or(QString());
    params.orderType = DealsBookRules::apiOrderType(f.orderType);
    params.isClient = isClient;
    return params;
}

DealsBook::DealsBook(DealsBookContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context)) {
    const bool client = m_context.isClient();
    BookScreen<Deal>::Options o;
    o.frame.title = QStringLiteral("Deals");
    QPointer<DealsBook> self(this);
    std::function<void(QWidget*, qint64)> open = m_context.openOrderDuration;
    const TableColumnDescriptions<Deal> columns = dealsBookColumns({.client = client,
                                                                    .showLocation = !client && m_context.isAdminLike(),
                                                                    .openOrderDuration = [self, open](qint64 dealId) {
                                                                        if (self && open)
                                                                            open(self, dealId);
                                                                    }});
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No deals found");
    // Newest first: a deal that just closed lands on top, pages keep the server's order.
    o.frame.table.initialSortColumn = QStringLiteral("orderDateTime");
    o.frame.table.sortAscending = false;
    o.frame.exporting.local = m_context.exporter;
    o.choices = m_context.choices;
    o.choices.userFilter = !client;
    if (m_context.today)
        o.choices.today = m_context.today;
    o.pageSize = DealsBookRules::kPageSize;
    DealsRepository* deals = m_context.deals;
    // The book's day is the filter bar's, so that live rows are judged by the range it shows.
    std::function<QDate()> today = o.choices.today;
    m_context.today = today;
    o.source = [deals, today, client](ScreenFilters filters, int page) {
        return fetchDealsBookPage(deals, std::move(filters), page, today(), client);
    };
    o.rows.rowKey = [](const Deal& d) { return d.id; };
    o.rows.cellBuilder = [columns](const Deal& d, const ViewTableColumn& c) { return columns.cell(d, c); };
    o.rows.sortValue = [columns](const Deal& d, const QString& id) { return columns.sortKey(d, id); };
    o.exportText = [columns](const Deal& d, const ViewTableColumn& c) { return columns.exportText(d, c); };
    o.matches = [today](const Deal& d, const ScreenFilters& filters) {
        const DealsFilters f = dealsFiltersOf(filters, today());
        return DealsBookRules::passes(d, f, false) && DealsBookRules::inRange(d, f.startDate, f.endDate, today());
    };
    if (StreamPagesHold pages = m_context.pages) {
        o.subscribe = [self, pages](std::function<void(LiveChange<Deal>)> deliver) {
            if (self)
                self->m_deliver = deliver;
            // The registry slot is the book's only feed: every message reaches it once.
            const quint64 token = pages->dealsHandler.fill([self](const DealStreamMessage& message) {
                if (self)
                    self->handleDealMessage(message);
            });
            return LiveSubscription([pages, token] { pages->dealsHandler.release(token); });
        };
    }
    m_screen = new BookScreen<Deal>(std::move(o), this);
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && m_context.filterOptions)
        m_context.filterOptions->attach(bar);
    std::unique_ptr<DebounceTimer> timer =
        m_context.resyncTimer ? std::move(m_context.resyncTimer) : makeQtDebounceTimer();
    m_resync = std::make_unique<DealsResyncTimer>(
        [self] {
            if (self)
                runResync(self);
        },
        std::move(timer));
    BookScreen<Deal>* screen = m_screen;
    m_resync->setBusyProbe([screen] { return screen->loadStatus().loading; });
    connect(m_screen, &ListScreenCore::loadSettled, this, [this] { m_resync->loadSettled(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
}

DealsBook::~DealsBook() {
    m_resync->cancel();
}

void DealsBook::handleDealMessage(const DealStreamMessage& message) {
    if (m_screen->isClosed() || message.deal.id.trimmed().isEmpty() || !m_seen.admit(message))
        return;
    LiveChange<Deal> change = message.kind == DealStreamEventKind::deleted
                                  ? LiveChange<Deal>(LiveRemoval{message.deal.id.trimmed()})
                                  : LiveChange<Deal>(DealReader::fromStream(message.deal));
    if (m_deliver)
        m_deliver(std::move(change));
    else
        m_screen->deliver(std::move(change));
    m_resync->restart();
}

QCoro::Task<> DealsBook::resyncNow() {
    auto running = runResync(QPointer<DealsBook>(this));
    co_await running;
}

QCoro::Task<> DealsBook::runResync(QPointer<DealsBook> self) {
    if (!self || self->m_screen->isClosed())
        co_return;
    const ScreenFilters filters = self->m_screen->appliedFilters();
    const QDate today = self->m_context.today();
    ++self->m_resyncs;
    // Opened before the request: a deal removed or changed live while the page is read keeps
    // what the stream made of it, so a deleted deal never comes back from an older page.
    LiveRead read = self->m_screen->openRead();
    auto reading = fetchDealsBookPage(self->m_context.deals, filters, 1, today, self->m_context.isClient());
    Result<ListPage<Deal>> got = co_await reading;
    // Dropped when the screen went, or another query was applied meanwhile.
    if (!self || self->m_screen->isClosed() || got.isFailure() || !(self->m_screen->appliedFilters() == filters))
        co_return;
    // Merged by key: the server's rows take their places, streamed rows it lacks stay.
    self->m_screen->takeRead(std::move(read), std::move(got.value().rows));
}

} // namespace brakenvale
