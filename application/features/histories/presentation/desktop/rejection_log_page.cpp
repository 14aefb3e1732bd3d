/*
 * Shows the rejection log as a paged, filtered and live table, with the cancelled orders on a
 * second tab. The table asks a callback for each page, which settles the days and the profile,
 * awaits the reads and filters the rows locally. Live messages come in by two routes that meet in
 * one handler, which hands them to the table. Fetched and live rows are judged by the same day
 * range and the same filter function, so a row does not depend on how it arrived. The callbacks
 * point into the page's own context, so the table is closed before that context goes away.
 */
#include "features/histories/presentation/desktop/rejection_log_page.h"

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/live_profile_scope.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/histories/domain/history_reads.h"
#include "features/histories/domain/login_history_records.h"
#include "features/histories/presentation/desktop/rejection_log_columns.h"
#include "features/order_books/domain/cancelled_orders_book_maker.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {
namespace {

std::optional<QString> chosenText(const ScreenFilters& filters, const char* id) {
    return filters.chosen(QString::fromLatin1(id));
}

// Runs the list filter over a list of one row, so a single live row obeys the very rule used for
// lists: a result that is not empty means the row passes.
bool rejectionPasses(const RejectionLogModel& row, const ScreenFilters& filters, const DateRange& days) {
    return !rejectionrows::filter({row}, chosenText(filters, book_filter::kUser), days.start, days.end,
                                  chosenText(filters, book_filter::kExchange),
                                  chosenText(filters, book_filter::kSymbol))
                .isEmpty();
}

// The days and filters are taken by value because the coroutine suspends at the await, when
// references to the caller's locals could dangle. `source` is a bare pointer and has to outlive
// the start of the read. `page` counts from 1.
QCoro::Task<Result<ListPage<RejectionLogModel>>> fetchRejectionsPage(RejectionLogReads* source, DateRange days,
                                                                     std::optional<qint64> profile,
                                                                     ScreenFilters filters, int page) {
    auto request = source->getRejectionLogsPage(days.start, days.end, page, RejectionLogPage::kPageSize, profile);
    const Result<RejectionLogPageData> reply = co_await request;
    if (reply.isFailure())
        co_return reply.failure();
    const RejectionLogPageData& got = reply.value();
    ListPage<RejectionLogModel> out;
    for (const RejectionLogModel& row : got.records) {
        // A row that fails the filter is still handed over, with its flag false, so the page takes
        // in all the records received.
        QString key = row.id;
        // Exchange, symbol and client are never sent: the rows are filtered here.
        out.take(std::move(key), row, rejectionPasses(row, filters, days));
    }
    out.hasNextPage = got.hasNextPage;
    // Counts the rows up to the end of this page before local filtering, taking earlier pages as
    // full: page 3 with 40 records gives 2 × 100 + 40 = 240.
    const int held = (page - 1) * RejectionLogPage::kPageSize + int(got.records.size());
    out.totalCount =
        historyPageShownTotal(held, int(got.records.size()), got.pageSize, got.hasNextPage, got.totalRecordCount);
    co_return out;
}

} // namespace

DateRange RejectionLogPage::clampedDays(std::optional<QDate> from, std::optional<QDate> to, QDate today) {
    DateRange days = DateFilterDefaults::resolveOrderListRange(from, to, today);
    // Sunday of the previous week: this week's Sunday less seven days.
    const QDate earliest = today.addDays(-(today.dayOfWeek() % 7) - 7);
    // `earliest` lies at least seven days before `today`, so the bounds are in the order
    // std::clamp requires. A range wholly before the limit, say 30 to 20 days ago, shrinks to the
    // single day `earliest`.
    days.start = std::clamp(days.start, earliest, today);
    days.end = std::clamp(days.end, earliest, today);
    return days;
}

RejectionLogPage::RejectionLogPage(RejectionLogPageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    // The callbacks below call `today` without testing it, and calling an empty std::function
    // throws, so a default is put in first.
    if (!m_context.today)
        m_context.today = [] { return DateFilterDefaults::today(); };
    BookScreen<RejectionLogModel>::Options o;
    o.frame.title = QStringLiteral("Rejection Log");
    // Each row callback below holds its own copy of this description, so cells, sorting and
    // exports agree and outlive the constructor.
    const TableColumnDescriptions<RejectionLogModel> columns =
        rejectionLogColumns(m_context.isClient, m_context.isAdministrator);
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No rejection logs found");
    // Newest first: a rejection arriving now lands on top.
    o.frame.table.initialSortColumn = QStringLiteral("orderDateTime");
    o.frame.table.sortAscending = false;
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.announceSaved = true;
    o.choices.userFilter = !m_context.isClient;
    o.choices.dateRange = !m_context.isMaster;
    o.choices.orderType = false;
    o.choices.today = m_context.today;
    o.pageSize = kPageSize;
    RejectionLogReads* source = m_context.source;
    // Points at the member, not at the constructor's parameter, which has been moved from. Through
    // it `today` is asked anew at each read, so a page left open past midnight moves on to the new
    // day.
    const RejectionLogPageContext* self = &m_context;
    o.source = [source, self](ScreenFilters filters, int page) {
        const DateRange days = clampedDays(filters.from, filters.to, self->today());
        const QString user = filters.value(QString::fromLatin1(book_filter::kUser)).trimmed();
        // A blank user, a missing lookup and a name the lookup does not know all give no profile.
        // The user's name is still among the filters, so the rows are also matched against it
        // locally.
        const std::optional<qint64> profile = user.isEmpty() || !self->profileOf ? std::nullopt : self->profileOf(user);
        return fetchRejectionsPage(source, days, profile, std::move(filters), page);
    };
    o.rows.rowKey = [](const RejectionLogModel& r) { return r.id; };
    o.rows.cellBuilder = [columns](const RejectionLogModel& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const RejectionLogModel& r, const QString& id) { return columns.sortKey(r, id); };
    o.exportText = [columns](const RejectionLogModel& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    o.matches = [self](const RejectionLogModel& row, const ScreenFilters& filters) {
        return rejectionPasses(row, filters, clampedDays(filters.from, filters.to, self->today()));
    };
    // The subscription's callbacks can be called apart from the page's own methods, so they hold a
    // guarded pointer, which turns null once the page is destroyed, and test it before use.
    QPointer<RejectionLogPage> page(this);
    StreamPagesHold pages = m_context.pages;
    AccountStreamBroadcasts* broadcasts = m_context.broadcasts;
    o.subscribe = [page, pages, broadcasts](std::function<void(LiveChange<RejectionLogModel>)> deliver) {
        if (page)
            page->m_deliver = deliver;
        // Each rejection comes through the registry slot and again through the broadcast stream;
        // the merge by id makes the second arrival a replacement.
        quint64 token = 0;
        // The token identifies this fill when the slot is released. It stays 0 without a registry,
        // and the release is then skipped.
        if (pages)
            token = pages->rejectionLogHandler.fill([page](const RejectionLogStreamMessage& message) {
                if (page)
                    page->handleRejection(message);
            });
        QMetaObject::Connection stream;
        if (broadcasts && page)
            stream = QObject::connect(broadcasts, &AccountStreamBroadcasts::rejectionLogMessages, page,
                                      [page, pages](const RejectionLogStreamMessage& message) {
                                          // The stream holds everyone's: the book's scope as the slot's.
                                          if (pages && pages->liveScope &&
                                              !pages->liveScope().admits(liveProfileOf(message)))
                                              return;
                                          if (page)
                                              page->handleRejection(message);
                                      });
        // Undoes both routes. Without a broadcast stream the connection is a default one, and
        // disconnecting that does nothing.
        return LiveSubscription([pages, token, stream] {
            if (pages && token)
                pages->rejectionLogHandler.release(token);
            QObject::disconnect(stream);
        });
    };
    m_screen = new BookScreen<RejectionLogModel>(std::move(o), this);
    m_screen->setObjectName(QStringLiteral("rejection_log_book"));
    // The bar's user is the shared user filter's choice, so "Reset" clears it for the other books too.
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && m_context.filterOptions)
        m_context.filterOptions->attach(bar);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(16, 8, 16, 0);
    // The cancelled orders' tab only where the session may read them.
    QStringList labels{QStringLiteral("Rejection Log")};
    if (m_context.cancelled)
        labels << QStringLiteral("Cancel Order");
    m_tabs = new AppTabBar(labels, 0, {.style = AppTabBarStyle::pill, .enableKeyboard = true, .compact = true}, this);
    m_tabs->setObjectName(QStringLiteral("rejection_log_tabs"));
    tabs->addWidget(m_tabs);
    tabs->addStretch(1);
    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) { showCancelOrders(index == 1); });

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_screen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(tabs);
    column->addWidget(m_stack, 1);
    // Comes last because it uses the stack, the tabs and the screen, which must all exist by now.
    showCancelOrders(false);
}

// Child widgets are deleted by the base class, after this class's members are gone. The screen's
// callbacks point into `m_context`, so the screen is closed while that still exists.
RejectionLogPage::~RejectionLogPage() {
    m_screen->close();
}

void RejectionLogPage::showCancelOrders(bool show) {
    // The cancelled orders are read on their first showing only.
    if (show && !m_cancelledBook && m_context.cancelled) {
        m_cancelledBook = m_context.cancelled->make(m_stack);
        if (m_cancelledBook) {
            m_cancelledBook->setObjectName(QStringLiteral("cancelled_orders_book"));
            m_stack->addWidget(m_cancelledBook);
        }
    }
    // If no book could be made, the log stays in front and the tab goes back to 0; the next
    // showing tries again.
    const bool cancelled = show && m_cancelledBook;
    m_stack->setCurrentWidget(cancelled ? m_cancelledBook : static_cast<QWidget*>(m_screen));
    m_tabs->setSelectedIndex(cancelled ? 1 : 0);
}

// Resolves the user by the same steps as the page reads, but from the filters now applied, so live
// rows follow the profile the table was read for.
std::optional<qint64> RejectionLogPage::profileInForce() const {
    const QString user = m_screen->appliedFilters().value(QString::fromLatin1(book_filter::kUser)).trimmed();
    if (user.isEmpty() || !m_context.profileOf)
        return std::nullopt;
    return m_context.profileOf(user);
}

void RejectionLogPage::handleRejection(const RejectionLogStreamMessage& message) {
    // Rows are merged by id, so a rejection with a blank one could not be matched and is dropped.
    if (m_screen->isClosed() || message.rejection.id.trimmed().isEmpty())
        return;
    // A rejection of another profile than the one in force is not this log's.
    const std::optional<qint64> profile = profileInForce();
    // A profile id below 1 counts as not given and passes. With profile 42 in force, a message for
    // 7 is dropped while one for 0 goes on; with none in force nothing is dropped here.
    if (profile && message.profileId >= 1 && message.profileId != *profile)
        return;
    // Until the subscription has supplied its delivery function, the row goes to the screen
    // directly.
    if (m_deliver)
        m_deliver(message.rejection);
    else
        m_screen->deliver(message.rejection);
}

} // namespace brakenvale
