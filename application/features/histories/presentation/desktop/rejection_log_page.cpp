#include "features/histories/presentation/desktop/rejection_log_page.h"

#include "core/utils/date_filter_defaults.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/live_profile_scope.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/histories/data/rejection_log_data_source.h"
#include "features/histories/domain/login_history_records.h"
#include "features/order_books/domain/cancelled_orders_book_maker.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

ViewTableColumn rejectionColumn(const char* id, const char* label, double width, bool numeric = false) {
    ViewTableColumn c;
    c.id = QString::fromLatin1(id);
    c.label = QString::fromLatin1(label);
    c.width = width;
    c.numeric = numeric;
    return c;
}

std::optional<QString> chosenText(const ScreenFilters& filters, const char* id) {
    return filters.chosen(QString::fromLatin1(id));
}

bool rejectionPasses(const RejectionLogModel& row, const ScreenFilters& filters, const DateRange& days) {
    return !rejectionrows::filter({row}, chosenText(filters, book_filter::kUser), days.start, days.end,
                                  chosenText(filters, book_filter::kExchange),
                                  chosenText(filters, book_filter::kSymbol))
                .isEmpty();
}

QCoro::Task<Result<ListPage<RejectionLogModel>>> fetchRejectionsPage(RejectionLogRemoteSource* source, DateRange days,
                                                                     std::optional<qint64> profile,
                                                                     ScreenFilters filters, int page) {
    auto request = source->getRejectionLogsPage(days.start, days.end, page, RejectionLogPage::kPageSize, profile);
    const Result<RejectionLogPageData> reply = co_await request;
    if (reply.isFailure())
        co_return reply.failure();
    const RejectionLogPageData& got = reply.value();
    ListPage<RejectionLogModel> out;
    for (const RejectionLogModel& row : got.records) {
        QString key = row.id;
        // Exchange, symbol and client are never sent: the rows are filtered here.
        out.take(std::move(key), row, rejectionPasses(row, filters, days));
    }
    out.hasNextPage = got.hasNextPage;
    const int held = (page - 1) * RejectionLogPage::kPageSize + int(got.records.size());
    out.totalCount =
        historyPageShownTotal(held, int(got.records.size()), got.pageSize, got.hasNextPage, got.totalRecordCount);
    co_return out;
}

QString quantityText(double qty) {
    return qty == std::floor(qty) ? QString::number(qint64(qty)) : realToFixed(qty);
}

} // namespace

QList<ViewTableColumn> RejectionLogPage::tableColumns(bool isClient, bool isAdministrator) {
    if (isClient)
        return {rejectionColumn("orderDateTime", "REJECTED ORDER D/T", 260),
                rejectionColumn("exchange", "EXCHANGE", 120),
                rejectionColumn("symbol", "SYMBOL", 160),
                rejectionColumn("type", "B/S", 160),
                rejectionColumn("qty", "QTY", 110, true),
                rejectionColumn("price", "PRICE", 120, true),
                rejectionColumn("comment", "COMMENT", 560)};
    QList<ViewTableColumn> columns{rejectionColumn("orderDateTime", "REJECTED ORDER D/T", 260),
                                   rejectionColumn("status", "STATUS", 110),
                                   rejectionColumn("userName", "U.NAME", 120),
                                   rejectionColumn("exchange", "EXCHANGE", 120),
                                   rejectionColumn("symbol", "SYMBOL", 160),
                                   rejectionColumn("type", "TYPE", 160),
                                   rejectionColumn("qty", "QTY", 110, true),
                                   rejectionColumn("price", "PRICE", 120, true),
                                   rejectionColumn("comment", "COMMENT", 560),
                                   rejectionColumn("deviceId", "DEVICE ID", 260),
                                   rejectionColumn("device", "DEVICE", 100)};
    if (isAdministrator)
        columns.append(rejectionColumn("city", "LOCATION", 220));
    columns.append(rejectionColumn("ipAddress", "IP ADDRESS", 140, true));
    return columns;
}

QList<ViewTableColumn> RejectionLogPage::exportColumns() {
    return {rejectionColumn("orderDateTime", "REJECTED ORDER D/T", 180),
            rejectionColumn("exchange", "EXCH", 70),
            rejectionColumn("symbol", "SYMBOL", 120),
            rejectionColumn("type", "B/S", 80),
            rejectionColumn("qty", "QTY", 80, true),
            rejectionColumn("price", "PRICE", 90, true),
            rejectionColumn("comment", "COMMENT", 200),
            rejectionColumn("city", "LOCATION", 220)};
}

QString RejectionLogPage::exportText(const RejectionLogModel& row, const QString& id) {
    if (id == u"orderDateTime")
        return dateTimeCellText(row.time);
    if (id == u"exchange")
        return row.exchange;
    if (id == u"symbol")
        return rejectionrows::displayLabel(row);
    if (id == u"type")
        return row.type;
    if (id == u"qty") // halves away from zero
        return QString::number(qint64(std::llround(row.quantity)));
    if (id == u"price")
        return rejectionrows::formatPriceValue(row.price);
    if (id == u"comment")
        return row.comment;
    if (id == u"city")
        return row.location.trimmed().isEmpty() ? QStringLiteral("-") : row.location;
    return QStringLiteral("-");
}

DateRange RejectionLogPage::clampedDays(std::optional<QDate> from, std::optional<QDate> to, QDate today) {
    DateRange days = DateFilterDefaults::resolveOrderListRange(from, to, today);
    // Sunday of the previous week: this week's Sunday less seven days.
    const QDate earliest = today.addDays(-(today.dayOfWeek() % 7) - 7);
    days.start = std::clamp(days.start, earliest, today);
    days.end = std::clamp(days.end, earliest, today);
    return days;
}

RejectionLogPage::RejectionLogPage(RejectionLogPageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    if (!m_context.today)
        m_context.today = [] { return DateFilterDefaults::today(); };
    BookScreen<RejectionLogModel>::Options o;
    o.frame.title = QStringLiteral("Rejection Log");
    o.frame.table.columns = tableColumns(m_context.isClient, m_context.isAdministrator);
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
    RejectionLogRemoteSource* source = m_context.source;
    const RejectionLogPageContext* self = &m_context;
    o.source = [source, self](ScreenFilters filters, int page) {
        const DateRange days = clampedDays(filters.from, filters.to, self->today());
        const QString user = filters.value(QString::fromLatin1(book_filter::kUser)).trimmed();
        const std::optional<qint64> profile = user.isEmpty() || !self->profileOf ? std::nullopt : self->profileOf(user);
        return fetchRejectionsPage(source, days, profile, std::move(filters), page);
    };
    o.rows.rowKey = [](const RejectionLogModel& r) { return r.id; };
    o.rows.cellBuilder = [](const RejectionLogModel& r, const ViewTableColumn& c) -> CellContent {
        const QString& id = c.id;
        if (id == u"orderDateTime")
            return CellContent::dateTimeCell(r.time);
        if (id == u"type")
            return CellContent::buySellCell(r.type);
        if (id == u"qty") {
            CellContent cell = CellContent::numberCell(r.quantity);
            cell.text = quantityText(r.quantity);
            return cell;
        }
        if (id == u"price") {
            CellContent cell = CellContent::numberCell(r.price);
            cell.text = rejectionrows::formatPriceValue(r.price);
            return cell;
        }
        if (id == u"status")
            return CellContent::textCell(r.status);
        if (id == u"userName")
            return CellContent::textCell(r.userName);
        if (id == u"comment")
            return CellContent::textCell(r.comment.trimmed());
        if (id == u"deviceId")
            return CellContent::textCell(r.deviceId);
        if (id == u"device")
            return CellContent::textCell(r.device);
        if (id == u"ipAddress")
            return CellContent::textCell(r.ipAddress);
        if (id == u"exchange" || id == u"symbol" || id == u"city")
            return CellContent::textCell(exportText(r, id));
        return CellContent::textCell(QStringLiteral("-"));
    };
    o.rows.sortValue = [](const RejectionLogModel& r, const QString& id) -> SortValue {
        if (id == u"orderDateTime")
            return SortValue(double(r.time.toMSecsSinceEpoch()));
        if (id == u"qty")
            return SortValue(r.quantity);
        if (id == u"price")
            return SortValue(r.price);
        return SortValue(exportText(r, id));
    };
    o.exportText = [](const RejectionLogModel& r, const ViewTableColumn& c) { return exportText(r, c.id); };
    o.matches = [self](const RejectionLogModel& row, const ScreenFilters& filters) {
        return rejectionPasses(row, filters, clampedDays(filters.from, filters.to, self->today()));
    };
    QPointer<RejectionLogPage> page(this);
    StreamPagesHold pages = m_context.pages;
    AccountStreamBroadcasts* broadcasts = m_context.broadcasts;
    o.subscribe = [page, pages, broadcasts](std::function<void(LiveChange<RejectionLogModel>)> deliver) {
        if (page)
            page->m_deliver = deliver;
        // Each rejection comes through the registry slot and again through the broadcast stream;
        // the merge by id makes the second arrival a replacement.
        quint64 token = 0;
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
    showCancelOrders(false);
}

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
    const bool cancelled = show && m_cancelledBook;
    m_stack->setCurrentWidget(cancelled ? m_cancelledBook : static_cast<QWidget*>(m_screen));
    m_tabs->setSelectedIndex(cancelled ? 1 : 0);
}

std::optional<qint64> RejectionLogPage::profileInForce() const {
    const QString user = m_screen->appliedFilters().value(QString::fromLatin1(book_filter::kUser)).trimmed();
    if (user.isEmpty() || !m_context.profileOf)
        return std::nullopt;
    return m_context.profileOf(user);
}

void RejectionLogPage::handleRejection(const RejectionLogStreamMessage& message) {
    if (m_screen->isClosed() || message.rejection.id.trimmed().isEmpty())
        return;
    // A rejection of another profile than the one in force is not this log's.
    const std::optional<qint64> profile = profileInForce();
    if (profile && message.profileId >= 1 && message.profileId != *profile)
        return;
    if (m_deliver)
        m_deliver(message.rejection);
    else
        m_screen->deliver(message.rejection);
}

} // namespace brakenvale
