/*
 * Wires the expiry table to its repository. The public constructor builds a shared state, turns it
 * into screen options and hands both to the private constructor, which then fills the exchange
 * choices. When a page is asked for, the load coroutine copies the filters into the state on page
 * one and reuses them for the pages after it. The view owns the state, while the options keep only
 * a weak pointer to it.
 */
#include "features/audit_reports/presentation/desktop/expiry_report_page.h"

#include "core/router/page_registry.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/audit_reports/presentation/desktop/expiry_report_columns.h"

#include <QPointer>

namespace brakenvale {

// Exchange and month are those of the list shown, not of the filter bar. They stay put until page
// one is loaded again, so all pages of a list belong to one report.
struct ExpiryReportView::State {
    AuditPageServices services;
    std::shared_ptr<ExpiryReportRepository> source;
    QString exchange;
    QString month;
};

namespace {

using ExpiryState = ExpiryReportView::State;
constexpr char kExpiryExchange[] = "exchange";
constexpr char kExpiryMonth[] = "month";

// The parameters are taken by value so that they live in the coroutine frame. The shared pointer
// keeps the state alive while the request is awaited, even if the view closes meanwhile.
QCoro::Task<Result<ListPage<ExpiryReportModel>>> expiryLoadPage(std::shared_ptr<ExpiryState> state,
                                                                ScreenFilters filters, int page) {
    // Only page one reads the filters. If the month is edited after page one, page two still asks
    // for the month page one used.
    if (page <= 1) {
        state->exchange = filters.value(QString::fromLatin1(kExpiryExchange)).trimmed();
        state->month = filters.value(QString::fromLatin1(kExpiryMonth)).trimmed();
    }
    // The page opens empty (no exchange chosen yet), and a report needs an exchange.
    if (state->exchange.isEmpty())
        co_return Result<ListPage<ExpiryReportModel>>(emptyListPage<ExpiryReportModel>());
    // Checked after the empty exchange, so a page that has just opened shows an empty table and
    // not this failure.
    if (!state->source)
        co_return Result<ListPage<ExpiryReportModel>>(ServerFailure(QStringLiteral("Failed to fetch expiry report.")));
    auto request = state->source->getExpiryReport(state->exchange, state->month, page);
    Result<ExpiryReportPage> reply = co_await request;
    // A failed report reads as an empty one; a failed further page keeps the rows.
    co_return Result<ListPage<ExpiryReportModel>>(quietReportPage<ExpiryReportModel>(reply, page));
}

ReportScreen<ExpiryReportModel>::Options expiryOptions(const std::shared_ptr<ExpiryState>& state) {
    ReportScreen<ExpiryReportModel>::Options o;
    // Read once, so the month choices and the default month come from the same day even when the
    // page is built around midnight.
    const QDate today = QDate::currentDate();
    o.frame.title = QStringLiteral("Expiry Report");
    const TableColumnDescriptions<ExpiryReportModel> columns = expiryReportColumns();
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No data found");
    // The top bar's buttons write the table as it shows it.
    o.frame.exporting.local = state->services.exporter;
    o.exportControl = false;
    o.choices.dateRange = false;
    o.choices.fields = {
        ScreenFilterField{.id = QString::fromLatin1(kExpiryExchange), .hint = QStringLiteral("Exchange")},
        ScreenFilterField{.id = QString::fromLatin1(kExpiryMonth),
                          .hint = QStringLiteral("Month"),
                          .items = expiry_report::selectableMonthLabels(today)}};
    // Only the month gets a default here; the exchange is left unset.
    o.frame.defaults.set(QString::fromLatin1(kExpiryMonth), expiry_report::currentMonthLabel(today));
    o.pageSize = 100;
    // Joins name, symbol, ISO date and symbol id, such as "EX_GOLD_2025-06-30_17". A row without
    // an expiry keeps an empty part, "EX_GOLD__17", so the other parts hold their places.
    o.rows.rowKey = [](const ExpiryReportModel& r) {
        return QStringList{r.exchangeName, r.symbol, r.expiryDate ? r.expiryDate->toString(Qt::ISODate) : QString(),
                           r.symbolId}
            .join(u'_');
    };
    // The closures copy the column set, which is a local of this function. Cells, sorting and
    // export therefore all follow the same description.
    o.rows.cellBuilder = [columns](const ExpiryReportModel& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const ExpiryReportModel& r, const QString& id) { return columns.sortKey(r, id); };
    o.exportText = [columns](const ExpiryReportModel& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    std::weak_ptr<ExpiryState> weak = state;
    o.source = weakPageSource<ExpiryReportModel>(weak, &expiryLoadPage);
    return o;
}

std::shared_ptr<ExpiryState> expiryState(AuditPageServices services) {
    auto state = std::make_shared<ExpiryState>();
    // Copied before the next line moves the services away; the other order would read a moved-from
    // object.
    state->source = services.expiryReports;
    state->services = std::move(services);
    return state;
}

} // namespace

ExpiryReportView::ExpiryReportView(AuditPageServices services, QWidget* parent)
    : ExpiryReportView(expiryState(std::move(services)), parent) {}

// The base class is initialised before the members, so the options read the state before it is
// moved into m_state.
ExpiryReportView::ExpiryReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<ExpiryReportModel>(expiryOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("expiry_report"));
    // Runs once the base has built the filter fields. The QPointer turns null if the screen is
    // destroyed before the choices arrive.
    fillExchangeField(QPointer<ListScreenCore>(this), m_state->services.exchanges,
                      QString::fromLatin1(kExpiryExchange));
}

void registerExpiryReportPages(PageRegistry& pages, ServiceRegistry& sl) {
    registerAuditReportPage(pages, sl, QStringLiteral("/expiry-report"), QStringLiteral("Expiry Report"),
                            [](AuditPageServices services, QWidget* parent) -> QWidget* {
                                return new ExpiryReportView(std::move(services), parent);
                            });
}

} // namespace brakenvale
