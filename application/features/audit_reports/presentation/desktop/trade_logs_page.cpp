/*
 * Shows the changes made to orders as a paged table, with a dialog comparing an order before and
 * after one change. On page one the load coroutine turns the filters into a query kept in the
 * shared state; further pages repeat that query with another page number. The chosen user is not
 * part of the query: rows are matched against it locally, and the user choices are gathered from
 * the rows loaded so far. After each successful load the view puts those names into the filter
 * bar. A click on a row's link reaches the view through the state and opens the dialog.
 */
#include "features/audit_reports/presentation/desktop/trade_logs_page.h"

#include "core/router/page_registry.h"
#include "core/utils/date_filter_defaults.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/screens/report_drill_down.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/audit_reports/presentation/desktop/trade_logs_columns.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {

// Shared by the loader, the row filter, the link handler and the view. The closures in the options
// hold it weakly; the view's m_state keeps it alive.
struct TradeLogsReportView::State {
    AuditPageServices services;
    std::shared_ptr<TradeLogRepository> source;
    // The query of the list shown and its local user choice.
    TradeLogQuery query;
    QString user;
    // The distinct user names of all pages loaded for the current list, in sorted order.
    QStringList users;
    // Null until the constructor body sets it, and null again once the view is destroyed, so it is
    // checked before use.
    QPointer<TradeLogsReportView> view;
};

namespace {

using LogState = TradeLogsReportView::State;
constexpr char kLogsTitle[] = "Trade Logs";

// The state and filters are parameters by value, so they stay valid while the request is awaited.
QCoro::Task<Result<ListPage<TradeLog>>> logsLoadPage(std::shared_ptr<LogState> state, ScreenFilters filters, int page) {
    // Only page one takes the filters over. Later pages keep the dates, exchange and symbol of the
    // list already shown, even if the bar has been edited since.
    if (page <= 1) {
        const DateRange today = DateFilterDefaults::todayRange();
        state->query.from = filters.from.value_or(today.start);
        // A missing end falls back to the chosen start, and to today's end only when there is no
        // start either. A start of 3 March alone asks for 3 March to 3 March; no dates at all ask
        // for today.
        state->query.to = filters.to.value_or(filters.from.value_or(today.end));
        state->query.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
        state->query.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
        // Kept beside the query and not in it, since the row filter applies it to the rows held.
        state->user = filters.value(QString::fromLatin1(book_filter::kUser));
        // Starts the choices afresh; otherwise users of the former list would still be offered.
        state->users.clear();
    }
    // A copy takes the page number, so the stored query stays the same for each page of the list.
    // It lives in the coroutine frame across the await.
    TradeLogQuery query = state->query;
    query.page = page;
    if (!state->source)
        co_return Result<ListPage<TradeLog>>(ServerFailure(QStringLiteral("Failed to fetch trade logs.")));
    auto request = state->source->getTradeLogs(query);
    Result<TradeLogPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<TradeLog>>(reply.failure());
    const TradeLogPage& read = reply.value();
    ListPage<TradeLog> out;
    out.rows.assign(read.records.begin(), read.records.end());
    out.hasNextPage = read.hasNextPage;
    out.totalCount = read.totalRecordCount;
    // Adds this page's users to those of the pages before: B and A from page one, then C and A
    // from page two, give A, B, C. A failed load returns earlier and leaves the names as they
    // were.
    QStringList users = state->users + trade_logs::usersOf(read.records);
    users.removeDuplicates();
    // Plain QString order, which is case-sensitive: "Zed" comes before "amy".
    std::sort(users.begin(), users.end());
    // Stored before the page is returned, as the loadSettled handler takes the choices from here.
    state->users = users;
    co_return Result<ListPage<TradeLog>>(std::move(out));
}

ReportScreen<TradeLog>::Options logsOptions(const std::shared_ptr<LogState>& state) {
    ReportScreen<TradeLog>::Options o;
    // One flag decides both the user column and the user filter, so they appear or vanish
    // together.
    const bool withUser = !state->services.isClient();
    o.frame.title = QString::fromLatin1(kLogsTitle);
    std::weak_ptr<LogState> weak = state;
    // The view does not exist yet while its options are built, so the link finds it through the
    // state at the time of the click. If either is gone, the click does nothing.
    const TableColumnDescriptions<TradeLog> columns = tradeLogsColumns(withUser, [weak](const TradeLog& row) {
        std::shared_ptr<LogState> s = weak.lock();
        if (s && s->view)
            TradeLogsReportView::openDetails(s->view, row);
    });
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("Nothing to show yet");
    // The newest change comes first. The name must match the id of the time column in
    // tradeLogsColumns, which has a sort key.
    o.frame.table.initialSortColumn = QStringLiteral("updateTime");
    o.frame.table.sortAscending = false;
    o.frame.exporting.local = state->services.exporter;
    // The file reads as the table: its columns as shown, but the row's link.
    o.frame.exporting.leftOut = columns.screenOnlyIds();
    o.exportControl = false;
    o.choices.dateRange = true;
    QList<ScreenFilterField> fields;
    if (withUser)
        fields.append(ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                        .hint = QStringLiteral("Username"),
                                        .type = AppDropdownType::search,
                                        .allOption = true});
    fields.append(ScreenFilterField{
        .id = QString::fromLatin1(book_filter::kExchange), .hint = QStringLiteral("Exchange"), .allOption = true});
    fields.append(ScreenFilterField{.id = QString::fromLatin1(book_filter::kSymbol),
                                    .hint = QStringLiteral("Symbol"),
                                    .type = AppDropdownType::search});
    o.choices.fields = fields;
    o.pageSize = 20;
    o.rows.rowKey = [](const TradeLog& r) { return r.id; };
    o.rows.cellBuilder = [columns](const TradeLog& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const TradeLog& r, const QString& id) { return columns.sortKey(r, id); };
    // The user is chosen among the rows held; exchange and symbol are applied again locally.
    o.rows.filter = [weak](const TradeLog& r) {
        // Read at each call, so the filter follows the choices of the latest page-one load. If the
        // state is gone, each row passes.
        std::shared_ptr<LogState> s = weak.lock();
        return !s || trade_logs::matches(r, s->user, s->query.exchange, s->query.symbol);
    };
    o.source = weakPageSource<TradeLog>(weak, &logsLoadPage);
    o.exportText = [columns](const TradeLog& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    return o;
}

std::shared_ptr<LogState> logsState(AuditPageServices services) {
    auto state = std::make_shared<LogState>();
    // Taken before the services are moved on the next line.
    state->source = services.tradeLogs;
    state->services = std::move(services);
    return state;
}

// One row of a table of the details dialog.
struct LogDetailRow {
    // Identifies the row within its table; it is not shown itself.
    QString key;
    // One text per column, in the order of the table's columns.
    QStringList cells;
};

// Serves both the two-column snapshot tables and the three-column table of changes. Columns and
// cells are matched by position, so a caller must list them in the same order.
ViewDataTable* logsDetailTable(const QString& name, const QList<ViewTableColumn>& columns,
                               std::vector<LogDetailRow> rows, QWidget* parent) {
    ViewDataTableOptions options;
    options.columns = columns;
    options.shrinkWrap = true;
    options.alignTopLeft = true;
    auto* table = new ViewDataTable(options, parent);
    table->setObjectName(name);
    LiveTableRows<LogDetailRow>::Functions fn;
    fn.rowKey = [](const LogDetailRow& r) { return r.key; };
    const QList<ViewTableColumn> shown = columns;
    // Finds the position of the column by its id and shows the cell at that position: "to" is
    // third among the change columns, so it shows cells[2]. QStringList::value gives an empty
    // string past the end, so a short row leaves a blank cell.
    fn.cellBuilder = [shown](const LogDetailRow& r, const ViewTableColumn& c) {
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).id == c.id)
                return CellContent::textCell(r.cells.value(i));
        return CellContent::textCell(QString());
    };
    table->setRows(std::make_shared<LiveTableRows<LogDetailRow>>(std::move(rows), std::move(fn)), 1);
    return table;
}

// Returns a widget without a parent; the caller must place it in a layout that belongs to a
// widget, which then owns it.
QWidget* logsSnapshotSection(const QString& title, const QString& name, const TradeLogOrderSnapshot& s) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, box);
    // QLabel guesses the format by default; plain text keeps a title from being read as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(widget_tokens::openSans({.fontSize = 16, .fontWeight = 600}).font);
    column->addWidget(heading);
    // The label serves as both key and first cell, so each label must be unique in this list.
    // Quantity and price are formatted by detailsNumber, while the margin is already text and is
    // shown as it stands.
    const std::vector<LogDetailRow> rows{
        {QStringLiteral("Order Type"), {QStringLiteral("Order Type"), s.orderType}},
        {QStringLiteral("Quantity"), {QStringLiteral("Quantity"), trade_logs::detailsNumber(s.quantity)}},
        {QStringLiteral("Price"), {QStringLiteral("Price"), trade_logs::detailsNumber(s.price)}},
        {QStringLiteral("Status"), {QStringLiteral("Status"), s.status}},
        {QStringLiteral("Blocked Margin"), {QStringLiteral("Blocked Margin"), s.blockedMargin}},
        {QStringLiteral("Converted To Market"),
         {QStringLiteral("Converted To Market"), s.convertedToMarket ? QStringLiteral("Yes") : QStringLiteral("No")}}};
    column->addWidget(logsDetailTable(name,
                                      {{.id = "field", .label = "FIELD", .width = 160, .sortable = false},
                                       {.id = "value", .label = "VALUE", .width = 220, .sortable = false}},
                                      rows, box));
    column->addStretch(1);
    return box;
}

QWidget* logsDetailsContent(const TradeLog& record) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tradeLogDetails"));
    auto* column = new QVBoxLayout(content);
    auto* sides = new QHBoxLayout;
    sides->addWidget(logsSnapshotSection(QStringLiteral("Before"), QStringLiteral("tradeLogBefore"), record.before), 1);
    sides->addWidget(logsSnapshotSection(QStringLiteral("After"), QStringLiteral("tradeLogAfter"), record.after), 1);
    // Adding the row of sections to the column, which is installed on the content widget, makes
    // that widget the parent of both sections.
    column->addLayout(sides);
    // Without changes the heading and its table are left out, and the dialog shows the two
    // snapshots alone.
    if (!record.changes.isEmpty()) {
        auto* heading = new QLabel(QStringLiteral("Changes"), content);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(widget_tokens::openSans({.fontSize = 16, .fontWeight = 600}).font);
        column->addWidget(heading);
        std::vector<LogDetailRow> rows;
        for (const TradeLogChange& change : record.changes) {
            // Only an absent value becomes a dash; one that is present but empty stays empty.
            const QString from = change.from.value_or(QStringLiteral("-"));
            const QString to = change.to.value_or(QStringLiteral("-"));
            // The key joins the field and both values, so two changes of one field with different
            // values stay apart. A price going from 100 to 105 gives "price-100-105", and one with
            // no former value "price---105".
            rows.push_back({change.field + u'-' + from + u'-' + to, {change.field, from, to}});
        }
        column->addWidget(logsDetailTable(QStringLiteral("tradeLogChanges"),
                                          {{.id = "field", .label = "FIELD", .width = 140, .sortable = false},
                                           {.id = "from", .label = "FROM", .width = 180, .sortable = false},
                                           {.id = "to", .label = "TO", .width = 180, .sortable = false}},
                                          std::move(rows), content));
    }
    // Takes up the spare height, so the tables stay at the top of the dialog.
    column->addStretch(1);
    return content;
}

} // namespace

// Needs no view instance, only a widget to open the dialog over. The content closure holds a copy
// of the record, so it does not depend on the table's row.
void TradeLogsReportView::openDetails(QWidget* context, const TradeLog& record) {
    showReportDrillDown(
        context, {.title = QStringLiteral("Trade Log Details"),
                  .key = QStringLiteral("Trade Log Details"),
                  .width = 900,
                  .height = 560,
                  .content = [record](std::function<void()>) -> QWidget* { return logsDetailsContent(record); }});
}

TradeLogsReportView::TradeLogsReportView(AuditPageServices services, QWidget* parent)
    : TradeLogsReportView(logsState(std::move(services)), parent) {}

// The options are built from the state before it is moved into m_state, because the base is
// initialised first.
TradeLogsReportView::TradeLogsReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<TradeLog>(logsOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("trade_logs_report"));
    // From here on the row links can find the view.
    m_state->view = this;
    // With filter options, they are attached to the whole bar; without them, only the exchange
    // choices are filled.
    if (m_state->services.filterOptions && filterBar())
        m_state->services.filterOptions->attach(filterBar(), BookFilterUsers::own);
    else if (filterBar())
        fillExchangeField(QPointer<ListScreenCore>(this), m_state->services.exchanges,
                          QString::fromLatin1(book_filter::kExchange));
    // The user choices are the users of the rows held.
    connect(this, &ListScreenCore::loadSettled, this, [this](bool ok) {
        if (ok && filterBar() && filterBar()->field(QString::fromLatin1(book_filter::kUser)))
            filterBar()->setItems(QString::fromLatin1(book_filter::kUser), m_state->users);
    });
}

void registerTradeLogsPages(PageRegistry& pages, ServiceRegistry& sl) {
    registerAuditReportPage(
        pages, sl, QStringLiteral("/trade-logs"), QString::fromLatin1(kLogsTitle),
        [](AuditPageServices services, QWidget* parent) -> QWidget* {
            return new TradeLogsReportView(std::move(services), parent);
        },
        // The back office: a client's Report menu has no entry and the server answers only the back
        // office, so a client reaching the route lands on the market watch.
        [](const SectionSessionView& session) {
            return session.signedIn && UserRoles::isBackOfficeKind(UserRoles::kindOf(session.role));
        });
}

} // namespace brakenvale
